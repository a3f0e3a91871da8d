// Where demo-capture's frames go, each output behind one interface: a folder of PNG
// frames with frames.txt, a video made by ffmpeg through a pipe, or the timedemo's
// table. And the checks made before anything renders: nothing the run would write is
// one of the show's data files (under any name), the folder can be written and is the
// run's alone (its lock) with an earlier run's frames cleared, and ffmpeg can make such
// a video at all.
//
// A folder and a video may be written by one run; the timedemo writes nothing.
#pragma once

#include "shell/capture_plan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Checks what `options` would write against the data pack in the working folder, and
// takes and clears the folder: kCaptureGoesAhead, or 2 after saying why not.
int prepareCaptureOutputs(const CaptureOptions& options);

// Reads the frame just drawn into `pixels`: the frame's width x height, RGB, rows bottom up.
using FrameReader = std::function<void(unsigned char* pixels)>;

class CaptureOutput {
public:
    virtual ~CaptureOutput() = default;
    // Once the window exists, before the first frame; false after saying why.
    virtual bool start() { return true; }
    // Before the frame step of a frame the plan keeps (written, or timed).
    virtual void beforeFrame() {}
    // After it: frame n, shown at `time`. False after saying why, or when finish() will.
    virtual bool takeFrame(long n, double time, const FrameReader& read) = 0;
    // After the last frame, or a stop: what is written made whole and put in place;
    // false after saying why.
    virtual bool finish() = 0;
    // At an exit in the middle of the run (the display went away): nothing half made
    // is left under the output's names.
    virtual void abandon() {}
    // What the summary names: the bytes written and where; false when nothing is.
    virtual bool written(std::uint64_t* /*bytes*/, std::string* /*where*/) const { return false; }
    // After the summary: what the output prints on stdout.
    virtual void report() {}
};

// --out: frame-NNNNNN.png and frames.txt in the folder.
std::unique_ptr<CaptureOutput> makeFrameFolder(const CaptureOptions& options);
// --video: made now, it says whether the video can have the soundtrack.
std::unique_ptr<CaptureOutput> makeVideoPipe(const CaptureOptions& options);
// --bench: the timedemo (timedemo.h), its table on stdout at the end.
std::unique_ptr<CaptureOutput> makeTimedemo(const CaptureOptions& options);

// The run's: ends the progress line, so that what an output says stands on a line of
// its own.
void endProgressLine();
