// What a capture says while it runs: the line's parts, and how often lines come on
// a terminal and in a log.

#include "shell/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Progress, Durations) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"}, {-3, "0:00"}, {7.9, "0:07"}, {59.99, "0:59"}, {60, "1:00"}, {751, "12:31"},
        {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {36000 * 3 + 5, "30:00:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDuration(c.seconds), c.text) << c.seconds;
}

TEST(Progress, Sizes) {
    struct Case {
        unsigned long long bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"}, {999, "999 bytes"}, {1000, "1.0 kB"}, {12345, "12.3 kB"}, {4600000, "4.6 MB"},
        {1234567890ULL, "1.2 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatSize(c.bytes), c.text) << c.bytes;
}

TEST(Progress, TheLine) {
    struct Case {
        ProgressState state;
        const char* line;
    } cases[] = {
        {{1, 1200, 0.05, true, 0.0}, "pre-roll 1/1200 (0%) at 0.05 s, 0:00 elapsed"},
        {{1, 1200, 0.05, true, 2.0}, "pre-roll 1/1200 (0%) at 0.05 s, 0.5 fps, 0:02 elapsed"},
        {{300, 1200, 5.0, false, 12.0}, "frame 300/1200 (25%) at 5.00 s, 25.0 fps, 0:12 elapsed, 0:36 left"},
        {{1200, 1200, 20.0, false, 10.0}, "frame 1200/1200 (100%) at 20.00 s, 120 fps, 0:10 elapsed, 0:00 left"},
        // A part of a second left is a second, not nothing.
        {{99, 100, 1.65, false, 9.9}, "frame 99/100 (99%) at 1.65 s, 10.0 fps, 0:09 elapsed, 0:01 left"},
        // A whole-show 1080p video: an hour's estimate.
        {{1884, 18840, 31.4, false, 360.0},
         "frame 1884/18840 (10%) at 31.40 s, 5.2 fps, 6:00 elapsed, 54:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatProgress(c.state), c.line);
    // Within 79 columns for the whole show at 60 fps, in its pre-roll, with hours spent and left.
    const std::string widest = formatProgress({18839, 18840, 313.99, true, 35999.0});
    EXPECT_LE(widest.size(), 79u) << widest;
}

// Everything a CaptureProgress writes, for frames at the given clock readings.
struct Captured {
    std::string text;
    int lines;
};

Captured run(CaptureProgress::Mode mode, long total, double secondsPerFrame, long preRoll = 0) {
    std::FILE* file = std::tmpfile();
    CaptureProgress progress(mode, file, "demo-capture", total, 100.0);
    for (long n = 1; n <= total; ++n) progress.frameDone(100.0 + n * secondsPerFrame, n, n / 10.0, n <= preRoll);
    progress.summary(100.0 + total * secondsPerFrame, total, total - preRoll, 2500000, "frames");
    const int lines = progress.linesWritten();
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return Captured{text, lines};
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Progress, ALogGetsPlainLinesEvery10SecondsOr5PercentAtMostOnceASecond) {
    // The first line comes after a second of work; then one whenever 10 s have passed
    // or another 5 % is done, but a second at least apart.
    struct Case {
        long total;
        double secondsPerFrame;
        int fewest, most;  // progress lines
    } cases[] = {
        {100, 0.001, 0, 0},      // a tenth of a second in all: only the summary
        {100, 0.05, 5, 5},       // 5 s: one a second, the 5 % steps come faster
        {1000, 0.2, 21, 21},     // 200 s: the first, then every 5 % (10 s apart)
        {3600, 1.0, 360, 380},   // an hour: every 10 s, and a line where a 5 % step falls between
    };
    for (const Case& c : cases) {
        const Captured r = run(CaptureProgress::Mode::Log, c.total, c.secondsPerFrame);
        const int lines = count(r.text, "demo-capture: frame ");
        EXPECT_GE(lines, c.fewest) << c.total << " frames at " << c.secondsPerFrame << " s";
        EXPECT_LE(lines, c.most) << c.total << " frames at " << c.secondsPerFrame << " s";
        EXPECT_EQ(r.lines, lines + 1);  // and the summary
        EXPECT_EQ(r.text.find('\r'), std::string::npos);
        EXPECT_EQ(count(r.text, "\n"), r.lines);
    }
}

TEST(Progress, ATerminalGetsOneLineRewrittenTwiceASecond) {
    const Captured r = run(CaptureProgress::Mode::Terminal, 100, 0.1, 20);  // 10 s
    // The first frame (0.1 s), then one each half second (0.6 ... 9.6 s), and the last.
    EXPECT_EQ(count(r.text, "\rframe ") + count(r.text, "\rpre-roll "), 21);
    // The first 20 frames, up to 2 s, are the pre-roll: the lines at 0.1, 0.6, 1.1 and 1.6 s.
    EXPECT_EQ(count(r.text, "\rpre-roll "), 4);
    EXPECT_EQ(count(r.text, "\n"), 1);  // only the summary ends a line
    const std::size_t summary = r.text.rfind("demo-capture: done: 100 frames rendered, 80 written in 0:10 (10.0 fps), "
                                             "2.5 MB in frames\n");
    ASSERT_NE(summary, std::string::npos) << r.text;
    // The progress line is wiped before the summary: blanks, then a carriage return.
    EXPECT_EQ(r.text[summary - 1], '\r');
    EXPECT_EQ(r.text[summary - 2], ' ');
}

TEST(Progress, AShorterLineCoversTheLongerOneBeforeIt) {
    std::FILE* file = std::tmpfile();
    CaptureProgress progress(CaptureProgress::Mode::Terminal, file, "demo-capture", 10, 0.0);
    progress.frameDone(1.0, 1, 0.1, true);   // "... (pre-roll) ..."
    progress.frameDone(2.0, 2, 0.2, false);  // shorter by the mark, longer by the time left
    progress.frameDone(3.0, 3, 0.3, false);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    std::size_t longest = 0;
    std::size_t start = 0;
    for (std::size_t at = text.find('\r', 1);; at = text.find('\r', at + 1)) {
        const std::size_t end = at == std::string::npos ? text.size() : at;
        const std::size_t length = end - start - 1;
        EXPECT_GE(length, longest) << text;  // each rewrite covers all of what was shown
        longest = std::max(longest, length);
        if (at == std::string::npos) break;
        start = at;
    }
}

TEST(Progress, QuietSaysNothing) {
    const Captured r = run(CaptureProgress::Mode::Quiet, 1000, 0.2);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.lines, 0);
}

}  // namespace
