// Reader of .3dc meshes (see mesh_3dc.h).

#include "assets/mesh_3dc.h"

#include "assets/asset_bank.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Turns the bytes of a mesh file into three newly allocated arrays. parseMesh3dc first checks the
// counts, the size, the indices and the floats on the raw bytes, and only then allocates, copies
// and fills the caller's Mesh, so a rejected file costs no allocation. Values are assembled byte
// by byte, which makes the reader independent of alignment and host byte order.
uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void readFloats(const unsigned char* p, float* out, long long count) {
    for (long long i = 0; i < count; ++i) {
        const uint32_t bits = readU32(p + 4 * i);
        // Copies the bit pattern, so no numeric conversion can alter the value.
        std::memcpy(&out[i], &bits, 4);
    }
}

}  // namespace

Mesh3dcResult parseMesh3dc(const unsigned char* data, size_t size, Mesh* out) {
    if (size < 8) return kMesh3dcTooShort;
    const int32_t v = static_cast<int32_t>(readU32(data));
    const int32_t f = static_cast<int32_t>(readU32(data + 4));
    if (v < 0 || f < 0) return kMesh3dcNegativeCount;
    // 64-bit arithmetic holds the sum for the largest possible counts. Three vertices and one
    // triangle need 8 + 72 + 12 = 92 bytes.
    const long long need = 8 + 24LL * v + 12LL * f;
    if (static_cast<unsigned long long>(need) > size) return kMesh3dcTooShort;

    const unsigned char* indexData = data + 8 + 24LL * v;
    // With no vertices, any index at all is rejected.
    for (long long i = 0; i < 3LL * f; ++i)
        if (readU32(indexData + 4 * i) >= static_cast<uint32_t>(v)) return kMesh3dcBadIndex;
    for (long long i = 0; i < 6LL * v; ++i) {  // positions, then normals
        float value;
        readFloats(data + 8 + 4 * i, &value, 1);
        if (!std::isfinite(value)) return kMesh3dcNotFinite;
    }

    // The spare element keeps the request above zero for an empty mesh.
    float* vertices = new (std::nothrow) float[3LL * v + 1];
    float* normals = new (std::nothrow) float[3LL * v + 1];
    unsigned* indices = new (std::nothrow) unsigned[3LL * f + 1];
    // Deleting a null pointer does nothing, so one branch covers every mix of failed and
    // successful allocations.
    if (!vertices || !normals || !indices) {
        delete[] vertices;
        delete[] normals;
        delete[] indices;
        return kMesh3dcOutOfMemory;
    }
    readFloats(data + 8, vertices, 3LL * v);
    readFloats(data + 8 + 12LL * v, normals, 3LL * v);
    for (long long i = 0; i < 3LL * f; ++i) indices[i] = readU32(indexData + 4 * i);

    out->vertices = vertices;
    out->normals = normals;
    out->indices = indices;
    out->vertexCount = v;
    out->triangleCount = f;
    return kMesh3dcOk;
}

const char* mesh3dcResultText(Mesh3dcResult result) {
    switch (result) {
        case kMesh3dcOk: return "ok";
        case kMesh3dcNegativeCount: return "negative vertex or triangle count";
        case kMesh3dcTooShort: return "file shorter than its counts announce";
        case kMesh3dcBadIndex: return "triangle index not below the vertex count";
        case kMesh3dcNotFinite: return "a position or normal is not a finite number";
        case kMesh3dcOutOfMemory: return "out of memory";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}
