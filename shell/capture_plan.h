// demo-capture's command line and plan: the options (a table, read with the command-line
// helper), what a run renders and what it writes (or times), and what it refuses before
// anything is read or rendered: a bad value, a range that holds no frame to write,
// options that do not go together, a picture past what any renderer draws. Moments past
// the end of the show are named and dropped. Nothing here looks at a file: the checks
// that need the data pack, the folder or ffmpeg are the outputs' (capture_outputs.h).
#pragma once

#include <string>
#include <vector>

struct CaptureOptions {
    double from = 0.0;
    double to = 1e9;  // until the show ends by itself
    bool toGiven = false;
    int fps = 60;
    int width = 800;   // the frames written; the show's 4:3 picture is fitted inside
    int height = 600;
    int supersample = 1;  // drawn this many times larger and filtered down
    int scene = -1;
    int every = 1;
    std::vector<double> at;  // with moments, only the first frame at or after each is written
    bool bench = false;
    bool fragments = false;  // with bench: count them with GL queries
    bool quiet = false;      // no plan, progress or summary lines
    std::string outDir;
    std::string video;
};

// What the option readers return when the run can go ahead.
constexpr int kCaptureGoesAhead = -1;

// Fills `options` from the command line. Returns kCaptureGoesAhead, or the exit
// status to end with: 0 after --help or --version, 2 after saying what was wrong.
int readCaptureOptions(int argc, char** argv, CaptureOptions* options);

// How many frames a run renders (from frame 1) and writes (or times, with --bench);
// known before it starts.
struct CapturePlan {
    long rendered;
    long written;
};
CapturePlan planCapture(const CaptureOptions& options);

// Frame n (from 1) is at n / fps seconds.
double frameTime(long n, int fps);
// Whether frame n, at `time`, is written (or timed, with --bench).
bool writesFrame(long n, double time, const CaptureOptions& options);
// The time of the first frame the run writes (the plan has at least one).
double firstWrittenTime(const CaptureOptions& options);
