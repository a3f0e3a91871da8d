/*
 * Runs the timer in whole frames: elapsed time is added, the guard is re-armed and ticks are
 * drained until one returns false. The timer emits while its accumulated time is above zero and
 * takes one interval off per emission, so a frame ends at or below zero and the next one starts
 * from that debt. The guard counts the successful calls down and ends a frame that would emit more
 * than 5000 times, leaving the unspent time in place.
 */
#include "toolkit/emit_timer.h"

#include <gtest/gtest.h>

namespace {

// One frame as the owners run it: add the time, re-arm the guard, tick until false.
int runFrame(EmitTimer& timer, double elapsed) {
    timer.accumulated += elapsed;
    // A new timer has guard 0, at which tick() returns false even with time waiting, so without
    // this the first frame would emit nothing.
    timer.guard = 5000;
    int emitted = 0;
    while (timer.tick()) ++emitted;
    return emitted;
}

struct FrameCase {
    const char* name;
    double interval;
    double start;
    double elapsed;
    int emissions;
    double left;
};

class EmitFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EmitFrames, EmitsAndCarriesTheRest) {
    const FrameCase& c = GetParam();
    EmitTimer timer;
    timer.interval = c.interval;
    timer.accumulated = c.start;
    EXPECT_EQ(runFrame(timer, c.elapsed), c.emissions) << c.name;
    EXPECT_NEAR(timer.accumulated, c.left, 1e-9) << c.name;
}

// Seven intervals of the rounded value differ from seven of 0.015 by about 2.3e-9, more than the
// 1e-9 tolerance, so the expected remainders are built from this same constant.
const double kScene5 = static_cast<double>(0.015f);  // the intervals are single-precision constants

INSTANTIATE_TEST_SUITE_P(
    Cases, EmitFrames,
    ::testing::Values(FrameCase{"tenth_of_a_second_at_0_015", kScene5, 0.0, 0.1, 7, 0.1 - 7 * kScene5},
                      FrameCase{"debt_is_paid_first", kScene5, 0.1 - 7 * kScene5, 0.1, 7, 0.2 - 14 * kScene5},
                      FrameCase{"zero_frame_from_zero", kScene5, 0.0, 0.0, 0, 0.0},
                      FrameCase{"negative_stays_silent", 0.02, -0.05, 0.03, 0, -0.02},
                      FrameCase{"any_positive_time_grants_one", 0.02, 0.0, 1e-9, 1, 1e-9 - 0.02},
                      FrameCase{"guard_caps_a_frame", 0.01, 0.0, 1000.0, 5000, 1000.0 - 5000 * 0.01}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(EmitTimer, StartsEmptyAndHalted) {
    EmitTimer timer;
    EXPECT_EQ(timer.accumulated, 0.0);
    EXPECT_EQ(timer.guard, 0);
}

TEST(EmitTimer, The5001stCallOfAFrameFailsAndRearms) {
    EmitTimer timer;
    timer.interval = 0.001;
    timer.accumulated = 100.0;
    timer.guard = 5000;
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(timer.tick()) << i;
    EXPECT_EQ(timer.guard, 0);
    EXPECT_FALSE(timer.tick());
    EXPECT_EQ(timer.guard, 5000);
    EXPECT_NEAR(timer.accumulated, 95.0, 1e-9);
}

TEST(EmitTimer, LongRunRateIsOnePerInterval) {
    EmitTimer timer;
    timer.interval = static_cast<double>(0.052f);
    int total = 0;
    // Uneven frames; the carried time keeps the total right.
    for (int frame = 0; frame < 1000; ++frame) total += runFrame(timer, frame % 3 == 0 ? 0.031 : 0.007);
    // Of the frames 0 to 999, 334 are multiples of 3: 10.354 + 4.662 = 15.016, about 288.8
    // intervals of 0.052.
    const double elapsed = 334 * 0.031 + 666 * 0.007;
    EXPECT_NEAR(total, elapsed / timer.interval, 1.0);
    EXPECT_GT(timer.accumulated, -timer.interval);
    EXPECT_LE(timer.accumulated, 0.0);
}

}  // namespace
