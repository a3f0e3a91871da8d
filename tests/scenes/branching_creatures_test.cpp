// Scene 8's arithmetic, without GL: creature placement and motion, the branch
// segments and where children grow, glow particles and flakes (start, age, emission),
// the fluid's stirring and displacement, and the strip grid's columns.
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using Scene8 = BranchingCreatureScene;
// Fluid cells are addressed as x + W * y, borders included.
constexpr int W = Scene8::kStride;

// Stands in for loading, without GL. Nothing after placeCreatures may draw a random number,
// because the load test checks that the generator stands exactly at draw 120 on return.
std::unique_ptr<Scene8> placed() {
    auto scene = std::make_unique<Scene8>();
    seedRandom(4);
    scene->placeCreatures();
    scene->flakes = ParticlePool(Scene8::kFlakeCapacity);
    scene->flakeTimer.interval = Scene8::kFlakeInterval;
    scene->fluid.allocate(Scene8::kGrid);
    return scene;
}

// Lists the first n draws of a seed, then seeds again so the code under test receives the same
// ones. If the next random01() equals draws[k] afterwards, the code took exactly k draws.
std::vector<double> drawsFrom(std::uint32_t seed, int n) {
    seedRandom(seed);
    std::vector<double> draws(n);
    for (double& d : draws) d = random01();
    seedRandom(seed);
    return draws;
}

// --- creatures -----------------------------------------------------------------------------

TEST(BranchingCreatureLoad, SeedFourPlacesTwentyCreaturesWithSixDrawsEach) {
    // Twenty creatures at six draws make 120; the extra one shows where the generator stopped.
    const std::vector<double> draws = drawsFrom(4, 121);
    auto scene = placed();
    EXPECT_EQ(random01(), draws[120]);
    // The generator from state 4: 0.0015564440, 0.5476546525, 0.8288521989,
    // 0.0117801447, 0.5293435469, 0.8393810846.
    EXPECT_NEAR(scene->creaturePlaces[0].x, 0.8288521989, 1e-9);
    // Components take their draws from z back to x: the first gives the depth, 4 * 0.0015564440 -
    // 9 = -8.9937742241, the second y and the third x. The tilt takes draws four to six in the
    // same order.
    EXPECT_NEAR(scene->creaturePlaces[0].y, 0.5476546525, 1e-9);
    EXPECT_NEAR(scene->creaturePlaces[0].z, -8.9937742241, 1e-9);
    EXPECT_NEAR(scene->creatureTilts[0].x, 0.8393810846, 1e-9);
    EXPECT_NEAR(scene->creatureTilts[0].y, 0.5293435469, 1e-9);
    EXPECT_NEAR(scene->creatureTilts[0].z, 0.0117801447, 1e-9);
    for (int k = 0; k < Scene8::kCreatureSlots; ++k) {
        EXPECT_EQ(scene->glowPools[k].capacity, Scene8::kGlowCapacity);
        // The interval is 0.052 held as a float and widened to double, so the exact comparison
        // would fail against a plain 0.052.
        EXPECT_EQ(scene->glowTimers[k].interval, 0.052000001072883606);
        EXPECT_GE(scene->creaturePlaces[k].z, -9.0);
        EXPECT_LE(scene->creaturePlaces[k].z, -5.0);
    }
    EXPECT_EQ(Scene8::kFlakeInterval, 0.019999999552965164);
}

TEST(BranchingCreatureMotion, TheBaseIsTakenBeforeTheDepthMovesAndWrapsPastThree) {
    // baseZ is the depth expected in the returned base, after the one left in creaturePlaces for
    // the next frame.
    struct Case {
        double depth, q, baseZ, after;
    };
    // Depth moves by 1.9 q, so q = 0.01 adds 0.019 in the first case. The other two use q = 0 to
    // test the wrap alone.
    const Case cases[] = {
        {-7.0, 0.01, -7.0, -6.981},
        {3.0, 0.0, 3.0, 3.0},           // exactly 3 stays
        {3.0001, 0.0, 3.0001, -2.9999},  // just past 3 goes round to the far side
    };
    for (const Case& c : cases) {
        auto scene = placed();
        scene->creaturePlaces[0] = Vec3{0.5, 1.0, c.depth, 1};
        // Tilts are measured from 0.5, so this value takes out the sideways lean and leaves the
        // axis to the clock.
        scene->creatureTilts[0] = Vec3{0.5, 0.5, 0.0, 1};
        scene->clock = 0.0;
        Vec3 base, axis;
        scene->creatureFrame(0, c.q, &base, &axis);
        EXPECT_DOUBLE_EQ(base.x, 2.55 * 0.5 - 0.74);
        EXPECT_DOUBLE_EQ(base.y, 0.0);
        EXPECT_DOUBLE_EQ(base.z, c.baseZ);
        EXPECT_NEAR(scene->creaturePlaces[0].z, c.after, 1e-12) << c.depth;
        // Untilted at clock 0 the axis points straight up: (0, 0.5, 0) normalised.
        EXPECT_NEAR(axis.x, 0.0, 1e-15);
        EXPECT_NEAR(axis.y, 1.0, 1e-15);
    }
}

// --- branches ------------------------------------------------------------------------------

TEST(BranchingCreatureBranch, SegmentsStepAlongTheAxisAndChildrenLeanAsDesigned) {
    const Vec3 B{1.0, 2.0, 3.0, 1}, up{0.0, 1.0, 0.0, 1};
    // Spacing 0.05 (0.2 n + 0.5): 0.055, 0.045 and 0.035 for levels 3, 2 and 1.
    const double spacing[4] = {0.0, 0.035, 0.045, 0.055};
    for (int n = 1; n <= 3; ++n) {
        // Segment 4 is used because segment 0 would sit on the base whatever the spacing.
        const auto s = Scene8::branchSegment(n, 4, B, up, Scene8::branchClock(0.0));
        EXPECT_NEAR(s.point.y - B.y, 4 * spacing[n], 1e-12) << n;
        EXPECT_DOUBLE_EQ(s.point.x, B.x);
    }
    // Segment 0 at tau 0 along +y: V = (0, 1, 1), W1 = (-1, 0, 0), W2 = (0, 0, -1),
    // W3 = (1, 0, 0); a level-2 child leans on (0, 2, 0), the others on (0, 2, 0.4).
    const auto level2 = Scene8::branchSegment(2, 0, B, up, Scene8::branchClock(0.0));
    EXPECT_NEAR(level2.childAxis.x, 1 / std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(level2.childAxis.y, 2 / std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(level2.childAxis.z, 0.0, 1e-12);
    const auto level3 = Scene8::branchSegment(3, 0, B, up, Scene8::branchClock(0.0));
    // Length of the sum (1, 2, 0.4) that the child's axis is scaled down from.
    const double norm = std::sqrt(1 + 4 + 0.16);
    EXPECT_NEAR(level3.childAxis.x, 1 / norm, 1e-12);
    EXPECT_NEAR(level3.childAxis.y, 2 / norm, 1e-12);
    EXPECT_NEAR(level3.childAxis.z, 0.4 / norm, 1e-12);
    // The wobble: 0.04 A sin(12 tau), the whole of it at tau = pi / 24.
    const auto wobbling = Scene8::branchSegment(3, 2, B, up, Scene8::branchClock(std::acos(-1.0) / 24));
    EXPECT_NEAR(wobbling.wobbled.y - wobbling.point.y, 0.04, 1e-12);
}

TEST(BranchingCreatureBranch, ChildrenGrowAtTheDesignedSegments) {
    // The level-1 entry has no visible effect: its child would be level 0, which draws no
    // polygons.
    const std::set<int> expected[4] = {{}, {5}, {6, 7, 8, 9}, {12, 15, 16, 18}};
    const int segments[4] = {0, 6, 10, 20};
    for (int n = 0; n <= 3; ++n) {
        std::set<int> found;
        // growsChild is given just a level and an index, so the test cuts the range to the
        // branch's own length: 6, 10 or 20 segments. At level 0 it is not asked at all.
        for (int i = 0; i < 20; ++i)
            if (i < segments[n] && Scene8::growsChild(n, i)) found.insert(i);
        EXPECT_EQ(found, expected[n]) << "level " << n;
    }
}

// --- particles -----------------------------------------------------------------------------

TEST(BranchingCreatureGlow, AParticleStartsInTheFreeSlotWithFiveDraws) {
    ParticlePool pool(50);
    pool.slots[0].free = false;  // slot 0 alive: the attempt at 0 fails, at 1 it goes on
    pool.slots[0].lifetime = 2.0;
    // Five draws for the start and a sixth to compare with afterwards. Since the refused attempt
    // runs first, the check on r[5] also proves that it drew nothing.
    const std::vector<double> r = drawsFrom(9, 6);
    const Vec3 p{1.0, 2.0, 3.0, 1};
    EXPECT_FALSE(Scene8::startGlowParticle(p, pool, 0));
    EXPECT_TRUE(Scene8::startGlowParticle(p, pool, 1));
    EXPECT_EQ(random01(), r[5]);
    const Particle& started = pool.slots[49];  // findFree: 0, then 49
    EXPECT_FALSE(started.free);
    EXPECT_TRUE(pool.slots[1].free);
    EXPECT_EQ(started.lifetime, 2.0);
    // Position takes z from the first draw and x from the second, within 0.1 of the segment point;
    // the height is not scattered. The velocity then takes z, y and x in turn, with an upward
    // speed from 0.4 to 0.76.
    EXPECT_DOUBLE_EQ(started.vectors[1].x, 1.0 + (2 * r[1] - 1) * 0.1);
    EXPECT_DOUBLE_EQ(started.vectors[1].y, 2.0);
    EXPECT_DOUBLE_EQ(started.vectors[1].z, 3.0 + (2 * r[0] - 1) * 0.1);
    EXPECT_DOUBLE_EQ(started.vectors[0].x, (r[4] - 0.5) * 0.01);
    EXPECT_DOUBLE_EQ(started.vectors[0].y, 0.36 * r[3] + 0.4);
    EXPECT_DOUBLE_EQ(started.vectors[0].z, (r[2] - 0.5) * 0.01);
}

TEST(BranchingCreatureGlow, AFullPoolStartsNothingAndTheTickStaysSpent) {
    auto scene = placed();
    ParticlePool& pool = scene->glowPools[3];
    // With the whole pool alive, an attempt has nowhere to put a particle whichever slot index it
    // is made for.
    for (int i = 0; i < 50; ++i) {
        pool.slots[i].free = false;
        pool.slots[i].lifetime = 2.0;
    }
    const Vec3 base{0, 0, 0, 1}, axis{0, 1, 0, 1};
    const std::vector<double> r = drawsFrom(5, 1);
    // Two intervals of 0.052 taken from 0.1 leave the timer about 0.004 in debt, although neither
    // tick could start a particle.
    scene->emitGlow(3, base, axis, 0.1);  // two ticks due
    EXPECT_EQ(random01(), r[0]) << "no particle started";
    EXPECT_LE(scene->glowTimers[3].accumulated, 0.0);
    // A slot is now free, but a zero step makes no tick due. Only the further 0.052 below lifts
    // the timer above zero and fills the slot.
    pool.slots[7].free = true;
    scene->emitGlow(3, base, axis, 0.0);
    EXPECT_TRUE(pool.slots[7].free) << "the spent tick is not repeated";
    scene->emitGlow(3, base, axis, 0.052);
    EXPECT_FALSE(pool.slots[7].free);
}

TEST(BranchingCreatureGlow, AgeingMovesTheParticleAndTurnsItFromBlueGreenToRed) {
    Particle particle;
    particle.free = false;
    particle.lifetime = 2.0;
    particle.vectors[0] = Vec3{0.0, 0.5, 0.0, 1};
    particle.vectors[1] = Vec3{0.0, 0.0, 0.0, 1};
    double colour[3], size = 0.0;
    seedRandom(1);  // first draw 0.0013 < 0.025: a sparkle, g = 0.4 * 4 f
    // Half a second of a two-second life gives c = 0.25, and the same step moves the particle by
    // 0.5 * 0.5 = 0.25.
    Scene8::advanceGlowParticle(particle, 0.5, colour, &size);
    EXPECT_DOUBLE_EQ(particle.vectors[1].y, 0.25);
    // c = 0.25, f = min(1.1 sin(pi / 4), 0.8) = 0.7778; g = 1.6 f.
    const double g = 1.6 * 1.1 * std::sin(std::acos(-1.0) / 4);
    // f stays just under its cap of 0.8, so the sine can be compared directly. g is 1.2445, which
    // makes the colour about (0.311, 1.307, 0.933); green above 1 is expected and not cut off
    // here.
    EXPECT_NEAR(colour[0], 0.25 * g, 1e-12);
    EXPECT_NEAR(colour[1], 1.05 * g, 1e-12);
    EXPECT_NEAR(colour[2], 0.75 * g, 1e-12);
    // The sixteenth power makes the size pulse in short peaks between 0.13 and 0.53; here it is
    // about 0.44.
    EXPECT_NEAR(size, std::pow(std::sin(1.75), 16) * 0.4 + 0.13, 1e-12);
}

TEST(BranchingCreatureFlakes, AFlakeStartsAtTheEdgeWithItsColumn) {
    ParticlePool pool(400);
    const std::vector<double> r = drawsFrom(12, 6);
    EXPECT_TRUE(Scene8::startFlake(pool, 0));
    EXPECT_EQ(random01(), r[5]);
    const Particle& flake = pool.slots[0];
    EXPECT_EQ(flake.lifetime, 4.0);
    // Flakes start along the top edge, y = 1, with x spread from -1 to 1 and z from 0 to 1.
    EXPECT_DOUBLE_EQ(flake.vectors[1].x, 2 * r[1] - 1);
    EXPECT_DOUBLE_EQ(flake.vectors[1].y, 1.0);
    EXPECT_DOUBLE_EQ(flake.vectors[1].z, r[0]);
    // The factor is negative for any draw, so a flake falls from the start, at a speed between
    // 0.368 and 1.748.
    EXPECT_DOUBLE_EQ(flake.vectors[0].y, (-1.5 * r[2] - 0.4) * 0.4 * 2.3);
    EXPECT_DOUBLE_EQ(flake.vectors[0].z, -0.4 * r[3] * 2.3);
    // The last draw, cut to a whole number, picks one of ten columns, 0 to 9.
    EXPECT_EQ(flake.tag, static_cast<int>(10 * r[4]));
}

TEST(BranchingCreatureFlakes, RowBrightnessAndSideFollowThePosition) {
    struct Case {
        double x, y, age;
        int row;
        double f;
    };
    // The squared distance is cubed, so the cases near row 9 are given as square roots to place
    // that square exactly on either side of the limit.
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0, 0.0},                                   // at birth: dark, on the axis
        {0.5, 0.5, 4.0 / 6, 1, 1.0},                               // 15.5 * 0.125 = 1.94: row 1, full from c = 1/6
        {std::sqrt(0.8343), 0.0, 2.0, 9, 1.0},                     // past (9 / 15.5)^(1/3) = 0.83426: row 9
        {std::sqrt(0.8342), 0.0, 2.0, 8, 1.0},                     // just short of it
        {std::sqrt(0.8), 0.0, 2.0, 7, 1.0},                        // 15.5 * 0.512 = 7.94
        {0.0, 0.1, 3.5, 0, 2 * std::sin(std::acos(-1.0) * 0.875)},  // fading at the end
    };
    for (const Case& c : cases) {
        Particle flake;
        flake.lifetime = 4.0;
        flake.age = c.age;
        flake.vectors[1] = Vec3{c.x, c.y, 0.0, 1};
        // Neither -1 is a possible result, so an output left unwritten shows up as a failure.
        double f = -1.0;
        int row = -1;
        Vec3 side;
        // With a zero step the age and position are used just as the case sets them.
        Scene8::advanceFlake(flake, 0.0, Vec3{0, 0, 2, 1}, Vec3{0, 1, 0, 1}, &f, &row, &side);
        EXPECT_EQ(row, c.row) << c.x << " " << c.y;
        EXPECT_NEAR(f, c.f, 1e-12) << c.age;
    }
    // At the origin the target lies along +z: the side axis is (0, 0, 1) x (0, 1, 0).
    Particle flake;
    flake.lifetime = 4.0;
    double f;
    int row;
    Vec3 side;
    Scene8::advanceFlake(flake, 0.0, Vec3{0, 0, 2, 1}, Vec3{0, 1, 0, 1}, &f, &row, &side);
    EXPECT_DOUBLE_EQ(side.x, -1.0);
    EXPECT_DOUBLE_EQ(side.y, 0.0);
    EXPECT_DOUBLE_EQ(side.z, 0.0);
}

// Counts occupied slots; the negated flag adds 1 for a slot in use and 0 for a free one.
int aliveFlakes(Scene8& scene) {
    int n = 0;
    for (int i = 0; i < Scene8::kFlakeCapacity; ++i) n += !scene.flakes.slots[i].free;
    return n;
}

TEST(BranchingCreatureFlakes, EmissionEndsOnceDriftReachesATenthWhileTheTimerRunsOn) {
    auto scene = placed();
    // Just under the limit of 0.1, so flakes still start. The second round sets drift to exactly
    // 0.1 to show that the limit itself already stops them.
    scene->drift = 0.09;
    scene->emitFlakes(0.1);
    // The widened interval is a hair under 0.02: 0.1 pays for a sixth tick.
    EXPECT_EQ(aliveFlakes(*scene), 6);
    scene->drift = 0.1;
    scene->emitFlakes(0.1);
    EXPECT_EQ(aliveFlakes(*scene), 6);
    EXPECT_LE(scene->flakeTimer.accumulated, 0.0) << "the ticks were spent";
    // Flakes are allowed again but no time passes, so ticks kept back while drift was high would
    // show up here as new flakes.
    scene->drift = 0.0;
    scene->emitFlakes(0.0);
    EXPECT_EQ(aliveFlakes(*scene), 6) << "no time was saved up for later";
}

// --- fluid ---------------------------------------------------------------------------------

TEST(BranchingCreatureFluid, ForcesStartOnTheThirdFrameAtMirroredCells) {
    auto scene = placed();
    scene->clock = 0.5;
    // i = trunc(12 sin 4.7 + 16) = 4, j = trunc(12 sin 4.55 + 16) = 4; amp = 3600 (1 - 0.47).
    const int i = 4, j = 4;
    // 1 - 0.94 * 0.5 = 0.53, which gives an amplitude of 1908, far above the floor of -100.
    const double amp = 3600 * 0.53;
    // The clock is held still, so the frame count is the one thing that decides whether forces are
    // written.
    for (int frame = 1; frame <= 3; ++frame) {
        scene->frameCount = frame;
        scene->stirFluid();
        const float written = scene->fluid.uPrev[i + W * j];
        if (frame < 3) {
            EXPECT_EQ(written, 0.0f) << frame;
        } else {
            EXPECT_FLOAT_EQ(written, static_cast<float>(amp * std::sin(0.5)));
            EXPECT_FLOAT_EQ(scene->fluid.vPrev[i + W * j], static_cast<float>(amp * std::cos(0.5)));
            EXPECT_FLOAT_EQ(scene->fluid.uPrev[(32 - i) + W * j], static_cast<float>(amp * std::sin(1.0)));
            EXPECT_FLOAT_EQ(scene->fluid.vPrev[(32 - i) + W * (32 - j)], static_cast<float>(amp * std::cos(1.8)));
        }
    }
    // The three cells are (4, 4), (28, 4) and (28, 28). No velocity step runs here, so what
    // stirFluid wrote is still in place, and the count shows that it touched no other cell of
    // uPrev.
    int written = 0;
    for (int c = 0; c < W * W; ++c) written += scene->fluid.uPrev[c] != 0.0f;
    EXPECT_EQ(written, 3);
    scene->clock = 1.1;  // past 1.093 the amplitude rests at -100
    scene->stirFluid();
    // The sources have moved to cell (6, 9), away from the ones written at clock 0.5. The raw
    // amplitude there would be about -122.
    const int i2 = static_cast<int>(12 * std::sin(9.4 * 1.1) + 16), j2 = static_cast<int>(12 * std::sin(9.1 * 1.1) + 16);
    EXPECT_FLOAT_EQ(scene->fluid.uPrev[i2 + W * j2], static_cast<float>(-100 * std::sin(1.1)));
}

TEST(BranchingCreatureFluid, DisplacementGathersDecaysAndClampsButNotInCells31And32) {
    auto scene = placed();
    // A count below three keeps the forces off, which leaves the displacement as the only thing
    // stirFluid does.
    scene->frameCount = 1;
    for (int c = 0; c < W * W; ++c) scene->fluid.u[c] = 1.0f;
    // 0.4 * 1e6 * 0.925 is 370000, far enough out to reach the clamp in a single pass.
    scene->fluid.v[5 + W * 5] = 1e6f;
    scene->stirFluid();
    // scratchA holds the x displacement and scratchB the y one. They must last between frames,
    // since the next pass builds on 0.37 to reach 0.71225.
    EXPECT_FLOAT_EQ(scene->fluid.scratchA[5 + W * 5], 0.37f);
    EXPECT_FLOAT_EQ(scene->fluid.scratchB[5 + W * 5], 1002.0f);
    scene->stirFluid();
    EXPECT_FLOAT_EQ(scene->fluid.scratchA[5 + W * 5], (0.37f + 0.4f) * 0.925f);
    // The update covers cells 1 to 30 in both directions, so these rows and columns keep a
    // displacement of zero; the last check below shows that 30 is still included.
    for (int k : {31, 32, 0}) {
        EXPECT_EQ(scene->fluid.scratchA[k + W * 5], 0.0f) << k;
        EXPECT_EQ(scene->fluid.scratchA[5 + W * k], 0.0f) << k;
    }
    EXPECT_NE(scene->fluid.scratchA[30 + W * 30], 0.0f);
}

// --- strip grid ----------------------------------------------------------------------------

TEST(BranchingCreatureStrips, ColumnsDissolveFromBothSides) {
    struct Case {
        double sceneTime;
        int first;
        double darkness;
    };
    // The step is divided in float and then widened. It differs from 1.0 / 58 by far more than the
    // 1e-15 allowed below, so it has to be formed the same way here.
    const double step = static_cast<double>(1.0f / 58.0f);
    // Scene time T hides trunc(4 (T - 9)) columns on each side. The two results have different
    // caps: at 20 the count is 44, which stops at 13 for the first column but at 16 for the
    // darkness.
    const Case cases[] = {
        {9.0, 0, 1.0},
        {9.2, 0, 1.0},          // 4 (9.2 - 9) = 0.8: still whole
        {9.5, 2, 1.0 - 2 * step},
        {12.0, 12, 1.0 - 12 * step},
        {12.25, 13, 1.0 - 13 * step},  // columns 13 to 18 left
        {20.0, 13, 1.0 - 16 * step},
    };
    auto scene = placed();
    for (const Case& c : cases) {
        scene->clock = c.sceneTime / 4;
        int first = -1;
        double darkness = 0.0;
        scene->stripRowStart(&first, &darkness);
        EXPECT_EQ(first, c.first) << c.sceneTime;
        EXPECT_NEAR(darkness, c.darkness, 1e-15) << c.sceneTime;
    }
}

TEST(BranchingCreatureStrips, AStillFluidShowsThePictureAndAMovingCellDarkensTheRestOfItsRow) {
    auto scene = placed();
    scene->clock = 2.0;  // every column drawn, a = 1.2 everywhere, flicker F = 1.6
    Scene8::StripColumn columns[32];
    seedRandom(3);
    // The return value is the first column filled, 0 while nothing has dissolved. Row 31 is the
    // last, so its far edge lies at 0.034375 * 32 = 1.1.
    EXPECT_EQ(scene->stripRow(31, columns), 0);
    // A still fluid: the picture undistorted, 0 .. 1.066 across and 0 .. 1.1 along.
    EXPECT_DOUBLE_EQ(columns[31].s0, 0.034375 * 31);
    EXPECT_DOUBLE_EQ(columns[31].t1, 1.1);
    EXPECT_DOUBLE_EQ(columns[0].t0, 0.034375 * 31);

    scene->fluid.u[4 + W * 2] = 0.1f;  // X = 0.5 from column 4 on
    // Displacement is scaled by 0.17 before it shifts the picture, so this moves the left edge of
    // column 5 by 0.17 and leaves the brightness alone.
    scene->fluid.scratchA[5 + W * 2] = 1.0f;
    const std::vector<double> r = drawsFrom(3, 33);  // the first draw, 0.0015, flickers
    scene->stripRow(2, columns);
    EXPECT_EQ(random01(), r[32]) << "one draw per column";
    for (int x = 0; x < 32; ++x) {
        // Column 0 flickers at 1.2 * 1.6 = 1.92, and from column 4 on the base is 0.6. The
        // tolerance leaves room for 0.1f not being exactly 0.1.
        const double expected = 1.2 * (x < 4 ? 1.0 : 0.5) * (r[x] <= 0.02 ? 1.6 : 1.0);
        EXPECT_NEAR(columns[x].alpha, expected, 1e-7) << x;
    }
    EXPECT_DOUBLE_EQ(columns[5].s0, 0.034375 * 5 + 0.17);
}

}  // namespace
