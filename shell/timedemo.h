// The timedemo of demo-capture --bench: per scene, the wall time of a frame and the
// CPU time the whole process spent on it (every thread: the GL driver rasterises on
// threads of its own), and on request the fragments a frame drew.
//
// The wall clock is noise on a machine shared with other work; CPU time mostly is
// not, so speed and waste are judged by it. A frame is timed from before the frame
// step to after glFinish.
//
// Fragments are counted with occlusion queries (samples passed) held open over the
// whole frame in both contexts, the window's and the offscreen surface's; clears and
// copies are not fragments. Counting costs a little CPU itself, so it is asked for
// apart (--fragments). After the last frame a fill-rate probe draws full-screen
// textured additive quads in the window context and times them in the same way: the
// CPU a frame's fragments would take at that rate, over the CPU the frame took, is
// the scene's efficiency (how close it comes to the rasteriser's limit). The probe
// runs when the show is over, so it changes nothing a scene sees.
//
// A frame in which two scenes are on counts for both.
#pragma once

#include "shell/timeline.h"

#include <vector>

class Timedemo {
public:
    explicit Timedemo(bool countFragments) : countFragments_(countFragments) {}

    // Around one frame step, in the window context.
    void startFrame();
    void endFrame();

    // The table on stdout; with fragments, after the fill-rate probe.
    void report(int width, int height);

private:
    struct Frame {
        double wall = 0.0;
        double cpu = 0.0;
        double fragments[2] = {0.0, 0.0};  // window, offscreen
        int scenes[kSceneCount] = {};
        int sceneCount = 0;
    };

    void beginQueries();
    void endQueries(Frame* frame);
    double probeFillRate(int width, int height);

    bool countFragments_;
    unsigned queries_[2] = {0, 0};
    double wallStart_ = 0.0;
    double cpuStart_ = 0.0;
    std::vector<Frame> frames_;
};
