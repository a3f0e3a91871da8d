// Scene 5's arithmetic, without GL: the paths load makes (with their draws), the clock
// and envelope, the segment windows, the glow smear, the soft rings, the star
// creature's arms and the flakes.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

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

}  // namespace
