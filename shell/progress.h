// How a long capture shows how far it is.
//
// On a terminal: one line rewritten about twice a second with the frames rendered of
// the total, the moment reached, frames per second, the time spent and the time
// left. Frames before the first one written (the pre-roll before --from) are rendered
// too and count, said as such. Elsewhere (a log, a pipe) a plain line, without
// carriage returns, whenever 10 s have passed or another 5 % of the frames is done,
// but never more than one a second, so short runs say little. At the end one summary
// line: frames rendered and written, the time taken and the size of the output.
// Quiet says nothing.
//
// Time left is the frames still to render at the mean rate so far: scenes differ in
// cost, so it settles as the run goes on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "0:07", "12:31", "1:02:03" (whole seconds, rounded down).
std::string formatDuration(double seconds);
// "512 bytes", "12.3 kB", "4.6 MB", "1.2 GB" (powers of 1000).
std::string formatSize(std::uint64_t bytes);

struct ProgressState {
    long done;       // frames rendered so far
    long total;      // frames the run renders
    double moment;   // show time of the last frame rendered
    bool preRoll;    // nothing written yet
    double elapsed;  // seconds since rendering started
};
// "frame 300/1200 (25%) at 5.00 s, 23.4 fps, 0:12 elapsed, 0:38 left"; "pre-roll" in
// place of "frame" before the first frame written.
std::string formatProgress(const ProgressState& state);

class CaptureProgress {
public:
    enum class Mode { Quiet, Terminal, Log };

    // `program` starts the lines written to a log and the summary.
    CaptureProgress(Mode mode, std::FILE* to, const char* program, long total, double startTime);

    // After each frame rendered, with the clock's reading (seconds).
    void frameDone(double now, long done, double moment, bool preRoll);
    // Ends the rewritten line, so that what follows starts on a line of its own.
    void endLine();
    // The summary: "done: N frames rendered, W written in T (R fps), SIZE in WHERE";
    // an output of size 0 and an empty `where` leave that part out (a timedemo).
    void summary(double now, long rendered, long written, std::uint64_t bytes, const std::string& where);

    int linesWritten() const { return lines_; }

private:
    void write(const std::string& line);

    Mode mode_;
    std::FILE* to_;
    const char* program_;
    long total_;
    double start_;
    double lastLine_ = -1e300;
    long lastStep_ = 0;  // the 5 % steps a log line has reported
    std::size_t shown_ = 0;  // length of the rewritten line on the terminal
    int lines_ = 0;
};

// Bytes on disk of the frames listed in DIR/frames.txt and of the list itself.
std::uint64_t framesOnDisk(const std::string& dir);
