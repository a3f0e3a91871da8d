// Scene 3's arithmetic, without GL: the surface built once (draws, field, the
// polygonised counts in the show's load order), the ramps and camera of a frame, how
// much of the surface shows, and the ribbon paths.
#include "scenes/blob_surface/blob_surface_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Scene3 = BlobSurfaceScene;

// The generator as the show leaves it for scene 3's load: from its start, after the
// loads of scenes 0 (6045 draws), 1 (5000) and 2 (45030).
void showLoadOrder() {
    seedRandom(1);
    for (int i = 0; i < 6045 + 5000 + 45030; ++i) random01();
}

TEST(BlobSurfaceLoad, InTheShowsLoadOrderTheSurfaceHasItsKnownCounts) {
    showLoadOrder();
    std::vector<double> draws(Scene3::kLoadDraws + 1);
    for (double& d : draws) d = random01();
    showLoadOrder();
    auto scene = std::make_unique<Scene3>();
    scene->buildSurface();
    EXPECT_EQ(Scene3::kLoadDraws, 34890);
    EXPECT_EQ(random01(), draws[34890]) << "42 scratch draws and 34848 of noise";
    // A different count means a different draw order or polygoniser.
    EXPECT_EQ(scene->iso.vertexCount, 10284);
    EXPECT_EQ(scene->iso.triangleCount, 15824);
    EXPECT_EQ(scene->blobCentres[4].x, 4.0);
    EXPECT_EQ(scene->blobCentres[4].z, 22.0) << "the scratch positions are overwritten";
}

TEST(BlobSurfaceLoad, TheFieldIsNoisePlusTheMetaballsWithInfinityAtTheCentres) {
    seedRandom(5);
    auto scene = std::make_unique<Scene3>();
    scene->buildSurface();
    const IsoGrid& g = scene->iso;
    auto at = [&g](int x, int y, int z) { return (z * 33 + y) * 33 + x; };
    // The point is (z, y, x); 0.01235 x 2228.7 x the sum of 1 / distance squared.
    struct Case {
        int x, y, z;
        double metaballs;
    };
    const Case cases[] = {{0, 0, 0, 0.2595118246}, {5, 3, 20, 0.7138400673}, {15, 16, 10, 29.0078577775}};
    for (const Case& c : cases) {
        const int k = at(c.x, c.y, c.z);
        EXPECT_NEAR(g.field[k] - g.baseField[k], c.metaballs, 1e-5) << c.x << "," << c.y << "," << c.z;
        EXPECT_GE(g.baseField[k], 0.0f);
        EXPECT_LE(g.baseField[k], 0.35f);
    }
    EXPECT_TRUE(std::isinf(g.field[at(16, 16, 10)])) << "centre (10, 16, 16) as (z, y, x)";
    EXPECT_EQ(g.field[at(3, 4, 32)], 0.0f) << "the layer z = 32 is never written";
    EXPECT_EQ(g.baseField[at(3, 4, 32)], 0.0f);
}

// --- frame ----------------------------------------------------------------------------------

TEST(BlobSurfaceFrame, RampsFollowTheClockPushedByTheBeat) {
    struct Case {
        double clockAfter, aux;
        double t, fadeA, shrinkH, glowU, fadeV, grow, widthL, tilt;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.7},
        {2.0, 0.5, 3.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.1, 0.7},  // t = clock + 2 aux
        {14.5, 0.0, 14.5, 0.6, 0.0, 0.6, 0.0, 1.5, 1.1, 0.0},
        {17.0, 0.0, 17.0, 1.0, 0.3, 0.0, 0.4, 1.5, 1.1, 0.0},
    };
    for (const Case& c : cases) {
        auto scene = std::make_unique<Scene3>();
        scene->advance(c.clockAfter, c.aux);
        const Scene3::FrameValues& f = scene->frame;
        EXPECT_NEAR(f.t, c.t, 1e-12);
        EXPECT_NEAR(f.fadeA, c.fadeA, 1e-12) << "t " << c.t;
        EXPECT_NEAR(f.shrinkH, c.shrinkH, 1e-12) << "t " << c.t;
        EXPECT_NEAR(f.glowU, c.glowU, 1e-12) << "t " << c.t;
        EXPECT_NEAR(f.fadeV, c.fadeV, 1e-12) << "t " << c.t;
        EXPECT_NEAR(f.grow, c.grow, 1e-12) << "t " << c.t;
        EXPECT_NEAR(f.widthL, c.widthL, 1e-12) << "t " << c.t;
        EXPECT_NEAR(f.tilt, c.tilt, 1e-12) << "t " << c.t;
    }
    auto scene = std::make_unique<Scene3>();
    scene->advance(14.5, 0.0);
    EXPECT_NEAR(scene->frame.shrink, 1.0 / (1.5 * 1.5 * 1.5 + 1.0), 1e-12);
    EXPECT_NEAR(scene->frame.fieldOfView, 100.0, 1e-9);
    scene = std::make_unique<Scene3>();
    scene->advance(0.0, 0.0);
    EXPECT_NEAR(scene->frame.fieldOfView, 10.0, 1e-9) << "a narrow view at first";
    // w = 20: eye (7.5 sin 7.2, 7.5 cos 10.64, 3), looking at (3.5 sin 6.4, 3.5 cos 8.316, 4 sin 3.6).
    EXPECT_NEAR(scene->frame.eye.x, 5.9525089789, 1e-9);
    EXPECT_NEAR(scene->frame.eye.y, -2.6109658995, 1e-9);
    EXPECT_NEAR(scene->frame.centre.z, -1.7700817732, 1e-9);
    EXPECT_NEAR(scene->frame.up.x, 0.0, 1e-12) << "no beat, no lean";
    scene->advance(0.0, 0.5);
    EXPECT_NEAR(scene->frame.up.x, 0.4 * 0.7 * 0.5, 1e-12) << "the beat leans the camera";
}

TEST(BlobSurfaceFrame, TheSurfaceGrowsInOverASecondAndIsEatenAwayFromSixteen) {
    auto scene = std::make_unique<Scene3>();
    scene->iso.triangleCount = 15824;
    struct Case {
        double t;
        int shown;
    };
    const Case cases[] = {{0.0, 0}, {0.5, 7912}, {1.0, 15824}, {16.0, 15824}, {17.0, 11077}, {19.34, 0}};
    for (const Case& c : cases) {
        scene->frame.t = c.t;
        scene->frame.shrinkH = std::fmin(std::fmax((c.t - 16.0) * 0.3, 0.0), 1.0);
        EXPECT_EQ(scene->trianglesShown(), c.shown) << "t " << c.t;
    }
}

TEST(BlobSurfaceFrame, RibbonsAppendTwentyTwoKeysAndUseTwenty) {
    auto scene = std::make_unique<Scene3>();
    scene->frame.t = 0.0;
    scene->buildRibbon(0);  // A = u = 1.2, K = 0: key k = (1.4 sin 0.072k, 0.4k - 1, 1.4 cos 0.054k)
    ASSERT_EQ(scene->ribbonPath.tracks[0].size(), 22u);
    EXPECT_EQ(scene->ribbonPath.keyCount, 20);
    const Vec3& key = scene->ribbonPath.tracks[0][10];
    EXPECT_NEAR(key.x, 0.9231385408, 1e-9);
    EXPECT_NEAR(key.y, 3.0, 1e-12);
    EXPECT_NEAR(key.z, 1.2007921539, 1e-9);
    EXPECT_EQ(scene->ribbonPath.tracks[1][3].y, 6.0);
    EXPECT_EQ(scene->ribbonPath.tracks[2][3].y, 1.0);
}

}  // namespace
