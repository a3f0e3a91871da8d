// Scene 7 on a real context: load, the pool drawn with its feedback picture rather
// than as a white square, a frame's draws, and the state frames leave behind.
#include "scenes/ripple_pool/ripple_pool_scene.h"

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

class RipplePool : public SceneTest<RipplePoolScene, 7, true> {};
constexpr int kBase = RipplePool::kBase;


void renderAt(RipplePoolScene& scene, double T, double step = 0.05, int event = 0) {
    scene.clock = T - step;
    RipplePool::renderScene(scene, step, frameInfo(event));
}

TEST_F(RipplePool, LoadReseedsTheGeneratorWithFourAfterTheMotes) {
    seedRandom(123);
    auto scene = loadedScene();
    seedRandom(4);
    std::vector<double> after(51);
    for (double& d : after) d = random01();
    auto again = loadedScene();
    EXPECT_EQ(random01(), after[50]) << "whatever came before, the scenes after start from seed 4 plus 50";
    for (int id : {700, 701, 900, 901, 902, 908, 100}) EXPECT_NE(bank.textures[kBase + id], 0u) << id;
    EXPECT_EQ(again->glyphDrops[3].position.y, 30);
}

TEST_F(RipplePool, ThePoolShowsTheFeedbackPictureNotAWhiteSquare) {
    auto scene = loadedScene();
    // From T 22 the feedback pass has stopped and texture 900 keeps its picture: make it
    // black. The grid still shows until 22.5; untextured it would be a white square.
    const std::vector<unsigned char> black(512 * 512 * 3, 0);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(900));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 512, 512, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_FOG);  // as the branching creatures leave it
    renderAt(*scene, 22.2);
    unsigned char centre[3] = {0, 0, 0};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    EXPECT_LT(centre[0] + centre[1] + centre[2], 3 * 128);
}

TEST_F(RipplePool, AFrameDrawsForItsMotesCreaturesAndGrain) {
    auto scene = loadedScene();
    struct Case {
        double T;
        int draws;
    };
    const Case cases[] = {
        {2.0, 2 * 499 + 399 + 3},           // two orbiting calls, the still ring, the grain
        {10.0, 2 * 499 + 399 + 4 * 22 + 3},  // creature window 2
        {21.0, 2 * 499 + 4 * 22 + 3},        // the still ring gone, creature window 1
        {23.0, 499 + 4 * 22 + 3},            // the feedback pass has stopped
    };
    for (const Case& c : cases) {
        seedRandom(8);
        std::vector<double> draws(3000);
        for (double& d : draws) d = random01();
        seedRandom(8);
        renderAt(*scene, c.T);
        const double next = random01();
        int n = 0;
        while (n < static_cast<int>(draws.size()) && draws[n] != next) ++n;
        EXPECT_EQ(n, c.draws) << "T " << c.T;
    }
}

TEST_F(RipplePool, FramesLeaveTheWindowCurrentWithBalancedStacksAndNoError) {
    auto scene = loadedScene();
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            for (double T : {0.5, 5.0, 12.0, 16.0, 20.5, 23.0, 28.0}) renderAt(*scene, T, 0.05, 1);
        },
        &target));
}

// What the header lists: fog off even after the creatures' windows, and the
// offscreen context only while the feedback pass runs (T < 22).
TEST_F(RipplePool, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Table window = {
        disabled(GL_FOG),
        enabled(GL_BLEND),
        blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        boundFilmGrain(bank),
        enabled(GL_TEXTURE_2D),
        disabled(GL_DEPTH_TEST),
        disabled(GL_LIGHTING),
        clientUnit(1),
        clientArray(GL_VERTEX_ARRAY, true, scene->poolVertices),
        clientArray(GL_TEXTURE_COORD_ARRAY, true, scene->poolTexCoords, 0),
        clientArray(GL_TEXTURE_COORD_ARRAY, false, nullptr, 1),
        clientArray(GL_COLOR_ARRAY, false),
        clientArray(GL_NORMAL_ARRAY, false),
        projection(45.0, 1.0, 0.01, 60.0),
    };
    const Table offscreen = {
        viewport(512, 512),
        projection(80.0, 1.0, 0.01, 60.0),
        disabled(GL_BLEND),
        disabled(GL_LIGHTING),
        disabled(GL_FOG),
        enabled(GL_DEPTH_TEST),
        enabled(GL_TEXTURE_2D),
        boundTexture(bank, 900),
    };
    const Table noneOffscreen;
    for (double T : {5.0, 15.0, 23.0}) {
        const auto frame = [&] { renderAt(*scene, T); };
        EXPECT_TRUE(leavesBehind(window, T < 22.0 ? offscreen : noneOffscreen, &target, frame)) << "T " << T;
    }
}

}  // namespace
