// The pack's meshes: shapes built in code and written as ".3dc" (binary indexed
// triangles with per-vertex normals, little-endian) or ".asc" (text export with
// labelled vertices and faces, one or more objects).
//
// Shapes are about unit size, centred on the origin; the scenes scale them.
// The head looks along +z with the crown towards -y, which is how the lake scene
// turns it upright (it rotates the face -81 degrees about x after 180 about y).
// Vertex counts stay well under 32768 and triangle counts in the thousands,
// since scenes walk every vertex or triangle per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct TriMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // unit, x, y, z per vertex
    std::vector<uint32_t> indices; // three per triangle, counter-clockwise from outside
    int vertexCount() const { return static_cast<int>(positions.size() / 3); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

struct AscObject {
    std::string name;
    TriMesh mesh;  // normals are not written; the reader makes its own
};

std::vector<uint8_t> encode3dc(const TriMesh& mesh);
// Y-up positions are written Z-up (file Y = our z, file Z = our y), as the
// reader swaps them back.
std::vector<uint8_t> encodeAsc(const std::vector<AscObject>& objects);

using MeshBuildFn = std::vector<uint8_t> (*)();

std::vector<uint8_t> buildHeadMesh();
std::vector<uint8_t> buildWireMesh();
std::vector<uint8_t> buildCrystalMesh();
std::vector<uint8_t> buildCrystalShellMesh();
std::vector<uint8_t> buildRoundMesh();
std::vector<uint8_t> buildKnotMesh();
std::vector<uint8_t> buildFlowerMesh();
std::vector<uint8_t> buildTorus4Mesh();
std::vector<uint8_t> buildTorus5Mesh();
std::vector<uint8_t> buildPolyhedronMesh();
std::vector<uint8_t> buildKnotAsc();
std::vector<uint8_t> buildWireBallAsc();

}  // namespace datagen
