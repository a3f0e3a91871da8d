// Scene 4's arithmetic, without GL: load's sparks, blobs and tile order, the fades,
// the blobs' wrap, the spark ring and where the dissolve tiles go.
#include "scenes/face_glow/face_glow_scene.h"

#include "toolkit/draw.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Scene4 = FaceGlowScene;

// Exact positions hold only for this seed and this order of draws in layOut: one draw added,
// dropped or moved shifts the values after it, so the figures must then be worked out again.
TEST(FaceGlowLoad, SparksBlobsAndATileOrderThatIsAPermutation) {
    seedRandom(9);
    auto scene = std::make_unique<Scene4>();
    scene->layOut();
    // Worked from the generator seeded with 9: 1800 draws, then 1411 raw draws place the tiles.
    EXPECT_NEAR(scene->sparkPos[0].x, 3.4851189599, 1e-9);
    EXPECT_NEAR(scene->sparkPos[0].y, 1.0750877407, 1e-9);
    EXPECT_NEAR(scene->sparkPos[0].z, 0.9958494828, 1e-9);
    EXPECT_NEAR(scene->sparkSpeed[0].x, 1.1101321451, 1e-9);
    EXPECT_NEAR(scene->blobPos[0].x, 0.6796395764, 1e-9);
    EXPECT_NEAR(scene->blobPos[0].z, 12.4515518662, 1e-9);
    EXPECT_NEAR(scene->blobVel[0].z, 0.4637195959, 1e-9);
    const int first[6] = {164, 199, 224, 138, 17, 34};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(scene->tileOrder[i], first[i]) << i;
    // The lowest and highest tile numbers are looked up deep in the order, which shows that the
    // whole 0 to 255 range was placed.
    EXPECT_EQ(scene->tileOrder[144], 0);
    EXPECT_EQ(scene->tileOrder[26], 255);
    // The same seed is run by hand past the stated draws and the following raw value kept; layOut
    // must leave the generator exactly there, since whatever draws next continues from that state.
    seedRandom(9);
    for (int i = 0; i < 1800; ++i) random01();
    for (int i = 0; i < 1411; ++i) randomInt();
    const int next = randomInt();
    seedRandom(9);
    auto again = std::make_unique<Scene4>();
    again->layOut();
    EXPECT_EQ(randomInt(), next) << "1800 + 1411 draws";
    // For other seeds only the property is checked: a sorted copy must read 0, 1, 2 and so on, so
    // a tile placed twice or left out breaks the match at some index.
    for (std::uint32_t seed : {1u, 2u, 77u, 4000000000u}) {
        seedRandom(seed);
        auto other = std::make_unique<Scene4>();
        other->layOut();
        std::vector<int> sorted(other->tileOrder, other->tileOrder + Scene4::kTiles);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < Scene4::kTiles; ++i) ASSERT_EQ(sorted[i], i) << "seed " << seed;
    }
}

TEST(FaceGlowFades, ByScaledTime) {
    struct Case {
        double T, C, f1, f2, f3, K, G, U;
    };
    // C is T - 1. The f1 column follows 1 - 1 / (0.12 C^2 + 1): at C = 10 that is 1 - 1/13. f2 has
    // 0.8 in place of 0.12, giving 81, and f3 takes 0.3 (C - 5)^2, giving 8.5, yet is still 0 at C
    // = 0.
    const Case cases[] = {
        {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {11.0, 10.0, 1.0 - 1.0 / 13.0, 1.0 - 1.0 / 81.0, 1.0 - 1.0 / 8.5, 0.0, 0.0, 0.0},
        {15.2, 14.2, 1.0 - 1.0 / 25.1968, 1.0 - 1.0 / 162.312, 1.0 - 1.0 / 26.392, 0.425, 0.0196, 0.0},
        {16.5, 15.5, 1.0 - 1.0 / 29.83, 1.0 - 1.0 / 193.2, 1.0 - 1.0 / 34.075, 0.75, 1.0, 0.75},
    };
    for (const Case& c : cases) {
        const Scene4::Fades f = Scene4::fadesAt(c.T);
        EXPECT_NEAR(f.C, c.C, 1e-12) << c.T;
        EXPECT_NEAR(f.f1, c.f1, 1e-9) << c.T;
        EXPECT_NEAR(f.f2, c.f2, 1e-9) << c.T;
        EXPECT_NEAR(f.f3, c.f3, 1e-9) << c.T;
        EXPECT_NEAR(f.K, c.K, 1e-12) << c.T;
        EXPECT_NEAR(f.G, c.G, 1e-12) << c.T;
        EXPECT_NEAR(f.U, c.U, 1e-12) << c.T;
    }
}

TEST(FaceGlowMotion, BlobsWrapAndTheSparkRingTurns) {
    auto scene = std::make_unique<Scene4>();
    // Blobs 0 and 1 cross opposite edges. 1.45 + 0.11 = 1.56 comes back as 1.56 - 3 = -1.44, so
    // the overshoot is kept rather than the blob being set on the edge.
    scene->blobPos[0] = Vec3{1.45, 0.3, 0.0, 1};
    scene->blobVel[0] = Vec3{1.0, 0.0, 0.0, 1};
    scene->blobPos[1] = Vec3{-1.45, 0.3, 0.0, 1};
    scene->blobVel[1] = Vec3{-1.0, 0.0, 0.0, 1};
    scene->moveBlobs(0.25);  // 0.11 along x
    EXPECT_NEAR(scene->blobPos[0].x, -1.44, 1e-12);
    EXPECT_NEAR(scene->blobPos[1].x, 1.44, 1e-12);
    EXPECT_EQ(scene->blobPos[9].x, 0.0) << "only nine blobs move";

    // Spark 0 at angle 0 radius factor 1 height 0.5, rate 2: one step of 1 turns it 0.3.
    scene->sparkPos[0] = Vec3{0.0, 1.0, 0.5, 1};
    scene->sparkSpeed[0] = Vec3{2.0, 0.0, 0.0, 1};
    scene->sceneTime = 0.0;
    // The eye is where the ring's camera stands at time 0; D depends on it.
    const Vec3 E{0.0, 1.0, 2.0, 1};
    Vec3 Q, A, D;
    double k = 0.0;
    scene->moveSpark(0, 1.0, E, &Q, &A, &D, &k);
    EXPECT_NEAR(scene->sparkPos[0].x, 0.3, 1e-12);
    // The angle is advanced before Q is computed, so the sine takes 0.3 and not the starting 0.
    EXPECT_NEAR(Q.x, 1.3 * std::sin(0.3), 1e-12);
    EXPECT_NEAR(Q.y, 0.5, 1e-12);
    EXPECT_NEAR(k, 0.3, 1e-12) << "sin^4 0 + 0.3";
    // D = 1.2Q - 0.0825 (E - 1.2Q) + (0, 0.4, 0); A = Q - 1.6 (D - Q).
    EXPECT_NEAR(D.y, 0.6 - 0.0825 * 0.4 + 0.4, 1e-12);
    // In numbers D.y = 0.6 - 0.033 + 0.4 = 0.967 and A.y = 0.5 - 1.6 x 0.467 = -0.2472: A lies on
    // the far side of Q from D, 1.6 times as far away.
    EXPECT_NEAR(A.y, 0.5 - 1.6 * (D.y - 0.5), 1e-12);
}

// The spark sprites take the spark ring's fog (exponential-squared, density 0.53) in
// their colour: the factor at each eye distance, worked out as e^-(0.53 c)^2 with 0.53
// in single precision, down to where 8-bit fog leaves nothing (4.95).
TEST(FaceGlowFog, TheFoldedFactorIsTheFogsAtEachDistance) {
    const double cases[][2] = {
        {0.0, 1.0},          {0.5, 0.932184062}, {1.0, 0.755103865},   {1.5, 0.53151443}, {2.0, 0.325107339},
        {3.0, 0.0798105381}, {4.0, 0.0111713869}, {4.95, 0.00102531899}, {6.0, 4.05733582e-05},
    };
    for (const auto& c : cases) {
        const double f = exp2FogFactor(0.53, static_cast<float>(c[0]));
        // The relative tolerance shrinks with the factor, so the 1e-9 floor is what counts at
        // distance 6, where the factor is about 4e-5.
        EXPECT_NEAR(f, c[1], 1e-6 * c[1] + 1e-9) << "at " << c[0];
        EXPECT_EQ(exp2FogFactor(0.53, static_cast<float>(-c[0])), f) << "the fog coordinate is a distance";
    }
    EXPECT_EQ(exp2FogFactor(0.0, 3.0f), 1.0f) << "no density, no fog";
}

TEST(FaceGlowDissolve, TilesFormASixteenBySixteenGridAroundTheCentre) {
    constexpr double p = 0.055638394943582664;
    struct Case {
        int tile;
        double x, y;
    };
    // Tile 17 = 1 x 16 + 1 sits one step in from the corner on both axes, (1 - 8) p = -7p. Tile
    // 136 = 8 x 16 + 8 lands on the origin, so the offsets run from -8p to 7p and not evenly about
    // zero.
    const Case cases[] = {{0, -8 * p, -8 * p}, {17, -7 * p, -7 * p}, {255, 7 * p, 7 * p}, {136, 0.0, 0.0}};
    for (const Case& c : cases) {
        const Vec3 at = Scene4::tileOffset(c.tile);
        EXPECT_NEAR(at.x, c.x, 1e-12) << c.tile;
        EXPECT_NEAR(at.y, c.y, 1e-12) << c.tile;
    }
}

}  // namespace
