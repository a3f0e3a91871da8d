// Scene 5 on a real context (Mesa under Xvfb in ./test.sh): the random draws a frame
// spends in each segment, the bubbles' passes, and the state the segments leave behind.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "../support/show_window.h"
#include "assets/asset_bank.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kBase = 10000;  // scene 5's texture range

AssetBank bank;
OffscreenTarget target;

// The generator as defined: state = state * 214013 + 2531011 (mod 2^32), value = bits
// 16..30 of the new state over 32767.
struct Generator {
    std::uint32_t state;
    double next() {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7fff) / 32767.0;
    }
};

// One loaded scene for all these tests (load decodes every texture); each test starts it
// again from a fresh clock, frame count and pool.
class GlowReefWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (scene != nullptr) return;  // the suites share it
        ready = chdir(DEMO_DATA_DIR) == 0 && openShowWindow(kWidth, kHeight);
        if (!ready) return;
        setUpOffscreen(&target);
        bank.textureBase = kBase;
        scene = new GlowReefScene();
        scene->load(&bank);
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        bank.textureBase = kBase;
        restart();
    }
    static void restart() {
        scene->clock = 0.0;
        scene->frameCount = 0;
        scene->bubbles = ParticlePool(GlowReefScene::kBubbleCount);
        scene->bubbleTimer.accumulated = 0.0;
    }
    // A frame that starts with the clock at `before` and ends at before + step.
    static void renderFrame(double before, double step) {
        scene->clock = before;
        FrameInfo info;
        info.eventNumber = 0;
        info.masterLevel = 1.0;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        scene->render(&step, &target, &bank, &info);
    }
    // How many numbers a frame draws: seeded, rendered, and the next three draws looked up
    // in the generator's own sequence.
    static int frameDraws(double before, double step) {
        const std::uint32_t seed = 4242;
        seedRandom(seed);
        renderFrame(before, step);
        const double a = random01(), b = random01(), c = random01();
        Generator g{seed};
        std::vector<double> sequence(20000);
        for (double& d : sequence) d = g.next();
        for (size_t i = 0; i + 2 < sequence.size(); ++i) {
            if (sequence[i] == a && sequence[i + 1] == b && sequence[i + 2] == c) return static_cast<int>(i);
        }
        return -1;
    }
    // A segment's own draws: the frame's less those of a frame with no segment running
    // (T >= 97: the overlay and the grain only).
    static int segmentDraws(double before, double step) {
        restart();
        const int idle = frameDraws(98.0, step);
        restart();
        const int frame = frameDraws(before, step);
        return frame - idle;
    }
    static bool ready;
    static GlowReefScene* scene;  // kept for the process, like the show's scenes
};

bool GlowReefWindow::ready = false;
GlowReefScene* GlowReefWindow::scene = nullptr;

class GlowReefFloor : public GlowReefWindow {};
class GlowReefTentacles : public GlowReefWindow {};
class GlowReefBubbles : public GlowReefWindow {};
class GlowReefFish : public GlowReefWindow {};

// --- draws ------------------------------------------------------------------------------------

TEST_F(GlowReefFloor, TheFloorDrawsNothing) {
    EXPECT_EQ(segmentDraws(54.9, 0.1), 0) << "T 55: the sprite floor alone";
}

TEST_F(GlowReefTentacles, ElevenDrawsPerArmInTheWindowPassOnly) {
    // 3 groups of 7 arms, ten sparks and a flicker each, once a frame.
    EXPECT_EQ(segmentDraws(39.9, 0.1), 231) << "T 40: the trio alone";
    EXPECT_EQ(segmentDraws(49.9, 0.1), 231) << "T 50: with the sprite floor";
    EXPECT_EQ(segmentDraws(49.9, 0.0), 231) << "a zero step draws them too";
}

TEST_F(GlowReefFish, TheFishDrawNothing) {
    EXPECT_EQ(segmentDraws(62.9, 0.1), 0) << "T 63: the fish over the sprite floor";
}

TEST_F(GlowReefBubbles, FourDrawsPerBubbleSpawnedInEachPass) {
    struct Case {
        double before, step;
        int bubbles;
    };
    // From an empty pool at 0.015 s a bubble: 0.1 s is 7 due in the glow pass (0.1 - 7 x 0.015
    // = -0.005), then 7 in the window pass (0.095 - 7 x 0.015 = -0.01).
    const Case cases[] = {{79.9, 0.1, 14}, {74.9, 0.1, 14}, {79.9, 0.0, 0}, {79.9, 0.01, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(segmentDraws(c.before, c.step), 4 * c.bubbles) << "T " << c.before + c.step << " step " << c.step;
        int alive = 0;
        for (int n = 0; n < GlowReefScene::kBubbleCount; ++n) alive += !scene->bubbles.slots[n].free;
        EXPECT_EQ(alive, c.bubbles);
    }
}

// --- bubbles ----------------------------------------------------------------------------------

TEST_F(GlowReefBubbles, EachPassAgesAndMovesEveryUsableSlotOnceAndNeverTheSpare) {
    Particle& last = scene->bubbles.slots[GlowReefScene::kBubbleCount - 1];
    last.free = false;
    last.age = 0.0;
    last.lifetime = 4.0;
    last.vectors[1] = Vec3{0.5, 0.5, -1.4, 1};
    last.vectors[0] = Vec3{0.0, 0.0, 0.3, 1};
    Particle& spare = scene->bubbles.slots[GlowReefScene::kBubbleCount];
    spare.age = 0.0;
    renderFrame(79.9, 0.1);
    // Glow pass: z += 0.03, then the drift bends to 0.01; window pass: x += 0.001, z += 0.03.
    EXPECT_NEAR(last.age, 0.2, 1e-12);
    EXPECT_NEAR(last.vectors[1].x, 0.501, 1e-12);
    EXPECT_NEAR(last.vectors[1].z, -1.34, 1e-12);
    EXPECT_NEAR(last.vectors[0].x, 0.02, 1e-12);
    EXPECT_EQ(spare.age, 0.0) << "slot 250 is not a bubble";
    EXPECT_TRUE(spare.free);
}

TEST_F(GlowReefBubbles, BubblesLiveTwoSecondsOfSceneTime) {
    // Aged in both passes, a bubble's 4.0 of age is 2 s of clock: after 16 frames of 0.125 s
    // the first bubble is at 4.0 and still alive; the next glow pass frees it, and the window
    // pass gives its slot to a new one.
    for (int frame = 0; frame < 16; ++frame) renderFrame(79.0 + 0.125 * frame, 0.125);
    const Particle& first = scene->bubbles.slots[0];
    EXPECT_EQ(first.age, 4.0);
    EXPECT_FALSE(first.free);
    renderFrame(81.0, 0.125);
    EXPECT_EQ(first.age, 0.125);
    EXPECT_FALSE(first.free);
}

// --- state left behind --------------------------------------------------------------------

TEST_F(GlowReefTentacles, TheTrioAndTheFishLeaveFogOnTheFountainTurnsItOff) {
    struct Case {
        double before;
        bool fog;
    };
    const Case cases[] = {
        {40.0, true},   // the trio
        {50.0, true},   // the trio over the sprite floor
        {64.0, true},   // the fish
        {75.0, true},   // the fish after the fountain
        {85.0, false},  // the fountain alone switches its fog off
        {92.0, false},  // the eclipse
    };
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint windowDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &windowDepth);
    for (const Case& c : cases) {
        restart();
        renderFrame(c.before, 0.1);
        EXPECT_EQ(platform::currentContext(), platform::windowContext()) << "T " << c.before;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "T " << c.before;
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, windowDepth) << "T " << c.before;
        EXPECT_EQ(glIsEnabled(GL_FOG) == GL_TRUE, c.fog) << "T " << c.before;
    }
    beginOffscreen(&target);
    GLint offscreenDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &offscreenDepth);
    endOffscreen(&target);
    EXPECT_EQ(offscreenDepth, 1) << "the glow pass's pushes are popped";
}

}  // namespace
