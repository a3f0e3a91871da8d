// demo-capture: the show rendered on a fixed-step clock without showing a window,
// every frame written as PNG, piped into a video, or timed.
//
// Frame n is at n / fps seconds and the music position is derived from that clock,
// so every frame is reproducible: a range rendered from --from is the same as the
// same frames of a run from 0 (frames before --from are rendered, not written).
#pragma once

#include <string>

struct CaptureOptions {
    double from = 0.0;
    double to = 1e9;  // until the show ends by itself
    int fps = 60;
    int width = 800;
    int height = 600;
    int scene = -1;
    int every = 1;
    bool bench = false;
    std::string outDir;
    std::string video;
};

// Fills `options` from the command line. Returns 0 when the run can go ahead, or
// the exit status to end with (2 after saying which option was wrong; 0 after --help).
int parseCaptureOptions(int argc, char** argv, CaptureOptions* options);

// Renders the range and returns the exit status.
int runCapture(const CaptureOptions& options);
