// Scene 2 on a real context (Mesa under Xvfb in ./test.sh): load, a frame's random
// draws at each stage, the grid drawn with its own coordinates on client unit 0, and
// the state frames leave behind.
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace scene_test;

class FluidMirror : public SceneTest<FluidMirrorScene, 2, true> {};
constexpr int kBase = FluidMirror::kBase;


void renderFrame(FluidMirrorScene& scene, double step, double masterLevel = 1.0) {
    FrameInfo info;
    info.masterLevel = masterLevel;
    info.mouseY = -1.5;  // the cursor in the upper half: a negative fog density, clamped
    FluidMirror::renderScene(scene, step, info);
}

// Puts the scene at scaled time T as if it had run there (past its first frames).
void jumpTo(FluidMirrorScene& scene, double T) {
    // T is four times the clock. frame.T is left alone because the next render works it out from
    // the clock, and a count of 5 is past the third frame, from which forces are written.
    scene.clock = T / 4.0;
    scene.frameCount = 5;
}

// --- load ------------------------------------------------------------------------------------

TEST_F(FluidMirror, LoadMakesItsTexturesInOrderAndItsMeshesAndDraws45030Numbers) {
    const double next = drawAfter(2, 45030);
    auto scene = loadedScene();
    EXPECT_EQ(random01(), next);
    EXPECT_TRUE(loadedInOrder({901, 800, 801, 100, 200, 300, 400}));
    EXPECT_EQ(bank.textures[kBase + 1000], 0u) << "id 1000 is bound but never loaded";
    const int meshes[] = {101, 102, 103};
    for (int slot : meshes) EXPECT_GT(bank.meshes[slot].triangleCount, 0) << slot;
    EXPECT_EQ(scene->fluid.N, 50);
    EXPECT_EQ(scene->clock, 0.0);
}

// --- frames ----------------------------------------------------------------------------------

TEST_F(FluidMirror, AFrameDrawsPerGridVertexPerOpeningDustAndInTheGrain) {
    struct Case {
        double T;
        int draws;
    };
    const Case cases[] = {
        {8.0, 2500 + 30 + 30},  // grid, and the opening layer's flicker in both passes
        {25.0, 2500 + 3},       // late: grid and film grain
        {32.7, 3},              // grid frozen, grain still on
        {36.0, 0},              // only a clear
    };
    for (const Case& c : cases) {
        auto scene = loadedScene();
        jumpTo(*scene, c.T);
        const double next = drawAfter(41, c.draws);
        renderFrame(*scene, 0.0);
        EXPECT_EQ(random01(), next) << "T " << c.T;
    }
}

TEST_F(FluidMirror, TheGridIsDrawnWithItsOwnCoordinatesOnClientUnitZero) {
    auto scene = loadedScene();
    // What the lake leaves: client unit 1 selected, unit 0 pointing elsewhere.
    static float elsewhere[8] = {};
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    // GL keeps just the address, so the array is static and outlives this call. Texture coordinate
    // pointers belong to the selected client unit: a grid that did not select unit 0 itself would
    // set unit 1 and draw with these zeros.
    glTexCoordPointer(2, GL_FLOAT, 0, elsewhere);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    jumpTo(*scene, 12.0);
    renderFrame(*scene, 0.1);
    // Both queries below answer for the selected client unit, so unit 0 has to be chosen first.
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    void* pointer = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<void*>(scene->gridTexCoords));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(FluidMirror, FramesLeaveTheStacksBalancedAcrossTheGridsEndAndFogOn) {
    auto scene = loadedScene();
    // No GL error: no invalid fog density either.
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            renderFrame(*scene, 0.01);
            jumpTo(*scene, 32.8);
            for (int frame = 0; frame < 4; ++frame) renderFrame(*scene, 0.2);  // across T = 32.9
        },
        &target));
    ASSERT_GT(scene->frame.T, 32.9);
    beginOffscreen(&target);
    GLfloat density = -1.0f;
    glGetFloatv(GL_FOG_DENSITY, &density);
    endOffscreen(&target);
    EXPECT_EQ(density, 0.0f) << "0.8 mouseY, held at 0";
    // Early frames leave fog on for the next frame's grid.
    auto early = loadedScene();
    renderFrame(*early, 0.1);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLfloat windowDensity = 0.0f;
    glGetFloatv(GL_FOG_DENSITY, &windowDensity);
    EXPECT_FLOAT_EQ(windowDensity, 0.52f);
}

TEST_F(FluidMirror, BelowMasterLevelNothingAdvancesAndLateOnlyTheClearIsLeft) {
    auto scene = loadedScene();
    renderFrame(*scene, 0.5, 0.0005);
    // A step of 0.5 would have moved the clock to 0.125 and counted a frame.
    EXPECT_EQ(scene->frameCount, 0);
    EXPECT_EQ(scene->clock, 0.0);

    jumpTo(*scene, 36.0);
    // Earlier frames leave fog, blending and texturing on, which would tint the rectangle. With
    // this state and identity matrices it is plain white and fills the viewport.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_SCISSOR_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);  // something drawn before it in the same frame
    unsigned char drawn[3] = {0, 0, 0};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, drawn);
    // Confirms the white is really there, so black after the render can only mean that the frame
    // cleared it.
    ASSERT_EQ(drawn[0], 255);
    renderFrame(*scene, 0.0);
    // Starts at 1 so that a read that wrote nothing would not pass for black.
    unsigned char pixel[3] = {1, 1, 1};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0) << "the clear erases it";
}

// What the header lists: the grid's arrays left in both contexts early, the flower
// mesh's from T 21 (offscreen only while the garden layer is drawn there, to 32.9).
TEST_F(FluidMirror, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Mesh& flower = bank.meshes[102];
    // These entries hold the addresses of the scene's own arrays, so one scene serves all the
    // moments and must outlive the checks.
    const Table gridArrays = {
        clientArray(GL_VERTEX_ARRAY, true, scene->gridVertices),
        clientArray(GL_COLOR_ARRAY, true, scene->gridColours),
        clientArray(GL_TEXTURE_COORD_ARRAY, true, scene->gridTexCoords, 0),
    };
    const Table gridOnlyArrays = {
        clientArray(GL_TEXTURE_COORD_ARRAY, false, nullptr, 1),
        clientArray(GL_NORMAL_ARRAY, false),
    };
    const Table flowerArrays = {
        clientArray(GL_VERTEX_ARRAY, true, flower.vertices),
        clientArray(GL_NORMAL_ARRAY, true, flower.normals),
        clientArray(GL_COLOR_ARRAY, false),
        clientArray(GL_TEXTURE_COORD_ARRAY, false, nullptr, 0),
        clientArray(GL_TEXTURE_COORD_ARRAY, false, nullptr, 1),
    };
    // The window and the offscreen context are tracked apart because they part ways at the end: at
    // T 34 the window still has the flower's arrays while the offscreen context has the grid's.
    struct Moment {
        double T;
        bool flowerInWindow, flowerOffscreen;
    };
    const Moment moments[] = {{8.0, false, false}, {19.0, false, false}, {25.0, true, true}, {34.0, true, false}};
    for (const Moment& m : moments) {
        Table window = {
            enabled(GL_FOG),
            fog(GL_EXP2, 0.52),
            enabled(GL_BLEND),
            blendFunction(GL_ONE, GL_ONE),
            disabled(GL_DEPTH_TEST),
            activeUnit(0),
            enabled(GL_TEXTURE_2D, 0),
            disabled(GL_TEXTURE_2D, 1),
            clientUnit(1),
            projection(80.0, 1.0, 0.001, 60.0),
        };
        Table offscreen = {
            viewport(512, 512),
            projection(80.0, 1.0, 0.001, 60.0),
            enabled(GL_TEXTURE_2D),
            boundTexture(bank, 800),
            disabled(GL_BLEND),
            disabled(GL_LIGHTING),
            clientUnit(0),
        };
        if (m.flowerInWindow) {
            window.insert(window.end(), flowerArrays.begin(), flowerArrays.end());
        } else {
            window.insert(window.end(), gridArrays.begin(), gridArrays.end());
            window.insert(window.end(), gridOnlyArrays.begin(), gridOnlyArrays.end());
        }
        const Table& offscreenArrays = m.flowerOffscreen ? flowerArrays : gridArrays;
        offscreen.insert(offscreen.end(), offscreenArrays.begin(), offscreenArrays.end());
        // Jumping inside the lambda brings T to m.T each time it is called, however often
        // leavesBehind runs it.
        const auto frame = [&] {
            jumpTo(*scene, m.T - 0.1);
            renderFrame(*scene, 0.1);  // the clock takes a quarter of it: T moves on by 0.1
        };
        EXPECT_TRUE(leavesBehind(window, offscreen, &target, frame)) << "T " << m.T;
    }
}

}  // namespace
