// Writes the fuzzers' seed corpora into DIR/jpeg, DIR/3dc and DIR/asc: a few tiny
// files covering the main paths of each reader.

#include "jpeg_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Encodes six tiny pictures, adds a JPEG from unscannedComponentFile, a hand-packed one-triangle
// mesh and a two-face text scene, and writes each into its reader's directory below the path given
// as the sole argument. The directories have to exist before the first write, so they are made
// first. A failed write does not stop the others: it is remembered in ok and makes the exit status
// 1, while a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assets_fuzz_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (std::system(("mkdir -p " + dir + "/jpeg " + dir + "/3dc " + dir + "/asc").c_str()) != 0) return 1;

    struct {
        const char* name;
        Process process;
        Layout layout;
        int w, h, restart;
    } jpegs[] = {
        {"baseline420.jpg", Process::Baseline, Layout::S420, 16, 16, 0},
        {"restart422.jpg", Process::Baseline, Layout::S422, 24, 8, 1},
        {"extended440.jpg", Process::Extended, Layout::S440, 8, 16, 0},
        {"progressive444.jpg", Process::Progressive, Layout::S444, 16, 8, 0},
        {"progressive420.jpg", Process::Progressive, Layout::S420, 17, 9, 2},
        {"grey.jpg", Process::Baseline, Layout::Grey, 9, 9, 0},
    };
    bool ok = true;
    for (const auto& j : jpegs) {
        EncodeOptions o;
        o.width = j.w;
        o.height = j.h;
        o.process = j.process;
        o.layout = j.layout;
        o.restartInterval = j.restart;
        o.quality = 50;
        // writeFile stands left of &&, so it still runs once ok is false.
        ok = writeFile(dir + "/jpeg/" + j.name, encodeJpeg(o)) && ok;
    }

    ok = writeFile(dir + "/jpeg/unscanned_component.jpg", unscannedComponentFile()) && ok;

    Bytes mesh;
    // Least significant byte first on any host: 0x3F800000 becomes 00 00 80 3F.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) mesh.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(3);
    put(1);
    // 3 vertices times 3 position and 3 normal values make 18 floats.
    for (int i = 0; i < 18; ++i) put(0x3F800000u);  // 1.0f
    put(0);
    put(1);
    put(2);
    ok = writeFile(dir + "/3dc/triangle.3dc", mesh) && ok;

    // Coordinates such as Y:3 lie outside the unit box, so they fit it only after scaling.
    const std::string asc =
        "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n"
        "MaterialEXT: 0\n ambient 0.1 0.1 0.1\n diffuse 0.5 0.5 0.5\n specular 0.9 0.9 0.9\n shininess 10\n"
        "Named object: \"box\"\nTri-mesh, Vertices: 4     Faces: 2\nVertex list:\n"
        "Vertex 0:  X:-1.5     Y:0     Z:2\nVertex 1:  X:1     Y:0     Z:2\n"
        "Vertex 2:  X:1     Y:3     Z:2\nVertex 3:  X:-1     Y:3     Z:-2\nFace list:\n"
        "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:0\nMaterial:\"r255g255b255a0\"\nSmoothing:  1\n"
        "Face 1:    A:0 B:2 C:3 AB:0 BC:1 CA:1\nMaterial:\"r255g255b255a0\"\nSmoothing:  1\n";
    ok = writeFile(dir + "/asc/box.asc", Bytes(asc.begin(), asc.end())) && ok;
    return ok ? 0 : 1;
}
