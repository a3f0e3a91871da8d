// demo-capture's options and plan.
//
// Sections:
//   options   the table of options, parsing and checking the command line
//   plan      the frames a run renders and writes, counted before it starts

#include "shell/capture_plan.h"

#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/frame.h"
#include "shell/frame_fit.h"
#include "shell/registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- options -------------------------------------------------------------------

// Decimal only: strtod also reads "0x10" as sixteen, which nobody means by a time.
bool parseDouble(const char* text, double* out) {
    if (std::strpbrk(text, "xXpP") != nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// Comma-separated seconds, each >= 0: "12,40.5".
bool parseMoments(const char* text, std::vector<double>* out) {
    out->clear();
    std::string item;
    for (const char* c = text;; ++c) {
        if (*c != ',' && *c != '\0') {
            item += *c;
            continue;
        }
        double value = 0.0;
        if (!parseDouble(item.c_str(), &value) || value < 0) return false;
        out->push_back(value);
        item.clear();
        if (*c == '\0') return true;
    }
}

bool parseInt(const char* text, int* out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < -1000000 || value > 1000000) return false;
    *out = static_cast<int>(value);
    return true;
}

// Each applier takes the option's value (null for a flag) and returns null, or
// what a good value would have been. Paths are taken from the folder the user
// started in, whichever folder holds the data pack.
using Apply = const char* (*)(const char* value, CaptureOptions* options);

struct OptionRow {
    CommandOption option;
    Apply apply;
};

const OptionRow kOptions[] = {
    {{"--from", 0, "SECONDS", "first moment written (default 0); the frames before it are rendered, not written"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseDouble(v, &o->from) && o->from >= 0 ? nullptr : "seconds >= 0";
     }},
    {{"--to", 0, "SECONDS", "last moment rendered (default 314, the end of the show)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         o->toGiven = true;
         return parseDouble(v, &o->to) && o->to >= 0 ? nullptr : "seconds >= 0";
     }},
    {{"--fps", 0, "N", "frames per second of the fixed clock, 1 to 1000 (default 60)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->fps) && o->fps >= 1 && o->fps <= 1000 ? nullptr : "1 to 1000";
     }},
    {{"--size", 0, "WxH", "frame size, from 320x240 up to the renderer's limit (default 800x600); the 4:3 "
                          "picture is centred between black bars"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseFrameSize(v, &o->width, &o->height) ? nullptr : "WxH, at least 320x240, at most 16384x16384";
     }},
    {{"--supersample", 0, "N", "draw N times larger and filter down, 1 to 4 (default 1): smooth edges"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->supersample) && o->supersample >= 1 && o->supersample <= 4 ? nullptr : "1 to 4";
     }},
    {{"--scene", 0, "K", "render scene K (0 to 10) alone, every frame"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->scene) && o->scene >= 0 && o->scene < kSceneCount ? nullptr : "0 to 10";
     }},
    {{"--every", 0, "N", "write one frame in N (default 1)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->every) && o->every >= 1 ? nullptr : "1 or more";
     }},
    {{"--at", 0, "T1,T2,...", "write only the first frame at or after each of these moments (seconds)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseMoments(v, &o->at) ? nullptr : "seconds >= 0, separated by commas";
     }},
    {{"--out", 0, "DIR", "write frame-NNNNNN.png and frames.txt (the name and time of each) into DIR"},
     [](const char* v, CaptureOptions* o) -> const char* {
         o->outDir = userPath(v);
         return *v ? nullptr : "a folder's name";
     }},
    {{"--video", 0, "FILE", "make a video with ffmpeg: H.264 and AAC in FILE.mp4 (or .mkv), with the "
                            "soundtrack when the whole show runs"},
     [](const char* v, CaptureOptions* o) -> const char* {
         o->video = userPath(v);
         return *v ? nullptr : "a file's name";
     }},
    {{"--bench", 0, nullptr, "write nothing; print the frame times, wall and CPU, of each set of scenes on (a timedemo)"},
     [](const char*, CaptureOptions* o) -> const char* {
         o->bench = true;
         return nullptr;
     }},
    {{"--fragments", 0, nullptr, "with --bench: also each scene's part of its frames, the fragments drawn "
                                 "and the efficiency"},
     [](const char*, CaptureOptions* o) -> const char* {
         o->fragments = true;
         return nullptr;
     }},
    {{"--quiet", 'q', nullptr, "say nothing but problems: no plan, progress or summary"},
     [](const char*, CaptureOptions* o) -> const char* {
         o->quiet = true;
         return nullptr;
     }},
};
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

const HelpExample kExamples[] = {
    {"demo-capture --from 12 --to 13 --fps 10 --out frames", "ten PNG frames of the 13th second, and frames.txt"},
    {"demo-capture --at 30,95,140 --out moments", "one frame at each of three moments"},
    {"demo-capture --scene 10 --to 7 --fps 10 --out captions", "scene 10 alone, from its start"},
    {"demo-capture --video show.mp4", "the whole show with its soundtrack, at 800x600 and 60 fps"},
    {"demo-capture --size 1920x1080 --supersample 2 --video show.mp4", "1080p, smoothed (takes about an hour)"},
    {"demo-capture --bench --fps 5", "the frame times of every set of scenes"},
};

const HelpStatus kStatuses[] = {
    {"0", "done"},
    {"1", "a frame, frames.txt, the video or the help could not be written, or the window, GL or the data "
          "pack could not be had (a partial frame or an unplayable video is removed)"},
    {"2", "a bad command line, a range that holds no frame to write, or an output that is refused (one of "
          "the show's data files, or not writable); nothing is rendered"},
    {"3", "the frames were written, but a scene left GL in a state it must not (named above)"},
    {"130, 143", "stopped by Ctrl-C or SIGTERM after the current frame, with frames.txt closed or the video "
                 "finished"},
};

const ProgramHelp kHelp = {
    "demo-capture",
    "[OPTION]... --out DIR\n[OPTION]... --video FILE\n[OPTION]... --bench",
    "Renders the show on a fixed clock (frame n at n/fps seconds) without showing a window, and writes PNG "
    "frames, a video with the soundtrack, or the frame times of each scene. Every frame is the same however "
    "the range starts: the frames before --from are rendered too.",
    kExamples, sizeof kExamples / sizeof kExamples[0],
    kStatuses, sizeof kStatuses / sizeof kStatuses[0],
    "Progress goes to stderr: on a terminal one line, rewritten twice a second, with the frames done, the "
    "rate and the time left; in a log a plain line every 10 s or 5 %; a summary at the end.\n"
    "The data pack (textures/ and meshes/) is read from the working folder when it holds it, else from the "
    "installed data folder (share/games/tidewater beside the programs' games/ folder), else from beside the "
    "program; paths given on the command line are taken from the working folder.",
};

int badValue(const char* option, const char* value, const char* why) {
    return commandLineMistake("demo-capture", "bad value for %s: '%s' (%s)", option, value, why);
}

double lastFrameOfTheShow(int fps);

int noFrameToWrite(const CaptureOptions& options) {
    char to[48];
    if (options.to < kShowLength) std::snprintf(to, sizeof to, "%g s", options.to);
    else std::snprintf(to, sizeof to, "the end of the show (%g s)", kShowLength);
    std::fprintf(stderr, "demo-capture: no frame to %s from %g s to %s, at %d fps keeping one frame in %d\n",
                 options.bench ? "time" : "write", options.from, to, options.fps, options.every);
    return 2;
}

// Moments after the show's last frame have no frame: said now, not found out after
// rendering the whole show. They are dropped, so they do not stretch the range either.
void dropMomentsPastTheEnd(CaptureOptions* options) {
    const double last = lastFrameOfTheShow(options->fps);
    std::string dropped;
    std::vector<double> kept;
    for (const double moment : options->at) {
        if (moment <= last + 1e-9) {
            kept.push_back(moment);
            continue;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%s%g", dropped.empty() ? "" : ",", moment);
        dropped += text;
    }
    if (dropped.empty()) return;
    std::fprintf(stderr, "demo-capture: --at %s: past the end of the show (its last frame is at %.3f s at %d fps), "
                 "no frame there\n", dropped.c_str(), last, options->fps);
    options->at = kept;
}

}  // namespace

int readCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    CommandOption table[kOptionCount];
    for (int i = 0; i < kOptionCount; ++i) table[i] = kOptions[i].option;
    std::vector<FoundOption> found;
    const int status = parseCommandLine(kHelp, table, kOptionCount, argc, argv, &found);
    if (status != kCommandLineGoesAhead) return status;
    for (const FoundOption& option : found) {
        const OptionRow& row = kOptions[option.row];
        if (const char* why = row.apply(option.value, options)) return badValue(row.option.name, option.value, why);
    }
    // Only a --to that was given can be before --from; a --from past the default end
    // is a range without frames, said as such below.
    if (options->toGiven && options->to < options->from) {
        char to[32], why[64];
        std::snprintf(to, sizeof to, "%g", options->to);
        std::snprintf(why, sizeof why, "before --from %g", options->from);
        return badValue("--to", to, why);
    }
    if (options->outDir.empty() && options->video.empty() && !options->bench) {
        return commandLineMistake("demo-capture", "nothing to do: give --out DIR, --video FILE or --bench");
    }
    if (options->fragments && !options->bench) {
        return commandLineMistake("demo-capture", "--fragments counts for --bench only");
    }
    // The picture is drawn at its size times the supersampling: that is what must
    // fit the largest any renderer draws into (this one's own limit, if lower, is
    // found when the picture is made).
    const FrameFit fit = fitFrame(options->width, options->height, options->supersample);
    if (fit.renderWidth() > kLargestFrameSide || fit.renderHeight() > kLargestFrameSide) {
        char value[16], why[128];
        std::snprintf(value, sizeof value, "%d", options->supersample);
        std::snprintf(why, sizeof why, "--size %dx%d drawn %d times larger is %dx%d, past %d on a side", options->width,
                      options->height, options->supersample, fit.renderWidth(), fit.renderHeight(), kLargestFrameSide);
        return badValue("--supersample", value, why);
    }
    // H.264 in 4:2:0 halves the colour planes: the frame's sides must be even.
    if (!options->video.empty() && (options->width % 2 != 0 || options->height % 2 != 0)) {
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", options->width, options->height);
        return badValue("--size", size, "even sides for --video (H.264 in 4:2:0)");
    }
    if (options->bench && (!options->outDir.empty() || !options->video.empty())) {
        return commandLineMistake("demo-capture", "--bench writes nothing: give %s or --bench, not both",
                                  options->outDir.empty() ? "--video" : "--out");
    }
    if (!options->at.empty()) {
        dropMomentsPastTheEnd(options);
        if (options->at.empty()) return noFrameToWrite(*options);
        // Moments without --to: render up to the frame that shows the last one.
        if (!options->toGiven)
            options->to = *std::max_element(options->at.begin(), options->at.end()) + 1.0 / options->fps;
    }
    if (planCapture(*options).written == 0) return noFrameToWrite(*options);
    return kCaptureGoesAhead;
}

// ---- plan ------------------------------------------------------------------------

double frameTime(long n, int fps) { return static_cast<double>(n) / fps; }

namespace {

bool pastTheEnd(double time, const CaptureOptions& options) { return time > options.to + 1e-9; }
bool inRange(double time, const CaptureOptions& options) { return time >= options.from - 1e-9; }
// Frame n is the first at or after a moment when it is at or after it and the frame
// before it is not. Frames start at n = 1, so frame 1 is the one for moment 0.
bool atAMoment(long n, double time, const CaptureOptions& options) {
    const double before = frameTime(n - 1, options.fps);
    for (const double moment : options.at)
        if (time >= moment - 1e-9 && (n == 1 || before < moment - 1e-9)) return true;
    return false;
}
// The time of the show's last frame at this rate, counted as planCapture counts.
double lastFrameOfTheShow(int fps) {
    double demo = 0.0;
    double last = 0.0;
    for (long n = 1;; ++n) {
        const double time = frameTime(n, fps);
        demo += time - last;
        last = time;
        if (demo > kShowLength) return time;
    }
}

}  // namespace

bool writesFrame(long n, double time, const CaptureOptions& options) {
    if (!inRange(time, options)) return false;
    if (!options.at.empty()) return atAMoment(n, time, options);
    return options.bench || n % options.every == 0;
}

double firstWrittenTime(const CaptureOptions& options) {
    for (long n = 1;; ++n) {
        const double time = frameTime(n, options.fps);
        if (writesFrame(n, time, options) || pastTheEnd(time, options)) return time;
    }
}

CapturePlan planCapture(const CaptureOptions& options) {
    CapturePlan plan = {0, 0};
    // The show ends at the first frame whose demo time passes its length; demo time
    // is the sum of the frame deltas, added up here exactly as the frame step does.
    double demo = 0.0;
    double last = 0.0;
    for (long n = 1;; ++n) {
        const double time = frameTime(n, options.fps);
        if (pastTheEnd(time, options)) break;
        ++plan.rendered;
        if (writesFrame(n, time, options)) ++plan.written;
        demo += time - last;
        last = time;
        if (demo > kShowLength) break;
    }
    return plan;
}
