// Scene 0 on a real context (Mesa under Xvfb in ./test.sh): what load makes, how many
// random numbers it and a frame draw, the offscreen read-back protocol, and the state
// a frame leaves behind.
#include "scenes/opening_fluid/opening_fluid_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "platform/platform.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace scene_test;

class OpeningFluid : public SceneTest<OpeningFluidScene, 0, true> {};


// Fixes the format to GL_RGB, so the result holds three packed bytes per pixel; the 3 * p indexing
// further down relies on that. The qualified name selects the three-argument helper.
std::vector<unsigned char> texturePixels(GLuint name, int* width) {
    return scene_test::texturePixels(name, GL_RGB, width);
}

// The step is taken by value: the scene scales its step in place, and this copy keeps that change
// away from the caller.
void renderFrame(OpeningFluidScene& scene, double step, double aux = 0.0) {
    FrameInfo info;
    info.aux = aux;
    OpeningFluid::renderScene(scene, step, info);
}

// --- load -----------------------------------------------------------------------------

TEST_F(OpeningFluid, LoadMakesTheTenTexturesInOrderFromTheirFiles) {
    struct Texture {
        int id;
        const char* file;
        int width;
    };
    // Rows stand in load order, because the rising-name check walks them in turn; a new texture
    // belongs at its place in that order. Ids 1000 and 1001 share a file but must still get
    // separate names.
    const Texture textures[] = {
        {900, "textures/envmap3a.jpg", 256}, {300, "textures/blobor.jpg", 128},
        {1000, "textures/256c.jpg", 256},    {1001, "textures/256c.jpg", 256},
        {102, "textures/slopegr.jpg", 64},   {103, "textures/vesor3.jpg", 512},
        {104, "textures/vesor4.jpg", 512},   {105, "textures/asm1.jpg", 256},
        {106, "textures/orq1.jpg", 512},     {200, "textures/starburst.jpg", 256},
    };
    // With base 0 a scene id is directly an index into bank.textures. The base then moves to
    // 50000, so the reference copies fill other slots and the scene's own textures stay as load
    // left them.
    bank.textureBase = 0;
    auto scene = loadedScene();
    GLuint previous = 0;
    for (const Texture& t : textures) {
        const GLuint name = bank.textures[t.id];
        // Zero is never a texture name in GL, so it means nothing was loaded under this id, and
        // reading pixels back would be pointless.
        ASSERT_NE(name, 0u) << t.id;
        // Names come out of the driver in creation order, so rising names are the load order.
        EXPECT_GT(name, previous) << t.id << " loaded out of order";
        previous = name;
    }
    // Each id holds its file: load the file again elsewhere and compare the pixels.
    bank.textureBase = 50000;
    for (const Texture& t : textures) {
        bank.loadTexture(t.file, t.id);
        int width = 0, referenceWidth = 0;
        const std::vector<unsigned char> loaded = texturePixels(bank.textures[t.id], &width);
        const std::vector<unsigned char> reference = texturePixels(bank.textures[50000 + t.id], &referenceWidth);
        EXPECT_EQ(width, t.width) << t.file;
        EXPECT_EQ(loaded, reference) << "id " << t.id << " is not " << t.file;
    }
}

TEST_F(OpeningFluid, LoadDraws6045NumbersInTheDesignedOrder) {
    // Must run before the load, which has to start from the same seed. The count is 45 unused
    // draws plus 6 for each of 2 x 500 glows: 45 + 6000 = 6045.
    const double next = drawAfter(12345, OpeningFluidScene::kLoadDraws);
    auto scene = loadedScene();
    // The expected draw above is computed from the constant itself, so without this line the
    // constant and the load could change together unnoticed.
    EXPECT_EQ(OpeningFluidScene::kLoadDraws, 6045);
    EXPECT_EQ(random01(), next) << "load must draw exactly 6045 numbers";

    // After 45 unused draws each glow takes a, b, c for its position (c - 0.5,
    // 0.12 (b - 0.5), 0.8 a - 0.4) and d, e, f for its parameters (f - 0.5, e - 0.5,
    // d - 0.5; set 2's x is f, not centred). Worked from the generator seeded with 12345.
    struct Glow {
        int set, index;
        Vec3 pos, param;
    };
    // For glow 0 of set 1, a = 0.88525 gives z = 0.8 x 0.88525 - 0.4 = 0.3082, and b = 0.0459
    // gives y = 0.12 x (0.0459 - 0.5) = -0.0545. Indices 0 and 499 pin both ends of a set. The
    // fourth component is not compared.
    const Glow glows[] = {
        {1, 0, {-0.269981994, -0.054492019, 0.308200323, 1}, {0.246391186, 0.048722800, -0.410946989, 1}},
        {1, 499, {0.468810083, -0.022755211, 0.105728324, 1}, {0.440275277, -0.430967132, -0.367366558, 1}},
        {2, 0, {-0.343806269, -0.057795343, 0.313815729, 1}, {0.885158849, -0.177114170, -0.192892239, 1}},
        {2, 317, {-0.002517777, 0.007985473, -0.258272042, 1}, {0.340464492, -0.114581744, 0.242942595, 1}},
        {2, 499, {0.117633595, -0.054693442, 0.160490738, 1}, {0.327799310, -0.248893704, 0.130970183, 1}},
    };
    for (const Glow& glow : glows) {
        const Vec3& pos = glow.set == 1 ? scene->glowPos1[glow.index] : scene->glowPos2[glow.index];
        const Vec3& param = glow.set == 1 ? scene->glowParam1[glow.index] : scene->glowParam2[glow.index];
        // The table is rounded to nine decimals, an error of up to 5e-10, so 1e-9 is about the
        // tightest usable tolerance.
        EXPECT_NEAR(pos.x, glow.pos.x, 1e-9) << glow.set << "/" << glow.index;
        EXPECT_NEAR(pos.y, glow.pos.y, 1e-9) << glow.set << "/" << glow.index;
        EXPECT_NEAR(pos.z, glow.pos.z, 1e-9) << glow.set << "/" << glow.index;
        EXPECT_NEAR(param.x, glow.param.x, 1e-9) << glow.set << "/" << glow.index;
        EXPECT_NEAR(param.y, glow.param.y, 1e-9) << glow.set << "/" << glow.index;
        EXPECT_NEAR(param.z, glow.param.z, 1e-9) << glow.set << "/" << glow.index;
    }
}

TEST_F(OpeningFluid, LoadLaysOutTheSheet) {
    auto scene = loadedScene();
    // The reveal clock starts below zero, so the reveal begins 2.6 scene seconds into the scene.
    EXPECT_EQ(scene->revealClock, -2.6);
    EXPECT_EQ(scene->sceneTime, 0.0);
    // Vertex (c, r) at index 64 r + c.
    const float* corner = scene->sheetVertices + 3 * (64 * 63 + 0);
    EXPECT_EQ(corner[0], -0.5f);
    // Positions are (index - 32) / 64, so row 63 ends at 31/64 and not at 0.5, while vertex (32,
    // 32) falls exactly on the origin.
    EXPECT_EQ(corner[1], 31 / 64.0f);
    const float* centre = scene->sheetVertices + 3 * (64 * 32 + 32);
    EXPECT_EQ(centre[0], 0.0f);
    EXPECT_EQ(centre[1], 0.0f);
    // Quad 3839 (the last drawn) is row 60, column 59: vertex 3899.
    const std::uint32_t* last = scene->sheetIndices + 6 * 3839;
    // A row has 63 quads, so 60 x 63 + 59 = 3839. The two triangles share the diagonal from 3900
    // to 3963, and both wind the same way.
    const std::uint32_t expected[6] = {3899, 3900, 3963, 3900, 3964, 3963};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(last[i], expected[i]) << i;
    // The last index drawn must be the sixth of that quad, which fits a count of 6 x 3840 = 23040.
    EXPECT_EQ(scene->sheetIndices[OpeningFluidScene::kSheetIndicesDrawn - 1], 3963u);
}

// --- a frame --------------------------------------------------------------------------

TEST_F(OpeningFluid, AFrameDrawsTheDesignedNumberOfRandomNumbers) {
    // 3 per sheet vertex, 1 per zoom layer, 3 in the film grain, and the caption's
    // flicker test: 1 draw while the caption is dim, 2 once it is bright (b >= 0.6).
    struct Case {
        double revealClock;
        int draws;
    };
    // The totals are 12302 and 12303, so a single draw separates the dim caption from the bright
    // one.
    const Case cases[] = {{-2.6, 12288 + 10 + 3 + 1}, {5.0, 12288 + 10 + 3 + 2}};
    for (const Case& c : cases) {
        auto scene = loadedScene();
        scene->revealClock = c.revealClock;
        // Seeded after the load, since the load draws thousands of numbers itself and would shift
        // the sequence.
        const double next = drawAfter(777, c.draws);
        renderFrame(*scene, 1.0 / 60.0);
        EXPECT_EQ(random01(), next) << "reveal clock " << c.revealClock;
    }
}

TEST_F(OpeningFluid, AFrameLeavesTheWindowCurrentWithBalancedStacksAndNoError) {
    auto scene = loadedScene();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            for (int frame = 0; frame < 3; ++frame) renderFrame(*scene, 0.4);
        },
        &target));
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(after[2], viewport[2]) << "the 256x256 viewport belongs to the offscreen context";
    EXPECT_EQ(after[3], viewport[3]);
    // The sheet texture clamps from the first frame on.
    glBindTexture(GL_TEXTURE_2D, bank.textureName(900));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP);
}

TEST_F(OpeningFluid, BlackCoversThePictureAtTheStartAndAtTheEndOfTheFadeOut) {
    struct Case {
        const char* moment;
        double sceneTime, revealClock;
        bool dark;
    };
    // The first three pairs keep the reveal clock 2.6 behind the scene time, as load sets them. In
    // the first frame a step of 1/60 s scales to about 0.0044, so alpha is 1 - 4 x 0.0044 = 0.98
    // and a white pixel keeps about 4 of 255, within the limit of 12.
    const Case cases[] = {
        {"first frame", 0.0, -2.6, true},   // black at alpha 1 - 4T, nearly 1
        {"before the reveal", 2.0, -0.6, false},
        {"after the reveal", 4.0, 1.4, false},
        {"faded out", 8.3, 7.9, true},      // l = 0: black at alpha 1
    };
    for (const Case& c : cases) {
        auto scene = loadedScene();
        scene->sceneTime = c.sceneTime;
        scene->revealClock = c.revealClock;
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        renderFrame(*scene, 1.0 / 60.0);
        const std::vector<unsigned char> pixels = windowPixels();
        int brightest = 0;
        // The explicit int is needed because the arguments are an int and an unsigned char, from
        // which std::max cannot deduce one type.
        for (unsigned char p : pixels) brightest = std::max<int>(brightest, p);
        if (c.dark) {
            EXPECT_LE(brightest, 12) << c.moment;
        } else {
            EXPECT_GE(brightest, 100) << c.moment;
        }
    }
}

TEST_F(OpeningFluid, CapturesAreBlurredGreyAndSmearedCopiesOfTheOffscreenPicture) {
    auto scene = loadedScene();
    scene->revealClock = 1.0;  // glows and caption lit
    for (int frame = 0; frame < 4; ++frame) renderFrame(*scene, 0.3);
    // Rendering returns early at a very low master level without moving the clocks; a positive
    // time shows that the frames really ran.
    ASSERT_GT(scene->sceneTime, 0.0);

    int width = 0;
    const std::vector<unsigned char> blurred = texturePixels(bank.textureName(1001), &width);
    ASSERT_EQ(width, 256);
    int lit = 0;
    // The grey check covers the first 63990 of 65536 pixels and stops inside row 249; the
    // remaining 1546 are not held to it.
    for (int p = 0; p < 63990; ++p) {
        ASSERT_EQ(blurred[3 * p], blurred[3 * p + 1]) << "pixel " << p;
        ASSERT_EQ(blurred[3 * p], blurred[3 * p + 2]) << "pixel " << p;
        lit += blurred[3 * p] > 20;
    }
    EXPECT_GT(lit, 1000) << "the offscreen sheet shows in the capture";
    // Texture 1000 is the blurred picture smeared (no posterising before the fade-out).
    std::vector<unsigned char> smeared(blurred);
    // Smearing works in place on a full 256 x 256 RGB image, hence the copy: the blurred picture
    // stays as it was read.
    OpeningFluidScene::smear(smeared.data());
    const std::vector<unsigned char> captured = texturePixels(bank.textureName(1000), &width);
    // Exact equality is possible because the smear is pure integer arithmetic. The reveal clock
    // reaches only about 1.0 + 4 x 0.079 = 1.32, well short of 5, where h starts to grow, so the
    // poster table still maps each level to itself.
    EXPECT_EQ(captured, smeared);
}

TEST_F(OpeningFluid, FramesReuseTheRibbonPathsStorage) {
    auto scene = loadedScene();
    const Vec3* storage[3];
    // Taken after the load, which has already sized the tracks. The addresses are only compared
    // later, never read through.
    for (int k = 0; k < 3; ++k) storage[k] = scene->ribbonPath.tracks[k].data();
    for (int frame = 0; frame < 3; ++frame) renderFrame(*scene, 0.5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(scene->ribbonPath.tracks[k].data(), storage[k]) << "track " << k << " was reallocated in a frame";
        EXPECT_EQ(scene->ribbonPath.tracks[k].size(), static_cast<size_t>(OpeningFluidScene::kRibbonKeys));
    }
    // Pins the number itself, since the size check above would follow any change to kRibbonKeys.
    EXPECT_EQ(scene->ribbonPath.keyCount, 20);
}

// What the header lists, before the reveal (the logo drawn offscreen) and after it.
TEST_F(OpeningFluid, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Table window = {
        projection(45.0, 1.0, 0.1, 120.0),
        activeUnit(0),
        enabled(GL_TEXTURE_2D, 0),
        disabled(GL_TEXTURE_2D, 1),
        boundTexture(bank, 300),
        enabled(GL_BLEND),
        blendFunction(GL_ONE, GL_ONE),
        disabled(GL_DEPTH_TEST),
        disabled(GL_FOG),
        disabled(GL_LIGHTING),
    };
    // The array rows hold pointers into this very scene, so the table is valid only for frames
    // rendered with it.
    const Table offscreen = {
        viewport(256, 256),
        projection(80.0, 1.0, 0.1, 60.0),
        clientUnit(0),
        clientArray(GL_VERTEX_ARRAY, true, scene->sheetVertices),
        clientArray(GL_TEXTURE_COORD_ARRAY, true, scene->sheetTexCoords, 0),
        enabled(GL_BLEND),
        blendFunction(GL_ONE, GL_ONE),
        disabled(GL_DEPTH_TEST),
        enabled(GL_TEXTURE_2D),
        boundTexture(bank, 1000),
    };
    const double revealClocks[] = {-2.6, 1.4};
    for (double revealClock : revealClocks) {
        const auto frame = [&] {
            // Set inside the lambda because each frame advances the clock; every call then starts
            // from the same side of the reveal, while the scene time runs on.
            scene->revealClock = revealClock;
            renderFrame(*scene, 0.4);
        };
        EXPECT_TRUE(leavesBehind(window, offscreen, &target, frame)) << "reveal clock " << revealClock;
    }
}

}  // namespace
