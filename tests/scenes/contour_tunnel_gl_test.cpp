// Scene 6 on a real context: load's lists and draws, a frame's draws in each layer,
// frames that take no step, and the state frames leave behind.
#include "scenes/contour_tunnel/contour_tunnel_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using namespace scene_test;

// One loaded scene for every test: load bakes 152 bands.
class ContourTunnel : public SceneTest<ContourTunnelScene, 6, true> {
protected:
    static void SetUpTestSuite() {
        SceneTest::SetUpTestSuite();
        if (!windowOpen()) return;
        seedRandom(1);
        scene = new ContourTunnelScene();
        scene->load(&bank);
    }
    static void renderAt(double T, double step = 0.05) {
        scene->sceneTime = T - step;
        scene->stepBudget = 0.0;
        renderScene(*scene, step);
    }
    static int drawsOf(double T) {
        seedRandom(77);
        std::vector<double> draws(4000);
        for (double& d : draws) d = random01();
        seedRandom(77);
        renderAt(T);
        const double next = random01();
        for (int n = 0; n < static_cast<int>(draws.size()); ++n) {
            if (draws[n] == next) return n;
        }
        return -1;
    }
    static ContourTunnelScene* scene;
};

ContourTunnelScene* ContourTunnel::scene = nullptr;

TEST_F(ContourTunnel, LoadBakesABandIntoEachOfItsOwnHundredAndFiftyLists) {
    ASSERT_NE(scene->listBase, 0u);
    for (int k = 0; k < ContourTunnelScene::kListCount; ++k) {
        EXPECT_TRUE(glIsList(scene->listFor(k))) << k;
        EXPECT_TRUE(glIsList(scene->reversedListFor(k))) << k << ", reversed";
    }
    EXPECT_EQ(scene->stepCounter, 181) << "the last two bands baked are in lists 30 and 31";
    EXPECT_EQ(scene->sceneTime, 0.0);
    // The count of triangles baked comes from the polygoniser's table: it changes only
    // with it (and with the field).
    EXPECT_EQ(scene->bakedTriangles, 43950);
    const double next = drawAfter(5, 3 * scene->bakedTriangles + 3900);
    ContourTunnelScene again;
    again.load(&bank);
    EXPECT_EQ(random01(), next) << "3 per baked triangle, then 3900";
    EXPECT_EQ(again.bakedTriangles, scene->bakedTriangles);
}

TEST_F(ContourTunnel, AFrameDrawsForItsBandTheTunnelsLightsTheLayerAndTheGrain) {
    struct Case {
        double T;
        int layerDraws;  // beyond the band's three per triangle and the tunnel's 94
    };
    const int polyhedron = bank.meshes[100].triangleCount;
    const Case cases[] = {
        {1.0, 3 + 3},            // flares: two grains while T < 3
        {10.0, polyhedron + 3},  // wireframe: one per triangle
        {16.0, 3},               // floaters
    };
    for (const Case& c : cases) {
        const int draws = drawsOf(c.T);
        EXPECT_EQ(draws, 3 * scene->bandSize + 94 + c.layerDraws) << "T " << c.T;
    }
}

std::vector<unsigned char> windowPixels() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    glFinish();
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Drawn nearest band first (each band reversed, ties to the later fragment), without
// the bands outside the view and without the multiply by a white overlay, the tunnel
// and the window are the pictures of the designed drawing, byte for byte, whichever
// way the camera looks: two scenes loaded alike take the same frames (from the same
// glow feedback), one of them held to the designed drawing.
TEST_F(ContourTunnel, TheTunnelNearestFirstIsTheTunnelOfTheDesignedOrder) {
    seedRandom(9);
    ContourTunnelScene designed;
    designed.load(&bank);
    designed.frontToBack = false;
    designed.cullOutside = false;
    designed.skipWhiteMultiply = false;
    seedRandom(9);
    ContourTunnelScene nearest;
    nearest.load(&bank);
    const GLuint capture = bank.textureName(ContourTunnelScene::kTunnelCapture);
    const GLuint glow = bank.textureName(ContourTunnelScene::kGlowTexture);
    const auto differ = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        return std::inner_product(a.begin(), a.end(), b.begin(), std::size_t{0}, std::plus<>(), std::not_equal_to<>());
    };
    // Looking down z (the bands reversed) at the start, under the full tint, in the
    // wireframe, at the floaters' turn and under the widening view (the overlay white);
    // looking up z (designed order, most bands left out) at the end.
    for (double T : {0.5, 4.8, 9.0, 16.5, 26.0, 29.5}) {
        int glowWidth = 0, glowHeight = 0;
        const std::vector<unsigned char> glowBefore = texturePixels(glow, GL_RGB, &glowWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &glowHeight);
        std::vector<unsigned char> tunnels[2], windows[2];
        ContourTunnelScene* scenes[2] = {&designed, &nearest};
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, glow);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, glowWidth, glowHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, glowBefore.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            scenes[i]->sceneTime = T - 0.05;
            scenes[i]->stepBudget = 0.0;
            seedRandom(4);
            renderScene(*scenes[i], 0.05);
            windows[i] = windowPixels();
            int width = 0;
            tunnels[i] = texturePixels(capture, GL_RGB, &width);
            ASSERT_EQ(width, 512);
        }
        EXPECT_EQ(differ(tunnels[0], tunnels[1]), 0u) << "bytes of the tunnel at T " << T;
        EXPECT_EQ(differ(windows[0], windows[1]), 0u) << "bytes of the window at T " << T;
    }
}


// A frame without budget takes no step and draws nothing from the generator, yet shows
// the last picture again: a shell that clears every frame (one scene alone) would
// otherwise present black.
TEST_F(ContourTunnel, AFrameWithoutBudgetShowsTheLastPictureAgain) {
    for (double T : {1.0, 16.0, 28.5}) {  // two grains, one grain, the white-over
        renderAt(T);
        const std::vector<unsigned char> last = windowPixels();
        const int counter = scene->stepCounter;
        scene->stepBudget = -0.05;
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        double step = 0.01;
        FrameInfo info;
        seedRandom(3);
        const double next = random01();
        seedRandom(3);
        scene->render(&step, &target, &bank, &info);
        EXPECT_EQ(scene->stepCounter, counter) << "T " << T;
        EXPECT_NEAR(scene->stepBudget, -0.04, 1e-12) << "T " << T;
        EXPECT_EQ(random01(), next) << "T " << T;
        EXPECT_EQ(windowPixels(), last) << "T " << T;
    }
}

TEST_F(ContourTunnel, FramesLeaveTheWindowCurrentWithBalancedStacksAndNoError) {
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            for (double T : {0.1, 4.0, 8.0, 16.0, 25.0, 29.0}) renderAt(T);
        },
        &target));
}

// What the header lists, after frames that take a step in two layers and after one
// that takes none (the window composited again; the offscreen context untouched).
TEST_F(ContourTunnel, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    const Table window = {
        enabled(GL_BLEND),
        blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        boundFilmGrain(bank),
        enabled(GL_TEXTURE_2D),
        disabled(GL_DEPTH_TEST),
        disabled(GL_LIGHTING),
        disabled(GL_FOG),
        clearColour(0.0, 0.0, 0.0, 0.0),
        projection(45.0, 1.0, 0.01, 60.0),
        matrixMode(GL_MODELVIEW),
    };
    const Table offscreen = {
        viewport(128, 128),
        projection(65.0, 1.0, 0.1, 30.0),
        enabled(GL_BLEND),
        blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        enabled(GL_TEXTURE_2D),
        boundTexture(bank, 102),
        disabled(GL_LIGHTING),
        disabled(GL_DEPTH_TEST),
        disabled(GL_FOG),
        disabled(GL_TEXTURE_GEN_S),
        disabled(GL_TEXTURE_GEN_T),
    };
    struct Moment {
        double T, step;
    };
    const Moment moments[] = {{4.0, 0.05}, {16.0, 0.05}, {16.0, 0.0}};
    const Table noneOffscreen;
    for (const Moment& m : moments) {
        const auto frame = [&] { renderAt(m.T, m.step); };
        EXPECT_TRUE(leavesBehind(window, m.step > 0.0 ? offscreen : noneOffscreen, &target, frame))
            << "T " << m.T << ", step " << m.step;
    }
}

}  // namespace
