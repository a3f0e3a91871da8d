// libFuzzer target: the .3dc reader on arbitrary bytes; an accepted mesh is walked
// through its indices, as drawing it would.

#include "assets/asset_bank.h"
#include "assets/mesh_3dc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Mesh mesh = {};
    if (parseMesh3dc(data, size, &mesh) != kMesh3dcOk) return 0;
    volatile float sum = 0;
    for (long long i = 0; i < 3LL * mesh.triangleCount; ++i) {
        const unsigned v = mesh.indices[i];
        sum = sum + mesh.vertices[3 * v] + mesh.normals[3 * v + 2];
    }
    delete[] mesh.vertices;
    delete[] mesh.normals;
    delete[] mesh.indices;
    return 0;
}
