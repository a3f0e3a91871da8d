// Scene 6's arithmetic, without GL: the blobs' field, the field evaluation's shift of
// the grid's two arrays, the band a step takes from a hand-made triangle list, the
// floaters' layout, the tunnel's camera, the overlay layers and the ring of lists.
#include "scenes/contour_tunnel/contour_tunnel_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Scene6 = ContourTunnelScene;

std::unique_ptr<Scene6> gridScene() {
    auto scene = std::make_unique<Scene6>();
    scene->contourGrid.setup(34, 34, 4, -4.0f, 4.0f, -4.0f, 4.0f, -4.0f, 4.0f, 1.0f);
    return scene;
}

void expectVec(const Vec3& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

TEST(ContourField, FiveBlobsOneOfThemPushing) {
    struct Case {
        double x, y, u, value;
    };
    // u = 0: centres P1 (0, 2.2), P2 = P4 = P5 (2, 0), P3 (0.6, 0).
    const Case cases[] = {
        {0.0, 0.0, 0.0, -40.6169410151},  // 1 + 0.75 + 0.5 - 2 / 0.36^3 + nothing from P1
        {2.0, 0.0, 0.0, 899.7343793827},  // on three centres: each distance held at 0.01
        {0.0, 2.2, 0.0, 201.0038756058},  // on the sharp dot: 0.2 / 0.001
        {1.0, -1.5, 0.7, 0.9265859177},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Scene6::fieldValue(c.x, c.y, c.u), c.value, 1e-6) << c.x << "," << c.y << " u " << c.u;
    }
}

TEST(ContourField, EvaluationShiftsTheNewValuesIntoTheFieldAStepLater) {
    auto scene = gridScene();
    IsoGrid& g = scene->contourGrid;
    const int point = (1 * 35 + 20) * 35 + 10;  // layer 1, y index 20, x index 10
    const int top = (4 * 35 + 20) * 35 + 10;    // the same planar point in layer 4
    g.baseField[point] = 7.5f;
    scene->stepCounter = 100;
    scene->evaluateField();
    EXPECT_EQ(g.field[point], 7.5f) << "the field takes the last evaluation";
    const double x = -4.0 + 10 * (8.0 / 34.0), y = -4.0 + 20 * (8.0 / 34.0);
    const double s = static_cast<float>(0.0252 * 100), sPrevious = static_cast<float>(0.0252 * 99);
    EXPECT_NEAR(g.baseField[point], Scene6::fieldValue(x, y, s), 1e-4);
    EXPECT_NEAR(g.baseField[top], Scene6::fieldValue(x, y, sPrevious), 1e-4) << "layers 3 and 4 lag a step";
    expectVec(scene->centreB, 0.6 * std::cos(3.5 * s), 0.6 * std::sin(4.6 * s), 0.0, "centre B");
}

// A hand-made triangle list: the walk starts at the last triangle and stops at the first
// one lying lower, after the limit, or when two remain.
class ContourBand : public ::testing::Test {
protected:
    void SetUp() override {
        scene = gridScene();
        g = &scene->contourGrid;
    }
    // Triangle i has corners (i, 0, z), (i + 1, 0, z), (i, 1, z), or a huge one.
    void makeTriangles(const std::vector<double>& zs, int huge = -1) {
        g->triangleCount = static_cast<int>(zs.size());
        for (int i = 0; i < g->triangleCount; ++i) {
            const double size = i == huge ? 5.0 : 1.0;
            const double corners[3][3] = {{1.0 * i, 0.0, zs[i]}, {i + size, 0.0, zs[i]}, {1.0 * i, size, zs[i]}};
            for (int k = 0; k < 3; ++k) {
                for (int a = 0; a < 3; ++a) g->vertices[6 * (3 * i + k) + a] = static_cast<float>(corners[k][a]);
                g->triangles[3 * i + k] = 3 * i + k;
            }
        }
    }
    std::unique_ptr<Scene6> scene;
    IsoGrid* g = nullptr;
};

TEST_F(ContourBand, TakesTheTopLayerBackwardsWithJitteredNormalsAndPlacedVertices) {
    makeTriangles({0.5, 0.5, 0.5, -1.0, 0.5, 0.5, 1.0, 1.0});  // the walk: 7, 6, 5, 4; 3 lies lower
    seedRandom(3);
    std::vector<double> r(13);
    for (double& d : r) d = random01();
    seedRandom(3);
    EXPECT_EQ(scene->selectBand(Scene6::kRenderBand), 4);
    EXPECT_EQ(random01(), r[12]) << "three draws per triangle taken";
    const Scene6::BandTriangle& first = scene->band[0];  // triangle 7: (7, 0, 1), (8, 0, 1), (7, 1, 1)
    EXPECT_FLOAT_EQ(first.vertices[0][0], 1.52f * 7.0f);
    EXPECT_FLOAT_EQ(first.vertices[1][0], 1.52f * 8.0f);
    EXPECT_FLOAT_EQ(first.vertices[2][1], 1.52f);
    EXPECT_FLOAT_EQ(first.vertices[0][2], 0.15f) << "0.3 z - 0.15";
    // (A - B) x (C - B) = (-1, 0, 0) x (-1, 1, 0) = (0, 0, -1); each corner adds 0.2 r to
    // its own component and keeps the earlier ones.
    EXPECT_NEAR(first.normals[0][0], 0.2 * r[0], 1e-6);
    EXPECT_NEAR(first.normals[1][0], 0.2 * r[0], 1e-6);
    EXPECT_NEAR(first.normals[1][1], 0.2 * r[1], 1e-6);
    EXPECT_NEAR(first.normals[2][2], -1.0 + 0.2 * r[2], 1e-6);
}

TEST_F(ContourBand, CountsEveryTriangleButTakesOnlySmallOnesInsideTheWindow) {
    // Load's window: the 31st to the 329th counted. Forty triangles at one height: the
    // walk runs from index 39 (counted 1st) to index 2 (38th), where two remain.
    std::vector<double> zs(40, 0.5);
    makeTriangles(zs, 20);  // index 20, counted 20th: outside the window anyway
    seedRandom(1);
    EXPECT_EQ(scene->selectBand(Scene6::kLoadBand), 8) << "counted 31st to 38th: indices 9 down to 2";
    makeTriangles(zs, 5);  // index 5, counted 35th, but its perimeter is 17: left out
    EXPECT_EQ(scene->selectBand(Scene6::kLoadBand), 7);
    std::vector<double> six(6, 0.5);
    makeTriangles(six);
    EXPECT_EQ(scene->selectBand(Scene6::kRenderBand), 4) << "indices 5 down to 2: two remain after that";
}

TEST_F(ContourBand, AnEmptyGridGivesAnEmptyBand) {
    g->triangleCount = 0;
    seedRandom(1);
    const double next = random01();
    seedRandom(1);
    EXPECT_EQ(scene->selectBand(Scene6::kRenderBand), 0);
    EXPECT_EQ(random01(), next);
}

TEST(ContourFloaters, SevenDrawsForTheRisingOnesElevenForTheDrifters) {
    seedRandom(12);
    std::vector<double> draws(Scene6::kFloaterDraws + 1);
    for (double& d : draws) d = random01();
    seedRandom(12);
    auto scene = std::make_unique<Scene6>();
    scene->layOutFloaters();
    EXPECT_EQ(Scene6::kFloaterDraws, 3900);
    EXPECT_EQ(random01(), draws[3900]);
    // Worked from the generator seeded with 12.
    expectVec(scene->floaterPos[0], 0.0050718399, -0.6196172979, 0.3434788991, "floater 0");
    EXPECT_NEAR(scene->floaterVel[0].y, 0.7659871212, 1e-9);
    expectVec(scene->floaterAxis[0], -0.2097537156, 0.5961180456, -0.9049043245, "floater 0's axis");
    expectVec(scene->floaterPos[400], 0.0, 0.2934202094, -1.6441541795, "floater 400");
    EXPECT_NEAR(scene->floaterVel[400].z, 0.1191656240, 1e-9);
    expectVec(scene->floaterAxis[400], 0.4150822474, 0.7894222846, 0.9771111179, "floater 400's axis");
}

TEST(ContourCamera, RidesAnOldPointOfTheTrailLookingDownTheTunnel) {
    auto scene = std::make_unique<Scene6>();
    scene->stepCounter = 300;  // entries 0, 4 and 20 of the ring
    scene->centreA = Vec3{1.0, 1.0, 0.0, 1};
    scene->centreB = Vec3{0.5, -0.5, 0.0, 1};
    scene->trail[4] = Vec3{0.2, 0.3, 0.0, 1};
    scene->trail[20] = Vec3{1.2, -0.7, 0.0, 1};
    scene->sceneTime = 0.0;  // u = 0: the trail takes centre B; v = 0, f = 0
    Vec3 eye, centre, up;
    scene->pathAndCamera(0.5, &eye, &centre, &up);
    expectVec(scene->trail[0], 0.5, -0.5, 0.0, "the new trail point");
    expectVec(eye, 0.2, 0.3, 19.0, "above the point four steps ahead");
    expectVec(scene->centreA, 0.2, 0.3, 0.0, "R is kept in centre A");
    // Q = 2.2 (trail[20] - R) = (2.2, -2.2, 0); Mz = 14 - 14 + 0 + 0.
    expectVec(centre, 2.2, 4.0 - 2.2, 0.0, "looking at (4 sin 0, 4 cos 0) + Q");
    expectVec(up, 0.35, 1.0, 0.0, "the beat rolls the camera");
}

TEST(ContourLayers, HalfOpenWindows) {
    struct Case {
        double T;
        Scene6::Layer layer;
        double tint;
    };
    const Case cases[] = {
        {0.0, Scene6::Layer::Flares, 1.0},     {2.99, Scene6::Layer::Flares, 1.0},
        {3.0, Scene6::Layer::Tint, 0.0},       {4.0, Scene6::Layer::Tint, 0.5},
        {5.0, Scene6::Layer::Wireframe, 1.0},  {14.49, Scene6::Layer::Wireframe, 1.0},
        {14.5, Scene6::Layer::Floaters, 1.0},  {20.0, Scene6::Layer::Tint, 1.0},
    };
    for (const Case& c : cases) {
        double tint = -1.0;
        EXPECT_EQ(Scene6::layerAt(c.T, &tint), c.layer) << c.T;
        EXPECT_DOUBLE_EQ(tint, c.tint) << c.T;
    }
}

// White only where the tint's smallest channel, y + 0.15, reaches 1: the tint from
// T 4.7 and the white clear from 20; the layers drawn over their clear never are.
TEST(ContourLayers, TheOverlayIsWhiteOnlyUnderAFullTint) {
    const struct {
        double T;
        bool white;
    } cases[] = {
        {1.0, false},  {3.5, false},  {4.69, false}, {4.7, true},   {4.99, true},
        {5.0, false},  {14.5, false}, {19.99, false}, {20.0, true}, {300.0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Scene6::overlayIsWhite(c.T), c.white) << c.T;
}

// The composite: the tunnel, then four glow copies 1/8 nearer each, in the glow colour;
// each shows as large as one over its distance, so in one pass the copies' coordinates
// over the farthest one's quad are its own scaled by distance over two.
TEST(ContourComposite, TheTunnelAndFourNearerGlowCopies) {
    StackedLayer layers[Scene6::kCompositeLayers];
    Scene6::describeLayers(7, 9, 0.5, layers);
    struct Case {
        unsigned int texture;
        double r, g, b, distance;
    };
    const Case cases[] = {
        {7, 0.5, 0.5, 0.5, 2.0},          {9, 0.265, 0.265, 0.365, 1.875}, {9, 0.265, 0.265, 0.365, 1.75},
        {9, 0.265, 0.265, 0.365, 1.625}, {9, 0.265, 0.265, 0.365, 1.5},
    };
    for (int n = 0; n < Scene6::kCompositeLayers; ++n) {
        const Case& c = cases[n];
        const StackedLayer& layer = layers[n];
        EXPECT_EQ(layer.texture, c.texture) << n;
        EXPECT_EQ(layer.blend, LayerBlend::Add) << n;
        EXPECT_DOUBLE_EQ(layer.colour[0], c.r) << n;
        EXPECT_DOUBLE_EQ(layer.colour[1], c.g) << n;
        EXPECT_DOUBLE_EQ(layer.colour[2], c.b) << n;
        EXPECT_EQ(layer.at[0], 0.0) << n;
        EXPECT_EQ(layer.at[2], -c.distance) << n;
        EXPECT_DOUBLE_EQ(layer.scale[0], 4.0 / 3.0) << n;
        EXPECT_EQ(layer.scale[1], 1.0) << n;
        EXPECT_EQ(layers[0].size[0] / layer.size[0], c.distance / 2.0) << n << ": exactly, as one pass reads it";
        EXPECT_EQ(layer.size[1], layer.size[0]) << n;
    }
}

TEST(ContourLists, TheRingWrapsAtOneHundredAndFiftyWithinItsOwnLists) {
    auto scene = std::make_unique<Scene6>();
    scene->listBase = 1;  // GL's first list name; there is no list 0
    EXPECT_EQ(scene->listFor(0), 1);
    EXPECT_EQ(scene->listFor(149), 150);
    EXPECT_EQ(scene->listFor(150), 1);
    EXPECT_EQ(scene->listFor(181), 32);
    for (int k = 0; k < 600; ++k) {
        ASSERT_GE(scene->listFor(k), 1);
        ASSERT_LE(scene->listFor(k), 150);
    }
}


// A 90-degree view of aspect 1 from the origin down -z, near 1 and far 10.
TEST(ContourCulling, ABandIsLeftOutOnlyWhenWhollyPastOneSideOfTheView) {
    const double clip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0 / 9.0, -1, 0, 0, -20.0 / 9.0, 0};
    struct Case {
        const char* what;
        float low[3], high[3];
        double dz;
        bool outside;
    };
    const Case cases[] = {
        {"ahead", {-0.5f, -0.5f, -5.5f}, {0.5f, 0.5f, -4.5f}, 0.0, false},
        {"behind the eye", {-0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 2.0f}, 0.0, true},
        {"across the near plane", {-0.5f, -0.5f, -2.0f}, {0.5f, 0.5f, -0.5f}, 0.0, false},
        {"around the eye", {-3.0f, -3.0f, -3.0f}, {3.0f, 3.0f, 3.0f}, 0.0, false},
        {"past the far plane", {-0.5f, -0.5f, -20.0f}, {0.5f, 0.5f, -15.0f}, 0.0, true},
        {"left of the view", {-10.0f, -0.5f, -5.0f}, {-8.0f, 0.5f, -4.0f}, 0.0, true},
        {"above the view", {-0.5f, 8.0f, -5.0f}, {0.5f, 10.0f, -4.0f}, 0.0, true},
        {"reaching into it from the left", {-10.0f, -0.5f, -5.0f}, {-3.0f, 0.5f, -4.0f}, 0.0, false},
        {"touching its left side", {-10.0f, -0.5f, -5.0f}, {-4.0f, 0.5f, -4.0f}, 0.0, false},
        {"behind, moved ahead by dz", {-0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 2.0f}, -6.0, false},
        {"ahead, moved behind by dz", {-0.5f, -0.5f, -5.5f}, {0.5f, 0.5f, -4.5f}, 7.0, true},
    };
    for (const Case& c : cases) {
        Scene6::BandBox box;
        for (int a = 0; a < 3; ++a) {
            box.low[a] = c.low[a];
            box.high[a] = c.high[a];
        }
        box.empty = false;
        EXPECT_EQ(Scene6::outsideView(clip, box, c.dz), c.outside) << c.what;
    }
    EXPECT_TRUE(Scene6::outsideView(clip, Scene6::BandBox(), 0.0)) << "a band without triangles";
}

TEST(ContourCulling, TheBoxHoldsEveryPlacedVertexOfTheBand) {
    auto scene = std::make_unique<Scene6>();
    EXPECT_TRUE(scene->boundBand().empty);
    const float vertices[2][3][3] = {{{1, 2, 3}, {-1, 0, 0.5f}, {0, 5, 1}}, {{2, -3, 0.2f}, {0, 0, 0}, {1, 1, 1}}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) scene->band[t].vertices[k][a] = vertices[t][k][a];
    scene->bandSize = 2;
    const Scene6::BandBox box = scene->boundBand();
    EXPECT_FALSE(box.empty);
    const float low[3] = {-1, -3, 0}, high[3] = {2, 5, 3};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(box.low[a], low[a]) << a;
        EXPECT_EQ(box.high[a], high[a]) << a;
    }
    scene->bandSize = 1;
    EXPECT_EQ(scene->boundBand().low[1], 0.0f) << "only the band's own triangles";
}

}  // namespace
