// The timedemo's arithmetic without GL: which set a frame belongs to, how a shared
// frame's CPU, wall time and fragments go to its scenes, and the table's rows.
#include "shell/timedemo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TimedPart part(double cpuMs, double wallMs, double window, double offscreen, double fused) {
    TimedPart p;
    p.cpu = cpuMs / 1000.0;
    p.wall = wallMs / 1000.0;
    p.fragments[0] = window;
    p.fragments[1] = offscreen;
    p.fusedExtra = fused;
    return p;
}

TimedFrame frameOf(std::vector<int> active, int selector, TimedPart whole) {
    TimedFrame frame;
    setFrameScenes(active.data(), static_cast<int>(active.size()), selector, &frame);
    frame.whole = whole;
    return frame;
}

// The table a list of frames makes, as text.
std::string table(const std::vector<TimedFrame>& frames, const std::vector<TimedPart>& parts, bool fragments,
                  double rate) {
    std::FILE* file = std::tmpfile();
    if (!file) return "";
    writeTimedemoTable(file, frames, parts, fragments, rate);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

// The row whose name starts the line.
std::string rowOf(const std::string& text, const std::string& name) {
    for (const std::string& line : lines(text))
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() && line[name.size()] == ' ')
            return line;
    return "";
}

// The number after `word` in a row.
double after(const std::string& row, const std::string& word) {
    const std::size_t at = row.find(" " + word + " ");
    return at == std::string::npos ? -1.0 : std::stod(row.substr(at + word.size() + 2));
}

}  // namespace

// Each scene its measured part; the frame's rest (shell and measuring) in proportion to
// the parts, each measure apart; a frame of one scene whole; an unmeasured shared frame
// nobody's; the selected scene alone whatever the timeline says.
TEST(Timedemo, AttributesAFrameToItsScenesByTheirMeasuredParts) {
    struct Case {
        const char* what;
        std::vector<int> active;
        int selector;
        TimedPart whole;
        std::vector<TimedPart> parts;  // empty: not measured
        bool attributed;
        std::vector<int> scenes;
        std::vector<double> cpuMs, wallMs, window, offscreen, fused;
    };
    const Case cases[] = {
        {"one scene, unmeasured", {5}, -1, part(40, 30, 2e6, 1e5, 3e5), {}, true, {5},
         {40}, {30}, {2e6}, {1e5}, {3e5}},
        {"one scene, measured: the rest is its own", {5}, -1, part(40, 30, 2e6, 1e5, 3e5),
         {part(36, 27, 2e6, 1e5, 3e5)}, true, {5}, {40}, {30}, {2e6}, {1e5}, {3e5}},
        {"two scenes: 4 ms of rest split 1:3", {7, 8}, -1, part(44, 22, 4e6, 0, 1e6),
         {part(10, 5, 1e6, 0, 0), part(30, 15, 3e6, 0, 1e6)}, true, {7, 8},
         {11, 33}, {5.5, 16.5}, {1e6, 3e6}, {0, 0}, {0, 1e6}},
        {"three scenes, one drawing nothing", {2, 3, 4}, -1, part(60, 50, 5e6, 2e6, 0),
         {part(20, 10, 3e6, 2e6, 0), part(0, 0, 0, 0, 0), part(30, 30, 1e6, 0, 0)}, true, {2, 3, 4},
         {24, 0, 36}, {12.5, 0, 37.5}, {3.75e6, 0, 1.25e6}, {2e6, 0, 0}, {0, 0, 0}},
        {"no part has any: the rest split equally", {2, 3}, -1, part(10, 10, 0, 0, 0),
         {part(0, 0, 0, 0, 0), part(0, 0, 0, 0, 0)}, true, {2, 3}, {5, 5}, {5, 5}, {0, 0}, {0, 0}, {0, 0}},
        {"shared and unmeasured: no scene's", {2, 3, 4}, -1, part(60, 50, 0, 0, 0), {}, false, {2, 3, 4},
         {}, {}, {}, {}, {}},
        {"the selected scene alone", {2, 3, 4}, 4, part(25, 20, 1e6, 0, 0), {}, true, {4},
         {25}, {20}, {1e6}, {0}, {0}},
    };
    for (const Case& c : cases) {
        TimedFrame frame = frameOf(c.active, c.selector, c.whole);
        ASSERT_EQ(frame.sceneCount, static_cast<int>(c.scenes.size())) << c.what;
        for (int i = 0; i < frame.sceneCount; ++i) EXPECT_EQ(frame.scenes[i], c.scenes[i]) << c.what;
        TimedPart shares[kSceneCount];
        const bool attributed = attributeFrame(frame, c.parts.empty() ? nullptr : c.parts.data(), shares);
        ASSERT_EQ(attributed, c.attributed) << c.what;
        if (!attributed) continue;
        for (int i = 0; i < frame.sceneCount; ++i) {
            EXPECT_NEAR(shares[i].cpu * 1000.0, c.cpuMs[i], 1e-9) << c.what << ", scene " << c.scenes[i];
            EXPECT_NEAR(shares[i].wall * 1000.0, c.wallMs[i], 1e-9) << c.what << ", scene " << c.scenes[i];
            EXPECT_NEAR(shares[i].fragments[0], c.window[i], 1e-6) << c.what << ", scene " << c.scenes[i];
            EXPECT_NEAR(shares[i].fragments[1], c.offscreen[i], 1e-6) << c.what << ", scene " << c.scenes[i];
            EXPECT_NEAR(shares[i].fusedExtra, c.fused[i], 1e-6) << c.what << ", scene " << c.scenes[i];
        }
    }
}

// A stretch of the show: scene 1 alone, then 1 and 10 together (measured), then 2 alone.
// Rows per set hold whole frames; rows per scene their shares, and only where measured.
TEST(Timedemo, TheTableHasRowsPerSetAndPerScenePartAndCountsFusedLayersInTheEfficiency) {
    std::vector<TimedFrame> frames;
    std::vector<TimedPart> parts;
    for (int n = 0; n < 2; ++n) frames.push_back(frameOf({1}, -1, part(10, 8, 1e6, 0, 1e6)));
    for (int n = 0; n < 2; ++n) {
        TimedFrame shared = frameOf({1, 10}, -1, part(20, 16, 3e6, 1e6, 0));
        shared.firstPart = static_cast<int>(parts.size());
        parts.push_back(part(15, 12, 2e6, 1e6, 0));
        parts.push_back(part(5, 4, 1e6, 0, 0));
        frames.push_back(shared);
    }
    frames.push_back(frameOf({2}, -1, part(30, 24, 3e6, 0, 0)));

    // 200 Mpix per CPU-second: 1 Mpix takes 5 ms at the probed rate.
    const std::string counted = table(frames, parts, true, 2e8);
    const std::vector<std::string> rows = lines(counted);
    ASSERT_GE(rows.size(), 1u);
    EXPECT_NE(rows[0].find("frames"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("a fused pass: each layer's pixels"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("scene (its part), set (whole)"), std::string::npos) << rows[0];

    // Scene 1: two frames of 10 ms with 2 layer-Mpix (1 of them fused) and two parts of
    // 15 ms with 3 Mpix.
    const std::string lake = rowOf(counted, "scene 1, lake");
    ASSERT_NE(lake, "") << counted;
    EXPECT_NE(lake.find("      4 frames"), std::string::npos) << lake;
    EXPECT_DOUBLE_EQ(after(lake, "mean"), 12.5) << lake;
    EXPECT_NE(lake.find("2.50 Mpix (offscreen  0.50, fused + 0.50)"), std::string::npos) << lake;
    EXPECT_DOUBLE_EQ(after(lake, "efficiency"), 100.0) << lake;
    const std::string captions = rowOf(counted, "scene 10, caption cards");
    EXPECT_NE(captions.find("      2 frames"), std::string::npos) << captions;
    EXPECT_DOUBLE_EQ(after(captions, "mean"), 5.0) << captions;

    const std::string together = rowOf(counted, "set 1+10");
    EXPECT_NE(together.find("      2 frames"), std::string::npos) << together;
    EXPECT_DOUBLE_EQ(after(together, "mean"), 20.0) << together;
    EXPECT_DOUBLE_EQ(after(together, "efficiency"), 100.0) << together;  // 4 Mpix, 20 ms
    // Where the set's time goes: each scene's part of its frames, after the set's row.
    const std::string lakePart = rowOf(counted, "set 1+10: scene 1");
    const std::string captionsPart = rowOf(counted, "set 1+10: scene 10");
    EXPECT_DOUBLE_EQ(after(lakePart, "mean"), 15.0) << counted;
    EXPECT_NE(lakePart.find("3.00 Mpix (offscreen  1.00, fused + 0.00)"), std::string::npos) << lakePart;
    EXPECT_DOUBLE_EQ(after(captionsPart, "mean"), 5.0) << counted;
    EXPECT_NE(counted.find(together + "\n" + lakePart + "\n" + captionsPart + "\n"), std::string::npos) << counted;
    EXPECT_EQ(rowOf(counted, "set 1: scene 1"), "") << "a set of one scene is its row already";
    // Scene 1 alone: 2 layer-Mpix in 10 ms is the probe's rate; drawn fragments alone would be half.
    EXPECT_DOUBLE_EQ(after(rowOf(counted, "set 1"), "mean"), 10.0) << counted;
    EXPECT_DOUBLE_EQ(after(rowOf(counted, "set 1"), "efficiency"), 100.0) << counted;
    EXPECT_DOUBLE_EQ(after(rowOf(counted, "set 2"), "mean"), 30.0) << counted;
    EXPECT_DOUBLE_EQ(after(rowOf(counted, "set 2"), "efficiency"), 50.0) << counted;
    const std::string show = rowOf(counted, "show");
    EXPECT_NE(show.find("      5 frames"), std::string::npos) << show;
    EXPECT_DOUBLE_EQ(after(show, "mean"), 18.0) << show;
    EXPECT_NE(rowOf(counted, "set 1").find("fused + 1.00"), std::string::npos) << counted;
    EXPECT_NE(counted.find("fill rate (full-screen textured additive quads, same run): 200.0 Mpix"), std::string::npos);

    // Plain: the sets and the show, no scene rows (their parts were not measured), and a
    // header saying where they are.
    const std::string plain = table(frames, {}, false, 0.0);
    EXPECT_NE(lines(plain)[0].find("rows per scene: with --fragments"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("scene 1, lake"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Mpix"), std::string::npos) << plain;
    EXPECT_DOUBLE_EQ(after(rowOf(plain, "set 1+10"), "mean"), 20.0) << plain;
    EXPECT_EQ(lines(plain).size(), 5u) << plain;  // header, three sets, the show: no parts
}
