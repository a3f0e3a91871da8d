// demo-capture's options and plan without rendering or files: what a command line
// renders, what it writes (or times) and which frames, and what it refuses, with the
// line that says so, before anything is read.

#include "shell/capture_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Read {
    int status;
    CaptureOptions options;
    std::string out, err;
};

Read read(const std::string& line) {
    std::vector<std::string> storage = {"demo-capture"};
    std::istringstream in(line);
    for (std::string word; in >> word;) storage.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    Read result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.status = readCaptureOptions(static_cast<int>(storage.size()), argv.data(), &result.options);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

// The times of the frames a run writes, "%.3f" each, space-separated.
std::string writtenTimes(const CaptureOptions& options) {
    std::string times;
    const long rendered = planCapture(options).rendered;
    for (long n = 1; n <= rendered; ++n) {
        const double time = frameTime(n, options.fps);
        if (!writesFrame(n, time, options)) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s%.3f", times.empty() ? "" : " ", time);
        times += text;
    }
    return times;
}

TEST(CapturePlan, WhatARunRendersAndWrites) {
    struct Case {
        const char* line;
        long rendered, written;
        const char* times;  // of the frames written ("" where there are too many to list)
        const char* says;   // on stderr, before rendering ("" for nothing)
    };
    const Case cases[] = {
        // The pre-roll before --from is rendered, not written.
        {"--from 1 --to 1.5 --fps 8 --every 2 --out f", 12, 3, "1.000 1.250 1.500", ""},
        {"--to 1 --fps 8 --every 4 --out f", 8, 2, "0.500 1.000", ""},
        // The first frame at or after each moment, in time order; the run ends with the last.
        {"--at 0.5,0.3,1.01 --fps 8 --out f", 9, 3, "0.375 0.500 1.125", ""},
        {"--at 0 --fps 4 --out f", 1, 1, "0.250", ""},
        // A moment past the show's last frame is named and dropped, and stretches nothing.
        {"--at 1,400 --fps 4 --out f", 5, 1, "1.000", "--at 400: past the end of the show"},
        // The timedemo times every frame of its range, up to the show's end.
        {"--to 1 --fps 10 --bench", 10, 10, "", ""},
        {"--scene 10 --from 313 --fps 10 --bench", 3141, 12, "", ""},
        // Frames and a video from one run.
        {"--to 0.5 --fps 8 --out f --video v.mp4", 4, 4, "0.125 0.250 0.375 0.500", ""},
        // The whole show at 1 fps: frame 314 is the first past its length.
        {"--fps 1 --every 100 --out f", 315, 3, "100.000 200.000 300.000", ""},
    };
    for (const Case& c : cases) {
        const Read r = read(c.line);
        ASSERT_EQ(r.status, kCaptureGoesAhead) << c.line << ": " << r.err;
        const CapturePlan plan = planCapture(r.options);
        EXPECT_EQ(plan.rendered, c.rendered) << c.line;
        EXPECT_EQ(plan.written, c.written) << c.line;
        if (*c.times) {
            EXPECT_EQ(writtenTimes(r.options), c.times) << c.line;
        }
        if (*c.says) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.line;
        }
        EXPECT_EQ(r.out, "") << c.line;
    }
}

TEST(CapturePlan, WhatIsRefusedBeforeAnythingIsRead) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"--to 0 --out f", "no frame to write from 0 s to 0 s, at 60 fps keeping one frame in 1"},
        {"--to 1 --fps 10 --every 11 --out f", "no frame to write"},
        {"--from 400 --out f", "no frame to write from 400 s to the end of the show (314 s)"},
        {"--from 400 --bench", "no frame to time"},
        {"--at 400 --out f", "no frame to write"},
        {"--from 2 --to 1 --out f", "bad value for --to: '1' (before --from 2)"},
        {"--fps 10", "nothing to do: give --out DIR, --video FILE or --bench"},
        {"--to 1 --fragments --out f", "--fragments counts for --bench only"},
        {"--to 1 --bench --out f", "--bench writes nothing: give --out or --bench, not both"},
        {"--to 1 --bench --video v.mp4", "--bench writes nothing: give --video or --bench, not both"},
        {"--to 1 --size 802x601 --video v.mp4", "bad value for --size: '802x601' (even sides for --video"},
        {"--to 1 --size 802x601 --out f", ""},  // odd sides are fine for PNG frames
        {"--size 16384x12288 --supersample 2 --out f", "past 16384 on a side"},
        {"--fps 1001 --out f", "bad value for --fps: '1001' (1 to 1000)"},
        {"--at 1,,2 --out f", "bad value for --at"},
        {"--fps 0x10 --out f", "bad value for --fps"},
        {"--from 0x10 --out f", "bad value for --from"},
        {"--scene 11 --out f", "bad value for --scene: '11' (0 to 10)"},
        {"--out", "--out needs a value"},
    };
    for (const Case& c : cases) {
        const Read r = read(c.line);
        if (!*c.says) {
            EXPECT_EQ(r.status, kCaptureGoesAhead) << c.line << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.line;
    }
}

TEST(CapturePlan, HelpAndVersionEndTheRunWithNothingRefused) {
    for (const char* line : {"--help", "--to 1 --fps 0 --help", "--version"}) {
        const Read r = read(line);
        EXPECT_EQ(r.status, 0) << line;
        EXPECT_NE(r.out, "") << line;
        EXPECT_EQ(r.err, "") << line;
    }
}

}  // namespace
