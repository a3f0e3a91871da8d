/*
 * Loads the scene on a real GL context and checks its random offsets, its pixels and the state it
 * leaves behind. The pixel tests paint the window white, render one frame at a chosen clock and
 * event, then look for the smallest byte read back, since the caption can only darken what is
 * already there. The state tests depend on the fixture switching blending off first. Tests of the
 * offsets reseed the shared generator so that the load sees a known sequence.
 */
#include "scenes/caption_cards/caption_cards_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace scene_test;

// Each test starts with blending and the depth test off.
class CaptionCards : public SceneTest<CaptionCardsScene, 10, false, false> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A frame with a caption leaves blending enabled, so without this reset the check that an
        // event above 6 leaves it off could fail after another test on the same context.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
};

std::vector<unsigned char> framePixels() { return windowPixels(); }

void clearWhite() {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Renders one frame of a scene whose clock stands at `clock`, under event `event`.
void renderAt(CaptionCardsScene& scene, double clock, int event) {
    scene.setClock(&clock);
    FrameInfo info;
    info.eventNumber = event;
    // The step is added to the clock before the frame is worked out, so a step of 0.0 keeps the
    // frame at exactly `clock`.
    CaptionCards::renderScene(scene, 0.0, info);
}

TEST_F(CaptionCards, LoadDrawsTheOffsetsYThenXFromTheSharedGenerator) {
    seedRandom(5);
    // Two draws for each of twenty offsets, plus one more to compare with the draw that follows
    // load.
    std::vector<double> draws(41);
    for (double& d : draws) d = random01();
    seedRandom(5);
    CaptionCardsScene scene;
    scene.load(&bank);
    // y = 0.7 r1, x = 60 r2 - 30, worked from the generator seeded with 5.
    struct Offset {
        int i;
        double x, y;
    };
    const Offset offsets[] = {{0, 22.540055544, 0.001153600}, {7, -22.113406781, 0.009100620},
                              {19, -5.767082736, 0.055180517}};
    for (const Offset& o : offsets) {
        EXPECT_NEAR(scene.cardOffsets[o.i].x, o.x, 1e-8) << o.i;
        EXPECT_NEAR(scene.cardOffsets[o.i].y, o.y, 1e-8) << o.i;
        EXPECT_EQ(scene.cardOffsets[o.i].z, 0.0);
    }
    EXPECT_EQ(random01(), draws[40]) << "exactly forty draws";
    EXPECT_NE(bank.textures[20900], 0u) << "the caption strips sit in scene 10's range";
    EXPECT_EQ(scene.clock, 0.0);
}

TEST_F(CaptionCards, EventsAboveSixDrawNothing) {
    CaptionCardsScene scene;
    scene.load(&bank);
    clearWhite();
    renderAt(scene, 1.0, 8);
    const std::vector<unsigned char> pixels = framePixels();
    // A minimum of 255 means that no byte of the white window was darkened.
    EXPECT_EQ(*std::min_element(pixels.begin(), pixels.end()), 255);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "no state beyond the clear colour and projection";
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    // clearWhite set alpha to 1, so a 0 here shows that the scene set its own clear colour even
    // without drawing.
    EXPECT_EQ(clear[3], 0.0f);
}

TEST_F(CaptionCards, CardsDarkenAndFadeOutFromFiveSeconds) {
    CaptionCardsScene scene;
    scene.load(&bank);
    struct Moment {
        double clock;
        bool darkens;
    };
    // The darkening holds until 5 and reaches zero at 7.5; 9.0 checks that it stays there.
    const Moment moments[] = {{0.5, true}, {4.0, true}, {7.5, false}, {9.0, false}};
    for (int event = 1; event <= 6; ++event) {
        for (const Moment& moment : moments) {
            clearWhite();
            renderAt(scene, moment.clock, event);
            const std::vector<unsigned char> pixels = framePixels();
            const unsigned char darkest = *std::min_element(pixels.begin(), pixels.end());
            if (moment.darkens) {
                EXPECT_LT(darkest, 200) << "event " << event << " at " << moment.clock;
            } else {
                EXPECT_EQ(darkest, 255) << "event " << event << " at " << moment.clock;
            }
        }
    }
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // After 24 frames, a push without its pop would have left the stack deeper than 1.
    EXPECT_EQ(depth, 1);
}

// What the header lists, with a caption (event 0 shows the strip above the top edge)
// and without one (events above 6).
TEST_F(CaptionCards, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    CaptionCardsScene scene;
    scene.load(&bank);
    const Table always = {enabled(GL_TEXTURE_2D), clearColour(1.0, 1.0, 1.0, 0.0), projection(80.0, 1.0, 0.1, 60.0)};
    const Table caption = {enabled(GL_BLEND), blendFunction(GL_ZERO, GL_ONE_MINUS_SRC_COLOR), disabled(GL_FOG),
                           boundTexture(bank, 900)};
    for (int event : {0, 8}) {
        Table window = always;
        // Event 0 adds the caption's rows; event 8 is held to the common ones alone.
        if (event <= 6) window.insert(window.end(), caption.begin(), caption.end());
        const auto frame = [&] { renderAt(scene, 1.0, event); };
        EXPECT_TRUE(leavesBehind(window, {}, nullptr, frame)) << "event " << event;
    }
}

}  // namespace
