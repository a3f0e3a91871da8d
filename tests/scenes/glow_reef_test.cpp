// Scene 5's arithmetic, without GL: the paths load makes (with their draws), the clock
// and envelope, the segment windows, the glow smear, the soft rings, the star creature's
// arms, the flakes, and the sprite floor, tentacles, bubbles and fish.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The frame pipeline, load and the first segments.
namespace pipeline {

using Scene5 = GlowReefScene;

void expectVec(const Vec3& v, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

std::unique_ptr<Scene5> scenePaths(std::uint32_t seed) {
    seedRandom(seed);
    auto scene = std::make_unique<Scene5>();
    scene->makeTendrilPaths();
    scene->makeFlakePaths();
    scene->makeTilePaths();
    scene->makeRingPaths();
    return scene;
}

// --- load ------------------------------------------------------------------------------------

TEST(GlowReefLoad, PathsTakeTheirDrawsInOrderTendrilFlakeTileRing) {
    seedRandom(4242);
    std::vector<double> draws(Scene5::kLoadDraws + 1);
    for (double& d : draws) d = random01();
    auto scene = scenePaths(4242);
    EXPECT_EQ(Scene5::kLoadDraws, 27360);
    EXPECT_EQ(random01(), draws[27360]);
    // One key of each family, worked from the generator seeded with 4242 (940 draws for
    // the tendrils, 4300 for the flakes, 18000 for the tiles, 4120 for the rings).
    expectVec(scene->tendrilPaths[3].tracks[0][4], -21.2524399548, -8.2772803981, 3.5761518768, "tendril 3, key 4");
    EXPECT_EQ(scene->tendrilPaths[3].keyCount, 11);
    expectVec(scene->tendrilPaths[3].tracks[0][11], 0.0, 0.0, 0.0, "tendril keys past 10 are zero");
    expectVec(scene->flakePaths[7].tracks[0][0], -1.0032856227, 2.2755497292, 0.4163896603, "flake 7's top");
    expectVec(scene->flakePaths[7].tracks[0][25], -1.0, 0.0, 0.4, "flake 7's base, twenty keys deep");
    expectVec(scene->flakePaths[7].tracks[1][30], 136.1919309061, 0.3334910123, 0.1984466079, "flake 7's turn");
    EXPECT_EQ(scene->flakePaths[7].keyCount, 40);
    expectVec(scene->tilePaths[42].tracks[0][10], 0.0917691580, 0.3428937651, -0.5947871334, "tile 42, key 10");
    expectVec(scene->ringPaths[5].tracks[0][12], 0.5287572281, -0.2700379824, 0.0, "ring 5, key 12");
    EXPECT_EQ(scene->ringPaths[5].keyCount, 40);
    EXPECT_EQ(scene->ringPaths[5].trackCount, 1);
    expectVec(scene->ringPoints[3][5].position, -0.4244717419, 0.4454915028, 0.0, "ring 5's point 3 on its circle");
}

// --- frame -----------------------------------------------------------------------------------

TEST(GlowReefFrame, TheEnvelopeIsAnchoredAtTheClockBeforeTheFirstStep) {
    auto scene = std::make_unique<Scene5>();
    scene->clock = 2.5;
    scene->advanceClock(0.1);
    EXPECT_TRUE(scene->startEnvelope.triggered);
    EXPECT_EQ(scene->startEnvelope.anchor, 2.5);
    EXPECT_DOUBLE_EQ(scene->clock, 2.6);
    scene->advanceClock(0.1);
    EXPECT_EQ(scene->startEnvelope.anchor, 2.5);
    EXPECT_EQ(scene->frameCount, 2);
}

TEST(GlowReefFrame, SegmentWindowsAndLocalTimes) {
    struct Case {
        double T;
        std::vector<std::pair<std::string, double>> active;  // name, local time
    };
    const Case cases[] = {
        {0.0, {{"ring garden", 0.0}}},
        {7.0, {{"ring garden", 7.0}}},  // the chrome knot starts after 7
        {10.0, {{"ring garden", 10.0}, {"chrome knot", 3.0}}},
        {15.0, {{"wire ball", 0.0}, {"chrome knot", 8.0}}},
        {50.0, {{"sprite floor", 5.0}, {"tentacle trio", 11.0}}},
        {69.0, {{"bubble fountain", 0.0}, {"tendril fish", 9.0}}},
        {97.0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, double>> active;
        for (int i = 0; i < 7; ++i) {
            double t = -1.0;
            if (Scene5::segmentActive(i, c.T, &t)) active.push_back({Scene5::kSegments[i].name, t});
        }
        ASSERT_EQ(active.size(), c.active.size()) << "T " << c.T;
        for (size_t i = 0; i < active.size(); ++i) {
            EXPECT_EQ(active[i].first, c.active[i].first) << "T " << c.T;
            EXPECT_DOUBLE_EQ(active[i].second, c.active[i].second) << "T " << c.T;
        }
    }
}

TEST(GlowReefFrame, TheGreenTrailsFromPixelToPixelAndTheLastIsLeftAlone) {
    std::vector<std::uint8_t> pixels(Scene5::kGlowBytes, 0);
    pixels[1] = 160;    // green of pixel 0
    pixels[0] = 99;     // red stays
    const int last = 256 * 256 - 1;
    pixels[3 * last + 1] = 77;
    Scene5::smearGreen(pixels.data());
    // (15 p + g) >> 4: 160 >> 4 = 10, then 150 >> 4 = 9, then 135 >> 4 = 8.
    EXPECT_EQ(pixels[1], 10);
    EXPECT_EQ(pixels[4], 9);
    EXPECT_EQ(pixels[7], 8);
    EXPECT_EQ(pixels[0], 99);
    EXPECT_EQ(pixels[3 * last + 1], 77);
}

// The overlay's window-row table: each pixel row takes the overlay row whose edges, snapped
// to 1/256 pixel, hold its centre (a centre on an edge going up), fy its place up that row.
TEST(GlowReefOverlay, EachWindowRowTakesTheRowTheRasteriserGivesIt) {
    constexpr int kRows = Scene5::kOverlayRows;
    static double left[Scene5::kOverlayLayers][kRows][2];
    for (int L = 0; L < Scene5::kOverlayLayers; ++L)
        for (int n = 0; n < kRows; ++n) {
            left[L][n][0] = 1000.0 * L + n;        // exact in single precision
            left[L][n][1] = 1000.0 * L + n + 0.5;
        }
    struct Case {
        const char* what;
        double first, nudge;  // edge n at first + 2n, edge 5 moved by nudge
        int j;                // window row
        int row;              // -1: no row covers it
        double fy;
    };
    const Case cases[] = {
        {"first row", 100.25, 0.0, 100, 0, 0.125},
        {"below the first edge", 100.25, 0.0, 99, -1, 0.0},
        {"last row", 100.25, 0.0, 609, 254, 0.625},
        {"above the last edge", 100.25, 0.0, 611, -1, 0.0},
        {"a centre on an edge goes up", 0.5, 0.0, 10, 5, 0.0},
        {"the row below it", 0.5, 0.0, 9, 4, 0.5},
        {"an edge a 1024th above the centre snaps onto it", 0.5, 1.0 / 1024.0, 10, 5, 0.0},
        {"an edge a 256th above the centre stays above it", 0.5, 1.0 / 256.0, 10, 4, 2.0 / (2.0 + 1.0 / 256.0)},
    };
    const double E = 3.0;
    for (const Case& c : cases) {
        double boundary[kRows + 1];
        for (int n = 0; n <= kRows; ++n) boundary[n] = c.first + 2.0 * n + (n == 5 ? c.nudge : 0.0);
        const int height = 640;
        std::vector<float> table(height * Scene5::kOverlayTableFloats, 99.0f);
        Scene5::fillOverlayRowTable(boundary, height, E, left, table.data());
        const float* texel = &table[c.j * Scene5::kOverlayTableFloats];
        if (c.row < 0) {
            EXPECT_EQ(texel[0], -1.0f) << c.what;
            continue;
        }
        EXPECT_NEAR(texel[0], c.fy, 1e-6) << c.what;
        EXPECT_NEAR(texel[1], E * (c.row + c.fy) / 255.0, 1e-5) << c.what;
        for (int L = 0; L < Scene5::kOverlayLayers; ++L) {
            EXPECT_EQ(texel[2 + 2 * L], 1000.0f * L + c.row) << c.what << ", layer " << L << " bottom";
            EXPECT_EQ(texel[3 + 2 * L], 1000.0f * L + c.row + 0.5f) << c.what << ", layer " << L << " top";
        }
    }
}

// The overlay's layers: 255 rows from y = -1 to 1; layer L is 1.135 + 0.0415 L wide and
// 0.83 high, each row running from its jitter (bottom, top) on the left to E = e + 1 on
// the right and from E n / 255 to E (n + 1) / 255 up; blue, then the lower colour, whose
// blue grows over the first five seconds. Widest last: the one the layer stack draws.
TEST(GlowReefOverlay, ThreeWideningLayersOfJitteredRows) {
    auto scene = std::make_unique<Scene5>();
    seedRandom(11);
    std::vector<double> draws(2 * Scene5::kOverlayRows * Scene5::kOverlayLayers);
    for (double& d : draws) d = 0.25 * random01();
    seedRandom(11);
    scene->jitterOverlay(0.25);
    scene->describeOverlay(77, 2.5, 2.0);  // E = 3
    ASSERT_EQ(scene->overlayRows.count, Scene5::kOverlayRows);
    EXPECT_EQ(scene->overlayRows.edges[0], -1.0);
    EXPECT_EQ(scene->overlayRows.edges[Scene5::kOverlayRows], 1.0);
    EXPECT_NEAR(scene->overlayRows.edges[51], 2.0 * 51 / 255.0 - 1.0, 1e-15);
    const double blue[3][3] = {{0.2, 0.54, 1.0}, {0.18, 0.432, 0.5}, {0.18, 0.432, 0.5}};
    for (int L = 0; L < Scene5::kOverlayLayers; ++L) {
        const StackedLayer& layer = scene->overlayLayers[L];
        EXPECT_EQ(layer.texture, 77u);
        EXPECT_EQ(layer.blend, LayerBlend::Add);
        for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(layer.colour[c], blue[L][c]) << L;
        EXPECT_DOUBLE_EQ(layer.scale[0], 1.135 + 0.0415 * L);
        EXPECT_DOUBLE_EQ(layer.scale[1], 0.83);
        EXPECT_EQ(layer.size[0], layer.scale[0]);
        EXPECT_EQ(layer.size[1], 0.83) << "rows line up";
        if (L > 0) {
            EXPECT_GT(layer.size[0], scene->overlayLayers[L - 1].size[0]);
        }
        for (int n : {0, 100, 254}) {
            const double(*c)[2] = layer.corners[n];
            const double bottomLeft = draws[2 * (Scene5::kOverlayRows * L + n)];
            const double topLeft = draws[2 * (Scene5::kOverlayRows * L + n) + 1];
            EXPECT_EQ(c[0][0], bottomLeft) << L << "/" << n;
            EXPECT_EQ(c[3][0], topLeft) << L << "/" << n;
            EXPECT_EQ(c[1][0], 3.0) << L << "/" << n;
            EXPECT_EQ(c[2][0], 3.0) << L << "/" << n;
            EXPECT_NEAR(c[0][1], 3.0 * n / 255.0, 1e-15);
            EXPECT_EQ(c[1][1], c[0][1]);
            EXPECT_NEAR(c[2][1], 3.0 * (n + 1) / 255.0, 1e-15);
            EXPECT_EQ(c[3][1], c[2][1]);
        }
    }
    scene->describeOverlay(77, 7.0, 0.0);
    EXPECT_EQ(scene->overlayLayers[2].colour[2], 1.0) << "full blue from T = 5";
}

// --- soft rings ------------------------------------------------------------------------------

class GlowReefRings : public ::testing::Test {
protected:
    void SetUp() override {
        scene = std::make_unique<Scene5>();
        for (int k = 0; k < Scene5::kRingSlots; ++k) {
            scene->rings[k].centre = Vec3{100.0 + k, 100.0, 0.0, 1};  // far away and of no size
            scene->rings[k].size = 0.0;
        }
        scene->rings[0].centre = Vec3{0.0, 0.0, 0.0, 1};
        scene->rings[0].size = 0.2;
        for (int p = 0; p < Scene5::kPointsPerRing; ++p) {
            const double theta = 2.0 * M_PI * p / 10.0;
            scene->ringPoints[p][0].position = Vec3{0.2 * std::sin(theta), 0.2 * std::cos(theta), 0.0, 1};
        }
    }
    std::unique_ptr<Scene5> scene;
};

TEST_F(GlowReefRings, APointOnItsPlaceIsPushedOnlyByTheOtherRings) {
    scene->rings[1].centre = Vec3{1.0, 0.0, 0.0, 1};
    scene->rings[1].size = 0.1;
    scene->updateRingPoints(0.1, 0);
    // w = (1, -0.2, 0), |w|^3 = 1.0606; F = -6 x 0.1 w / |w|^3 = (-0.56572, 0.11314, 0).
    expectVec(scene->ringPoints[0][0].acceleration, -0.5657196206, 0.1131439241, 0.0, "acceleration");
    expectVec(scene->ringPoints[0][0].velocity, -0.0520462051, 0.0104092410, 0.0, "velocity, damped by 0.92");
    expectVec(scene->ringPoints[0][0].position, -0.0052046205, 0.2010409241, 0.0, "position");
    EXPECT_NEAR(scene->rings[0].pull, 0.2307692308, 1e-9) << "0.4 |F|, from point 0";
}

TEST_F(GlowReefRings, APushFromCloseByIsCappedAtThreeAndFromTheSamePlaceIsNone) {
    // 0.001 away: the distance counts as 0.02, F = 6 x 0.1 x 0.001 / 0.02^3 = 75, capped.
    const Vec3 point = scene->ringPoints[0][0].position;
    scene->rings[1].centre = Vec3{point.x + 0.001, point.y, 0.0, 1};
    scene->rings[1].size = 0.1;
    scene->updateRingPoints(0.1, 0);
    EXPECT_NEAR(length(scene->ringPoints[0][0].acceleration), 3.0, 1e-9) << "F capped";
    EXPECT_NEAR(scene->rings[0].pull, 1.2, 1e-12) << "the pull never exceeds 1.2";

    SetUp();
    scene->rings[1].centre = scene->ringPoints[0][0].position;  // distance 0: no direction either
    scene->rings[1].size = 0.1;
    scene->updateRingPoints(0.1, 0);
    EXPECT_EQ(length(scene->ringPoints[0][0].acceleration), 0.0) << "finite, and nothing to push along";
}

TEST_F(GlowReefRings, TheGardenLiftsAtTheStartAndRingsSpeedUpWhenUnpulled) {
    auto paths = scenePaths(1);
    paths->startEnvelope.triggered = true;
    paths->startEnvelope.anchor = 0.0;
    for (int j = 0; j < Scene5::kRingCount; ++j) {
        paths->rings[j].pull = 0.0;
        paths->rings[j].pathParam = 1.0;
    }
    paths->moveRings(0.0, 0.1);
    // pathParam += (0.3 x 0.45 + 1.48) x 0.1; at t 0 the lift is -10 (cos 0 / 1).
    EXPECT_NEAR(paths->rings[3].pathParam, 1.1615, 1e-12);
    Vec3 P, u1, u2;
    paths->ringPaths[3].evaluate(2.1615, P, u1, u2);
    expectVec(paths->rings[3].centre, 4.0 * P.x, 4.0 * P.y + 1.0, -10.0, "centre = 4P + (0, 1, lift)");
    EXPECT_NEAR(paths->rings[3].size, 0.14 + 0.07 * std::sin(3.0), 1e-12);
}

// --- star creature and flakes ----------------------------------------------------------------

TEST(GlowReefCreature, ArmRadiiArePinnedInsideThenWave) {
    auto scene = std::make_unique<Scene5>();
    scene->buildCreatureArm(1.0, 2);
    ASSERT_EQ(scene->creaturePath.tracks[0].size(), 15u);
    EXPECT_EQ(scene->creaturePath.keyCount, 20) << "fifteen keys, a count of twenty";
    const double expected[][2] = {{0, 0.0}, {3, 0.3}, {4, 1.6492318231}, {9, 0.9081239593}, {14, 1.2273686711}};
    for (const auto& e : expected) {
        EXPECT_NEAR(scene->creaturePath.tracks[0][static_cast<int>(e[0])].x, e[1], 1e-9) << "key " << e[0];
    }
    // The arm is drawn from u = 2 to 11.8: every key it reads exists.
    Vec3 p{7.0, 7.0, 7.0, 1}, u1, u2;
    scene->creaturePath.evaluate(11.8, p, u1, u2);
    EXPECT_NE(p.x, 7.0);
}

TEST(GlowReefFlakes, FlakesNearTheMiddleRunFurtherAlongTheirPath) {
    auto scene = scenePaths(4242);
    Vec3 middle, corner, turn;
    // A path runs from the top of its climb (key 0) down to its base (keys 20-39), about
    // 0.1 a key. Flake 55 stands at the middle: f = 17 - 8 |p| is about 17, u about 18,
    // a few keys above its base. Flake 0 stands at the corner (-1, -1): f about 5.7, so
    // it is still high up.
    scene->flakeAt(55, 0.0, &middle, &turn);
    scene->flakeAt(0, 0.0, &corner, &turn);
    EXPECT_LT(middle.y, 0.5);
    EXPECT_GT(corner.y, 1.0);
    EXPECT_NEAR(corner.x, -1.0, 0.05);
}

}  // namespace pipeline

// The sprite floor, tentacle trio, bubble fountain and tendril fish.
namespace segments {

// The generator as defined: state = state * 214013 + 2531011 (mod 2^32), value = bits
// 16..30 of the new state over 32767.
struct Generator {
    std::uint32_t state;
    double next() {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7fff) / 32767.0;
    }
};

std::vector<double> drawsFrom(std::uint32_t seed, int n) {
    Generator g{seed};
    std::vector<double> draws(n);
    for (double& d : draws) d = g.next();
    return draws;
}

// A scene with what load makes for the bubbles; the object is too large for the stack.
std::unique_ptr<GlowReefScene> freshScene() {
    auto scene = std::make_unique<GlowReefScene>();
    scene->bubbles = ParticlePool(GlowReefScene::kBubbleCount);
    scene->bubbleTimer.interval = static_cast<double>(0.015f);
    return scene;
}

void expectVec(const Vec3& v, double x, double y, double z, const char* what, double tolerance = 1e-9) {
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

int aliveCount(const GlowReefScene& scene) {
    int alive = 0;
    for (int n = 0; n < GlowReefScene::kBubbleCount; ++n) alive += !scene.bubbles.slots[n].free;
    return alive;
}

// --- sprite floor ----------------------------------------------------------------------------

// Sixty keys (0.05k, 0.3, z): straight along x, so the path sits at x = 0.05u between its
// ends, and the tile's distance from the middle sets how far along it jumps.
void straightTilePath(SplinePath& path, double z) {
    path.clear();
    for (int k = 0; k < 60; ++k) {
        for (int track = 0; track < 3; ++track) path.appendKey(track, Vec3{0.05 * k, 0.3, z, 1});
    }
    path.keyCount = 60;
}

TEST(GlowReefFloor, TilesJumpAheadByTheirDistanceFromTheMiddleAndWrapInZ) {
    struct Case {
        double keyZ, t;
        double x, z;
    };
    // p = key at u1 = 0.7t + 1, so x1 = 0.05 u1; f = 17 - 8 sqrt(x1^2 + keyZ^2); the tile
    // is at u2 = u1 + f, x = 0.05 u2; v = 0.1t + keyZ and z = 2 (v - trunc v) - 1.
    const Case cases[] = {
        {0.5, 0.0, 0.6990024876, 0.0},    // f = 17 - 8 x 0.5024938 = 12.9800498; v 0.5
        {0.0, 0.0, 0.88, -1.0},           // f = 16.6; v 0: the far edge
        {0.25, 7.4, 1.0000127049, 0.98},  // u1 6.18, f 13.8202541; v 0.99, just short of the near edge
        {0.25, 7.5, 1.0024218941, -1.0},  // v 1.0: back to the far edge
        {0.75, 22.0, 1.2254957818, 0.9},  // u1 16.4, f 8.1099156; v 2.95
        {-0.5, 2.0, 0.7643206379, -1.6},  // v -0.3: trunc rounds towards 0, so below -1
        {-0.95, 0.4, 0.5331386604, -2.82},  // v -0.91: nearly down to -3
    };
    auto scene = freshScene();
    for (const Case& c : cases) {
        straightTilePath(scene->tilePaths[7], c.keyZ);
        const Vec3 p = scene->tilePosition(7, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-9) << "keyZ " << c.keyZ << " t " << c.t;
        EXPECT_NEAR(p.y, 0.3, 1e-12);
        EXPECT_NEAR(p.z, c.z, 1e-9) << "keyZ " << c.keyZ << " t " << c.t;
    }
}

TEST(GlowReefFloor, NoTileLeavesItsBandOfZ) {
    // The real paths (keys near the 10 x 10 grid): for v >= 0 z stays in [-1, 1); tiles
    // whose v is still negative early on lie in (-3, -1).
    auto scene = freshScene();
    seedRandom(5);
    scene->makeTilePaths();
    int below = 0;
    for (double t : {0.0, 3.3, 9.7, 15.0, 23.9}) {
        for (int n = 0; n < GlowReefScene::kTilePaths; ++n) {
            const Vec3 p = scene->tilePosition(n, t);
            EXPECT_GT(p.z, -3.0) << n << " at " << t;
            EXPECT_LT(p.z, 1.0) << n << " at " << t;
            below += p.z < -1.0;
        }
    }
    EXPECT_GT(below, 0) << "the rows with keys below z = 0 start below -1";
}

TEST(GlowReefFloor, TheGridEmptiesFromTheMiddleAndStepsThroughItsStrip) {
    struct Case {
        int a, b;
        double t;
        int pass;
        double level;  // 1.2 max(0.7 distance + 0.9 - 0.35t, 0)
        int frame;     // (trunc((0.3a + 6) t) + pass + b + a) mod 8
    };
    const Case cases[] = {
        {5, 5, 0.0, 0, 1.08, 2},         // the middle at the start; 0 + 10
        {5, 5, 0.0, 1, 1.08, 3},         // the glow pass one frame on
        {5, 5, 2.0, 0, 0.24, 1},         // 7.5 x 2 = 15: 15 + 10 = 25
        {5, 5, 3.0, 1, 0.0, 1},          // emptied; 22.5 -> 22 + 1 + 10 = 33
        {8, 9, 4.0, 0, 3.6, 2},          // distance 5; 8.4 x 4 = 33.6 -> 33 + 17 = 50
        {0, 0, 10.0, 0, 2.8196970, 4},   // distance sqrt 50 = 7.0710678; 60
        {9, 7, 1.5, 1, 4.2065942, 6},    // distance sqrt 20 = 4.4721360; 13.05 -> 13 + 1 + 16 = 30
        {2, 3, 10.1, 0, 0.0, 7},         // distance sqrt 13 is emptied by now; 66.66 -> 66 + 5 = 71
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GlowReefScene::tileGridLevel(c.a, c.b, c.t), c.level, 1e-6) << c.a << "," << c.b << " t " << c.t;
        EXPECT_EQ(GlowReefScene::tileGridFrame(c.a, c.b, c.t, c.pass), c.frame) << c.a << "," << c.b << " t " << c.t;
    }
}

// --- tentacle trio ---------------------------------------------------------------------------

TEST(GlowReefTentacles, AKeyOfAnArmByHand) {
    // t = 1, group 1, arm 2, key 5. theta = 4 pi / 7: R = (0.6 sin theta, -1.3 - 0.4 sin^2 0.475,
    // 0.6 cos theta) = (0.5849567, -1.3836634, -0.1335126); N = R x (0, 1, 0) = (-R.z, 0, R.x);
    // phi = 0.75 + 3 + 0.4 - 4 = 0.15; a1 = 0.0266667 x 5 sin(0.15 - 4 + 0.5) = 0.0275869;
    // a2 = sin((sin^2(0.7 + 2 + 0.15) + 1) 5/7 - 3 + 0.15) = -0.8747451.
    // Key = R 5/7 + (0, a2, 0) + N a1.
    auto scene = freshScene();
    scene->buildTentacle(1.0, 1, 2);
    const SplinePath& path = scene->segmentPath;
    ASSERT_EQ(path.keyCount, GlowReefScene::kTentacleKeys);
    for (const auto& track : path.tracks) ASSERT_EQ(track.size(), 30u);
    expectVec(path.tracks[0][5], 0.421509449676, -1.863076071979, -0.079228953971, "key 5");
    expectVec(path.tracks[0][0], 0.0, std::sin(-2.85), 0.0, "key 0: only the swing a2 = sin(-3 + 0.15)");
    for (int track = 1; track < 3; ++track) {
        expectVec(path.tracks[track][17], 0.5849567473, -1.3836633821, -0.1335125604, "R on the other tracks");
    }
    scene->buildTentacle(1.0, 1, 3);
    EXPECT_EQ(path.tracks[0].size(), 30u) << "rebuilt, not appended to";
}

TEST(GlowReefTentacles, TheTubeNarrowsWhereItRunsAlongY) {
    struct Case {
        Vec3 step;  // keys k * step: a straight path, unit tangent d = unit(step)
        Vec3 N, B;  // N = d x (0, 1, 0), B = N x d
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {{1.0, 0.0, 0.0, 1}, {0.0, 0.0, 1.0, 1}, {0.0, 1.0, 0.0, 1}},  // across y: full width
        {{0.0, 2.0, 2.0, 1}, {-h, 0.0, 0.0, 1}, {0.0, 0.5, -0.5, 1}},  // 45 degrees to y: 0.71 of it
        {{0.0, 3.0, 0.0, 1}, {0.0, 0.0, 0.0, 1}, {0.0, 0.0, 0.0, 1}},  // along y: no tube at all
    };
    auto scene = freshScene();
    for (const Case& c : cases) {
        SplinePath& path = scene->segmentPath;
        path.clear();
        for (int k = 0; k < 30; ++k) path.appendKey(0, Vec3{k * c.step.x, k * c.step.y, k * c.step.z, 1});
        path.keyCount = 30;
        path.trackCount = 1;
        Vec3 P, N, B;
        scene->tentacleSection(3.5, &P, &N, &B);
        expectVec(P, 3.5 * c.step.x, 3.5 * c.step.y, 3.5 * c.step.z, "centre at u 3.5");
        expectVec(N, c.N.x, c.N.y, c.N.z, "N");
        expectVec(B, c.B.x, c.B.y, c.B.z, "B");
    }
}

TEST(GlowReefTentacles, TenSparksThenTheHeadTakeElevenDrawsInOrder) {
    struct Case {
        std::uint32_t seed;
        bool bright;  // the eleventh draw below 0.1
    };
    const Case cases[] = {{30, true}, {7, false}};
    for (const Case& c : cases) {
        const std::vector<double> r = drawsFrom(c.seed, 12);
        ASSERT_EQ(r[10] < 0.1, c.bright) << "seed " << c.seed << " no longer shows its case";
        seedRandom(c.seed);
        double sparks[GlowReefScene::kTentacleSparks];
        EXPECT_EQ(GlowReefScene::tentacleSparks(sparks), c.bright) << "seed " << c.seed;
        for (int i = 0; i < GlowReefScene::kTentacleSparks; ++i) {
            EXPECT_DOUBLE_EQ(sparks[i], 25.0 * r[i] + 1.0) << "spark " << i;
        }
        EXPECT_EQ(random01(), r[11]) << "eleven draws";
    }
}

// --- bubble fountain ---------------------------------------------------------------------------

TEST(GlowReefBubbles, ASpawnTakesFourDrawsInOrderAndTheFirstFreeSlot) {
    auto scene = freshScene();
    const std::vector<double> r = drawsFrom(2024, 9);
    seedRandom(2024);
    ASSERT_TRUE(scene->spawnBubble(0));
    const Particle& first = scene->bubbles.slots[0];
    EXPECT_FALSE(first.free);
    EXPECT_EQ(first.age, 0.0);
    EXPECT_EQ(first.lifetime, 4.0);
    // r1 the radius 0.8 r1 + 0.3, r2 the angle, r3 the rise, r4 the drift.
    const double rho = 0.8 * r[0] + 0.3, alpha = 2.0 * M_PI * r[1];
    expectVec(first.vectors[1], rho * std::sin(alpha), rho * std::cos(alpha), -1.4, "position");
    expectVec(first.vectors[0], 0.1 * r[3] - 0.15, 0.0, 0.3 * r[2] + 0.12, "velocity");

    EXPECT_FALSE(scene->spawnBubble(0)) << "index 0 holds a live bubble";
    EXPECT_EQ(random01(), r[4]) << "a refused spawn draws nothing";
    seedRandom(2024);
    // Index 1 is free, but the pool hands out 0, 249, 1, ...: slot 0 is taken, so 249.
    ASSERT_TRUE(scene->spawnBubble(1));
    EXPECT_FALSE(scene->bubbles.slots[249].free);
    EXPECT_TRUE(scene->bubbles.slots[1].free);

    // An expired bubble is freed when its index is looked at, and its slot taken again.
    scene->bubbles.slots[0].age = 4.5;
    const std::vector<double> again = drawsFrom(77, 1);
    seedRandom(77);
    ASSERT_TRUE(scene->spawnBubble(0));
    EXPECT_EQ(scene->bubbles.slots[0].age, 0.0);
    EXPECT_NEAR(scene->bubbles.slots[0].vectors[1].z, -1.4, 1e-12);
    EXPECT_NEAR(std::hypot(scene->bubbles.slots[0].vectors[1].x, scene->bubbles.slots[0].vectors[1].y),
                0.8 * again[0] + 0.3, 1e-12);
}

TEST(GlowReefBubbles, AFrameOfATenthMakesSixOrSevenDueAndCarriesTheRest) {
    struct Case {
        double carried;  // accumulated before the frame
        int due;
        double left;
    };
    const double interval = static_cast<double>(0.015f);
    const Case cases[] = {
        {0.0, 7, 0.1 - 7 * interval},       // 6 leave 0.01: a seventh for the rest
        {-0.005, 7, 0.095 - 7 * interval},  // 6 leave 0.005
        {-0.012, 6, 0.088 - 6 * interval},  // 5 leave 0.013, the sixth ends at -0.002
        {-0.1, 0, 0.0},                     // still in debt: nothing
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        scene->bubbleTimer.accumulated = c.carried;
        const std::vector<double> r = drawsFrom(3, 4 * c.due + 1);
        seedRandom(3);
        scene->emitBubbles(0.1);
        EXPECT_EQ(aliveCount(*scene), c.due) << "carried " << c.carried;
        EXPECT_NEAR(scene->bubbleTimer.accumulated, c.left, 1e-12) << "carried " << c.carried;
        EXPECT_EQ(random01(), r[4 * c.due]) << "four draws a bubble";
    }
}

TEST(GlowReefBubbles, AtMost250LiveAndAFullPoolDrawsNothing) {
    auto scene = freshScene();
    const std::vector<double> r = drawsFrom(9, 1001);
    seedRandom(9);
    scene->emitBubbles(10.0);  // 667 due
    EXPECT_EQ(aliveCount(*scene), GlowReefScene::kBubbleCount);
    EXPECT_TRUE(scene->bubbles.slots[GlowReefScene::kBubbleCount].free) << "the pool's spare is never used";
    EXPECT_EQ(random01(), r[1000]) << "250 spawns, the other due emissions find no slot";
    EXPECT_LE(scene->bubbleTimer.accumulated, 0.0);
}

TEST(GlowReefBubbles, AgeingMovesBendsAndFinallyFreesABubble) {
    auto scene = freshScene();
    Particle& bubble = scene->bubbles.slots[3];
    bubble.free = false;
    bubble.lifetime = 4.0;
    bubble.vectors[1] = Vec3{0.0, 0.0, -1.4, 1};
    bubble.vectors[0] = Vec3{-0.1, 0.0, 0.2, 1};
    struct Step {
        double step;
        double brightness;  // clamp(2 sin(pi age / 4), 0, 1), or -1 once freed
        double x, z, vx;    // after the step: moved with the old velocity, then bent
    };
    const Step steps[] = {
        {0.5, 2.0 * std::sin(M_PI / 8.0), -0.05, -1.3, -0.05},  // age 0.5: 0.7653669
        {1.5, 1.0, -0.125, -1.0, 0.1},                          // age 2: full
        {2.0, 0.0, 0.075, -0.6, 0.3},                           // age 4 = lifetime: alive, dark
        {0.001, -1.0, 0.075, -0.6, 0.3},                        // past it: freed, not moved
    };
    for (const Step& s : steps) {
        EXPECT_NEAR(scene->advanceBubble(3, s.step), s.brightness, 1e-9) << "step " << s.step;
        EXPECT_NEAR(bubble.vectors[1].x, s.x, 1e-12) << "step " << s.step;
        EXPECT_NEAR(bubble.vectors[1].z, s.z, 1e-12) << "step " << s.step;
        EXPECT_NEAR(bubble.vectors[0].x, s.vx, 1e-12) << "step " << s.step;
    }
    EXPECT_TRUE(bubble.free);
    EXPECT_EQ(scene->advanceBubble(4, 0.1), -1.0) << "a free slot";
}

TEST(GlowReefBubbles, TheFountainsLevelsAndTheEclipse) {
    struct Case {
        double t;
        double fadeA, fadeB, k, q, s;
    };
    // e = max(t - 10, 0); k = min(0.47 - 4 / (0.6e + 1), 0); the corona lights once |k| < 0.04.
    const Case cases[] = {
        {5.0, 1.0, 1.0, -3.53, 0.0, 0.0},                // before the corona: nothing lit
        {12.0, 0.4, 0.8, -1.3481818182, 0.6, 0.0},       // the starburst at full, the disc far off
        {13.5, 0.0, 0.65, -0.8203225806, 0.6, 0.0},      // the creature gone from 13.33
        {22.5, 0.0, 0.0, -0.0005882353, 0.2023529412, 0.9852941397},  // the eclipse
        {30.0, 0.0, 0.0, 0.0, 0.2, 1.0000000224},        // the disc stays in the middle
    };
    for (const Case& c : cases) {
        const GlowReefScene::FountainLevels L = GlowReefScene::fountainLevels(c.t);
        EXPECT_NEAR(L.fadeA, c.fadeA, 1e-9) << "t " << c.t;
        EXPECT_NEAR(L.fadeB, c.fadeB, 1e-9) << "t " << c.t;
        EXPECT_NEAR(L.k, c.k, 1e-9) << "t " << c.t;
        EXPECT_NEAR(L.q, c.q, 1e-9) << "t " << c.t;
        EXPECT_NEAR(L.s, c.s, 1e-9) << "t " << c.t;
    }
}

// --- tendril fish ------------------------------------------------------------------------------

TEST(GlowReefFish, TheBodyFromTwoPointsByHand) {
    // phi = pi/4, A = (1, 2, 3), B = (1, 2, 5): d = (0, 0, 1). w = (0.2 sin(0.22 pi/4) + 0.5)
    // sin(pi/2) = 0.5343858. side = unit((cos 0.0785398, sin 0.0785398, 0) x d) =
    // (0.0784591, -0.9969173, 0); up = side x d = (-0.9969173, -0.0784591, 0); fin1 = side cos w
    // + up sin w; fin2 = up sin w - side cos w (cos w = 0.8605583, sin w = 0.5093525).
    GlowReefScene::FishShape fish;
    const Vec3 A{1.0, 2.0, 3.0, 1}, B{1.0, 2.0, 5.0, 1};
    GlowReefScene::shapeFish(M_PI / 4.0, A, B, &fish);
    EXPECT_NEAR(fish.w, 0.5343858201, 1e-9);
    expectVec(fish.d, 0.0, 0.0, 1.0, "d");
    expectVec(fish.side, 0.0784590957, -0.9969173337, 0.0, "side");
    expectVec(fish.up, -0.9969173337, -0.0784590957, 0.0, "up");
    expectVec(fish.fin1, -0.4402220886, -0.8978889200, 0.0, "fin 1");
    expectVec(fish.fin2, -0.5752629971, 0.8179685105, 0.0, "fin 2");
    // Spine m: A + 0.076 (m - 2) d - (0.02 sin(m/6 + phi) + 0.05) up + 0.04 sin(m/7 + 1.2 phi) side.
    expectVec(fish.spine[0], 1.0664833965, 1.9727716114, 2.848, "spine 0");
    expectVec(fish.spine[7], 1.0712765780, 1.9682256268, 3.38, "spine 7");
    expectVec(fish.head, 1.0, 2.0, 3.4, "head at A + 0.4 d");
    expectVec(fish.flanks[0], 1.0 - 0.6 * 0.0784590957, 2.0 + 0.6 * 0.9969173337, 3.6, "flank 0");
    expectVec(fish.flanks[1], 1.0 + 0.6 * 0.0784590957, 2.0 - 0.6 * 0.9969173337, 3.6, "flank 1");
    // Both fins start 0.1 along fin 1 from A, on either side; they open along fin 1 and fin 2.
    expectVec(fish.fins[0][0], 1.0 + 0.1 * 0.4402220886, 2.0 + 0.1 * 0.8978889200, 3.0, "fin 1 corner");
    expectVec(fish.fins[0][2], 0.5597779114, 1.1021110800, 3.8, "fin 1 far corner");
    expectVec(fish.fins[1][0], 0.9559777911, 1.9102111080, 3.0, "fin 2 corner");
    expectVec(fish.fins[1][2], 0.3231884944, 2.8099764696, 3.8, "fin 2 far corner");
    expectVec(fish.fins[1][3], 0.9559777911 - 1.1 * 0.5752629971, 1.9102111080 + 1.1 * 0.8179685105, 3.0,
              "fin 2 last corner");
}

TEST(GlowReefFish, BodiesAreBlueRedForOddAndYellowForOneModSeven) {
    struct Case {
        int s;
        double r, g, b;
    };
    const Case cases[] = {
        {0, 0.3, 0.5, 0.7}, {2, 0.3, 0.5, 0.7}, {3, 1.0, 0.3, 0.3}, {19, 1.0, 0.3, 0.3},
        {1, 1.0, 1.0, 0.3}, {8, 1.0, 1.0, 0.3}, {15, 1.0, 1.0, 0.3},
    };
    for (const Case& c : cases) {
        double rgb[3];
        GlowReefScene::fishBodyColour(c.s, rgb);
        EXPECT_EQ(rgb[0], c.r) << "s " << c.s;
        EXPECT_EQ(rgb[1], c.g) << "s " << c.s;
        EXPECT_EQ(rgb[2], c.b) << "s " << c.s;
    }
}

}  // namespace segments
