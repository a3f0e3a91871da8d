// IsoGrid: marching cubes over a regular 3-D grid. The scene writes a scalar field,
// polygonise() turns the surface where the field equals `iso` into an indexed
// triangle list with smooth, area-weighted normals.
//
// A grid point is inside when its value is >= iso. Each crossed grid edge gets
// exactly one vertex, shared by the cells around it. Vertices are made for every
// crossed edge leaving points 0..N-1 on each axis, but cells are polygonised only
// up to N-2: the last layer of cells on each axis is never drawn, and vertices on
// edges reaching the planes x = NX, y = NY, z = NZ belong to no triangle (their
// normal stays zero). Everything is sized in setup for the worst case (3 vertices
// and 4 triangles per cell), so polygonise allocates nothing.
//
// Cell corner (dx, dy, dz) is bit dx + 2 dy + 4 dz of the configuration index. The
// twelve edges are numbered by axis and the corner they leave: 0-3 along x from
// (0,0,0) (0,1,0) (0,0,1) (0,1,1); 4-7 along y from (0,0,0) (1,0,0) (0,0,1) (1,0,1);
// 8-11 along z from (0,0,0) (1,0,0) (0,1,0) (1,1,0). The triangle table is our own,
// generated from rules (see iso_table.cpp); rows with four inside corners that do
// not hang together are empty: such cells get vertices but no triangles.
#pragma once

#include <cstdint>
#include <vector>

struct IsoGrid {
    std::vector<float> vertices;  // 6 per vertex: position, then normal
    std::int32_t vertexCount = 0;
    std::vector<std::int32_t> triangles;  // 3 vertex indices per triangle
    std::int32_t triangleCount = 0;
    // Vertex on the +x, +y, +z edge leaving each point:
    // axis * NXYZ + z * NXY + y * NX + x. Entries of uncrossed edges keep old values.
    std::vector<std::int32_t> edgeVertex;
    // Value at point (x, y, z): (z * (NY + 1) + y) * (NX + 1) + x. Written by the scene.
    std::vector<float> field;
    std::vector<float> baseField;  // same shape; not read here, the scenes keep a second field in it
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    std::int32_t NX = 0, NY = 0, NZ = 0;
    std::int32_t NXY = 0, NXYZ = 0;
    float iso = 0;
    // Scratch of polygonise: 1 where the point is inside, same indexing as `field`.
    std::vector<std::uint8_t> inside;

    // Stores the parameters, sizes every array and zeroes the fields.
    void setup(int nx, int ny, int nz, float xMin, float xMax, float yMin, float yMax, float zMin, float zMax,
               float iso);
    void polygonise();
};

// Row `index` (0..255) of the triangle table: 4 slots of 3 edge numbers, used slots
// first; a slot whose first two numbers are equal is unused (it holds 0, 0, 0).
const std::int32_t* isoTableRow(int index);
