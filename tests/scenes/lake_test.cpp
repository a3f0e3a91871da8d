// Scene 1's per-frame arithmetic, without GL: clock and camera, the ripple step and
// its drops, heights, the water's shifted normals and coordinates, the Julia image,
// sparks and strands, against values worked out by hand or from the generator.
#include "scenes/lake/lake_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<LakeScene> freshScene() {
    auto scene = std::make_unique<LakeScene>();
    scene->resetWater();
    scene->rippleTimer.interval = static_cast<double>(0.01f);
    scene->sparkTimer.interval = static_cast<double>(0.005f);
    scene->sparks = ParticlePool(LakeScene::kSparkCount);
    return scene;
}

// Draws n numbers from a generator seeded with `seed`; the state is left after them.
std::vector<double> drawsAfter(std::uint32_t seed, int n) {
    seedRandom(seed);
    std::vector<double> draws(n);
    for (double& d : draws) d = random01();
    return draws;
}

void expectVec(const Vec3& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

// --- clock and camera ------------------------------------------------------------------------

TEST(LakeClock, AFifthOfTheStepDrivesTheStages) {
    struct Case {
        double clockBefore;  // a step of 0.5 adds 0.1
        double T, faceScale, lightning, tilt;
    };
    const Case cases[] = {
        {0.0, 0.5, 0.0, 0.0, 0.0},
        {2.2, 11.5, 0.0, 0.0, 0.05},  // the up vector starts to tilt at T 11
        {3.2, 16.5, 0.5, 0.0, 0.55},  // the face half grown
        {4.2, 21.5, 1.0, 0.0, 1.0},   // lightning starts
        {4.4, 22.5, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        scene->clock = c.clockBefore;
        double step = 0.5;
        scene->advanceClock(&step, 0);
        EXPECT_DOUBLE_EQ(step, 0.1) << "the caller's step is scaled too";
        EXPECT_NEAR(scene->frame.T, c.T, 1e-12);
        EXPECT_NEAR(scene->frame.faceScale, c.faceScale, 1e-12) << "T " << c.T;
        EXPECT_NEAR(scene->frame.lightningLevel, c.lightning, 1e-12) << "T " << c.T;
        EXPECT_NEAR(scene->frame.tilt, c.tilt, 1e-12) << "T " << c.T;
    }
    auto scene = freshScene();
    scene->clock = 4.4;
    double step = 0.5;
    scene->advanceClock(&step, 0);
    EXPECT_NEAR(scene->frame.faceRise, 1.0 - 1.0 / 8.2, 1e-12);  // T 22.5: 20 x clamp(0.08 x 4.5) = 7.2
    scene->clock = 3.5;
    scene->advanceClock(&step, 0);
    EXPECT_NEAR(scene->frame.faceRise, 0.0, 1e-12) << "no rise before T 18";
}

TEST(LakeCamera, CirclesByDefaultAndCutsToFixedViewsOnEventsOneToThree) {
    Vec3 eye, centre, up;
    // c = 0: radius 2, height 12, looking at (0, 0, 3) with up (0, 1, 1).
    LakeScene::cameraFor(0.0, 0.0, 0, &eye, &centre, &up);
    expectVec(eye, 0.0, 2.0, 12.0, "eye at c 0");
    expectVec(centre, 0.0, 0.0, 3.0, "centre at c 0");
    expectVec(up, 0.0, 1.0, 1.0, "up at c 0");
    // c = 1, tilt 1: R = 5 - 3 / 1.3, H = 7, F = 5/3; the roll angle is 1.32.
    LakeScene::cameraFor(1.0, 1.0, 7, &eye, &centre, &up);
    const double R = 5.0 - 3.0 / 1.3, a = 1.1 * 5.0 / 3.0;
    expectVec(eye, R * std::sin(a), R * std::cos(a), 7.0, "event 7 keeps the circle");
    expectVec(up, 0.0, 1.0 + std::sin(1.32), 1.0, "tilted up: cos + (1 - cos) = 1");

    const double c = M_PI / 4.0;  // sin 2c = 1, cos 2c = 0
    LakeScene::cameraFor(c, 0.0, 3, &eye, &centre, &up);
    expectVec(eye, 2.1, 0.0, 3.5, "event 3");
    expectVec(centre, 0.0, 0.0, 0.0, "event 3 looks at the origin");
    expectVec(up, 0.0, 0.3 * std::cos(c), 1.0 + 0.3 * std::sin(c), "event 3 up");
    LakeScene::cameraFor(M_PI / 6.0, 0.0, 1, &eye, &centre, &up);  // sin 3c = 1
    expectVec(eye, 2.1, 0.0, -3.0, "event 1: from below the water");
    LakeScene::cameraFor(0.0, 0.0, 2, &eye, &centre, &up);
    expectVec(eye, 0.0, 0.5, 3.15, "event 2: from straight above");
    expectVec(up, 0.0, 0.1, -1.0, "event 2 up");
}

// --- ripples -----------------------------------------------------------------------------------

TEST(LakeRipples, AStepSpreadsASpikeDampsItAndLeavesTheBorderAlone) {
    auto scene = freshScene();
    // Row 61, column 61: out of every drop's reach (rows and columns 6..58).
    const int spike = 64 * 61 + 61;
    scene->rippleB[spike] = 1.0f;
    scene->rippleA[64 * 2 + 30] = 5.0f;  // row 2 is never stepped
    scene->rippleA[spike] = 0.25f;       // the current buffer's old value is subtracted
    seedRandom(11);
    scene->rippleStep();
    ASSERT_EQ(scene->rippleToggle, 1);
    ASSERT_EQ(scene->current, scene->rippleA);
    ASSERT_EQ(scene->previous, scene->rippleB);
    // Centre: (0.5 (0.32 x -4 + 4) - 0.25) x 0.975 = 1.08225; each neighbour 0.5 x 0.32 x 0.975 = 0.156.
    EXPECT_NEAR(scene->rippleA[spike], 1.08225, 1e-6);
    for (int d : {1, -1, 64, -64}) EXPECT_NEAR(scene->rippleA[spike + d], 0.156, 1e-6) << d;
    EXPECT_EQ(scene->rippleA[spike + 65], 0.0f) << "diagonals are not neighbours";
    EXPECT_EQ(scene->rippleA[64 * 2 + 30], 5.0f);
    scene->rippleStep();
    EXPECT_EQ(scene->current, scene->rippleB) << "the buffers swap every step";
}

TEST(LakeRipples, DropCentresStayWithinRowsAndColumnsSevenToFiftySeven) {
    struct Case {
        double r1, r2, r3;
        int column, row;  // X + 32 and trunc(Y)
    };
    const Case cases[] = {
        {0.0, 1.0, 0.5, 57, 32},   // angle 0, full radius: the right edge
        {0.5, 1.0, 0.5, 7, 32},    // angle pi: the left edge
        {0.25, 1.0, 1.0, 32, 57},  // angle pi/2: the top (cos is 6e-17: column 32)
        {0.75, 0.0, 1.0, 32, 7},   // angle 3pi/2: the bottom
        {0.125, 1.0, 1.0, 49, 49}, // 25 cos 45 = 17.68 -> 17; 25 sin 45 + 32 = 49.68
        {0.0, 0.0, 0.0, 32, 32},
    };
    for (const Case& c : cases) {
        int X = 0;
        double Y = 0.0;
        LakeScene::dropCentre(c.r1, c.r2, c.r3, &X, &Y);
        EXPECT_EQ(X + 32, c.column) << c.r1 << " " << c.r2;
        EXPECT_EQ(static_cast<int>(std::trunc(Y)), c.row) << c.r1 << " " << c.r3;
    }
}

TEST(LakeRipples, ADropOnStillWaterIsACentreWithHalvedNeighboursAndDiagonals) {
    auto scene = freshScene();
    const std::vector<double> r = drawsAfter(2024, 5);
    seedRandom(2024);
    scene->rippleStep();
    EXPECT_EQ(random01(), r[4]) << "four draws per step";
    int X = 0;
    double Y = 0.0;
    LakeScene::dropCentre(r[0], r[1], r[2], &X, &Y);
    const int centre = 64 * static_cast<int>(std::trunc(Y)) + X + 32;
    const float g = scene->rippleA[centre];
    EXPECT_NE(g, 0.0f);
    EXPECT_LE(std::fabs(g), 0.012f) << "0.15 x (0.16 r - 0.08) stays within 0.012";
    int written = 0;
    for (float value : scene->rippleA) written += value != 0.0f;
    EXPECT_EQ(written, 9);
    for (int d : {1, -1, 64, -64}) EXPECT_FLOAT_EQ(scene->rippleA[centre + d], static_cast<float>(0.5 * g));
    for (int d : {63, 65, -63, -65}) EXPECT_NEAR(scene->rippleA[centre + d], 0.35 * g, 1e-9);
}

// --- heights and surface ---------------------------------------------------------------------

TEST(LakeWater, AZeroStepRelaxesTowardsTheWavesWithoutAStepOrADraw) {
    auto scene = freshScene();
    scene->clock = 0.0;  // wave centres A = B = C = 32
    scene->rippleTimer.guard = 5000;
    seedRandom(5);
    const double next = drawsAfter(5, 1)[0];
    seedRandom(5);
    scene->updateWaterHeights();
    EXPECT_EQ(random01(), next) << "no ripple step, no drop";
    EXPECT_EQ(scene->rippleToggle, 0);
    // (35, 36): d1 = 0.4 x 5 = 2, d2 = 0.55 x 5 = 2.75; w = 0.0025 sin 2 + 0.0015 sin 2.75 = 0.00284573.
    const int n = 64 * 36 + 35;
    EXPECT_NEAR(scene->waterHeights[n], 0.000284573, 1e-9);
    EXPECT_FLOAT_EQ(scene->waterVertices[3 * n + 2], static_cast<float>(scene->waterHeights[n]));
    EXPECT_EQ(scene->waterHeights[64 * 32 + 32], 0.0) << "both waves are at their centre";
}

TEST(LakeWater, ExpiredTimeRunsOneStepPerHundredthAndTheGuardCapsAFrame) {
    auto scene = freshScene();
    scene->rippleTimer.accumulated = 0.0201;  // two whole hundredths, and a third step for the rest
    scene->rippleTimer.guard = 5000;
    const std::vector<double> three = drawsAfter(8, 13);
    seedRandom(8);
    scene->updateWaterHeights();
    EXPECT_EQ(random01(), three[12]) << "three steps of four draws";
    auto big = freshScene();
    big->rippleTimer.accumulated = 1000.0;
    big->rippleTimer.guard = 5000;
    seedRandom(1);
    const std::vector<double> draws = drawsAfter(1, 20001);
    seedRandom(1);
    big->updateWaterHeights();
    EXPECT_EQ(random01(), draws[20000]) << "5000 steps of four draws, no more";
}

TEST(LakeWater, NormalsAndCoordinatesLandOneElementPastTheirVertex) {
    auto scene = freshScene();
    // A ramp along the rows: dx = 0.01, dy = 0, except at the end of a row where the next
    // height is the next row's first (dx = -0.63). Identity camera matrices: the flat point
    // (x, y) lands at ((x/2 + 1/2) 5, (y/2 + 1/2) 5).
    for (int n = 0; n < LakeScene::kHeightCount; ++n) scene->waterHeights[n] = 0.01 * (n % 64);
    for (int k = 0; k < 16; ++k) scene->viewMatrix[k] = scene->projectionMatrix[k] = (k % 5 == 0) ? 1.0 : 0.0;
    scene->updateWaterSurface();
    struct Case {
        int i, j;
        double normal[3], texA[2], texB[2];
    };
    const Case cases[] = {
        // E = normalise(-0.01, 0, 0.00003), P = normalise(-0.01, 0, 0.03) = (-0.316228, 0, 0.948683).
        {10, 3, {0.0029999865, -0.9999955, 0.0}, {1.6015625, 1.2760994}, {0.046875, 0.3776094}},
        // Vertex (0, 5) takes part of (63, 4), where the slope is -0.63: E = (1, 0, 4.76e-5).
        {0, 5, {0.0000476190, -0.9999955, 0.0}, {3.7109375, 1.3567445}, {0.0625, 0.2213594}},
        {63, 7, {0.0029999865, 1.0, 0.0}, {3.671875, 1.8319185}, {0.109375, 0.2851673}},
    };
    for (const Case& c : cases) {
        const int n = 64 * c.j + c.i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(scene->waterNormals[3 * n + k], c.normal[k], 1e-6) << c.i << "," << c.j;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(scene->waterTexCoordsA[2 * n + k], c.texA[k], 1e-5) << c.i << "," << c.j;
            EXPECT_NEAR(scene->waterTexCoordsB[2 * n + k], c.texB[k], 1e-6) << c.i << "," << c.j;
        }
    }
    // Rows 62 and 63 keep what load gave them, but for the first element of vertex 3968.
    const int kept = 64 * 62 + 5;
    EXPECT_EQ(scene->waterNormals[3 * kept + 2], 1.0f);
    EXPECT_EQ(scene->waterTexCoordsA[2 * kept], 0.0f);
    EXPECT_NE(scene->waterNormals[3 * 3968], 0.0f);
}

TEST(LakeWater, StillWaterIsLitFromTheSideAndVertexZeroKeepsItsFirstElement) {
    auto scene = freshScene();
    for (int k = 0; k < 16; ++k) scene->viewMatrix[k] = scene->projectionMatrix[k] = (k % 5 == 0) ? 1.0 : 0.0;
    scene->updateWaterSurface();
    for (int n : {1, 64, 1000, 3967}) {
        EXPECT_EQ(scene->waterNormals[3 * n], 1.0f) << n;
        EXPECT_EQ(scene->waterNormals[3 * n + 1], 0.0f) << n;
        EXPECT_EQ(scene->waterNormals[3 * n + 2], 0.0f) << n;
    }
    EXPECT_EQ(scene->waterNormals[0], 0.0f);
    EXPECT_EQ(scene->waterNormals[1], 0.0f);
    EXPECT_EQ(scene->waterNormals[2], 0.0f);
}

// --- Julia image -------------------------------------------------------------------------------

TEST(LakeJulia, PixelsOfTheImageAgainstAnIndependentEvaluation) {
    struct Case {
        double N;
        int i, j, value;
    };
    const Case cases[] = {
        // N 0.0125: k = (2.308125, 0.4219). Pixel (2, 2) starts at (-2, -1.25); one step gives
        // x = 4 - 1.5625 + 2.308125 = 4.745625, escaped; L = 2, neighbours 0: v = trunc 0.2 = 0.
        {0.0125, 2, 2, 0},
        {0.0125, 255, 255, 4},
        {0.4, 40, 60, 0},
        {0.4, 128, 128, 245},  // escapes on the third step at x = -4.61: L = 254, bright
        {0.4, 200, 100, 233},
        {0.4, 255, 255, 7},
    };
    auto scene = freshScene();
    for (std::uint8_t& b : scene->juliaPixels) b = 99;
    scene->computeJulia(0.0125);
    EXPECT_EQ(scene->juliaPixels[0], 99) << "row 0 is never written";
    EXPECT_EQ(scene->juliaPixels[3 * (256 * 1 + 100)], 99) << "nor row 1";
    EXPECT_EQ(scene->juliaPixels[3 * (256 * 100 + 1) + 2], 99) << "nor column 1";
    for (const Case& c : cases) {
        for (std::uint8_t& b : scene->juliaPixels) b = 0;
        scene->computeJulia(c.N);
        const std::uint8_t* pixel = scene->juliaPixels + 3 * (256 * c.j + c.i);
        EXPECT_EQ(pixel[2], c.value) << "N " << c.N << " pixel " << c.i << "," << c.j;
        EXPECT_EQ(pixel[0], pixel[2]);
        EXPECT_EQ(pixel[1], pixel[2]);
    }
}

// --- sparks ------------------------------------------------------------------------------------

TEST(LakeSparks, StartOnlyOnAFreeIndexWithFourDrawsAndLiveTwoSeconds) {
    auto scene = freshScene();
    const std::vector<double> r = drawsAfter(77, 5);
    seedRandom(77);
    ASSERT_TRUE(scene->startSpark(5));
    EXPECT_EQ(random01(), r[4]) << "four draws";
    const Particle& spark = scene->sparks.slots[0];  // the first free slot, not index 5
    EXPECT_FALSE(spark.free);
    EXPECT_EQ(spark.lifetime, 2.0);
    EXPECT_GE(spark.vectors[1].x, -1.0);
    EXPECT_LE(spark.vectors[1].x, 1.0);
    EXPECT_EQ(spark.vectors[1].z, 0.0);
    EXPECT_NEAR(spark.vectors[0].z, 4.0 * (0.4 - r[2]), 1e-12) << "falls or rises, 1.6 up to 2.4 down";
    EXPECT_FALSE(scene->startSpark(0)) << "index 0 is alive";

    // Brightness 2 sin(pi age / 2), clamped: 0.3129 at age 0.1, full from age 1/3 on.
    scene->frame.step = 0.1;
    const double z0 = spark.vectors[1].z;
    EXPECT_NEAR(scene->advanceSpark(0), 0.312869, 1e-6);
    EXPECT_NEAR(spark.vectors[1].z, z0 + 0.1 * spark.vectors[0].z, 1e-12);
    scene->frame.step = 1.0;
    EXPECT_EQ(scene->advanceSpark(0), 1.0);
    scene->frame.step = 0.9;
    EXPECT_NEAR(scene->advanceSpark(0), 0.0, 1e-9) << "age 2.0: still alive, dark";
    scene->frame.step = 0.1;
    EXPECT_GE(scene->advanceSpark(0), 0.0) << "aged past 2 only after this call";
    EXPECT_EQ(scene->advanceSpark(0), -1.0) << "freed when next looked at";
    EXPECT_TRUE(spark.free);
}

TEST(LakeSparks, EmissionStartsOneSparkPerTickUntilThePoolIsFull) {
    auto scene = freshScene();
    scene->frame.step = 0.0201;  // four whole ticks and a fifth for the remainder
    scene->emitSparks();
    int alive = 0;
    for (int k = 0; k < LakeScene::kSparkCount; ++k) alive += !scene->sparks.slots[k].free;
    EXPECT_EQ(alive, 5);
    scene->frame.step = 10.0;  // 2000 ticks: the pool fills at 400
    scene->emitSparks();
    alive = 0;
    for (int k = 0; k < LakeScene::kSparkCount; ++k) alive += !scene->sparks.slots[k].free;
    EXPECT_EQ(alive, LakeScene::kSparkCount);
    EXPECT_TRUE(scene->sparks.slots[LakeScene::kSparkCount].free) << "the extra slot is never used";
}

// --- strands -----------------------------------------------------------------------------------

TEST(LakeStrands, KeysFollowTheirTableRowOnAllThreeTracks) {
    struct Case {
        int group, which, R;
        double clock;
        int i;
        double x, y, z;
    };
    const Case cases[] = {
        // A1, R 0, c 0, i 0: W 0.7 -> (2.8 sin 7, 2.3 sin 11.2, 2.8 cos 7).
        {0, 0, 0, 0.0, 0, 1.8395624764, -2.2521087770, 2.1109263122},
        {0, 1, 1, 0.7, 10, -0.9633680556, 2.1663740175, -4.4322230759},  // A2
        {1, 2, 2, 1.5, 29, 4.1747793840, -15.8121472437, 8.8765859046},  // B3
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        scene->clock = c.clock;
        scene->buildStrand(c.group, c.which, c.R);
        ASSERT_EQ(scene->strand.keyCount, LakeScene::kStrandKeys);
        for (int track = 0; track < 3; ++track) {
            const Vec3& key = scene->strand.tracks[track][c.i];
            EXPECT_NEAR(key.x, c.x, 1e-9) << "track " << track;
            EXPECT_NEAR(key.y, c.y, 1e-9) << "track " << track;
            EXPECT_NEAR(key.z, c.z, 1e-9) << "track " << track;
        }
    }
}

TEST(LakeStrands, TheLayerSpendsThreeDrawsOrFourWhenTheFaceHasTriangles) {
    struct Case {
        int faceTriangles, draws;
    };
    const Case cases[] = {{0, 3}, {1, 3}, {7344, 4}};  // r1 x 1 < 1 always; r1 x 7344 >= 1 here
    for (const Case& c : cases) {
        const std::vector<double> r = drawsAfter(31, 6);
        ASSERT_GT(r[0] * 7344, 1.0);
        seedRandom(31);
        LakeScene::strandLayerDraws(c.faceTriangles);
        EXPECT_EQ(random01(), r[c.draws]) << c.faceTriangles << " triangles";
    }
}

// The wire model: the first edge of triangles 0, 2, 4 ..., 15 times the mesh inverted
// about z = 0.25 and 9 times it turned half about x about z = 0.1; each sprite runs
// along its first outline's edge, 0.48 sin(0.1 (t + 1) + 13 c) + 0.5 of the way.
TEST(LakeWireModel, EveryOtherTrianglesFirstEdgeInBothOutlines) {
    const float vertices[] = {0.0f, 0.0f, 0.25f, 1.0f, 0.0f, 0.25f, 0.0f, 2.0f, 0.1f, 0.5f, -1.0f, 0.0f};
    const unsigned indices[] = {0, 1, 2, 3, 0, 1, 2, 3, 0};  // three triangles
    auto scene = std::make_unique<LakeScene>();
    scene->layOutWireModel(vertices, indices, 3);
    ASSERT_EQ(scene->wireEdges.size(), 2u) << "triangles 0 and 2";
    struct Case {
        int triangle;
        double a1[3], b1[3], a2[3], b2[3];
    };
    const Case cases[] = {
        // vertices 0 (0, 0, 0.25) and 1 (1, 0, 0.25)
        {0, {0.0, 0.0, 0.0}, {-15.0, 0.0, 0.0}, {0.0, 0.0, -1.35}, {9.0, 0.0, -1.35}},
        // vertices 2 (0, 2, 0.1) and 3 (0.5, -1, 0)
        {2, {0.0, -30.0, 2.25}, {-7.5, 15.0, 3.75}, {0.0, -18.0, 0.0}, {4.5, 9.0, 0.9}},
    };
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        const LakeScene::WireEdge& e = scene->wireEdges[k];
        EXPECT_EQ(e.triangle, c.triangle);
        const Vec3* got[4] = {&e.a1, &e.b1, &e.a2, &e.b2};
        const double* want[4] = {c.a1, c.b1, c.a2, c.b2};
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(got[v]->x, want[v][0], 1e-6) << k << "/" << v;
            EXPECT_NEAR(got[v]->y, want[v][1], 1e-6) << k << "/" << v;
            EXPECT_NEAR(got[v]->z, want[v][2], 1e-6) << k << "/" << v;
        }
    }
    // Triangle 2 at the clock where its sine peaks: 0.98 of the way from a1 to b1.
    const double c = (M_PI / 2.0 - 0.3) / 13.0;
    const Vec3 sprite = LakeScene::wireSpriteAt(scene->wireEdges[1], c);
    EXPECT_NEAR(sprite.x, 0.98 * -7.5, 1e-6);
    EXPECT_NEAR(sprite.y, -30.0 + 0.98 * 45.0, 1e-6);
    EXPECT_NEAR(sprite.z, 2.25 + 0.98 * 1.5, 1e-6);
    // Triangle 0 where the sine is lowest: 0.02 of the way.
    const Vec3 low = LakeScene::wireSpriteAt(scene->wireEdges[0], (1.5 * M_PI - 0.1) / 13.0);
    EXPECT_NEAR(low.x, 0.02 * -15.0, 1e-6);
}

}  // namespace
