// Scene 9's arithmetic without GL: the surface its load builds from the generator
// state it finds, the frame's ramps (fog, bars, grain, dots, the last ribbons), where
// the glints, streaks, cards and dots go, and the ribbon paths.
#include "scenes/credits_finale/credits_finale_scene.h"

#include "toolkit/draw.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Scene9 = CreditsFinaleScene;

std::unique_ptr<Scene9> sceneAt(double t) {
    auto scene = std::make_unique<Scene9>();
    scene->advance(t);
    return scene;
}

void expectNear(const Vec3& v, double x, double y, double z, double tolerance = 1e-9) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The surface depends on where the generator stands: fresh (one scene alone) or
// after scene 8's reseed with 4 and its 120 draws (the show's load order).
TEST(CreditsFinaleLoad, TakesItsDrawsAndBuildsTheSurfaceFromTheGeneratorItFinds) {
    struct Case {
        const char* order;
        int drawsBefore;
        std::uint32_t seed;
        int triangles;
    } cases[] = {{"alone", 0, 1, 2526}, {"in the show", 120, 4, 2602}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const auto standWhereTheLoadStarts = [&c] {
            seedRandom(c.seed);
            for (int i = 0; i < c.drawsBefore; ++i) random01();
        };
        standWhereTheLoadStarts();
        std::vector<double> draws(Scene9::kLoadDraws + 1);
        for (double& d : draws) d = random01();
        standWhereTheLoadStarts();
        auto scene = std::make_unique<Scene9>();
        scene->buildSurface();
        EXPECT_EQ(Scene9::kLoadDraws, 34890);
        EXPECT_EQ(random01(), draws[Scene9::kLoadDraws]) << "42 scratch draws and 34848 of noise";
        EXPECT_EQ(scene->iso.triangleCount, c.triangles);
        // The noise is 0.3 x the draws after the scratch ones, z outermost, x innermost.
        EXPECT_FLOAT_EQ(scene->iso.baseField[0], static_cast<float>(0.3 * draws[42]));
        EXPECT_FLOAT_EQ(scene->iso.baseField[1], static_cast<float>(0.3 * draws[43]));
        EXPECT_EQ(scene->iso.baseField[32 * 33 * 33], 0.0f) << "the layer z = 32 is not written";
    }
}

TEST(CreditsFinaleLoad, CentresAndTheDotGrid) {
    seedRandom(1);
    auto scene = std::make_unique<Scene9>();
    scene->buildSurface();
    expectNear(scene->blobCentres[0], 10, 16, 16);
    expectNear(scene->blobCentres[6], 16, 18, 22);
    // Dot k = 10 f + i at ((0.1 i - 0.5) / 2, 0, (0.1 f - 0.5) / 2).
    expectNear(scene->dotGrid[0], -0.25, 0.0, -0.25);
    expectNear(scene->dotGrid[13], -0.1, 0.0, -0.2);
    expectNear(scene->dotGrid[99], 0.2, 0.0, 0.2);
    // The field at a grid point right on a centre is +inf, not a trap.
    const int centre0 = (10 * 33 + 16) * 33 + 16;  // P = (z, y, x) = (10, 16, 16)
    EXPECT_TRUE(std::isinf(scene->iso.field[centre0]));
}

TEST(CreditsFinaleFrame, RampsAtTheirTimes) {
    struct Case {
        double t;
        double fadeC, fadeD, barOffset, dotU, fourth;
    } cases[] = {
        {1.0, 0.0, 0.0, 1.0 / 7.0 + 0.6, 0.0, 0.4},
        {14.0, 0.5, 0.25, 1.0 / 1177.0 + 0.6, 0.0, 1.0},
        {17.0, 1.0, 1.0, 1.0 / 1735.0 + 0.6, 0.0, 1.0},  // no dots yet
        {18.0, 1.0, 1.0, 1.0 / 1945.0 + 0.6, 1.0, 1.0},
        {19.0, 1.0, 1.0, 1.0 / 2167.0 + 0.6 - 0.075, 2.0, 0.7},
        {20.0, 1.0, 1.0, 1.0 / 2401.0 + 0.3, 3.0, 0.4},  // the bars meet
        {22.0, 1.0, 1.0, 1.0 / 2905.0 + 0.3, 3.0, 0.0},  // the last ribbons are out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        auto scene = sceneAt(c.t);
        const auto& f = scene->frame;
        EXPECT_NEAR(f.fadeC, c.fadeC, 1e-12);
        EXPECT_NEAR(f.fadeD, c.fadeD, 1e-12);
        EXPECT_NEAR(f.barOffset, c.barOffset, 1e-12);
        EXPECT_NEAR(f.dotU, c.dotU, 1e-12);
        EXPECT_NEAR(f.fourthBrightness, c.fourth, 1e-12);
    }
    // Fog thins from 0.2 x 3.23^2 and thickens again from t = 13.
    EXPECT_NEAR(sceneAt(0.0)->frame.fogDensity, 2.08658, 1e-9);
    EXPECT_NEAR(sceneAt(15.0)->frame.fogDensity, 0.742461657, 1e-9);
    // The grain layers, 1.1 from the overlay camera, take that fog in their colour:
    // e^-(1.1 d)^2 in single precision, nearly black at first, almost clear at t = 13.
    const double grainFog[][2] = {{0.0, 0.00515330049}, {5.0, 0.977291971}, {13.0, 0.997141305}, {20.0, 0.521942847}};
    for (const auto& c : grainFog)
        EXPECT_NEAR(exp2FogFactor(sceneAt(c[0])->frame.fogDensity, 1.1f), c[1], 1e-6 * c[1]) << "t " << c[0];
    // The second grain layer stays whole until t = 4, then fades.
    EXPECT_EQ(sceneAt(4.0)->frame.grainB, 1.0);
    EXPECT_NEAR(sceneAt(6.0)->frame.grainB, 1.0 / 2.6, 1e-12);
    // The last family's camera target sinks from t = 14 and its paths rise from t = 18.
    EXPECT_EQ(sceneAt(14.0)->frame.lift, 0.0);
    EXPECT_NEAR(sceneAt(24.0)->frame.lift, 9.0, 1e-12);
    EXPECT_NEAR(sceneAt(18.5)->frame.rise, 0.5, 1e-12);
}

TEST(CreditsFinaleFrame, DotsKeepTheirLargestSizeFromTwenty) {
    for (double t : {20.0, 21.3, 23.5}) {
        auto scene = sceneAt(t);
        for (int k = 0; k < Scene9::kDotCount; ++k) EXPECT_NEAR(scene->dotSize(k), 0.06, 0.005 + 1e-12) << t << " " << k;
    }
    EXPECT_NEAR(sceneAt(20.0)->dotSize(0), 0.058688126, 1e-9);
}

// Glints, rising and eye streaks take every 9th, 46th and 27th triangle while
// n < T - 55; with fewer than 56 triangles none.
TEST(CreditsFinaleFeatures, CountsFollowTheTriangleCount) {
    struct Case {
        int triangles, stride, count;
    } cases[] = {
        {0, 9, 0}, {55, 9, 0}, {56, 9, 1}, {64, 9, 1}, {65, 9, 2},
        {2602, 9, 283}, {2526, 9, 275}, {2602, 46, 56}, {2602, 27, 95},
    };
    Scene9 scene;
    for (const Case& c : cases) {
        scene.iso.triangleCount = c.triangles;
        EXPECT_EQ(scene.featureCount(c.stride), c.count) << c.triangles << " / " << c.stride;
    }
}

TEST(CreditsFinaleFeatures, GlintsFlareForOneDrawInTwentyFive) {
    EXPECT_EQ(Scene9::glintBrightness(0.0), 0.8);
    EXPECT_EQ(Scene9::glintBrightness(0.0399), 0.8);
    EXPECT_EQ(Scene9::glintBrightness(0.04), 0.2);
    EXPECT_EQ(Scene9::glintBrightness(1.0), 0.2);
}

// The field was built with (z, y, x) points, so a card stands at (V.z, V.y, V.x).
TEST(CreditsFinaleFeatures, CardsStandOnTheFirstFourCentres) {
    seedRandom(1);
    auto scene = std::make_unique<Scene9>();
    scene->buildSurface();
    expectNear(scene->cardPosition(0), 0.0, 0.0, -1.5);
    expectNear(scene->cardPosition(1), 0.5, -1.25, 1.75);
    expectNear(scene->cardPosition(2), -2.0, -0.75, -0.5);
    expectNear(scene->cardPosition(3), -0.5, -1.5, 0.25);
    scene->advance(0.0);
    EXPECT_NEAR(scene->cardWidth(0), 2.34, 1e-12);
}

TEST(CreditsFinaleRibbons, PathsAreRebuiltForEachRibbon) {
    auto scene = sceneAt(0.0);
    Scene9& s = *scene;
    s.buildFirstFamilyPath(3);
    s.buildFirstFamilyPath(0);  // a second ribbon in the same frame starts from an empty path
    ASSERT_EQ(s.ribbonPath.tracks[0].size(), static_cast<size_t>(Scene9::kRibbonKeys));
    EXPECT_EQ(s.ribbonPath.keyCount, 20);
    expectNear(s.ribbonPath.tracks[0][5], 0.493183927, 1.0, 1.349279255, 1e-9);
    expectNear(s.ribbonPath.tracks[1][5], 4.0, 6.0, 3.0);
    expectNear(s.ribbonPath.tracks[2][5], 0.0, 1.0, 0.0);

    s.buildThirdFamilyPath(1);
    ASSERT_EQ(s.ribbonPath.tracks[0].size(), static_cast<size_t>(Scene9::kRibbonKeys));
    expectNear(s.ribbonPath.tracks[0][1], 0.989753302, -0.6, 1.043290843, 1e-9);

    auto late = sceneAt(19.0);
    late->buildFourthFamilyPath(0);
    expectNear(late->ribbonPath.tracks[0][2], 1.210976678, 0.29, -0.591198639, 1e-9);
}

}  // namespace
