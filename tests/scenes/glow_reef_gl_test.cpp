// Scene 5 on a real context (Mesa under Xvfb in ./test.sh): load, the glow pass not
// composing with the offscreen camera another scene left, the random draws a frame spends
// in the overlay and each segment, the bubbles' passes, and the state frames leave behind.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// The frame pipeline, load and the first segments.
namespace pipeline {

using namespace scene_test;

class GlowReef : public SceneTest<GlowReefScene, 5, true> {};
constexpr int kBase = GlowReef::kBase;


void renderAt(GlowReefScene& scene, double T, double step, int event = 0, double masterLevel = 1.0) {
    scene.clock = T - step;
    GlowReef::renderScene(scene, step, frameInfo(event, masterLevel));
}

std::vector<unsigned char> glowTexture(GlowReefScene& scene) {
    (void)scene;
    std::vector<unsigned char> pixels(256 * 256 * 3);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(201));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

TEST_F(GlowReef, LoadMakesTexturesMeshesListsAndItsPathsDraws) {
    const double next = drawAfter(17, GlowReefScene::kLoadDraws);
    auto scene = loadedScene();
    EXPECT_EQ(random01(), next) << "textures, meshes and lists draw nothing";
    EXPECT_TRUE(loadedInOrder({100, 200, 201, 202, 203, 500, 501, 502, 205, 600, 601, 602, 603}));
    for (int slot : {2, 4, 5, 6, 7}) EXPECT_GT(bank.meshes[slot].triangleCount, 0) << slot;
    EXPECT_TRUE(glIsList(1001));
    EXPECT_TRUE(glIsList(1003));
    EXPECT_EQ(scene->bubbles.capacity, 250);
    EXPECT_EQ(scene->bubbleTimer.interval, 0.014999999664723873);
}

// The glow texture is fed back into the next glow pass: both runs start from black.
void blackGlow() {
    const std::vector<unsigned char> black(256 * 256 * 3, 0);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(201));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
}

// Each run starts with a frame that settles the state the scene inherits from itself.
TEST_F(GlowReef, TheGlowPassStartsFromTheIdentityWhateverTheOffscreenContextHolds) {
    seedRandom(5);  // the same paths both times
    auto clean = loadedScene();
    renderAt(*clean, 2.95, 0.05);
    blackGlow();
    renderAt(*clean, 3.0, 0.05);
    const std::vector<unsigned char> expected = glowTexture(*clean);
    long lit = 0;
    for (unsigned char p : expected) lit += p > 30;
    EXPECT_GT(lit, 1000) << "the ring garden glows";

    seedRandom(5);
    auto other = loadedScene();
    renderAt(*other, 2.95, 0.05);
    beginOffscreen(&target);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.5, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);  // as the face glow leaves it
    endOffscreen(&target);
    blackGlow();
    renderAt(*other, 3.0, 0.05);
    EXPECT_EQ(glowTexture(*other), expected);
}

// Late in the wire ball its sparks and flakes leave texturing off: the echo quad must
// still add last frame's glow, not a flat colour. From a black glow texture the echo adds
// nothing, so the dark corners of the ball's picture stay dark (a flat echo would lift
// every red byte to 191 or more).
TEST_F(GlowReef, TheGlowEchoIsThePictureEvenAfterTheWireBall) {
    auto scene = loadedScene();
    renderAt(*scene, 43.4, 0.1);
    blackGlow();
    renderAt(*scene, 43.5, 0.1);
    long dark = 0;
    for (int p = 0; p < 256 * 256; ++p) dark += scene->readbackPixels[3 * p] < 96;
    EXPECT_GT(dark, 256 * 256 / 10) << "dark pixels in the glow pass at T 43.5";
}

TEST_F(GlowReef, AFrameDrawsTwoPerOverlayRowAndThreePerGrain) {
    auto scene = loadedScene();
    // T 100: no segment runs; three overlay layers of 255 rows take two draws each,
    // and the grain three.
    const double next = drawAfter(23, 3 * 510 + 3);
    renderAt(*scene, 100.0, 0.02);
    EXPECT_EQ(random01(), next);
}

// The overlay as one quad with a fragment program draws what its rows draw, fogged (three
// passes) or not (one multitextured pass): at 60 pixels high each pixel row spans four
// overlay rows and must take the one the rasteriser gives it, whose jitter shifts a noisy
// glow by several texels.
TEST_F(GlowReef, TheOverlayProgramDrawsWhatItsRowsDraw) {
    auto scene = loadedScene();
    if (scene->overlayPrograms[0] == 0) GTEST_SKIP() << "no fragment programs on this driver";
    std::vector<std::uint8_t> noise(256 * 256 * 3);
    std::uint32_t state = 99;
    for (std::uint8_t& b : noise) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const unsigned int programs[2] = {scene->overlayPrograms[0], scene->overlayPrograms[1]};
    const auto picture = [&](bool byProgram, bool fogged) {
        scene->overlayPrograms[0] = byProgram ? programs[0] : 0;
        scene->overlayPrograms[1] = byProgram ? programs[1] : 0;
        uploadTextureRGB(bank.textureName(201), 256, 256, noise.data());
        if (fogged) {
            blackFog(0.08, 24.0);
            glEnable(GL_FOG);
        } else {
            glDisable(GL_FOG);
        }
        seedRandom(7);
        renderAt(*scene, 100.0, 0.02, 1);  // the overlay and the grain only, tiled twice
        const std::vector<unsigned char> pixels = windowPixels();
        return pixels;
    };
    for (bool fogged : {false, true}) {
        const std::vector<unsigned char> rows = picture(false, fogged);
        const std::vector<unsigned char> quad = picture(true, fogged);
        int lit = 0, worst = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            lit += rows[i] > 16;
            worst = std::max(worst, std::abs(rows[i] - quad[i]));
        }
        EXPECT_GT(lit, static_cast<int>(rows.size()) / 4) << (fogged ? "fogged" : "clear") << ": the glow shows";
        EXPECT_LE(worst, 2) << (fogged ? "fogged" : "clear");
    }
    glDisable(GL_FOG);
    scene->overlayPrograms[0] = programs[0];
    scene->overlayPrograms[1] = programs[1];
}

TEST_F(GlowReef, FramesLeaveTheWindowCurrentWithBalancedStacks) {
    auto scene = loadedScene();
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            for (double T : {2.0, 10.0, 20.0, 41.0, 50.0, 65.0, 75.0, 90.0}) renderAt(*scene, T, 0.05, 3);
        },
        &target));
}

TEST_F(GlowReef, AMasterLevelOfZeroLeavesTheSceneUntouched) {
    auto scene = loadedScene();
    scene->clock = 4.0;
    double step = 0.5;
    FrameInfo info;
    info.masterLevel = 0.0;
    scene->render(&step, &target, &bank, &info);
    EXPECT_EQ(scene->clock, 4.0);
    EXPECT_EQ(scene->frameCount, 0);
    EXPECT_FALSE(scene->startEnvelope.triggered);
}

// What the header lists: texturing off under the black veil (T < 5), the trio's and
// the fish's fog, the fountain's off, and the glow pass's grain blending at T 67-71.
TEST_F(GlowReef, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    enum class Fog { Inherited, On, Off };
    struct Moment {
        double T;
        Fog fog;
        GLenum offscreenDestination;
    };
    const Moment moments[] = {
        {2.0, Fog::Inherited, GL_ONE},
        {45.0, Fog::On, GL_ONE},
        {68.0, Fog::On, GL_ONE_MINUS_SRC_ALPHA},
        {85.0, Fog::Off, GL_ONE},
    };
    for (const Moment& m : moments) {
        Table window = {
            enabled(GL_BLEND),
            blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
            boundFilmGrain(bank),
            disabled(GL_DEPTH_TEST),
            disabled(GL_LIGHTING),
            capability(GL_TEXTURE_2D, m.T >= 5.0),
            projection(45.0, 4.0 / 3.0, 0.04, 30.0),
        };
        if (m.fog == Fog::On) {
            window.push_back(enabled(GL_FOG));
            window.push_back(fog(GL_EXP2, 0.08));
        } else if (m.fog == Fog::Off) {
            window.push_back(disabled(GL_FOG));
        }
        const Table offscreen = {
            viewport(256, 256),
            projection(45.0, 4.0 / 3.0, 0.04, 30.0),
            enabled(GL_TEXTURE_2D),
            boundTexture(bank, 201),
            enabled(GL_BLEND),
            blendFunction(GL_SRC_ALPHA, m.offscreenDestination),
        };
        const auto frame = [&] { renderAt(*scene, m.T, 0.05); };
        EXPECT_TRUE(leavesBehind(window, offscreen, &target, frame)) << "T " << m.T;
    }
}

}  // namespace pipeline

// The sprite floor, tentacle trio, bubble fountain and tendril fish.
namespace segments {

using namespace scene_test;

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
class GlowReefWindow : public SceneTest<GlowReefScene, 5, false> {
protected:
    static void SetUpTestSuite() {
        SceneTest::SetUpTestSuite();
        if (scene != nullptr || !windowOpen()) return;  // the suites share it
        scene = new GlowReefScene();
        scene->load(&bank);
    }
    void SetUp() override {
        SceneTest::SetUp();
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
        renderScene(*scene, step);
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
    static GlowReefScene* scene;  // kept for the process, like the show's scenes
};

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

}  // namespace segments
