// The timedemo of demo-capture --bench: the wall time of a frame and the CPU time the
// whole process spent on it (every thread: the GL driver rasterises on threads of its
// own), and on request the fragments a frame drew.
//
// The wall clock is noise on a machine shared with other work; CPU time mostly is
// not, so speed and waste are judged by it. A frame is timed from before the frame
// step to after glFinish.
//
// Rows: one per set of scenes on together (as the timeline gives them, or the one
// scene --scene asks for), each holding its frames whole, and the show. A frame of one
// scene is that scene's; a frame of several is split only where each scene's part was
// measured, so plain --bench has no rows per scene, only per set.
//
// With --fragments the GL work is finished around each scene's render, in both
// contexts, and the CPU, wall time and fragments of each stretch are read: a scene's
// row then holds its part of every frame it is in, and the frame's rest (the shell's
// own stretches and the measuring) goes to its scenes in proportion to their parts.
// Finishing between scenes keeps the driver from overlapping them, which the CPU time
// hardly sees. Fragments are counted with occlusion queries (samples passed) in the
// window's and the offscreen surface's contexts; clears and copies are not fragments.
// A pass that stands for several stacked layers counts each layer's covered pixels
// (the layer stack's counter), so fusing layers does not read as waste. After the last
// frame a fill-rate probe draws full-screen textured additive quads in the window
// context and times them in the same way: the CPU a row's layer-fragments would take
// at that rate, over the CPU it took, is its efficiency (how close it comes to the
// rasteriser's limit). The probe runs when the show is over, so it changes nothing a
// scene sees.
#pragma once

#include "shell/timeline.h"

#include <cstdio>
#include <vector>

// A stretch of a frame, measured: the whole frame or one scene's render.
struct TimedPart {
    double wall = 0.0;
    double cpu = 0.0;
    double fragments[2] = {0.0, 0.0};  // window, offscreen
    double fusedExtra = 0.0;           // layer-fragments fused passes stood for beyond those drawn
};

struct TimedFrame {
    TimedPart whole;
    int scenes[kSceneCount] = {};  // the set on, in render order
    int sceneCount = 0;
    int firstPart = -1;  // each scene's part, in set order, from here in the parts list; -1: not measured
};

// The frame's set: the timeline's active list, or the selected scene alone.
void setFrameScenes(const int* active, int activeCount, int selector, TimedFrame* frame);

// Each scene's share of a frame, in set order, into shares[0..sceneCount): false for a
// frame of several scenes whose parts were not measured (`parts`: its first part).
bool attributeFrame(const TimedFrame& frame, const TimedPart* parts, TimedPart* shares);

// The table: a header line saying what the rows and columns hold, a row per scene
// (where measured), per set (with fragments, a set of several followed by each of
// its scenes' parts, "set 2+4+3: scene 4") and for the show; `rate` is the probed
// fill rate in fragments per CPU-second, with fragments counted.
void writeTimedemoTable(std::FILE* out, const std::vector<TimedFrame>& frames, const std::vector<TimedPart>& parts,
                        bool fragments, double rate);

class Timedemo {
public:
    explicit Timedemo(bool countFragments);
    ~Timedemo();
    Timedemo(const Timedemo&) = delete;
    Timedemo& operator=(const Timedemo&) = delete;

    // Around one frame step, in the window context.
    void startFrame();
    void endFrame();

    // The table on stdout; with fragments, after the fill-rate probe.
    void report(int width, int height);

private:
    static void watchScene(int scene, bool done);
    void openStretch();
    TimedPart closeStretch();
    double probeFillRate(int width, int height);

    bool countFragments_;
    unsigned queries_[2] = {0, 0};
    double wallStart_ = 0.0;
    double cpuStart_ = 0.0;
    double stretchWall_ = 0.0;
    double stretchCpu_ = 0.0;
    TimedFrame frame_;
    TimedPart measured_;  // the stretches of the frame so far, summed
    std::vector<TimedFrame> frames_;
    std::vector<TimedPart> parts_;
};
