// Scene 9 on a real context: load (its pictures in their order, its draws), a frame's
// random draws, the masterLevel gate, the state frames leave, and the last picture:
// fully black once the bars have met and the last ribbons are out.
#include "scenes/credits_finale/credits_finale_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace scene_test;

// Each scene loads from the generator seeded with 1.
class CreditsFinale : public SceneTest<CreditsFinaleScene, 9, true> {
protected:
    static std::unique_ptr<CreditsFinaleScene> loadedScene() {
        seedRandom(1);
        return SceneTest::loadedScene();
    }
};
constexpr int kBase = CreditsFinale::kBase;

// A frame whose clock lands on t, from the identity the shell starts a frame with.
void renderAt(CreditsFinaleScene& scene, double t, double step = 0.05, double master = 1.0) {
    scene.clock = t - step;
    CreditsFinale::renderScene(scene, step, frameInfo(0, master));
}

// How many draws took the generator from `seed` to where it stands now (up to a limit).
int drawsSince(std::uint32_t seed, int limit = 100000) {
    const double next = random01();
    seedRandom(seed);
    for (int n = 0; n <= limit; ++n) {
        if (random01() == next) return n;
    }
    return -1;
}

TEST_F(CreditsFinale, LoadTakesItsPicturesInOrderAndItsDraws) {
    seedRandom(1);
    std::vector<double> draws(CreditsFinaleScene::kLoadDraws + 1);
    for (double& d : draws) d = random01();
    auto scene = loadedScene();
    EXPECT_EQ(random01(), draws[CreditsFinaleScene::kLoadDraws]);
    EXPECT_EQ(scene->iso.triangleCount, 2526);
    // Names are handed out in load order: 100, 103, 102, 101, 403, 401, 402, 400, 502, 600, 601.
    const int order[] = {100, 103, 102, 101, 403, 401, 402, 400, 502, 600, 601};
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(bank.textures[kBase + order[i]], 0u) << order[i];
        if (i > 0) {
            EXPECT_GT(bank.textures[kBase + order[i]], bank.textures[kBase + order[i - 1]]) << order[i];
        }
    }
}

// One draw per glint, ceil((T - 55) / 9), then three for the film grain.
TEST_F(CreditsFinale, AFrameDrawsOncePerGlintAndThriceForTheGrain) {
    auto scene = loadedScene();
    const int expected = (scene->iso.triangleCount - 55 + 8) / 9 + 3;
    EXPECT_EQ(expected, 278);
    for (double t : {0.5, 10.0, 18.0, 22.0}) {
        seedRandom(9);
        renderAt(*scene, t);
        EXPECT_EQ(drawsSince(9), expected) << t;
    }
}

TEST_F(CreditsFinale, BelowTheMasterLevelNothingHappens) {
    auto scene = loadedScene();
    scene->clock = 3.0;
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glDisable(GL_FOG);
    seedRandom(9);
    double step = 0.05;
    FrameInfo info;
    info.masterLevel = 0.0009;
    scene->render(&step, &target, &bank, &info);
    EXPECT_EQ(scene->clock, 3.0);
    EXPECT_EQ(scene->frameCounter, 0);
    EXPECT_EQ(drawsSince(9), 0);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[1], 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Two pushes are open at the end of a frame and two pops close them: a third would
// underflow the stack and leave an error behind.
TEST_F(CreditsFinale, FramesLeaveTheirStateWithBalancedStacksAndNoError) {
    auto scene = loadedScene();
    while (glGetError() != GL_NO_ERROR) {
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();  // the stack is not at its bottom, as in the show's frame
    GLint before = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    for (double t : {0.5, 9.0, 14.0, 18.0, 21.0}) {
        double step = 0.05;
        scene->clock = t - step;
        FrameInfo info;
        scene->render(&step, &target, &bank, &info);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << t;
        GLint after = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
        EXPECT_EQ(after, before) << t;
    }
    glPopMatrix();
    EXPECT_EQ(platform::currentContext(), platform::windowContext());
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << "the last ribbons leave fog off";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0), 1e-6) << "the overlays' 45 degrees";
}

// From t = 20 the two bars cover the screen between them and the last ribbons are
// out by 21.4: the picture is black however bright the second family glows beneath.
TEST_F(CreditsFinale, TheLastPictureIsBlack) {
    auto scene = loadedScene();
    struct Case {
        double t;
        bool black;
    } cases[] = {{16.0, false}, {21.945, true}};
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        renderAt(*scene, c.t);
        std::vector<unsigned char> pixels(kWidth * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        int lit = 0, litBelow = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = &pixels[(y * kWidth + x) * 3];
                if (p[0] + p[1] + p[2] > 0) {
                    ++lit;
                    if (y < kHeight / 2) ++litBelow;
                }
            }
        if (c.black) {
            EXPECT_EQ(lit, 0) << c.t << ": " << litBelow << " of them in the lower half";
        } else {
            EXPECT_GT(litBelow, kWidth * kHeight / 8) << c.t << ": the picture between the bars";
        }
    }
}

// What the header lists, before the dot screen and with it (t > 17); the fog density
// is the frame's.
TEST_F(CreditsFinale, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Table window = {
        disabled(GL_FOG),
        fog(GL_EXP2, [&] { return scene->frame.fogDensity; }, "the frame's"),
        disabled(GL_LIGHTING),
        enabled(GL_LIGHT0),
        disabled(GL_TEXTURE_GEN_S),
        disabled(GL_TEXTURE_GEN_T),
        enabled(GL_TEXTURE_2D),
        disabled(GL_DEPTH_TEST),
        enabled(GL_BLEND),
        blendFunction(GL_ONE, GL_ONE),
        boundTexture(bank, 502),
        projection(45.0, 1.0, 0.1, 120.0),
    };
    for (double t : {9.0, 18.0}) {
        const auto frame = [&] { renderAt(*scene, t); };
        EXPECT_TRUE(leavesBehind(window, {}, &target, frame)) << "t " << t;
    }
}

}  // namespace
