// Reading the packs the test fixture made, and strict parsers of the two mesh
// formats written from their layouts (independent of the generator's writers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::string packDir(const char* run) { return std::string(DATAGEN_PACKS) + "/" + run; }

bool readFile(const std::string& path, std::vector<uint8_t>* bytes);
std::vector<std::string> listFolder(const std::string& path);  // sorted names, no dot files

struct Mesh3dc {
    int vertexCount = 0, triangleCount = 0;
    std::vector<float> positions, normals;
    std::vector<uint32_t> indices;
};
// Empty string on success, else what is wrong with the file.
std::string parse3dc(const std::vector<uint8_t>& bytes, Mesh3dc* mesh);

struct AscObject {
    std::vector<float> positions;  // as written: X, Y, Z per vertex
    std::vector<int> faces;        // A, B, C per face
};
struct AscFile {
    int materialBlocks = 0;
    std::vector<AscObject> objects;
};
std::string parseAsc(const std::string& text, AscFile* file);
