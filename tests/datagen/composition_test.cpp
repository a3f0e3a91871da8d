// The score, before it is played: its beat grid, an accent on every sync event
// with room around it, and sections that follow the scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "composition.h"
#include "shell/score.h"

namespace {

const std::vector<music::ScoreNote>& score() {
    static const std::vector<music::ScoreNote> notes = music::compose();
    return notes;
}

std::vector<music::ScoreNote> accents() {
    std::vector<music::ScoreNote> out;
    for (const music::ScoreNote& n : score())
        if (n.accent) out.push_back(n);
    return out;
}

}  // namespace

TEST(Composition, TheBeatNeverLurches) {
    // Anchoring the grid at the events must not bend the tempo audibly.
    for (double t = 0.5; t < music::finalChordTime(); t += 0.25) {
        const double bpm = music::bpmAt(t);
        ASSERT_GT(bpm, 124.5) << "at " << t << " s";
        ASSERT_LT(bpm, 128.5) << "at " << t << " s";
    }
}

TEST(Composition, EveryEventStartsAnAccent) {
    const std::vector<music::ScoreNote> a = accents();
    for (int e = 0; e < kEventCount; ++e) {
        const double t = kShowSyncEvents[e].start;
        const bool found = std::any_of(a.begin(), a.end(), [t](const music::ScoreNote& n) { return std::fabs(n.time - t) < 1e-9; });
        EXPECT_TRUE(found) << "no accent at event " << e << " (" << t << " s)";
        EXPECT_DOUBLE_EQ(music::accentTime(static_cast<size_t>(e)), t);
    }
    for (const music::ScoreNote& n : a) {
        const bool onEvent = std::any_of(std::begin(kShowSyncEvents), std::end(kShowSyncEvents),
                                         [&n](const SyncEvent& e) { return std::fabs(e.start - n.time) < 1e-9; });
        EXPECT_TRUE(onEvent) << "an accent at " << n.time << " s where there is no event";
    }
}

TEST(Composition, OtherVoicesLeaveTheAccentsRoom) {
    // Nothing starts within 30 ms after an accent or in the 100 ms before one,
    // unless it starts with it; and no part is struck twice at once.
    const std::vector<music::ScoreNote> a = accents();
    int crowding = 0;
    for (const music::ScoreNote& n : score()) {
        if (n.accent) continue;
        for (const music::ScoreNote& hit : a) {
            const double dt = n.time - hit.time;
            const bool together = std::fabs(dt) < 0.001;
            if ((!together && dt > -0.100 && dt < 0.030) || (together && n.part == hit.part)) {
                if (++crowding <= 10)
                    ADD_FAILURE() << "part " << static_cast<int>(n.part) << " at " << n.time << " s, "
                                  << 1000.0 * dt << " ms from the accent at " << hit.time << " s";
            }
        }
    }
    EXPECT_EQ(crowding, 0);
}

TEST(Composition, OnBeatNotesOfTheGridLandOnTheAccents) {
    // The accents are on the grid, not beside it: the kick of a groove bar that
    // holds an event is the accent's own, at the same sample.
    for (int e : {1, 10, 21, 42, 33}) {
        const double t = kShowSyncEvents[e].start;
        int together = 0;
        for (const music::ScoreNote& n : score()) together += !n.accent && std::fabs(n.time - t) < 1e-6;
        EXPECT_GT(together, 0) << "no other voice on the beat of event " << e;
    }
}

TEST(Composition, SectionsFollowTheScenes) {
    const std::vector<music::SectionInfo> s = music::sections();
    ASSERT_GE(s.size(), 5u);
    std::set<std::string> names;
    for (size_t i = 0; i < s.size(); ++i) {
        names.insert(s[i].name);
        EXPECT_LT(s[i].start, s[i].end);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(s[i].start, s[i - 1].end) << s[i].name << " does not follow on";
        }
    }
    EXPECT_EQ(names.size(), s.size());
    EXPECT_DOUBLE_EQ(s.front().start, 0.0);
    // Where a scene opens, a section opens (within a bar or so of the picture).
    struct Opening {
        const char* section;
        int scene;
        double within;
    };
    const Opening openings[] = {{"lake", 1, 1.0}, {"peak", 3, 1.5}, {"reef", 5, 1.0},
                                {"tunnel", 6, 0.5}, {"pool", 7, 2.6}, {"finale", 9, 2.2}};
    for (const Opening& o : openings) {
        const auto it = std::find_if(s.begin(), s.end(), [&o](const music::SectionInfo& x) { return o.section == std::string(x.name); });
        ASSERT_NE(it, s.end()) << o.section;
        EXPECT_NEAR(it->start, kShowSceneWindows[o.scene].start, o.within) << o.section;
    }
    // The last chord has died away before the show ends.
    EXPECT_LT(music::finalChordTime() + 7.0, 313.5);
}
