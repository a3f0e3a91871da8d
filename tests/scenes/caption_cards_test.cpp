// Scene 10's arithmetic, without GL: which strip of the caption picture an event
// shows and how the darkening fades.
#include "scenes/caption_cards/caption_cards_scene.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptionCardsFrame, EachEventShowsItsStripCountedFromTheTop) {
    struct Case {
        int event;
        bool shown;
        double vLow, vHigh;
    };
    const Case cases[] = {
        {0, true, 1.0, 7.0 / 6.0},        // no event: the strip above the top edge
        {1, true, 5.0 / 6.0, 1.0},        // the top strip (t grows upwards)
        {3, true, 3.0 / 6.0, 4.0 / 6.0},
        {6, true, 0.0, 1.0 / 6.0},        // the bottom strip
        {7, false, 0.0, 0.0},             // above 6: nothing
        {11, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CaptionCardsScene scene;
        const double step = 0.02;
        scene.advance(&step, c.event);
        EXPECT_EQ(scene.frame.shown, c.shown) << "event " << c.event;
        EXPECT_EQ(scene.frame.b, c.event + 1);
        if (!c.shown) continue;
        EXPECT_NEAR(scene.frame.vLow, c.vLow, 1e-12) << "event " << c.event;
        EXPECT_NEAR(scene.frame.vHigh, c.vHigh, 1e-12) << "event " << c.event;
    }
}

TEST(CaptionCardsFrame, DarkeningHoldsFiveSecondsThenFadesOverTwoAndAHalf) {
    struct Case {
        double clockAfter;
        double darkening;
    };
    const Case cases[] = {{0.5, 0.75}, {5.0, 0.75}, {6.0, 0.45}, {6.25, 0.375}, {7.5, 0.0}, {20.0, 0.0}};
    for (const Case& c : cases) {
        CaptionCardsScene scene;
        scene.clock = c.clockAfter - 0.25;
        const double step = 0.25;
        scene.advance(&step, 2);
        EXPECT_DOUBLE_EQ(scene.clock, c.clockAfter);
        EXPECT_NEAR(scene.frame.darkening, c.darkening, 1e-12) << "clock " << c.clockAfter;
    }
}

}  // namespace
