// A plain marching-cubes pass over an IsoGrid's field, written from the description
// of the algorithm with every index computed where it is used: the reference the
// toolkit's polygonise is checked and timed against. It fills the same arrays of a
// grid set up the same way.
#pragma once

#include "toolkit/iso.h"

#include <cmath>

namespace reference {

// The field has one more sample than cells along an axis, so its strides are NX + 1 and NY + 1.
// The edge array below uses NX and NXY instead; mixing the two reads the wrong element.
inline float value(const IsoGrid& g, int x, int y, int z) {
    return g.field[(z * (g.NY + 1) + y) * (g.NX + 1) + x];
}

// Works in three passes: one vertex per crossed edge, then the triangles that look those vertices
// up, then the scaling of the summed normals. The order matters, since a cell uses vertices made
// for edges that start in its neighbours.
inline void polygonise(IsoGrid& g) {
    static const int edgeAxis[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    // Lower corner from which an edge runs along its axis. Edge 5 has axis 1 and corner (1, 0, 0),
    // so in cell (2, 1, 0) it is the y edge starting at sample (3, 1, 0).
    static const int edgeCorner[12][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0},
                                          {0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    g.vertexCount = 0;
    g.triangleCount = 0;
    const float cell[3] = {(g.xMax - g.xMin) / g.NX, (g.yMax - g.yMin) / g.NY, (g.zMax - g.zMin) / g.NZ};
    for (int z = 0; z < g.NZ; ++z)
        for (int y = 0; y < g.NY; ++y)
            for (int x = 0; x < g.NX; ++x)
                for (int axis = 0; axis < 3; ++axis) {
                    const float w = value(g, x, y, z);
                    const float n = value(g, x + (axis == 0), y + (axis == 1), z + (axis == 2));
                    // A value equal to iso counts as inside in both directions. Passing this test
                    // also means w and n differ, so the division below cannot be by zero.
                    if (!((w >= g.iso && n < g.iso) || (w < g.iso && g.iso <= n))) continue;
                    float* vtx = &g.vertices[6 * g.vertexCount];
                    vtx[0] = g.xMin + x * cell[0];
                    vtx[1] = g.yMin + y * cell[1];
                    vtx[2] = g.zMin + z * cell[2];
                    // Linear interpolation: with iso 1, w = 2 and n = 0 the vertex lies -1 / -2 =
                    // 0.5 of a cell along.
                    vtx[axis] += (g.iso - w) / (n - w) * cell[axis];
                    // Triangles add to the normal later, so it must start from zero on each run.
                    vtx[3] = vtx[4] = vtx[5] = 0;
                    g.edgeVertex[axis * g.NXYZ + z * g.NXY + y * g.NX + x] = g.vertexCount++;
                }
    for (int z = 0; z < g.NZ - 1; ++z)
        for (int y = 0; y < g.NY - 1; ++y)
            for (int x = 0; x < g.NX - 1; ++x) {
                // The last layer of cells on each axis is left out: its far edges would start at x
                // = NX, y = NY or z = NZ, where the first pass makes no vertex.
                int index = 0;
                for (int c = 0; c < 8; ++c)
                    if (value(g, x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1)) >= g.iso) index |= 1 << c;
                const std::int32_t* row = isoTableRow(index);
                for (int s = 0; s < 4; ++s) {
                    // An unused slot holds equal entries and ends the row.
                    if (row[3 * s] == row[3 * s + 1]) break;
                    int v[3];
                    for (int k = 0; k < 3; ++k) {
                        const int e = row[3 * s + k];
                        v[k] = g.edgeVertex[edgeAxis[e] * g.NXYZ + (z + edgeCorner[e][2]) * g.NXY +
                                            (y + edgeCorner[e][1]) * g.NX + (x + edgeCorner[e][0])];
                        g.triangles[3 * g.triangleCount + k] = v[k];
                    }
                    ++g.triangleCount;
                    float* a = &g.vertices[6 * v[0]];
                    float* b = &g.vertices[6 * v[1]];
                    float* c = &g.vertices[6 * v[2]];
                    const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                    const float ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                    // Left unnormalised, so a larger triangle weighs more in the normals of its
                    // corners.
                    const float n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                                        ab[0] * ac[1] - ab[1] * ac[0]};
                    for (float* p : {a, b, c})
                        for (int k = 0; k < 3; ++k) p[3 + k] += n[k];
                }
            }
    for (int i = 0; i < g.vertexCount; ++i) {
        float* n = &g.vertices[6 * i + 3];
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex that no triangle uses has a zero normal and keeps it instead of being divided
        // by zero.
        if (l > 0)
            for (int k = 0; k < 3; ++k) n[k] /= l;
    }
}

}  // namespace reference
