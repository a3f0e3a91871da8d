// Scene 0's per-frame arithmetic, without GL: clocks, forces, gust, sheet, smear and
// poster table, against values worked out by hand from the scene's rules.
#include "scenes/opening_fluid/opening_fluid_scene.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Scene0 = OpeningFluidScene;
constexpr int S = Scene0::kStride;

std::unique_ptr<Scene0> freshScene() {
    return std::make_unique<Scene0>();  // as load leaves the arrays: zero
}

// --- clocks ---------------------------------------------------------------------------

TEST(OpeningFluidClocks, StepIsScaledInPlaceAndDrivesTheFades) {
    struct Case {
        double revealClockBefore;
        double sceneTimeBefore;
        double L, g, h, l, m, w;
    };
    // A step of 0.19 s becomes 0.05 scene seconds.
    const Case cases[] = {
        {-2.6, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0025, 0.3},   // before the reveal: L stays 0
        {0.2, 2.0, 0.25, 0.5, 0.0, 1.0, 0.1025, 0.65},  // half faded in
        {2.95, 5.0, 3.0, 1.0, 0.0, 1.0, 0.22, 1.0},     // force strength capped at 0.22
        {5.45, 8.0, 5.5, 1.0, 2.0, 0.4, 0.22, 1.0},     // fading out: h = 4L - 20
        {7.95, 8.0, 8.0, 1.0, 12.0, 0.0, 0.22, 1.0},    // l never below 0
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        scene->revealClock = c.revealClockBefore;
        scene->sceneTime = c.sceneTimeBefore;
        double step = 0.19;
        scene->advanceClocks(&step);
        EXPECT_DOUBLE_EQ(step, 0.05) << "the caller's step is scaled too";
        EXPECT_DOUBLE_EQ(scene->frame.s, 0.05);
        EXPECT_DOUBLE_EQ(scene->sceneTime, c.sceneTimeBefore + 0.05);
        EXPECT_NEAR(scene->revealTime, c.L, 1e-12) << c.revealClockBefore;
        EXPECT_NEAR(scene->frame.g, c.g, 1e-12) << c.revealClockBefore;
        EXPECT_NEAR(scene->frame.h, c.h, 1e-12) << c.revealClockBefore;
        EXPECT_NEAR(scene->frame.l, c.l, 1e-12) << c.revealClockBefore;
        EXPECT_NEAR(scene->frame.m, c.m, 1e-12) << c.revealClockBefore;
        EXPECT_NEAR(scene->frame.w, c.w, 1e-12) << c.revealClockBefore;
    }
}

TEST(OpeningFluidClocks, BelowMasterLevelNothingAdvances) {
    auto scene = freshScene();
    FrameInfo info;
    info.masterLevel = 0.0009;
    double step = 0.5;
    seedRandom(3);
    const double next = random01();
    seedRandom(3);
    // Returns before touching GL, the offscreen target or the bank.
    scene->render(&step, nullptr, nullptr, &info);
    EXPECT_EQ(step, 0.5);
    EXPECT_EQ(scene->sceneTime, 0.0);
    EXPECT_EQ(scene->revealClock, -2.6);
    EXPECT_EQ(random01(), next) << "no draws";
}

// --- forces -----------------------------------------------------------------------------

// Stirring points at scene time 0 with w = 1 and m = 0.2 (strength 140), worked by hand:
// column = trunc(a - 64 frac(0.41k)) clamped to 0..64 with a = trunc((sin 2.3k + 1) 32),
// row = trunc((cos 0.41k + 1) 32), cell = 66 row + column.
TEST(OpeningFluidForces, StirringPointsLandOnTheirCells) {
    struct Case {
        int k;
        int column, row;
        float uPrev, vPrev;  // 140 sin 0.9k, 140 cos 0.75k
    };
    const Case cases[] = {
        {0, 32, 64, 0.0f, 140.0f},             // row 64: the top boundary
        {2, 0, 53, 136.3387f, 9.9032f},        // 0 - 64 (0.82) < 0: clamped to column 0
        {3, 35, 42, 59.8332f, -87.9443f},      // 50 - 64 (0.23) = 35.28
        {8, 0, 0, 111.1135f, 134.4239f},       // 18 - 17.92 = 0.08: the corner cell
        {20, 47, 21, -105.1381f, -106.3563f},  // 60 - 12.8 = 47.2: column 47, not row 47
    };
    auto scene = freshScene();
    scene->sceneTime = 0.0;
    scene->frame.w = 1.0;
    scene->frame.m = 0.2;
    for (float& x : scene->uPrev) x = 7.0f;
    for (float& x : scene->vPrev) x = 7.0f;
    scene->writeForces();
    for (const Case& c : cases) {
        const int cell = c.column + S * c.row;
        EXPECT_NEAR(scene->uPrev[cell], c.uPrev, 1e-3) << "k = " << c.k;
        EXPECT_NEAR(scene->vPrev[cell], c.vPrev, 1e-3) << "k = " << c.k;
    }
    int written = 0;
    for (int i = 0; i < Scene0::kCells; ++i) written += scene->vPrev[i] != 7.0f;
    EXPECT_EQ(written, 21) << "21 distinct cells at this time; the rest keep what they held";
}

TEST(OpeningFluidForces, ALaterPointOverwritesAnEarlierOneOnTheSameCell) {
    // At scene time 0.5 points 0 and 15 both land on column 0, row 63; point 15 wins.
    auto scene = freshScene();
    scene->sceneTime = 0.5;
    scene->frame.w = 1.0;
    scene->frame.m = 0.2;
    scene->writeForces();
    const int cell = 0 + S * 63;
    EXPECT_NEAR(scene->uPrev[cell], 140.0 * 0.2064675, 1e-3);  // sin(13.5 + 2)
    EXPECT_NEAR(scene->vPrev[cell], 140.0 * 0.9600461, 1e-3);  // cos(11.25 + 1.6)
}

TEST(OpeningFluidForces, NoStepBeforeTheSceneHasBegun) {
    auto scene = freshScene();
    scene->uPrev[10 + S * 10] = 50.0f;
    scene->frame.s = 0.1;
    scene->stepFluid();  // sceneTime 0
    EXPECT_EQ(scene->u[10 + S * 10], 0.0f);
    scene->sceneTime = 0.1;
    scene->stepFluid();
    EXPECT_NE(scene->u[10 + S * 10], 0.0f);
}

// --- gust ---------------------------------------------------------------------------------

TEST(OpeningFluidGust, TheWholeFieldBecomesOneGustAroundTheReveal) {
    constexpr float kUntouched = 9.0f;
    struct Case {
        double L;
        float uPrev, vPrev;  // kUntouched where the gust leaves the cell alone
    };
    const Case cases[] = {
        {2.0, kUntouched, kUntouched},
        {2.5, -0.12f, kUntouched},  // a short push back before the gust
        {2.6, -0.12f, kUntouched},  // the gust proper starts only above 2.6
        {3.0, 0.12f, 0.06f},        // 0.3 - 0.4 x 0.6
        {4.2, 0.12f, -0.3f},        // the vertical part bottoms out at -0.3
        {4.5, kUntouched, kUntouched},
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        for (float& x : scene->uPrev) x = kUntouched;
        for (float& x : scene->vPrev) x = kUntouched;
        scene->revealTime = c.L;
        scene->writeGust();
        const int cells[][2] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}, {17, 41}};
        for (const auto& ij : cells) {
            const int k = ij[0] + S * ij[1];
            EXPECT_FLOAT_EQ(scene->uPrev[k], c.uPrev) << "L " << c.L << " cell " << ij[0] << "," << ij[1];
            EXPECT_FLOAT_EQ(scene->vPrev[k], c.vPrev) << "L " << c.L << " cell " << ij[0] << "," << ij[1];
        }
        // Cells 0..63 in each direction: column 64 and row 64 keep their values.
        EXPECT_EQ(scene->uPrev[64 + S * 5], kUntouched) << c.L;
        EXPECT_EQ(scene->uPrev[5 + S * 64], kUntouched) << c.L;
        EXPECT_EQ(scene->uPrev[65 + S * 65], kUntouched) << c.L;
    }
}

// --- sheet ----------------------------------------------------------------------------------

TEST(OpeningFluidSheet, EachVertexFollowsItsOwnFluidCellAndThreeDraws) {
    // s = c/64 + 4.28 v + 0.03 a b and t = r/64 + 4.28 u, height 0.088 (u + v), where a
    // and b are the vertex's first two draws after seedRandom(99) (the LCG worked by hand:
    // vertex (0, 0) draws 0.011017 and 0.709098, so its grain is 0.000234).
    struct Case {
        int c, r;
        float u, v;
        double s, t, height;
    };
    const Case cases[] = {
        {0, 0, 0.05f, -0.01f, -0.0425656, 0.2140000, 0.0035200},   // the boundary corner cell feeds vertex (0, 0)
        {5, 7, 0.01f, -0.02f, -0.0053451, 0.1521750, -0.0008800},  // grain 0.00213
        {63, 0, -0.03f, 0.02f, 1.0885191, -0.1284000, -0.0008800},  // cell 63 of row 0, not the boundary column 64
        {63, 63, 0.004f, 0.07f, 1.3023751, 1.0014950, 0.0065120},
    };
    auto scene = freshScene();
    scene->u[64] = scene->v[64] = 100.0f;  // never read: a wrong stride would show
    for (const Case& c : cases) {
        scene->u[c.c + S * c.r] = c.u;
        scene->v[c.c + S * c.r] = c.v;
    }
    seedRandom(99);
    std::vector<double> draws(Scene0::kSheetDraws + 1);
    for (double& d : draws) d = random01();
    seedRandom(99);
    scene->updateSheet();
    EXPECT_EQ(random01(), draws[Scene0::kSheetDraws]) << "three draws per vertex";
    for (const Case& c : cases) {
        const int vertex = 64 * c.r + c.c;
        // v moves s and u moves t: the two are crossed on purpose.
        EXPECT_NEAR(scene->sheetTexCoords[2 * vertex], c.s, 1e-6) << c.c << "," << c.r;
        EXPECT_NEAR(scene->sheetTexCoords[2 * vertex + 1], c.t, 1e-6) << c.c << "," << c.r;
        EXPECT_NEAR(scene->sheetVertices[3 * vertex + 2], c.height, 1e-6) << c.c << "," << c.r;
    }
    // A still cell: the grid position plus a little grain below 0.03 on s.
    const int still = 64 * 30 + 20;
    EXPECT_GE(scene->sheetTexCoords[2 * still], 20 / 64.0f);
    EXPECT_LE(scene->sheetTexCoords[2 * still], 20 / 64.0f + 0.03f);
    EXPECT_EQ(scene->sheetTexCoords[2 * still + 1], 30 / 64.0f);
    EXPECT_EQ(scene->sheetVertices[3 * still + 2], 0.0f);
}

// --- smear ----------------------------------------------------------------------------------

std::vector<std::uint8_t> image(std::uint8_t fill) {
    return std::vector<std::uint8_t>(Scene0::kImageBytes, fill);
}

TEST(OpeningFluidSmear, RedTrailsIntoRedAndBlueAndGreenIntoGreen) {
    auto pixels = image(0);
    pixels[0] = 64;  // red
    pixels[1] = 32;  // green
    pixels[2] = 99;  // blue: replaced by the red trail
    Scene0::smear(pixels.data());
    // red/blue: y = (31 y + red) >> 5: 64 >> 5 = 2, then 62 >> 5 = 1, then 31 >> 5 = 0.
    // green:    z = (15 z + green) >> 4: 32 >> 4 = 2, then 30 >> 4 = 1, then 15 >> 4 = 0.
    const std::uint8_t expected[3][3] = {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}};
    for (int p = 0; p < 3; ++p) {
        for (int b = 0; b < 3; ++b) EXPECT_EQ(pixels[3 * p + b], expected[p][b]) << "pixel " << p << " byte " << b;
    }
}

TEST(OpeningFluidSmear, AWhiteImageSettlesBelowWhiteAndTheLastPixelIsLeftAlone) {
    auto pixels = image(255);
    const int last = 256 * 256 - 1;
    pixels[3 * last] = 1;
    pixels[3 * last + 1] = 2;
    pixels[3 * last + 2] = 3;
    Scene0::smear(pixels.data());
    // (31 y + 255) >> 5 stops rising at 224, (15 z + 255) >> 4 at 240: the integer
    // shifts never reach the input.
    EXPECT_EQ(pixels[0], 7);  // 255 >> 5
    EXPECT_EQ(pixels[1], 15); // 255 >> 4
    const int p = last - 1;
    EXPECT_EQ(pixels[3 * p], 224);
    EXPECT_EQ(pixels[3 * p + 1], 240);
    EXPECT_EQ(pixels[3 * p + 2], 224);
    EXPECT_EQ(pixels[3 * last], 1);
    EXPECT_EQ(pixels[3 * last + 1], 2);
    EXPECT_EQ(pixels[3 * last + 2], 3);
}

// --- poster table ---------------------------------------------------------------------------

TEST(OpeningFluidPoster, LevelsAreMultiplesOfTwentyH) {
    struct Case {
        double h;
        int index, level;
    };
    const Case cases[] = {
        {0.0, 0, 0},    {0.0, 77, 77},   {0.0, 254, 254},  // q = 1: identity
        {0.07, 201, 201},                                  // 20h = 1.4: still q = 1
        {0.5, 37, 30},  {0.5, 254, 250},                   // q = 10
        {1.48, 100, 87}, {1.48, 254, 232},                 // q = trunc(29.6) = 29
        {2.0, 39, 0},   {2.0, 254, 240},                   // q = 40
    };
    for (const Case& c : cases) {
        auto scene = freshScene();
        scene->frame.h = c.h;
        scene->fillPosterTable();
        EXPECT_EQ(scene->posterTable[c.index], c.level) << "h " << c.h << " entry " << c.index;
    }
}

TEST(OpeningFluidPoster, EntryTwoFiftyFiveIsNeverWritten) {
    auto scene = freshScene();
    scene->frame.h = 0.5;
    scene->fillPosterTable();
    EXPECT_EQ(scene->posterTable[255], 0) << "starts zeroed and stays so";
    scene->posterTable[255] = 77;
    scene->frame.h = 1.0;
    scene->fillPosterTable();
    EXPECT_EQ(scene->posterTable[255], 77);
}

// --- zoom layers ------------------------------------------------------------------------

// Ten copies from the inside out: four of the blurred capture and one of the smeared
// darken; five of the smear add in blue, n / 7 of the strength outwards (n = 0 black),
// with the sync envelope. Layer o is 1.2 + q o / 28 wide and q (o / 28 + 1.2) high,
// q = (h^2 + 5) / 5, about (-0.1, 0, -0.588).
TEST(OpeningFluidZoomLayers, FiveDarkenFiveAddOutwards) {
    auto scene = freshScene();
    scene->frame.m = 0.5;  // p = 0.35
    scene->frame.h = 1.0;  // q = 1.2
    StackedLayer layers[Scene0::kZoomLayers];
    scene->describeZoomLayers(3, 4, 0.5, layers);  // blur, smear; aux 0.5: strength x 1.65
    struct Case {
        unsigned int texture;
        LayerBlend blend;
        double strength;  // the blue layers' e; the darkening ones are white
    };
    const Case cases[] = {
        {3, LayerBlend::Darken, 0.0}, {3, LayerBlend::Darken, 0.0}, {3, LayerBlend::Darken, 0.0},
        {3, LayerBlend::Darken, 0.0}, {4, LayerBlend::Darken, 0.0}, {4, LayerBlend::Add, 0.33},
        {4, LayerBlend::Add, 0.2475}, {4, LayerBlend::Add, 0.165}, {4, LayerBlend::Add, 0.0825},
        {4, LayerBlend::Add, 0.0},
    };
    for (int o = 0; o < Scene0::kZoomLayers; ++o) {
        const Case& c = cases[o];
        const StackedLayer& layer = layers[o];
        EXPECT_EQ(layer.texture, c.texture) << o;
        EXPECT_EQ(layer.blend, c.blend) << o;
        const double white = c.blend == LayerBlend::Darken ? 1.0 : 0.0;
        EXPECT_NEAR(layer.colour[0], white + 1.9 * c.strength, 1e-12) << o;
        EXPECT_NEAR(layer.colour[1], white + 2.8 * c.strength, 1e-12) << o;
        EXPECT_NEAR(layer.colour[2], white + 8.9 * c.strength, 1e-12) << o;
        EXPECT_NEAR(layer.scale[0], 1.2 + 1.2 * o / 28.0, 1e-12) << o;
        EXPECT_NEAR(layer.scale[1], 1.2 * (o / 28.0 + 1.2), 1e-12) << o;
        EXPECT_EQ(layer.scale[2], 0.0) << o << ": flattened onto its plane";
        EXPECT_EQ(layer.size[0], layer.scale[0]) << o;
        EXPECT_EQ(layer.size[1], layer.scale[1]) << o;
        EXPECT_EQ(layer.at[0], -0.1) << o;
        EXPECT_EQ(layer.at[2], -0.588) << o;
    }
}

TEST(OpeningFluidZoomLayers, BeforeTheFadeInNothingAdds) {
    auto scene = freshScene();
    scene->frame.m = 0.0;
    StackedLayer layers[Scene0::kZoomLayers];
    scene->describeZoomLayers(3, 4, 1.0, layers);
    for (int o = 5; o < Scene0::kZoomLayers; ++o)
        for (double c : layers[o].colour) EXPECT_EQ(c, 0.0) << o;
}

}  // namespace
