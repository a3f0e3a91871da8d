#include "shell/timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lookups are stateful (new-event flag), so each case is a sequence of times
// looked up in order on a fresh timeline, with what each lookup must report.
struct LookupStep {
    double t;
    int number;
    bool isNew;
};

struct LookupCase {
    const char* name;
    std::vector<LookupStep> steps;
};

class LookupEvent : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupEvent, ReportsNumberAndNewFlag) {
    Timeline t;
    t.buildTimeline();
    for (const LookupStep& step : GetParam().steps) {
        const EventLookup result = t.lookupEvent(step.t);
        EXPECT_EQ(result.number, step.number) << "t = " << step.t;
        EXPECT_EQ(result.isNew, step.isNew) << "t = " << step.t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupEvent,
    ::testing::Values(
        // Events 5 (11) and 6 (2) overlap: the later entry in the table wins.
        LookupCase{"overlap_later_entry_wins", {{47.8, 2, true}, {47.9, 2, false}}},
        // 101.395 lies in both event 12 and event 13 (both number 9); 13 wins and is new.
        LookupCase{"overlap_12_13_reported_new", {{101.0, 9, true}, {101.2, 9, false}, {101.395, 9, true},
                                                  {101.396, 9, false}}},
        // Gaps report "new" on every call; the entry after the gap is new once.
        LookupCase{"gap_then_entry", {{10.0, 0, true}, {10.1, 0, true}, {17.087, 11, true}, {20.0, 11, false},
                                      {28.6, 0, true}, {32.3, 11, true}, {33.0, 11, false}}},
        // Re-entering the same entry after a gap is not new (the last index is kept).
        LookupCase{"reenter_same_entry", {{20.0, 11, true}, {29.0, 0, true}, {20.0, 11, false}}},
        // Consecutive entries with the same number each count as new.
        LookupCase{"run_of_nines", {{94.0, 9, true}, {95.0, 9, false}, {96.0, 9, true}}},
        // Both ends of an event are inside it.
        LookupCase{"closed_interval", {{215.205, 20, true}, {216.64, 20, false}, {216.641, 0, true}}},
        LookupCase{"before_everything", {{0.0, 0, true}, {-5.0, 0, true}}}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

struct ActiveCase {
    double t;
    std::vector<int> scenes;
};

class ActiveScenes : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveScenes, ListsScenesInRenderOrder) {
    Timeline t;
    t.buildTimeline();
    t.activeScenesAt(GetParam().t);
    std::vector<int> got(t.activeScenes, t.activeScenes + t.activeCount);
    EXPECT_EQ(got, GetParam().scenes) << "t = " << GetParam().t;
    for (int i = t.activeCount; i < kSceneCount; ++i) EXPECT_EQ(t.activeScenes[i], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActiveScenes,
                         ::testing::Values(ActiveCase{0.0, {0}}, ActiveCase{31.9, {0, 1}}, ActiveCase{60.0, {1, 10}},
                                           ActiveCase{62.2, {1, 2, 10}}, ActiveCase{100.0, {2, 3}},
                                           ActiveCase{120.0, {2, 4, 3}}, ActiveCase{123.2, {3, 4}},
                                           ActiveCase{123.5, {3, 4, 5}}, ActiveCase{215.1, {5, 6}},
                                           ActiveCase{270.0, {7, 8}}, ActiveCase{300.0, {9, 8}},
                                           ActiveCase{310.0, {9}}, ActiveCase{400.0, {9}},
                                           ActiveCase{-1.0, {}}));

TEST(Timeline, BuildSetsCountsScalesAndResetsLookup) {
    Timeline t;
    t.buildTimeline();
    EXPECT_EQ(t.eventCount, 55);
    EXPECT_EQ(t.lastEventIndex, -1);
    // Single-precision scales widened to double, not the decimal doubles.
    EXPECT_EQ(t.timeScales[0], static_cast<double>(0.993f));
    EXPECT_NE(t.timeScales[0], 0.993);
    EXPECT_EQ(t.timeScales[4], 0.922);
    EXPECT_EQ(t.timeScales[9], static_cast<double>(1.05f));
    t.lookupEvent(20.0);
    EXPECT_EQ(t.lastEventIndex, 0);
    t.buildTimeline();
    EXPECT_EQ(t.lastEventIndex, -1);
}

}  // namespace
