// The play position across a device that fails: the silent clock takes over where
// the device had got to, so the sync neither jumps back nor stalls; the position
// never goes backwards and stops at the sound's length.

#include "platform/play_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr double kRate = 1000.0;  // frames a second: positions read as milliseconds
constexpr double kLength = 10000.0;

// One step of a run: at `now` the device reports `device` frames played (ignored
// once silent), or fails having played `device` frames; the position expected.
struct Step {
    double now;
    double device;
    bool fails;
    std::uint64_t expected;
};

struct PlayRun {
    const char* label;
    bool silentStart;
    std::vector<Step> steps;
};

TEST(PlayClock, FollowsTheDeviceAndTakesOverWhereItFailed) {
    const PlayRun runs[] = {
        {"a silent start runs on the clock from the start of play",
         true,
         {{100.0, 0, false, 0}, {100.5, 0, false, 500}, {103.25, 0, false, 3250}}},
        {"a device is followed, and a step back of it is not",
         false,
         {{100.1, 90, false, 90}, {100.2, 210, false, 210}, {100.3, 200, false, 210}, {100.4, 400, false, 400}}},
        {"a failure mid-play goes on from what the device had played",
         false,
         {{101.0, 1000, false, 1000}, {102.0, 1800, true, 1800}, {102.5, 0, false, 2300}, {104.0, 0, false, 3800}}},
        {"a failure whose device tells less than it did goes on from the last position",
         false,
         {{101.0, 1000, false, 1000}, {101.5, 0, true, 1000}, {102.0, 0, false, 1500}}},
        {"a feeder that never started: the clock from where play began",
         false,
         {{100.0, 0, true, 0}, {101.0, 0, false, 1000}}},
        {"the position stops at the sound's length, on the device and on the clock",
         false,
         {{105.0, 12000, false, 10000}, {106.0, 9000, true, 10000}, {120.0, 0, false, 10000}}},
        {"a clock read before play began gives the start, not less",
         true,
         {{99.0, 0, false, 0}, {100.001, 0, false, 1}}},
    };
    for (const PlayRun& run : runs) {
        SCOPED_TRACE(run.label);
        platform::PlayClock clock;
        platform::startPlayClock(&clock, kRate, kLength, run.silentStart, 100.0);
        for (const Step& step : run.steps) {
            SCOPED_TRACE(step.now);
            if (step.fails) platform::fallBackToSilence(&clock, step.device, step.now);
            EXPECT_EQ(platform::playClockPosition(&clock, step.device, step.now), step.expected);
        }
    }
}

// Starting again forgets the last run: its position is no floor for the next.
TEST(PlayClock, AStartForgetsThePreviousPlay) {
    platform::PlayClock clock;
    platform::startPlayClock(&clock, kRate, kLength, false, 0.0);
    EXPECT_EQ(platform::playClockPosition(&clock, 5000, 5.0), 5000u);
    platform::fallBackToSilence(&clock, 5000, 5.0);
    platform::startPlayClock(&clock, kRate, kLength, false, 10.0);
    EXPECT_EQ(platform::playClockPosition(&clock, 30, 10.03), 30u);
}

}  // namespace
