// Meshes as the scenes read them: the file layouts, sane counts, normals that
// agree with the faces and point out (in, for one lit through), and the shapes'
// orientation where a scene relies on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pack_files.h"

namespace {

struct MeshCase {
    const char* name;
    bool closed;      // a closed surface: its winding must enclose positive volume
    int minVertices;  // what its scene walks (corner sprites need 68, etc.)
    double maxExtent; // largest coordinate its scene's scale and camera allow
    bool litThrough = false;  // normals turned inward: lit by a light behind it
};

// The lake's crystal is seen from above and lit only from below: its facets carry
// the light that passes up through it, so its normals point in.
const MeshCase kMeshes[] = {
    {"face_child2.3dc", true, 1000, 1.0}, {"mesh1.3dc", true, 68, 1.0},   {"geo6.3dc", true, 20, 1.0, true},
    {"geo5.3dc", true, 100, 1.0},         {"round3.3dc", true, 100, 1.0}, {"round4.3dc", true, 500, 1.0},
    {"flowers3.3dc", false, 300, 1.8},    {"torus4.3dc", true, 200, 1.0}, {"torus5.3dc", true, 200, 1.0},
    {"hedra1.3dc", true, 60, 1.0},
};

struct V {
    double x, y, z;
};
V sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V at(const std::vector<float>& v, uint32_t i) { return {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}; }

Mesh3dc load(const char* name) {
    std::vector<uint8_t> bytes;
    Mesh3dc m;
    EXPECT_TRUE(readFile(packDir("a") + "/meshes/" + name, &bytes)) << name;
    std::string error = parse3dc(bytes, &m);
    EXPECT_EQ(error, "") << name;
    return m;
}

}  // namespace

TEST(Meshes3dc, HaveTheLayoutAndModestCounts) {
    for (const MeshCase& c : kMeshes) {
        Mesh3dc m = load(c.name);
        EXPECT_GE(m.vertexCount, c.minVertices) << c.name;
        EXPECT_LT(m.vertexCount, 32768) << c.name;
        EXPECT_LE(m.triangleCount, 20000) << c.name;
        double extent = 0;
        for (float p : m.positions) extent = std::max(extent, double(std::fabs(p)));
        EXPECT_GT(extent, 0.15) << c.name;
        EXPECT_LT(extent, c.maxExtent) << c.name << ": too big for how its scene scales it";
    }
}

TEST(Meshes3dc, NormalsAreUnitAndAgreeWithTheFaces) {
    for (const MeshCase& c : kMeshes) {
        Mesh3dc m = load(c.name);
        for (int i = 0; i < m.vertexCount; ++i) {
            double len = std::sqrt(dot(at(m.normals, i), at(m.normals, i)));
            ASSERT_NEAR(len, 1.0, 1e-3) << c.name << " vertex " << i;
        }
        int agree = 0, degenerate = 0;
        double volume = 0;
        for (int t = 0; t < m.triangleCount; ++t) {
            uint32_t a = m.indices[t * 3], b = m.indices[t * 3 + 1], cc = m.indices[t * 3 + 2];
            V pa = at(m.positions, a), pb = at(m.positions, b), pc = at(m.positions, cc);
            V face = cross(sub(pb, pa), sub(pc, pa));
            V n = at(m.normals, a);
            V nb = at(m.normals, b), nc = at(m.normals, cc);
            V sum = {n.x + nb.x + nc.x, n.y + nb.y + nc.y, n.z + nb.z + nc.z};
            double area2 = std::sqrt(dot(face, face));
            if (area2 < 1e-10) {
                ++degenerate;
                continue;
            }
            agree += dot(face, sum) > 0;
            volume += dot(pa, cross(pb, pc)) / 6;
        }
        if (c.litThrough)
            EXPECT_LE(agree, m.triangleCount * 5 / 100) << c.name << ": normals along the winding";
        else
            EXPECT_GE(agree, m.triangleCount * 95 / 100) << c.name << ": normals against the winding";
        EXPECT_LE(degenerate, m.triangleCount / 100) << c.name << ": zero-area triangles";
        if (c.closed) {
            EXPECT_GT(volume, 0) << c.name << ": faces wound inwards";
        }
    }
}

TEST(Meshes3dc, HeadLooksAlongMinusYWithItsCrownTowardsPlusZ) {
    // The glow reef's fountain looks down -y at the head and turns it about z by 180
    // degrees at its start: a face looking along -y with the crown at +z then faces it.
    Mesh3dc m = load("face_child2.3dc");
    int nose = 0;
    for (int i = 0; i < m.vertexCount; ++i)
        if (m.positions[i * 3 + 1] < m.positions[nose * 3 + 1]) nose = i;
    EXPECT_LT(std::fabs(m.positions[nose * 3]), 0.03) << "the nearest point to -y is not on the middle line";
    auto widthIn = [&](double z0, double z1) {
        double w = 0;
        for (int i = 0; i < m.vertexCount; ++i) {
            double z = m.positions[i * 3 + 2];
            if (z >= z0 && z <= z1) w = std::max(w, double(std::fabs(m.positions[i * 3])));
        }
        return w;
    };
    double minZ = 0, maxZ = 0;
    for (int i = 0; i < m.vertexCount; ++i) {
        minZ = std::min(minZ, double(m.positions[i * 3 + 2]));
        maxZ = std::max(maxZ, double(m.positions[i * 3 + 2]));
    }
    // Skull on the +z side is wide, the neck on the -z side narrow.
    double span = maxZ - minZ;
    EXPECT_GT(widthIn(maxZ - 0.45 * span, maxZ - 0.3 * span), 1.8 * widthIn(minZ, minZ + 0.12 * span));
}

TEST(Meshes3dc, FlowersStandAlongZ) {
    // The garden's camera has z up and circles the flowers at about height 1.
    Mesh3dc m = load("flowers3.3dc");
    double lo = 1e9, hi = -1e9, wide = 0;
    for (int i = 0; i < m.vertexCount; ++i) {
        lo = std::min(lo, double(m.positions[i * 3 + 2]));
        hi = std::max(hi, double(m.positions[i * 3 + 2]));
        wide = std::max(wide, std::hypot(double(m.positions[i * 3]), double(m.positions[i * 3 + 1])));
    }
    EXPECT_NEAR(lo, 0.0, 0.05) << "stems start on the ground";
    EXPECT_GT(hi, 1.2);
    EXPECT_LT(wide, 0.76) << "the circling camera would pass through flowers";
}

TEST(Meshes3dc, PillarPointsStayOffTheCameraAxis) {
    // Pillars run along y through scaled points of round3 while the camera
    // rides the y axis: a point on that axis would put a pillar through the eye.
    Mesh3dc m = load("round3.3dc");
    double nearest = 1e9;
    for (int i = 0; i < m.vertexCount; ++i)
        nearest = std::min(nearest, std::hypot(double(m.positions[i * 3]), double(m.positions[i * 3 + 2])));
    EXPECT_GT(nearest, 0.1);
}

TEST(MeshesAsc, ParseWithTheirMaterialBlockAndObjects) {
    struct AscCase {
        const char* name;
        size_t minObjects;
    };
    const AscCase cases[] = {{"extrat1.asc", 1}, {"empty.asc", 2}};
    for (const AscCase& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readFile(packDir("a") + "/meshes/" + c.name, &bytes)) << c.name;
        AscFile file;
        EXPECT_EQ(parseAsc(std::string(bytes.begin(), bytes.end()), &file), "") << c.name;
        EXPECT_GE(file.materialBlocks, 1) << c.name;
        ASSERT_GE(file.objects.size(), c.minObjects) << c.name;
        for (const AscObject& o : file.objects) {
            EXPECT_GT(o.faces.size(), 0u) << c.name;
            // The reader sums face normals per corner over all faces (quadratic):
            // keep objects to a few thousand faces.
            EXPECT_LE(o.faces.size() / 3, 4000u) << c.name;
            float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
            for (size_t i = 0; i < o.positions.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], o.positions[i]);
                hi[i % 3] = std::max(hi[i % 3], o.positions[i]);
            }
            for (int k = 0; k < 3; ++k) EXPECT_GT(hi[k] - lo[k], 0.01f) << c.name << " flat in axis " << k;
        }
    }
}
