// The fixed-step frame sources: the clock is what the capture set, and the music's
// position follows it only once the music starts, for the whole show with music.
#include "shell/fixed_clock.h"
#include "shell/registry.h"
#include "shell/window.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedClock, PositionFollowsTheClockOnlyForTheWholeShowWithMusic) {
    struct Case {
        int selector;
        bool music;
        unsigned expected;  // at 2.5 s, after the music started
    };
    const Case cases[] = {{-1, true, 110250}, {-1, false, 0}, {3, true, 0}};
    const int selectorBefore = sceneSelector;
    const bool musicBefore = musicEnabled;
    for (const Case& c : cases) {
        sceneSelector = c.selector;
        musicEnabled = c.music;
        const FrameSources sources = fixedClockSources();
        fixedClockTime = 2.5;
        EXPECT_EQ(sources.readClock(), 2.5);
        EXPECT_EQ(sources.getPosition(0), 0u) << "nothing plays before the music starts";
        sources.startMusic();
        EXPECT_EQ(sources.getPosition(0), c.expected) << "selector " << c.selector << ", music " << c.music;
        EXPECT_EQ(sources.getPosition(1), 0u) << "only channel 0 plays";
        EXPECT_EQ(sources.getFrequency(0), 44100);
        int x = 0, y = 0;
        sources.getCursorPos(&x, &y);
        EXPECT_EQ(x, 400);
        EXPECT_EQ(y, 300);
    }
    sceneSelector = selectorBefore;
    musicEnabled = musicBefore;
}

}  // namespace
