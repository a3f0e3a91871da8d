// The iso-surface triangle table, generated once from these rules:
//   - 1 to 3 inside corners: each group of inside corners joined by cube edges is cut
//     off by one polygon through the crossed edges around it, split into k - 2
//     triangles; groups that touch only across a face or body diagonal are cut off
//     separately. Groups are emitted in the order of their lowest corner.
//   - 4 inside corners: the same when the four form one group; otherwise (two pairs,
//     a corner apart from an L, the two tetrahedral patterns: 32 rows) the row is empty.
//   - 5 to 7 inside corners: the complementary row with every triangle (a, b, c)
//     turned into (a, c, b).
//   - 0 or 8: empty.
//   - Winding: (b - a) x (c - a) points from the inside corners towards the outside.
// A polygon starts at its lowest edge number and is cut as a fan from there, except
// for the polygons whose cut the show's table fixes (kFixedCuts): those cuts are
// taken as they stand once checked to be a proper, outward-wound cut of the polygon
// the rules give; a cut that fails the check falls back to the fan.
//
// Sections: cube geometry / groups and polygons / cuts / building the table
#include "toolkit/iso.h"

namespace {

// --- cube geometry ---------------------------------------------------------------

struct CubeEdge {
    int axis;  // 0 x, 1 y, 2 z
    int from;  // corner it leaves in the + direction
};

constexpr CubeEdge kCubeEdges[12] = {
    {0, 0}, {0, 2}, {0, 4}, {0, 6},  // x edges from (0,0,0) (0,1,0) (0,0,1) (0,1,1)
    {1, 0}, {1, 1}, {1, 4}, {1, 5},  // y edges from (0,0,0) (1,0,0) (0,0,1) (1,0,1)
    {2, 0}, {2, 1}, {2, 2}, {2, 3},  // z edges from (0,0,0) (1,0,0) (0,1,0) (1,1,0)
};

int edgeStart(int e) {
    return kCubeEdges[e].from;
}
int edgeEnd(int e) {
    return kCubeEdges[e].from + (1 << kCubeEdges[e].axis);
}

// Doubled coordinates of an edge's midpoint, so everything stays in integers.
void edgeMidpoint(int e, int m[3]) {
    const int a = edgeStart(e);
    const int b = edgeEnd(e);
    for (int k = 0; k < 3; ++k) m[k] = ((a >> k) & 1) + ((b >> k) & 1);
}

bool onFace(int corner, int face) {  // face = 2 * axis + side
    return ((corner >> (face / 2)) & 1) == (face & 1);
}

// --- groups and polygons ---------------------------------------------------------

struct Polygon {
    int count = 0;
    int edges[12];  // cycle of crossed edges, wound outward, lowest edge first
};

// Labels each inside corner with its group (0, 1, ...) in order of the lowest
// corner; outside corners get -1. Returns the number of groups.
int findGroups(int inside, int group[8]) {
    for (int c = 0; c < 8; ++c) group[c] = -1;
    int groups = 0;
    for (int c = 0; c < 8; ++c) {
        if (!((inside >> c) & 1) || group[c] >= 0) continue;
        group[c] = groups;
        for (bool grown = true; grown;) {
            grown = false;
            for (const CubeEdge& e : kCubeEdges) {
                const int a = e.from;
                const int b = e.from + (1 << e.axis);
                if (!((inside >> a) & 1) || !((inside >> b) & 1)) continue;
                if ((group[a] == groups) != (group[b] == groups)) {
                    group[a] = group[b] = groups;
                    grown = true;
                }
            }
        }
        ++groups;
    }
    return groups;
}

// The crossed edges around one group, in order round the group and wound so that
// the polygon's normal points from the group outwards.
Polygon polygonAround(const int group[8], int g) {
    bool crossed[12] = {};
    for (int e = 0; e < 12; ++e) crossed[e] = (group[edgeStart(e)] == g) != (group[edgeEnd(e)] == g);
    // Neighbours: two crossed edges on a common face. With at most four corners a
    // group meets every face in one run of corners, so a face holds 0 or 2 of them.
    int next[12][2];
    int degree[12] = {};
    for (int face = 0; face < 6; ++face) {
        int pair[4];
        int n = 0;
        for (int e = 0; e < 12; ++e)
            if (crossed[e] && onFace(edgeStart(e), face) && onFace(edgeEnd(e), face)) pair[n++] = e;
        if (n != 2) continue;
        next[pair[0]][degree[pair[0]]++] = pair[1];
        next[pair[1]][degree[pair[1]]++] = pair[0];
    }
    Polygon p;
    int first = 0;
    while (!crossed[first]) ++first;
    int previous = -1;
    int current = first;
    do {
        p.edges[p.count++] = current;
        const int following = next[current][0] != previous ? next[current][0] : next[current][1];
        previous = current;
        current = following;
    } while (current != first && p.count < 12);

    // Newell normal against the outward direction (inside corner to outside corner).
    long normal[3] = {0, 0, 0};
    for (int i = 0; i < p.count; ++i) {
        int a[3], b[3];
        edgeMidpoint(p.edges[i], a);
        edgeMidpoint(p.edges[(i + 1) % p.count], b);
        normal[0] += a[1] * b[2] - a[2] * b[1];
        normal[1] += a[2] * b[0] - a[0] * b[2];
        normal[2] += a[0] * b[1] - a[1] * b[0];
    }
    long outward = 0;
    for (int i = 0; i < p.count; ++i) {
        const int e = p.edges[i];
        const int sign = group[edgeStart(e)] == g ? 1 : -1;  // start inside: outward is +axis
        outward += sign * normal[kCubeEdges[e].axis];
    }
    if (outward < 0) {  // reverse, keeping the lowest edge first
        for (int i = 1, j = p.count - 1; i < j; ++i, --j) {
            const int t = p.edges[i];
            p.edges[i] = p.edges[j];
            p.edges[j] = t;
        }
    }
    return p;
}

// --- cuts ------------------------------------------------------------------------

struct FixedCut {
    int index;
    int count;
    int triangles[4][3];
};

// The cuts the show's table fixes, row by row.
constexpr FixedCut kFixedCuts[] = {
    {3, 2, {{4, 9, 5}, {4, 8, 9}}},
    {7, 3, {{1, 10, 8}, {1, 8, 5}, {5, 8, 9}}},
    {15, 2, {{9, 11, 10}, {8, 9, 10}}},
    {23, 4, {{5, 1, 9}, {6, 2, 10}, {2, 1, 10}, {9, 1, 2}}},
    {27, 4, {{1, 9, 11}, {1, 4, 9}, {4, 2, 9}, {2, 4, 6}}},
    {240, 2, {{9, 10, 11}, {9, 8, 10}}},
};

// True when the triangles cut exactly this polygon: k - 2 triangles on its edges
// whose directed sides are the polygon's sides once each, in its winding, plus
// inner diagonals used once in each direction.
bool cutsPolygon(const Polygon& p, const int (*triangles)[3], int count) {
    if (count != p.count - 2) return false;
    int position[12];
    for (int& x : position) x = -1;
    for (int i = 0; i < p.count; ++i) position[p.edges[i]] = i;
    int uses[12][12] = {};
    for (int t = 0; t < count; ++t) {
        for (int s = 0; s < 3; ++s) {
            const int a = triangles[t][s];
            const int b = triangles[t][(s + 1) % 3];
            if (a < 0 || a > 11 || b < 0 || b > 11 || position[a] < 0 || position[b] < 0 || a == b) return false;
            ++uses[a][b];
        }
    }
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 12; ++b) {
            if (position[a] < 0 || position[b] < 0 || a == b) continue;
            const bool side = position[b] == (position[a] + 1) % p.count;
            const bool backSide = position[a] == (position[b] + 1) % p.count;
            if (side && uses[a][b] != 1) return false;
            if (backSide && uses[a][b] != 0) return false;
            if (!side && !backSide && uses[a][b] != uses[b][a]) return false;
            if (uses[a][b] > 1) return false;
        }
    }
    return true;
}

// --- building the table ------------------------------------------------------------

struct Table {
    std::int32_t rows[256][12] = {};

    Table() {
        for (int index = 0; index < 256; ++index)
            if (__builtin_popcount(index) <= 4) buildGroupRow(index);
        for (int index = 0; index < 256; ++index) {
            if (__builtin_popcount(index) < 5 || index == 255) continue;
            const std::int32_t* source = rows[255 - index];
            for (int slot = 0; slot < 4; ++slot) {
                rows[index][3 * slot] = source[3 * slot];
                rows[index][3 * slot + 1] = source[3 * slot + 2];
                rows[index][3 * slot + 2] = source[3 * slot + 1];
            }
        }
    }

    void buildGroupRow(int index) {
        int group[8];
        const int groups = findGroups(index, group);
        if (groups == 0 || (__builtin_popcount(index) == 4 && groups > 1)) return;
        Polygon polygons[4];
        int triangleTotal = 0;
        for (int g = 0; g < groups; ++g) {
            polygons[g] = polygonAround(group, g);
            triangleTotal += polygons[g].count - 2;
        }
        if (triangleTotal > 4) return;  // cannot happen with at most four corners
        for (const FixedCut& cut : kFixedCuts) {
            if (cut.index == index && groups == 1 && cutsPolygon(polygons[0], cut.triangles, cut.count)) {
                for (int t = 0; t < cut.count; ++t)
                    for (int s = 0; s < 3; ++s) rows[index][3 * t + s] = cut.triangles[t][s];
                return;
            }
        }
        int slot = 0;
        for (int g = 0; g < groups; ++g) {
            const Polygon& p = polygons[g];
            for (int i = 1; i + 1 < p.count; ++i, ++slot) {
                rows[index][3 * slot] = p.edges[0];
                rows[index][3 * slot + 1] = p.edges[i];
                rows[index][3 * slot + 2] = p.edges[i + 1];
            }
        }
    }
};

const Table& table() {
    static const Table built;
    return built;
}

}  // namespace

const std::int32_t* isoTableRow(int index) {
    return table().rows[index & 255];
}
