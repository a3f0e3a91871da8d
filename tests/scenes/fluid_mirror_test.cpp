// Scene 2's per-frame arithmetic, without GL: the grid and dust load lays out, the
// clock and start envelope, the stirring, the displacement, the warped grid, and the
// fades and cameras of the two layers, against hand-worked values.
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Scene2 = FluidMirrorScene;
constexpr int W = Scene2::kStride;

// Allocates the fluid and skips load, so no GL is needed. Whatever else a test reads, such as the
// clock, the grid or the frame count, it has to set itself.
std::unique_ptr<Scene2> freshScene() {
    auto scene = std::make_unique<Scene2>();
    scene->fluid.allocate(Scene2::kGrid);
    return scene;
}

// Keeps T at four times the clock, as advanceClock does. The late flag is passed apart because the
// code under test goes by the flag rather than working it out from T.
void setClock(Scene2& scene, double clock, bool late = false) {
    scene.clock = clock;
    scene.frame.T = 4.0 * clock;
    scene.frame.lateStage = late;
}

void expectVec(const Vec3& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

// --- load ------------------------------------------------------------------------------------

TEST(FluidMirrorLoad, DustTakesNineDrawsEachThenThirtyMoreAndTheGridIsLaidOut) {
    seedRandom(777);
    std::vector<double> draws(Scene2::kLoadDraws + 1);
    for (double& d : draws) d = random01();
    seedRandom(777);
    auto scene = freshScene();
    scene->layOutGridAndDust();
    EXPECT_EQ(Scene2::kLoadDraws, 45030);
    EXPECT_EQ(random01(), draws[45030]) << "exactly 45030 draws";
    // Worked from the generator seeded with 777: position (2r3 - 1, 2r2 - 1, 2r1 - 1),
    // velocity (0, 1 + r5, 0), axis normalise(r9, r8, r7).
    expectVec(scene->dustPositions[0], -0.5076143681, -0.7930234687, -0.8428296762, "dust 0 position");
    expectVec(scene->dustVelocities[0], 0.0, 1.8510696738, 0.0, "dust 0 velocity");
    expectVec(scene->dustAxes[0], 0.8259896049, 0.5608000118, 0.0569606826, "dust 0 axis");
    expectVec(scene->dustPositions[4999], -0.4865565966, 0.9002655110, -0.6196783349, "dust 4999 position");
    // Vertex (k, j) = (0.02 (k - 25), 0.02 (j - 25), 0): the grid spans -0.5 .. 0.48.
    const float* corner = scene->gridVertices + 3 * (50 * 49 + 49);
    // The corner is vertex 50 x 49 + 49 = 2499, at 0.02 x (49 - 25). Fifty vertices make 49 gaps,
    // so the grid is 0.98 wide and not centred on 0.
    EXPECT_FLOAT_EQ(corner[0], 0.48f);
    EXPECT_FLOAT_EQ(corner[1], 0.48f);
    EXPECT_FLOAT_EQ(scene->gridVertices[0], -0.5f);
    // The last drawn quad is row 48, column 48: vertex 2448.
    const std::uint32_t* last = scene->gridIndices + Scene2::kIndicesDrawn - 6;
    // A quad starting at vertex v is the triangles v, v+1, v+50 and v+1, v+51, v+50.
    const std::uint32_t expected[6] = {2448, 2449, 2498, 2449, 2499, 2498};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(last[i], expected[i]) << i;
    // 2548 is 2498 + 50, past the last vertex 2499. Drawing up to kFilledIndices instead of
    // kIndicesDrawn would read beyond the vertex array.
    EXPECT_EQ(scene->gridIndices[Scene2::kFilledIndices - 1], 2548u) << "the 50th row is filled, not drawn";
}

// --- clock -----------------------------------------------------------------------------------

TEST(FluidMirrorClock, TheEnvelopeIsAnchoredOnTheFirstFrameBeforeTheClockMoves) {
    // The anchor must be 0, the clock's value before the move. Taken after the move it would be
    // 0.1, and the envelope would start late.
    auto scene = freshScene();
    double step = 0.4;
    scene->advanceClock(&step, 3);
    EXPECT_DOUBLE_EQ(step, 0.1) << "the caller's step is quartered";
    EXPECT_TRUE(scene->startEnvelope.triggered);
    EXPECT_EQ(scene->startEnvelope.anchor, 0.0);
    EXPECT_DOUBLE_EQ(scene->clock, 0.1);
    EXPECT_DOUBLE_EQ(scene->frame.T, 0.4);
    EXPECT_EQ(scene->frame.sceneEvent, 3.0);
    // The first call left 0.1 in step, so it is set again to give the second frame the same input.
    step = 0.4;
    scene->advanceClock(&step, 0);
    EXPECT_EQ(scene->startEnvelope.anchor, 0.0) << "only the first frame anchors it";
    EXPECT_EQ(scene->frameCount, 2);
}

// --- stirring --------------------------------------------------------------------------------

TEST(FluidMirrorStirring, StrengthRisesFromTenStopsAtEighteenAndASwellComesLate) {
    struct Case {
        double T;
        bool late;
        double a;
    };
    // Early on, the strength climbs from 0 at T 10 through 0.5 at 12 to a cap of 1, then falls by
    // 3 for each unit of T past 18. In the late rows the sine's argument is held at pi from T 26
    // on, so the swell stays at 0 and the two ramps remain.
    const Case cases[] = {
        {10.0, false, 0.0},            // clock 2.5: nothing yet
        {12.0, false, 0.5},
        {16.0, false, 1.0},
        {18.3, false, 0.1},            // 1 - 3 x 0.3
        {18.34, false, 0.0},           // stopped: 1 - 1.02 < 0, held at 0
        {21.0, true, 0.3909157412},    // 0.5 sin(pi 2/7)
        {26.0, true, 0.0075},          // 0.02 x 0.375 + 0.5 sin pi
        {30.0, true, 0.2085},          // 0.02 x 0.675 + 0 + 1.3 x 0.15
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        setClock(*scene, c.T / 4.0, c.late);
        EXPECT_NEAR(scene->stirStrength(), c.a, 1e-9) << "T " << c.T;
    }
}

TEST(FluidMirrorStirring, StirPointsStayInsideTheGrids) {
    int i = 0, j = 0;
    Scene2::stirPoint(0.0, &i, &j);
    EXPECT_EQ(i, 32);  // trunc(13 sin 0 + 32)
    EXPECT_EQ(j, 45);  // trunc(13 cos 0 + 32)
    // Truncating 32 - 13 .. 32 + 13 gives 19 .. 45 for both indices. The mirrored points then use
    // columns 5 .. 31 and rows 13 .. 31 for one component, 7 .. 18 for the other, so every write
    // lands inside the grid.
    for (int k = 0; k < 20000; ++k) {
        Scene2::stirPoint(k * 0.0137, &i, &j);
        ASSERT_GE(i, 19);
        ASSERT_LE(i, 45);
        ASSERT_GE(j, 19);
        ASSERT_LE(j, 45);
        ASSERT_GE(50 - j, 5);  // the mirrored points' columns
    }
}

TEST(FluidMirrorStirring, SixCellsAreAssignedFromTheThirdFrameAndTheRestKeepTheirValues) {
    auto scene = freshScene();
    // Fills both grids with a marker, so that a cell writeForces touches can be told from one it
    // leaves alone.
    for (int c = 0; c < W * W; ++c) scene->fluid.uPrev[c] = scene->fluid.vPrev[c] = 7.0f;
    setClock(*scene, 7.5, true);  // T 30: a = 0.2085; i = 43, j = 38
    scene->frameCount = 2;
    scene->writeForces();
    EXPECT_EQ(scene->fluid.uPrev[43 + W * 38], 7.0f) << "nothing before the third frame";
    scene->frameCount = 3;
    scene->writeForces();
    struct Cell {
        const float* grid;
        int cell;
        double value;
    };
    // The expected values contain no trace of the 7, so forces replace what a cell held and are
    // not added to it. The second pair swaps column and row, and the third puts its two components
    // in different rows, 30 and 17.
    const Cell cells[] = {
        {scene->fluid.uPrev, 43 + W * 38, 115.3110838},  // 600 a cos 75
        {scene->fluid.vPrev, 43 + W * 38, -48.5114826},  // 600 a sin 75
        {scene->fluid.uPrev, 38 + W * 43, 177.4133849},  // 1000 a sin 45
        {scene->fluid.vPrev, 38 + W * 43, 109.5296347},  // 1000 a cos 45
        {scene->fluid.uPrev, 12 + W * 30, 96.8459455},   // column 50 - 38, row trunc(0.7 x 43)
        {scene->fluid.vPrev, 12 + W * 17, 135.8053859},  // row trunc(0.4 x 43)
    };
    for (const Cell& c : cells) EXPECT_NEAR(c.grid[c.cell], c.value, 1e-3) << "cell " << c.cell;
    // Counts over both grids, so a cell changed in uPrev and in vPrev would count twice.
    int changed = 0;
    for (int c = 0; c < W * W; ++c) changed += (scene->fluid.uPrev[c] != 7.0f) + (scene->fluid.vPrev[c] != 7.0f);
    EXPECT_EQ(changed, 6);
}

// --- displacement and grid -------------------------------------------------------------------

TEST(FluidMirrorDisplacement, FollowsTheVelocityDecaysAndIsClampedInsideRowsOneToFortyEight) {
    auto scene = freshScene();
    const int c = 10 + W * 20;
    // scratchA and scratchB hold the x and y displacement, which carries over from frame to frame
    // despite the names. Each call adds 0.4 of the velocity and then keeps 0.925 of the sum.
    scene->fluid.u[c] = 1.0f;
    scene->fluid.v[c] = -2.0f;
    // The velocity here is 0, so 2000 decays to 1850 and is then cut to the limit. Decay comes
    // before the clamp.
    scene->fluid.scratchA[c + 1] = 2000.0f;
    scene->fluid.u[49 + W * 20] = 5.0f;  // column 49 is outside the loop
    scene->updateDisplacement();
    EXPECT_NEAR(scene->fluid.scratchA[c], 0.37, 1e-6);   // (0 + 0.4) x 0.925
    EXPECT_NEAR(scene->fluid.scratchB[c], -0.74, 1e-6);
    EXPECT_EQ(scene->fluid.scratchA[c + 1], 1002.0f) << "1850 clamped";
    EXPECT_EQ(scene->fluid.scratchA[49 + W * 20], 0.0f);
}

TEST(FluidMirrorDisplacement, TheFluidFreezesAtTThirtyTwoPointTwo) {
    // The two times lie either side of 32.2. At 32.0 the source placed in uPrev reaches the
    // velocity; at 32.3 the step must leave the velocity at 0.
    for (double T : {32.0, 32.3}) {
        auto scene = freshScene();
        setClock(*scene, T / 4.0, true);
        scene->frame.step = 0.05;
        scene->fluid.uPrev[20 + W * 20] = 100.0f;
        scene->stepFluid();
        EXPECT_EQ(scene->fluid.u[20 + W * 20] != 0.0f, T < 32.2) << "T " << T;
    }
}

TEST(FluidMirrorGrid, CoordinatesFollowTheCrossedDisplacementAndAlphaFadesWithFlowAndGrowth) {
    struct Case {
        double clock;
        bool late;
        float dx, dy;
        double s, t;
        int alpha;
    };
    // Vertex (10, 20). e = 0.3 |dy| 459 + (late ? 200 G : 428 F).
    const Case cases[] = {
        {2.0, false, -0.2f, 0.1f, 0.2158, 0.3684, 241},  // F 0: e = 13.77
        {4.5, false, -0.2f, 0.5f, 0.279, 0.3684, 0},     // F 0.5: e = 68.85 + 214, past 255
        {7.5, true, 0.0f, 0.0f, 0.2, 0.4, 180},          // T 30: G = 0.375, e = 75
    };
    for (const Case& c : cases) {
        // s is 0.02 x 10 + 0.158 dy and t is 0.02 x 20 + 0.158 dx, so row one gives 0.2158 and
        // 0.3684. Alpha is 255 - e with the fraction dropped: 255 - 13.77 becomes 241, and an e of
        // 282.85 is held so that alpha stops at 0.
        auto scene = freshScene();
        setClock(*scene, c.clock, c.late);
        const int cell = 10 + W * 20;
        scene->fluid.scratchA[cell] = c.dx;
        scene->fluid.scratchB[cell] = c.dy;
        seedRandom(3);
        std::vector<double> draws(2501);
        for (double& d : draws) d = random01();
        seedRandom(3);
        scene->rebuildGrid();
        EXPECT_EQ(random01(), draws[2500]) << "one draw per vertex";
        // Vertices are packed 50 to a row, while the fluid cells above use the stride W. The two
        // indices are not interchangeable.
        const int n = 50 * 20 + 10;
        EXPECT_NEAR(scene->gridTexCoords[2 * n], c.s, 1e-6) << "s takes d_y";
        EXPECT_NEAR(scene->gridTexCoords[2 * n + 1], c.t, 1e-6) << "t takes d_x";
        EXPECT_EQ(scene->gridColours[4 * n + 3], c.alpha) << "clock " << c.clock;
        EXPECT_EQ(scene->gridColours[4 * n], 255);
    }
}

// --- layers ----------------------------------------------------------------------------------

TEST(FluidMirrorOpeningLayer, FadesByScaledTime) {
    struct Case {
        double T, k, wire, spark, corner, beam, dust;
    };
    // In the last two rows spark and corner equal 1 - k. Because k may reach 1.1, they can come
    // out at -0.1: openingFades does not hold them at 0, so code that uses them has to expect a
    // negative value.
    const Case cases[] = {
        {5.0, 0.0, 0.5, 0.0, 0.0, 1.0, 1.0},
        {12.0, 0.4, 0.84, 0.6, 0.6, 1.0, 1.0},
        {16.0, 1.1, 0.56, -0.1, -0.1, 0.2, 0.2},  // k capped at 1.1
    };
    for (const Case& c : cases) {
        const Scene2::OpeningFades f = Scene2::openingFades(c.T);
        EXPECT_NEAR(f.k, c.k, 1e-12) << c.T;
        EXPECT_NEAR(f.wire, c.wire, 1e-12) << c.T;
        EXPECT_NEAR(f.spark, c.spark, 1e-12) << c.T;
        EXPECT_NEAR(f.corner, c.corner, 1e-12) << c.T;
        EXPECT_NEAR(f.beam, c.beam, 1e-12) << c.T;
        EXPECT_NEAR(f.dust, c.dust, 1e-12) << c.T;
    }
}

TEST(FluidMirrorOpeningLayer, TheWireCameraJumpsWithTheEventNumber) {
    // With clock and event both 0 the sines vanish and the cosine is 1, which puts the eye at (0,
    // 0, 1).
    Scene2::Camera camera = Scene2::wireCamera(0.0, 0.0);
    expectVec(camera.eye, 0.0, 0.0, 1.0, "clock 0, no event");
    expectVec(camera.centre, 0.0, -3.0, 0.0, "looks below the model at first");
    expectVec(camera.up, 0.0, 1.0, 0.0, "up");
    camera = Scene2::wireCamera(0.0, 2.0);  // C = 2: (3.6 sin 6, sin 4.4, cos 10)
    // The clock is still 0, so the whole move comes from the event number: 3.6 sin 6 = -1.0059,
    // sin 4.4 = -0.9516 and cos 10 = -0.8391.
    expectVec(camera.eye, -1.0058957935, -0.9516020739, -0.8390715291, "event 2");
    EXPECT_NEAR(camera.up.z, -0.3984658435, 1e-9);
}

TEST(FluidMirrorGrid, OnlyTrianglesWithACornerNotWhollyTransparentAreDrawnAndAPlainGridIsOneQuad) {
    struct Case {
        const char* what;
        std::vector<int> opaque;  // vertices whose alpha is not 0; the rest are 0
        bool disturbed;           // some displacement under the grid
        int triangles;            // kept, each touching one of them
    };
    std::vector<int> every(Scene2::kGridVertices);
    for (int n = 0; n < Scene2::kGridVertices; ++n) every[n] = n;
    // Vertex 51 belongs to one triangle of quad 0, two each of quads 1 and 50, and one of quad 51,
    // six in all. Vertex 0 is in the first triangle of its quad only, 2450 in both of quad 2400,
    // and 2499 in the second of quad 2448.
    const Case cases[] = {
        {"all transparent", {}, false, 0},
        {"all transparent, disturbed", {}, true, 0},
        {"an inner vertex: its six triangles", {51}, false, 6},
        {"a corner of the first row: one triangle", {0}, false, 1},
        {"the 50th row's first vertex 2450: its quad's two", {2450}, false, 2},
        {"the 50th row's vertex 2499: the last quad's second", {2499}, false, 1},
        {"all opaque, disturbed", every, true, Scene2::kIndicesDrawn / 3},
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        scene->layOutGridAndDust();
        for (int n = 0; n < Scene2::kGridVertices; ++n) scene->gridColours[4 * n + 3] = 0;
        // Alpha 1 is the smallest value that is not transparent, so a triangle must be kept for
        // the faintest corner.
        for (int n : c.opaque) scene->gridColours[4 * n + 3] = 1;
        // Even this tiny displacement rules out the single-quad shortcut. The last case needs
        // that, since its alphas are all equal and an undisturbed grid would shrink to two
        // triangles.
        if (c.disturbed) scene->fluid.scratchB[30 + W * 20] = 1e-6f;
        scene->gatherVisibleTriangles();
        ASSERT_EQ(scene->visibleIndexCount, 3 * c.triangles) << c.what;
        // The kept triangles are whole triangles of the drawn list, in its order.
        int from = 0;
        // The search position only moves forward, so a triangle that is out of order, repeated or
        // made up is not found and the assertion below stops the test.
        for (int k = 0; k < scene->visibleIndexCount; k += 3) {
            const std::uint32_t* kept = scene->visibleIndices + k;
            while (from < Scene2::kIndicesDrawn && !std::equal(kept, kept + 3, scene->gridIndices + from)) from += 3;
            ASSERT_LT(from, Scene2::kIndicesDrawn) << c.what << ": triangle " << k / 3 << " not in order";
            from += 3;
        }
    }
    // Undisturbed and of one alpha (before the stirring): the outline's two triangles,
    // split along the cells' diagonal (first column's far end to the first row's).
    auto scene = freshScene();
    scene->layOutGridAndDust();
    for (int n = 0; n < Scene2::kGridVertices; ++n) scene->gridColours[4 * n + 3] = 200;
    scene->gatherVisibleTriangles();
    // Vertices 0, 49, 2450 and 2499 are the grid's four corners, wound like the two triangles of a
    // single cell.
    const std::uint32_t outline[6] = {0, 49, 2450, 49, 2499, 2450};
    ASSERT_EQ(scene->visibleIndexCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(scene->visibleIndices[i], outline[i]) << i;
    // Vertex 1300 lies inside the grid, so comparing the four corners alone would miss it. One
    // differing alpha must bring back the full drawn list, because two large triangles could not
    // show it.
    scene->gridColours[4 * 1300 + 3] = 199;  // one alpha apart: cell by cell
    scene->gatherVisibleTriangles();
    EXPECT_EQ(scene->visibleIndexCount, Scene2::kIndicesDrawn);
}

// --- lit outline -----------------------------------------------------------------------------

struct Picture {
    // A black picture of three bytes per texel, stored row by row. light sets the green byte
    // alone, so one channel has to be enough to count as lit, and its default level 1 is the
    // faintest light there is.
    int width, height;
    std::vector<std::uint8_t> rgb;
    Picture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(3 * w * h), 0) {}
    void light(int i, int j, std::uint8_t level = 1) { rgb[3 * (width * j + i) + 1] = level; }
};

// Inside or on every edge of the counter-clockwise outline.
bool inside(const Scene2::LitOutline& o, double s, double t) {
    // Going counter-clockwise, an inner point lies to the left of every edge, where the cross
    // product is not negative. The small tolerance allows for the outline's float corners. With no
    // corners the loop does not run and the answer is true, so callers check the corner count
    // first.
    for (int c = 0; c < o.corners; ++c) {
        const int d = (c + 1) % o.corners;
        const double edge = (o.s[d] - o.s[c]) * (t - o.t[c]) - (o.t[d] - o.t[c]) * (s - o.s[c]);
        if (edge < -1e-6) return false;
    }
    return true;
}

TEST(FluidMirrorLitOutline, HoldsEveryTexelBilinearFilteringReadsLightFromAndNoMore) {
    // One lit texel (7, 5) of 16 x 16 reaches s 5.5/16 .. 8.5/16 and t 3.5/16 .. 6.5/16
    // under filtering; with a texel's margin s 0.34375 .. 0.59375, t 0.21875 .. 0.46875.
    Picture one(16, 16);
    one.light(7, 5);
    Scene2::LitOutline o = Scene2::litOutline(one.rgb.data(), 16, 16);
    // Stops the test when the outline is empty, since the minimum and maximum searches below need
    // at least one corner to point at.
    ASSERT_EQ(o.corners, Scene2::kOutlineCorners);
    const float* sLo = std::min_element(o.s, o.s + o.corners);
    const float* sHi = std::max_element(o.s, o.s + o.corners);
    const float* tLo = std::min_element(o.t, o.t + o.corners);
    const float* tHi = std::max_element(o.t, o.t + o.corners);
    // Texel 7 spans 7 to 8. Half a texel of filtering and one of margin on either side give 5.5 /
    // 16 = 0.34375 and 9.5 / 16 = 0.59375; row 5 gives 3.5 / 16 and 7.5 / 16 in the same way.
    EXPECT_FLOAT_EQ(*sLo, 0.34375f);
    EXPECT_FLOAT_EQ(*sHi, 0.59375f);
    EXPECT_FLOAT_EQ(*tLo, 0.21875f);
    EXPECT_FLOAT_EQ(*tHi, 0.46875f);

    // A black picture has no outline; light within two texels of the border (which
    // repeat wrapping carries across) keeps the whole square.
    EXPECT_EQ(Scene2::litOutline(Picture(16, 16).rgb.data(), 16, 16).corners, 0);
    // In a picture 16 wide, 1 and 14 are the second texels from either edge, the innermost that
    // still count as near the border.
    const int border[][2] = {{1, 8}, {14, 8}, {8, 1}, {8, 14}, {0, 0}};
    for (const auto& b : border) {
        Picture p(16, 16);
        // The bright texel in the middle would give a tight outline on its own. The faint one near
        // the border has to override it, so the full square shows that even level 1 is enough.
        p.light(8, 8, 200);
        p.light(b[0], b[1]);
        o = Scene2::litOutline(p.rgb.data(), 16, 16);
        ASSERT_EQ(o.corners, 4) << b[0] << "," << b[1];
        EXPECT_TRUE(inside(o, 0.0, 0.0) && inside(o, 1.0, 0.0) && inside(o, 1.0, 1.0) && inside(o, 0.0, 1.0));
    }

    // A glow of radius 10 in 32 x 32 (a level of 1 at its rim counts as light): every
    // lit texel's reach is inside, the bounding square's corners are cut off.
    Picture disc(32, 32);
    // Lights texels whose centre is within 10 of the picture's middle. Those farther out than 9
    // get level 1 and the rest 90, so an outline that ignored faint light would cut into the rim.
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            if (std::hypot(i + 0.5 - 16.0, j + 0.5 - 16.0) <= 10.0) disc.light(i, j, std::hypot(i - 15.5, j - 15.5) > 9 ? 1 : 90);
    o = Scene2::litOutline(disc.rgb.data(), 32, 32);
    ASSERT_EQ(o.corners, Scene2::kOutlineCorners);
    // Starts with the bounds reversed so that the first lit texel replaces both. They end at 5.5 /
    // 32 and 26.5 / 32, as the lit columns run from 6 to 25.
    double sMin = 1, sMax = 0;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
            if (disc.rgb[3 * (32 * j + i) + 1] == 0) continue;
            // Texel i spans i to i + 1 and bilinear filtering carries its light half a texel
            // further, so the four corners of that wider square must lie inside the outline.
            for (double ds : {-0.5, 1.5})
                for (double dt : {-0.5, 1.5}) EXPECT_TRUE(inside(o, (i + ds) / 32, (j + dt) / 32)) << i << "," << j;
            sMin = std::fmin(sMin, (i - 0.5) / 32);
            sMax = std::fmax(sMax, (i + 1.5) / 32);
        }
    // The disc is symmetric, so the bounds found along s serve for t as well.
    EXPECT_FALSE(inside(o, sMin, sMin)) << "corner kept";
    EXPECT_FALSE(inside(o, sMax, sMax)) << "corner kept";
    // Keeps the outline tight: it may pass the reach of the light by one texel of margin, so s
    // must stay within 4.5 / 32 and 27.5 / 32.
    for (int c = 0; c < o.corners; ++c) {
        EXPECT_GE(o.s[c], sMin - 1.0 / 32 - 1e-6);
        EXPECT_LE(o.s[c], sMax + 1.0 / 32 + 1e-6);
    }
}

TEST(FluidMirrorLayers, DustRisesAndWrapsBelowTheBand) {
    auto scene = freshScene();
    scene->dustPositions[1000] = Vec3{0.1, 0.9, -0.2, 1};
    scene->dustVelocities[1000] = Vec3{0.0, 1.5, 0.0, 1};
    // The rise is step x speed x the factor passed in: 0.1 x 1.5 x 1.4 = 0.21. Passing 1 takes off
    // 2, the height of the band, so the overshoot is kept and the dust does not bunch up at the
    // bottom.
    scene->frame.step = 0.1;
    scene->moveDust(1000, 1.4);  // + 0.21: 1.11 wraps to -0.89
    expectVec(scene->dustPositions[1000], 0.1, -0.89, -0.2, "wrapped");
    // Carries on from the wrapped height: -0.89 + 0.1 x 1.5 x 0.8 = -0.77.
    scene->moveDust(1000, 0.8);
    EXPECT_NEAR(scene->dustPositions[1000].y, -0.77, 1e-12);
}

TEST(FluidMirrorGardenLayer, FadesAndTheFlowerCameraCirclesThenBacksAway) {
    struct Case {
        double U, glow, leaf, trail;
    };
    // In these rows glow is U - 0.5 and goes well past 1, so it is a growing amount and not a
    // fraction. The function takes U / 4, the clock's scale, hence the division in the call.
    const Case cases[] = {{0.5, 0.0, 0.0, 0.0}, {1.5, 1.0, 0.0, 0.0}, {8.0, 7.5, 0.9, 0.0}, {10.0, 9.5, 1.0, 0.5}};
    for (const Case& c : cases) {
        const Scene2::GardenFades f = Scene2::gardenFades(c.U / 4.0);
        EXPECT_NEAR(f.glow, c.glow, 1e-12) << c.U;
        EXPECT_NEAR(f.leaf, c.leaf, 1e-12) << c.U;
        EXPECT_NEAR(f.trail, c.trail, 1e-12) << c.U;
    }
    // u = 1 (U 4): radius 0.76 at height 1, looking at (-0.34, 0, 1.4).
    Scene2::Camera camera = Scene2::flowerCamera(1.0);
    expectVec(camera.eye, 0.76 * std::sin(1.0), 0.76 * std::cos(1.0), 1.0, "circling");
    expectVec(camera.centre, -0.34, 0.0, 1.4, "circling");
    // u = 6 (U 24): v = 11, K = 1, s = 0.6, radius 0.64, p = 1/122.
    camera = Scene2::flowerCamera(6.0);
    // The angle is still u, so x is 0.64 sin 6 = -0.1788 and y is 0.64 cos 6 = 0.6145. p is 1 / (1
    // + 11^2) = 0.0082, which lifts the eye to 0.18 + p and the point looked at to 1 + p.
    expectVec(camera.eye, -0.1788259188, 0.6145089835, 0.1881967213, "backing away");
    expectVec(camera.centre, -0.1073528767, 0.0, 1.0081967213, "backing away");
    expectVec(camera.up, 0.0, 0.0, 1.0, "up");
}

}  // namespace
