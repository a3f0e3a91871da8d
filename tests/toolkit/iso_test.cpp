/*
 * Tests surface extraction in two halves. The first takes the 256-row triangle table by itself and
 * derives from the cube's geometry what a row must contain: which edges may be used, which way
 * triangles face and how they join into polygons. The second half fills an IsoGrid's field, runs
 * polygonise and checks the counts, positions, normals and indices it leaves in the grid, ending
 * with a comparison against the plain reference pass. A sample at or above the threshold counts as
 * inside throughout.
 */
#include "toolkit/iso.h"

#include "iso_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// ---- The table, checked against its rules for all 256 rows ----------------------

// Corner c of the cell is (c & 1, c >> 1 & 1, c >> 2 & 1); each edge by the two
// corners it joins, in the numbering of the table.
const int kEdgeCorners[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                 {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The bits of the corner number are its coordinates: corner 5 is (1, 0, 1).
std::array<double, 3> cornerPosition(int c) {
    return {double(c & 1), double((c >> 1) & 1), double((c >> 2) & 1)};
}

// Stands in for the interpolated vertex on an edge. One coordinate is 0.5, along the edge, and the
// other two are 0 or 1: edge 5 joins corners 1 and 3 and gives (1, 0.5, 0).
std::array<double, 3> midpoint(int e) {
    const auto a = cornerPosition(kEdgeCorners[e][0]), b = cornerPosition(kEdgeCorners[e][1]);
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

using Triangle = std::array<int, 3>;

// Collects triangles up to the first slot whose first two entries are equal, or up to the fourth
// slot. Row 1 yields the single triangle 0, 4, 8.
std::vector<Triangle> usedSlots(int index) {
    const std::int32_t* row = isoTableRow(index);
    std::vector<Triangle> out;
    for (int s = 0; s < 4 && row[3 * s] != row[3 * s + 1]; ++s) out.push_back({row[3 * s], row[3 * s + 1], row[3 * s + 2]});
    return out;
}

// Connected groups of inside corners (joined by cube edges), by union-find.
std::vector<int> groupsOf(int index) {
    std::vector<int> parent(8);
    for (int c = 0; c < 8; ++c) parent[c] = c;
    // Follows parents up to the root. With eight corners the chains are short enough to do without
    // path compression.
    auto find = [&](int c) {
        while (parent[c] != c) c = parent[c];
        return c;
    };
    for (const auto& e : kEdgeCorners)
        if (((index >> e[0]) & 1) && ((index >> e[1]) & 1)) parent[find(e[0])] = find(e[1]);
    // Outside corners keep -1, which callers drop before counting groups. Row 3 labels corners 0
    // and 1 alike, while row 6 has corners 1 and 2 in two groups, as no edge joins them.
    std::vector<int> label(8, -1);
    for (int c = 0; c < 8; ++c)
        if ((index >> c) & 1) label[c] = find(c);
    return label;
}

// Equal up to rotation but not reversal: 0, 4, 8 matches 4, 8, 0 and not 0, 8, 4, which faces the
// other way.
bool sameCycle(const Triangle& a, const Triangle& b) {
    for (int r = 0; r < 3; ++r)
        if (a[0] == b[r] && a[1] == b[(r + 1) % 3] && a[2] == b[(r + 2) % 3]) return true;
    return false;
}

// Rows with four inside corners that fall into more than one group; they hold no triangles. Row
// 105 has corners 0, 3, 5 and 6, no two of them on one edge, and row 30 has corner 4 apart from
// corners 1, 2 and 3.
const std::set<int> kEmptyFourCornerRows = {30,  45,  54,  57,  60,  75,  86,  89,  90,  99,  101,
                                            102, 105, 106, 108, 120, 135, 147, 149, 150, 153, 154,
                                            156, 165, 166, 169, 180, 195, 198, 201, 210, 225};

TEST(IsoTable, SlotLayout) {
    for (int index = 0; index < 256; ++index) {
        const std::int32_t* row = isoTableRow(index);
        const int used = static_cast<int>(usedSlots(index).size());
        for (int s = 0; s < 4; ++s) {
            if (s < used) {
                for (int k = 0; k < 3; ++k) EXPECT_TRUE(row[3 * s + k] >= 0 && row[3 * s + k] < 12) << index;
                // usedSlots already guarantees that the first two entries differ, so just the
                // other two pairs are tested.
                EXPECT_NE(row[3 * s], row[3 * s + 2]) << index;
                EXPECT_NE(row[3 * s + 1], row[3 * s + 2]) << index;
            } else {
                // Reading stops at the first empty slot, so a filled slot behind a gap would be
                // lost; here it fails instead.
                EXPECT_TRUE(row[3 * s] == 0 && row[3 * s + 1] == 0 && row[3 * s + 2] == 0) << "row " << index << " slot " << s;
            }
        }
    }
}

// Adds up the triangle's normal dotted with the inside-to-outside direction of its three edges.
// For row 1 the normal is (0.25, 0.25, 0.25) and the edges point along +x, +y and +z, giving 0.75,
// so the winding is outward.
TEST(IsoTable, EveryTriangleFacesFromTheInsideCornersOutwards) {
    for (int index = 0; index < 256; ++index) {
        for (const Triangle& t : usedSlots(index)) {
            const auto a = midpoint(t[0]), b = midpoint(t[1]), c = midpoint(t[2]);
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            double outward = 0;
            for (int e : t) {
                const int p = kEdgeCorners[e][0], q = kEdgeCorners[e][1];
                // polygonise makes vertices on crossed edges alone, so a row naming an uncrossed
                // one would pick up an index that was not set for this field.
                ASSERT_NE((index >> p) & 1, (index >> q) & 1) << "row " << index << " uses uncrossed edge " << e;
                const int in = ((index >> p) & 1) ? p : q, out = in == p ? q : p;
                const auto pi = cornerPosition(in), po = cornerPosition(out);
                for (int k = 0; k < 3; ++k) outward += n[k] * (po[k] - pi[k]);
            }
            EXPECT_GT(outward, 0) << "row " << index << " triangle " << t[0] << "," << t[1] << "," << t[2];
        }
    }
}

TEST(IsoTable, GroupsAreCutOffByOnePolygonEach) {
    for (int index = 1; index < 255; ++index) {
        const int inside = __builtin_popcount(index);
        // Rows with five to seven inside corners are tied to these by the complement test.
        if (inside > 4) continue;
        const std::vector<int> label = groupsOf(index);
        std::set<int> groups(label.begin(), label.end());
        groups.erase(-1);
        const std::vector<Triangle> tris = usedSlots(index);
        if (inside == 4 && groups.size() > 1) {
            EXPECT_TRUE(tris.empty()) << index;
            EXPECT_EQ(kEmptyFourCornerRows.count(index), 1u) << index;
            continue;
        }
        // Together with the branch above, this makes the list of empty rows exact in both
        // directions.
        EXPECT_EQ(kEmptyFourCornerRows.count(index), 0u) << index;
        for (int g : groups) {
            std::set<int> crossed;
            for (int e = 0; e < 12; ++e) {
                const int p = kEdgeCorners[e][0], q = kEdgeCorners[e][1];
                // Inside corners joined by an edge share a group, so an edge with one end in this
                // group has its other end outside.
                if ((label[p] == g) != (label[q] == g)) crossed.insert(e);
            }
            // The group's triangles: those on its crossed edges.
            std::vector<Triangle> mine;
            for (const Triangle& t : tris)
                if (crossed.count(t[0])) mine.push_back(t);
            // A polygon with n corners splits into n - 2 triangles: row 1 crosses three edges and
            // has one, row 15 crosses four and has two.
            EXPECT_EQ(mine.size(), crossed.size() - 2) << "row " << index;
            // Sides used once form the polygon: one cycle through every crossed edge,
            // each step between two edges of one cube face.
            std::vector<std::set<int>> side(12);
            std::set<std::pair<int, int>> once, twice;
            for (const Triangle& t : mine)
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(crossed.count(t[k]), 1u) << "row " << index << " mixes groups";
                    const auto s = std::minmax(t[k], t[(k + 1) % 3]);
                    // A side met a second time is a diagonal shared by two triangles and leaves
                    // the outline. A third meeting fails, because a surface has at most two
                    // triangles along a side.
                    if (once.count(s)) {
                        once.erase(s);
                        twice.insert(s);
                    } else {
                        ASSERT_EQ(twice.count(s), 0u) << "row " << index;
                        once.insert(s);
                    }
                }
            // An outline through n crossed edges has n sides; a missing or overlapping triangle
            // changes the number.
            ASSERT_EQ(once.size(), crossed.size()) << "row " << index;
            for (const auto& s : once) {
                side[s.first].insert(s.second);
                side[s.second].insert(s.first);
                const auto a = midpoint(s.first), b = midpoint(s.second);
                int sharedAxes = 0;  // midpoints on one face agree in a 0/1 coordinate
                // The 0.5 coordinates are excluded because they show a shared direction, not a
                // shared face. Edges 0 and 3 agree in x = 0.5 but lie diagonally opposite, at
                // (0.5, 0, 0) and (0.5, 1, 1), so they count 0.
                for (int k = 0; k < 3; ++k) sharedAxes += a[k] == b[k] && a[k] != 0.5;
                EXPECT_GE(sharedAxes, 1) << "row " << index << " side " << s.first << "-" << s.second;
            }
            // Walks the outline from its lowest edge. Two separate loops would also give each edge
            // two neighbours, but the walk would then return to the start in fewer steps than
            // there are crossed edges. The limit of 20 lies above the 12 edges of a cube and ends
            // a walk that misses the start.
            int previous = -1, current = *crossed.begin(), steps = 0;
            do {
                ASSERT_EQ(side[current].size(), 2u) << "row " << index;
                // An edge has exactly two neighbours here, so the one that is not the previous
                // edge leads onwards. On the first step previous is -1 and the smaller neighbour
                // is taken.
                const int next = *side[current].begin() != previous ? *side[current].begin() : *side[current].rbegin();
                previous = current;
                current = next;
                ++steps;
            } while (current != *crossed.begin() && steps < 20);
            EXPECT_EQ(steps, static_cast<int>(crossed.size())) << "row " << index << ": not one cycle";
        }
        size_t expectedTriangles = 0;
        for (int g : groups) {
            int crossedCount = 0;
            for (const auto& e : kEdgeCorners) crossedCount += (label[e[0]] == g) != (label[e[1]] == g);
            expectedTriangles += crossedCount - 2;
        }
        // The total catches triangles that belong to no group. Row 6 has two single corners with
        // three crossed edges each, so it must hold 1 + 1 = 2.
        EXPECT_EQ(tris.size(), expectedTriangles) << "row " << index;
    }
}

TEST(IsoTable, FiveToSevenCornersAreTheReversedComplement) {
    for (int index = 0; index < 256; ++index) {
        const int inside = __builtin_popcount(index);
        if (inside == 0 || inside == 8) {
            EXPECT_TRUE(usedSlots(index).empty()) << index;
        }
        if (inside < 5 || inside > 7) continue;
        // Subtracting from 255 flips all eight bits, swapping inside and outside. The surface
        // stays where it is but faces the other way: row 1 has 0, 4, 8 and row 254 has 0, 8, 4.
        const std::vector<Triangle> mine = usedSlots(index), theirs = usedSlots(255 - index);
        ASSERT_EQ(mine.size(), theirs.size()) << index;
        for (size_t t = 0; t < mine.size(); ++t)
            EXPECT_TRUE(sameCycle(mine[t], {theirs[t][2], theirs[t][1], theirs[t][0]})) << "row " << index << " slot " << t;
    }
}

// Compared exactly, including slot order, starting edge and choice of diagonal, which the
// geometric tests above leave open.
TEST(IsoTable, ReproducesTheListedRows) {
    const std::vector<std::pair<int, std::vector<Triangle>>> listed = {
        {1, {{0, 4, 8}}},
        {2, {{0, 9, 5}}},
        {3, {{4, 9, 5}, {4, 8, 9}}},
        {6, {{0, 9, 5}, {1, 10, 4}}},
        {7, {{1, 10, 8}, {1, 8, 5}, {5, 8, 9}}},
        {9, {{0, 4, 8}, {1, 5, 11}}},
        {15, {{9, 11, 10}, {8, 9, 10}}},
        {23, {{5, 1, 9}, {6, 2, 10}, {2, 1, 10}, {9, 1, 2}}},
        {27, {{1, 9, 11}, {1, 4, 9}, {4, 2, 9}, {2, 4, 6}}},
        {240, {{9, 10, 11}, {9, 8, 10}}},
        {254, {{0, 8, 4}}},
    };
    for (const auto& row : listed) EXPECT_EQ(usedSlots(row.first), row.second) << "row " << row.first;
}

// ---- polygonise -----------------------------------------------------------------

class IsoGridTest : public ::testing::Test {
protected:
    IsoGrid g;
    // Field sample at a grid point, for writing. Indices run from 0 up to and including NX, NY and
    // NZ.
    float& at(int x, int y, int z) { return g.field[(z * (g.NY + 1) + y) * (g.NX + 1) + x]; }
    // A vertex is six floats, the position followed by the normal.
    const float* vertex(int i) const { return &g.vertices[6 * i]; }
    bool referenced(int v) const {
        for (int k = 0; k < 3 * g.triangleCount; ++k)
            if (g.triangles[k] == v) return true;
        return false;
    }
};

TEST_F(IsoGridTest, UniformFieldsGiveNothing) {
    g.setup(8, 8, 8, -4, 4, -4, 4, -4, 4, 1.0f);
    // At 1.0 the whole field equals the threshold and is inside, so there is still no crossing.
    for (float level : {0.0f, 0.999f, 1.0f, 5.0f}) {
        std::fill(g.field.begin(), g.field.end(), level);
        g.polygonise();
        EXPECT_EQ(g.vertexCount, 0) << level;
        EXPECT_EQ(g.triangleCount, 0) << level;
    }
}

// The raised point crosses the six edges that meet at it and is the one inside corner of the eight
// cells around it, hence six vertices and eight triangles.
TEST_F(IsoGridTest, SinglePointGivesAnOctahedronFacingOutwards) {
    g.setup(8, 8, 8, -4, 4, -4, 4, -4, 4, 1.0f);
    for (float level : {2.0f, 1.0f}) {  // exactly at the threshold counts as inside
        std::fill(g.field.begin(), g.field.end(), 0.0f);
        at(4, 4, 4) = level;
        g.polygonise();
        EXPECT_EQ(g.vertexCount, 6) << level;
        EXPECT_EQ(g.triangleCount, 8) << level;
    }
    // At level 1.0 the interpolation puts all six vertices on the point itself, so positions and
    // normals are checked again at 2.0, where the crossing is halfway.
    at(4, 4, 4) = 2.0f;
    g.polygonise();
    // The point is at the origin; every vertex half a cell away along one axis, its
    // normal pointing straight out.
    for (int i = 0; i < 6; ++i) {
        const float* v = vertex(i);
        EXPECT_NEAR(std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]), 0.5f, 1e-6) << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[3 + k], v[k] / 0.5f, 1e-5) << "vertex " << i;
    }
    std::set<std::array<int, 3>> faces;
    for (int t = 0; t < 8; ++t) {
        std::array<int, 3> tri = {g.triangles[3 * t], g.triangles[3 * t + 1], g.triangles[3 * t + 2]};
        // Sorted so that two triangles on the same three vertices count as one, whatever their
        // order.
        std::sort(tri.begin(), tri.end());
        faces.insert(tri);
    }
    EXPECT_EQ(faces.size(), 8u);  // eight different faces, one per cell around the point
}

TEST_F(IsoGridTest, Row105GivesVerticesButNoTriangles) {
    g.setup(2, 2, 2, 0, 2, 0, 2, 0, 2, 1.0f);  // one polygonised cell: (0, 0, 0)
    // Inside corners 0, 3, 5 and 6 make row 1 + 8 + 32 + 64 = 105. The other samples are not
    // written, so the test relies on setup leaving them below the threshold.
    for (int c : {0, 3, 5, 6}) at(c & 1, (c >> 1) & 1, c >> 2) = 2.0f;
    g.polygonise();
    EXPECT_EQ(g.triangleCount, 0);
    // All twelve edges of the cell are crossed and each got its own vertex.
    std::set<int> cellVertices;
    const int axisOf[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    for (int e = 0; e < 12; ++e) {
        // The first corner listed for an edge is its lower end, and that is the grid point its
        // slot in edgeVertex belongs to.
        const int c = kEdgeCorners[e][0];
        const int v = g.edgeVertex[axisOf[e] * g.NXYZ + (c >> 2) * g.NXY + ((c >> 1) & 1) * g.NX + (c & 1)];
        ASSERT_TRUE(v >= 0 && v < g.vertexCount) << e;
        cellVertices.insert(v);
    }
    EXPECT_EQ(cellVertices.size(), 12u);
}

TEST_F(IsoGridTest, VerticesOnTheFarPlanesBelongToNoTriangle) {
    g.setup(4, 4, 4, 0, 4, 0, 4, 0, 4, 1.0f);
    // Of the eight cells around this point, the four with x = 2 are polygonised and give one
    // triangle each. The edge towards x = 4 still gets its vertex, at x = 3.5.
    at(3, 1, 1) = 2.0f;  // next to the plane x = 4; cells with x = 3 are not polygonised
    g.polygonise();
    EXPECT_EQ(g.vertexCount, 6);
    EXPECT_EQ(g.triangleCount, 4);
    int farVertices = 0;
    for (int i = 0; i < g.vertexCount; ++i) {
        const float* v = vertex(i);
        if (v[0] > 3.0f) {
            ++farVertices;
            EXPECT_FALSE(referenced(i));
            // No triangle adds to this normal, so it must come out as the zero it started from and
            // not as NaN from a division by its length.
            EXPECT_EQ(v[3], 0.0f);
            EXPECT_EQ(v[4], 0.0f);
            EXPECT_EQ(v[5], 0.0f);
        } else {
            EXPECT_TRUE(referenced(i)) << i;
        }
    }
    EXPECT_EQ(farVertices, 1);
}

// f = 2 - |P|^2 / R^2 is 1 on the sphere of radius R.
void sphereField(IsoGrid& g, double radius) {
    for (int z = 0; z <= g.NZ; ++z)
        for (int y = 0; y <= g.NY; ++y)
            for (int x = 0; x <= g.NX; ++x) {
                const double px = g.xMin + x * (g.xMax - g.xMin) / g.NX, py = g.yMin + y * (g.yMax - g.yMin) / g.NY,
                             pz = g.zMin + z * (g.zMax - g.zMin) / g.NZ;
                // The field falls with distance from the centre, so the ball is the inside and the
                // surface should face away from the origin.
                g.field[(z * (g.NY + 1) + y) * (g.NX + 1) + x] =
                    static_cast<float>(2.0 - (px * px + py * py + pz * pz) / (radius * radius));
            }
}

TEST_F(IsoGridTest, SphereAreaAndVolume) {
    g.setup(32, 32, 32, -4, 4, -4, 4, -4, 4, 1.0f);
    // The cells are 0.25 wide and the last layer is not polygonised, so the surface is covered up
    // to 3.75; the largest radius still fits and the mesh is closed.
    for (double radius : {1.3, 2.5, 3.4}) {
        sphereField(g, radius);
        g.polygonise();
        double area = 0, volume = 0;
        for (int t = 0; t < g.triangleCount; ++t) {
            const float *a = vertex(g.triangles[3 * t]), *b = vertex(g.triangles[3 * t + 1]),
                        *c = vertex(g.triangles[3 * t + 2]);
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Volume of the tetrahedron from the origin to the triangle. Over a closed mesh these
            // add up to the enclosed volume, and a flipped triangle would take its share away.
            volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6.0;  // signed: outward winding counts positive
        }
        EXPECT_NEAR(area, 4 * M_PI * radius * radius, 0.03 * 4 * M_PI * radius * radius) << radius;
        EXPECT_NEAR(volume, 4.0 / 3.0 * M_PI * radius * radius * radius, 0.03 * 4.0 / 3.0 * M_PI * radius * radius * radius)
            << radius;
        // Smooth normals point away from the centre.
        for (int i = 0; i < g.vertexCount; ++i) {
            const float* v = vertex(i);
            const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (v[3] == 0 && v[4] == 0 && v[5] == 0) continue;  // unreferenced
            // For unit normals this is the cosine of the angle to the radius; 0.95 allows about 18
            // degrees.
            EXPECT_GT((v[0] * v[3] + v[1] * v[4] + v[2] * v[5]) / r, 0.95) << "radius " << radius << " vertex " << i;
        }
    }
}

TEST_F(IsoGridTest, MatchesThePlainPass) {
    // Three different cell counts and unequal ranges make swapped axes or strides show up.
    g.setup(20, 17, 13, -2, 3, -1, 1, -3, 0.5f, 0.8f);
    IsoGrid plain;
    plain.setup(20, 17, 13, -2, 3, -1, 1, -3, 0.5f, 0.8f);
    for (size_t k = 0; k < g.field.size(); ++k)  // a lumpy field that crosses the threshold often
        plain.field[k] = g.field[k] = static_cast<float>(std::sin(k * 0.37) + std::cos(k * 0.051) * 0.7);
    g.polygonise();
    reference::polygonise(plain);
    // Keeps the comparison from passing on an almost empty mesh.
    ASSERT_GT(g.triangleCount, 100);
    ASSERT_EQ(g.vertexCount, plain.vertexCount);
    ASSERT_EQ(g.triangleCount, plain.triangleCount);
    // Indices must match exactly, so polygonise has to create vertices and triangles in the same
    // order as the plain pass; the floats below may differ by rounding.
    for (int k = 0; k < 3 * g.triangleCount; ++k) ASSERT_EQ(g.triangles[k], plain.triangles[k]) << k;
    for (int k = 0; k < 6 * g.vertexCount; ++k) ASSERT_NEAR(g.vertices[k], plain.vertices[k], 1e-5) << k;
}

}  // namespace
