// Scene 7's arithmetic, without GL: load's motes, the reseeded creature seeds and
// glyph sources, the pool grid, the forces on the fluid, the warp, the halo envelopes
// and the motes' turning.
#include "scenes/ripple_pool/ripple_pool_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Scene7 = RipplePoolScene;
constexpr int W = Scene7::kStride;

// Seeds and lays out by hand instead of calling load, so no GL context is needed. The motes are
// not laid out here.
std::unique_ptr<Scene7> laidOut() {
    auto scene = std::make_unique<Scene7>();
    seedRandom(4);
    scene->layOutAfterReseed();
    return scene;
}

TEST(RipplePoolLoad, MotesTakeFiveDrawsEachThenTheReseedFixesSeedsAndGlyphs) {
    seedRandom(21);
    // Records the generator's sequence, then rewinds it with the same seed. If the next number
    // after the layout is draws[3000], exactly 3000 were taken: five for each of 600 motes.
    std::vector<double> draws(3001);
    for (double& d : draws) d = random01();
    seedRandom(21);
    auto scene = std::make_unique<Scene7>();
    scene->layOutMotes();
    EXPECT_EQ(random01(), draws[3000]);
    // From the generator seeded with 21: (2 pi r3, 1.3 r2, 2 (0.5 - r1)), spin 0.6 r4 + 0.7.
    EXPECT_NEAR(scene->moteOrbits[0].x, 0.6076666841, 1e-9);
    EXPECT_NEAR(scene->moteOrbits[0].y, 0.1610766930, 1e-9);
    EXPECT_NEAR(scene->moteOrbits[0].z, 0.9934690390, 1e-9);
    EXPECT_NEAR(scene->moteSpins[0].x, 0.9974822230, 1e-9);
    int backwards = 0;
    // An exact comparison works because ordinary spins lie between 0.7 and 1.3, so only the
    // reversed motes hold -1. One in twenty of 600 is 30, well inside the bounds below.
    for (const Vec3& spin : scene->moteSpins) backwards += spin.x == -1.0;
    EXPECT_GT(backwards, 10);
    EXPECT_LT(backwards, 60) << "about one in twenty";

    seedRandom(4);
    std::vector<double> after(51);
    for (double& d : after) d = random01();
    auto reseeded = laidOut();
    EXPECT_EQ(random01(), after[50]) << "30 for the seeds, 20 for the glyph sources";
    EXPECT_NEAR(reseeded->creatureSeeds[0].x, 0.8288521989, 1e-9);
    EXPECT_NEAR(reseeded->creatureSeeds[0].y, 0.5476546525, 1e-9);
    EXPECT_NEAR(reseeded->creatureSeeds[0].z, 0.0015564440, 1e-9);
    // Column and row of each glyph source as seed 4 gives them; any change in the number or order
    // of draws shows up here.
    const int cells[7][2] = {{8, 11}, {9, 21}, {6, 20}, {0, 30}, {1, 29}, {3, 24}, {0, 3}};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(reseeded->glyphDrops[k].position.x, cells[k][0]) << k;
        EXPECT_EQ(reseeded->glyphDrops[k].position.y, cells[k][1]) << k;
        ASSERT_GE(reseeded->glyphDrops[k].position.y, 0) << "the show's glyph rows lie inside the grid";
        ASSERT_LT(reseeded->glyphDrops[k].position.y, W);
        EXPECT_DOUBLE_EQ(reseeded->glyphDrops[k].startTime, 9.0 + 0.97 * k);
    }
}

TEST(RipplePoolLoad, TheGridDrawsFiftySevenHundredAndSixtyIndicesAllBelow1024) {
    auto scene = laidOut();
    // Vertex 1023, the last one, at three floats per vertex. Its x is 31 / 32 - 1 / 2 = 15 / 32,
    // so the grid stops one cell short of +0.5.
    const float* corner = scene->poolVertices + 3 * (32 * 31 + 31);
    EXPECT_FLOAT_EQ(corner[0], 15.0f / 32.0f);
    EXPECT_FLOAT_EQ(scene->poolVertices[1], -0.5f);
    std::uint32_t highest = 0;
    for (int i = 0; i < Scene7::kIndicesDrawn; ++i) highest = std::max(highest, scene->poolIndices[i]);
    // That quad starts at vertex 32 * 30 + 29 = 989, and its far corner is 33 further on: 1022.
    EXPECT_EQ(highest, 1022u) << "the last drawn quad is row 30, column 29";
    EXPECT_EQ(scene->poolIndices[0], 0u);
    EXPECT_EQ(scene->poolIndices[4], 33u);
    // 1055 = 1022 + 33 lies past the last vertex, 1023, so drawing must stop at kIndicesDrawn.
    EXPECT_EQ(scene->poolIndices[Scene7::kIndexCount - 2], 1055u) << "filled beyond the drawn part";
}

TEST(RipplePoolForces, JetsWalkAndGlyphsSlideAndHoldAtTheEdge) {
    auto scene = laidOut();
    scene->clock = 1.0;  // f = 5: jets at (10, 16), (10, 26), (25, 26) with 400 x 3
    scene->writeForces(0);
    EXPECT_FLOAT_EQ(scene->uPrev[10 + W * 16], 1200.0f);
    EXPECT_FLOAT_EQ(scene->uPrev[25 + W * 26], 1200.0f);
    // Glyph 0 from (8, 11) at 9 s: at 12.9 s, d = 3.9, it would be at column 31.4: held at 31.
    scene->clock = 12.9;
    scene->writeForces(0);
    // The strength fades with age: 5 - 3.9 = 1.1 times 250 for u and 100 for v.
    EXPECT_NEAR(scene->uPrev[31 + W * 11], 250.0 * 1.1, 1e-3);
    EXPECT_NEAR(scene->vPrev[31 + W * 11], 100.0 * 1.1, 1e-3);
    int column = 0, row = 0;
    // Glyph 2 starts at (6, 20) and slides six columns a second, so one second later it is at
    // column 12 in the same row.
    EXPECT_TRUE(scene->glyphCell(2, 1.0, &column, &row));
    EXPECT_EQ(column, 12);
    EXPECT_EQ(row, 20);
}

TEST(RipplePoolForces, AGlyphSourceOffTheGridWritesNothing) {
    auto scene = laidOut();
    scene->glyphDrops[0].position = Vec3{5.0, -4.0, 0.0, 1};  // a row the generator can give (as low as -5)
    int column = 0, row = 0;
    EXPECT_FALSE(scene->glyphCell(0, 1.0, &column, &row));
    // The two scenes differ only in glyph 0, off the grid in one and not yet started in the other.
    // Unchecked, column 11 of row -4 would be index 11 - 128 = -117; equal grids show that no cell
    // inside was touched either.
    auto without = laidOut();
    without->glyphDrops[0].startTime = 1000.0;  // glyph 0 idle
    scene->clock = without->clock = 10.0;       // d = 1 for glyph 0
    scene->writeForces(0);
    without->writeForces(0);
    for (int c = 0; c < Scene7::kCells; ++c) {
        ASSERT_EQ(scene->uPrev[c], without->uPrev[c]) << c;
        ASSERT_EQ(scene->vPrev[c], without->vPrev[c]) << c;
    }
}

TEST(RipplePoolForces, StirrersPushTenTimesHarderDuringAnEvent) {
    auto scene = laidOut();
    scene->clock = 30.0;  // no jets, no glyphs
    scene->writeForces(0);
    const int c = 15 + W * 29;  // stirrer 0: (trunc 15, trunc 29)
    const float calm = scene->uPrev[c];
    // Stirrer 0 has no phase offset, so its push is 240 sin(56.25), about -70.6.
    EXPECT_NEAR(calm, 240.0 * std::sin(1.875 * 30.0), 1e-3);
    // Writes into the same grids at the same clock. Forces replace what is there; if they were
    // added, the result would be eleven times the calm value, not ten.
    scene->writeForces(3);
    EXPECT_NEAR(scene->uPrev[c], 10.0f * calm, 1e-2);
}

TEST(RipplePoolWarp, CoordinatesFollowTheCrossedVelocity) {
    auto scene = laidOut();
    // Different values in u and v make a swap visible: s must be 0.17275 and t -0.00175.
    // Coordinates may therefore leave the 0 to 1 range.
    scene->v[3 + W * 5] = 0.5f;
    scene->u[3 + W * 5] = -1.0f;
    scene->warpGrid();
    const float* st = scene->poolTexCoords + 2 * (32 * 5 + 3);
    EXPECT_NEAR(st[0], 0.079 + 3.0 / 32.0, 1e-6) << "s takes v";
    EXPECT_NEAR(st[1], -0.158 + 5.0 / 32.0, 1e-6) << "t takes u";
}

TEST(RipplePoolMotes, HaloEnvelopesAndTheTurning) {
    struct Case {
        double T, orbit, still;
    };
    // The orbiting halo fades out by 9 s, is full again at 13.5 and gone at 16, while the still
    // one only falls and has reached 0 by 14.5.
    const Case cases[] = {{0.0, 1.0, 1.0}, {9.0, 0.0, 0.75}, {13.5, 1.0, 0.5}, {14.5, 0.5, 0.0}, {16.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Scene7::orbitHalo(c.T), c.orbit, 1e-12) << c.T;
        EXPECT_NEAR(Scene7::stillHalo(c.T), c.still, 1e-12) << c.T;
    }
    // Without layOutMotes the angles start at 0, so each result is the turn itself: 0.2 * spin *
    // 0.5 s = 0.1 for a spin of 1.
    auto scene = std::make_unique<Scene7>();
    scene->moteSpins[0] = Vec3{1.0, 0.0, 0.0, 1};
    scene->moteSpins[1] = Vec3{-1.0, 0.0, 0.0, 1};
    // Index 499 is the first past the orbiting motes 0 to 498; its spin is set so that a loop
    // running one too far would move it.
    scene->moteSpins[499] = Vec3{1.0, 0.0, 0.0, 1};
    scene->advanceMotes(0.5);
    EXPECT_DOUBLE_EQ(scene->moteOrbits[0].x, 0.1);
    EXPECT_DOUBLE_EQ(scene->moteOrbits[1].x, -0.1) << "one in twenty turns back";
    EXPECT_EQ(scene->moteOrbits[499].x, 0.0) << "only 499 motes orbit";
}

}  // namespace
