// IsoGrid. Sections: setup / vertices on crossed edges / triangles / normals
#include "toolkit/iso.h"

#include <cmath>
#include <cstddef>

// --- setup ---------------------------------------------------------------------------

void IsoGrid::setup(int nx, int ny, int nz, float x0, float x1, float y0, float y1, float z0, float z1,
                    float threshold) {
    NX = nx;
    NY = ny;
    NZ = nz;
    // Strides into edgeVertex, which counts cells, NX per row. The point arrays have NX + 1 per
    // row, so the two kinds of index must not be mixed.
    NXY = nx * ny;
    NXYZ = nx * ny * nz;
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
    zMin = z0;
    zMax = z1;
    iso = threshold;
    const std::size_t cells = static_cast<std::size_t>(NXYZ);
    const std::size_t points = static_cast<std::size_t>(nx + 1) * (ny + 1) * (nz + 1);
    // Sized for every cell owning three crossed edges: 2 x 2 x 2 cells give 8 * 3 * 6 = 144 floats
    // here, 8 * 4 * 3 = 96 triangle indices and 27 points.
    vertices.assign(3 * cells * 6, 0.0f);
    triangles.assign(4 * cells * 3, 0);
    edgeVertex.assign(3 * cells, 0);
    field.assign(points, 0.0f);
    baseField.assign(points, 0.0f);
    inside.assign(points, 0);
    vertexCount = 0;
    triangleCount = 0;
}

// Runs three passes, each feeding the next: number a vertex per crossed edge, look up each cell's
// triangles and add their face normals to those vertices, then normalise. It needs setup first and
// the field filled after it, since setup zeroes the field.
void IsoGrid::polygonise() {
    vertexCount = 0;
    triangleCount = 0;
    // A grid without cells leaves both counts at 0 and never reaches the divisions by NX, NY and
    // NZ below.
    if (NX < 1 || NY < 1 || NZ < 1) return;

    // --- vertices on crossed edges -----------------------------------------------------
    // Each point is compared with the threshold once; edges and cells read the flags.
    const int points = (NX + 1) * (NY + 1) * (NZ + 1);
    std::uint8_t* in = inside.data();
    // A NaN compares false and so counts as outside.
    for (int k = 0; k < points; ++k) in[k] = field[k] >= iso;
    const float size[3] = {(xMax - xMin) / NX, (yMax - yMin) / NY, (zMax - zMin) / NZ};
    const int pointStride[3] = {1, NX + 1, (NX + 1) * (NY + 1)};
    const float* f = field.data();
    float* out = vertices.data();
    std::int32_t* edges = edgeVertex.data();
    int made = 0;
    for (int z = 0; z < NZ; ++z) {
        for (int y = 0; y < NY; ++y) {
            const float py = yMin + y * size[1];
            const float pz = zMin + z * size[2];
            const int row = (z * (NY + 1) + y) * (NX + 1);
            const int cellRow = z * NXY + y * NX;
            for (int x = 0; x < NX; ++x) {
                const int here = row + x;
                // Bit 0, 1 or 2 is set when the edge along x, y or z changes sides. The neighbour
                // reads stay in range because points run one further than cells on each axis.
                const int crossed = (in[here] != in[here + pointStride[0]]) | (in[here] != in[here + pointStride[1]]) << 1 |
                                    (in[here] != in[here + pointStride[2]]) << 2;
                if (crossed == 0) continue;
                const float w = f[here];
                for (int axis = 0; axis < 3; ++axis) {
                    if (!((crossed >> axis) & 1)) continue;
                    const float n = f[here + pointStride[axis]];
                    float* vertex = out + 6 * made;
                    vertex[0] = xMin + x * size[0];
                    vertex[1] = py;
                    vertex[2] = pz;
                    // The ends lie on different sides of iso, so for finite values n - w is not
                    // zero and the fraction lies in 0..1. With w = 0.2, n = 0.6 and iso = 0.3 the
                    // vertex sits 0.1 / 0.4 = 0.25 of the way along.
                    vertex[axis] += (iso - w) / (n - w) * size[axis];
                    // The triangle pass adds into the normal, so last call's value has to be
                    // cleared.
                    vertex[3] = vertex[4] = vertex[5] = 0.0f;
                    edges[axis * NXYZ + cellRow + x] = made++;
                }
            }
        }
    }
    vertexCount = made;

    // --- triangles ---------------------------------------------------------------------
    // Where each edge's vertex entry sits, relative to the cell.
    static const int kEdgeAxis[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    static const int kEdgeFrom[12] = {0, 2, 4, 6, 0, 1, 4, 5, 0, 1, 2, 3};
    int edgeAt[12];
    for (int e = 0; e < 12; ++e) {
        const int c = kEdgeFrom[e];
        // Edge 7 runs along y from corner 5, which is (1, 0, 1), giving NXYZ + 1 + NXY.
        edgeAt[e] = kEdgeAxis[e] * NXYZ + (c & 1) + ((c >> 1) & 1) * NX + (c >> 2) * NXY;
    }
    const std::int32_t* table = isoTableRow(0);  // rows follow one another, 12 values each
    std::int32_t* tri = triangles.data();
    int count = 0;
    // A cell also uses edges leaving its far corners, and edgeVertex has entries only for points
    // up to N - 1, hence the shorter loops.
    for (int z = 0; z + 1 < NZ; ++z) {
        for (int y = 0; y + 1 < NY; ++y) {
            const int row = (z * (NY + 1) + y) * (NX + 1);
            const std::uint8_t* in00 = in + row;  // the four rows of points around this row of cells
            const std::uint8_t* in10 = in00 + pointStride[1];
            const std::uint8_t* in01 = in00 + pointStride[2];
            const std::uint8_t* in11 = in10 + pointStride[2];
            const int cellRow = z * NXY + y * NX;
            // The corners at x as the even bits of the index (dy, dz = 00, 10, 01, 11);
            // the cell index is that of x or'ed with that of x + 1 shifted to the odd bits.
            int left = in00[0] | in10[0] << 2 | in01[0] << 4 | in11[0] << 6;
            for (int x = 0; x + 1 < NX; ++x) {
                const int right = in00[x + 1] | in10[x + 1] << 2 | in01[x + 1] << 4 | in11[x + 1] << 6;
                // If only corner (1, 0, 1) is inside, right is 16 and index is 32, which is bit 5
                // = 1 + 4.
                const int index = left | right << 1;
                // Must come before the skip below, or the next cell would start from stale
                // corners.
                left = right;
                if (index == 0 || index == 255) continue;
                const std::int32_t* slots = table + 12 * index;
                const std::int32_t* cellEdges = edges + cellRow + x;
                // Slots may name only edges crossed in this configuration, because other entries
                // can hold indices from an earlier call.
                for (int s = 0; s < 4 && slots[3 * s] != slots[3 * s + 1]; ++s) {
                    const int a = cellEdges[edgeAt[slots[3 * s]]];
                    const int b = cellEdges[edgeAt[slots[3 * s + 1]]];
                    const int c = cellEdges[edgeAt[slots[3 * s + 2]]];
                    tri[3 * count] = a;
                    tri[3 * count + 1] = b;
                    tri[3 * count + 2] = c;
                    ++count;
                    // Unnormalised face normal: larger triangles weigh more in the smoothing.
                    float* pa = out + 6 * a;
                    float* pb = out + 6 * b;
                    float* pc = out + 6 * c;
                    const float e1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
                    const float e2[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
                    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                        e1[0] * e2[1] - e1[1] * e2[0]};
                    for (float* p : {pa, pb, pc}) {
                        p[3] += n[0];
                        p[4] += n[1];
                        p[5] += n[2];
                    }
                }
            }
        }
    }
    triangleCount = count;

    // --- normals -----------------------------------------------------------------------
    for (int i = 0; i < made; ++i) {
        float* n = out + 6 * i + 3;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Vertices with no triangle, or only zero-area ones, keep a zero normal instead of
        // dividing by zero.
        if (length > 0.0f) {
            const float inverse = 1.0f / length;
            n[0] *= inverse;
            n[1] *= inverse;
            n[2] *= inverse;
        }
    }
}
