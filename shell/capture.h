// demo-capture: the show rendered on a fixed-step clock without showing a window,
// every frame written as PNG, piped into a video, or timed.
//
// Frame n is at n / fps seconds and the music position is derived from that clock,
// so every frame is reproducible: a range rendered from --from is the same as the
// same frames of a run from 0 (frames before --from are rendered, not written).
//
// It behaves as a command-line tool (command_line.h): --help prints the options,
// examples and exit statuses and does nothing else, --version the version; a bad
// command line is named in one line, with a pointer to --help, and ends with status
// 2 before anything is rendered, and so does a range that would write no frame, an
// output that is one of the show's data files (the same file, whatever its name), or
// a folder or video file that cannot be written; --at moments past the end of the
// show are named and dropped; the count of frames to render and write is printed
// before rendering starts, the progress while it renders (progress.h) and a summary
// at the end (none of them with --quiet). It reads the data pack found by
// data_folder.h; paths on its command line are the user's, wherever the pack is.
// Ctrl-C and SIGTERM stop the run after the current frame, with the video finished or
// frames.txt closed, and status 128 + the signal's number (at once while the show
// loads, when nothing has been written). A write that fails (a full disk) ends the
// run with status 1; the PNG it was writing, or the unplayable video, is removed, and
// frames.txt ends with its last whole line. PNG frames are compressed on a worker
// thread while the next frames render.
//
// The pieces: the options and the plan (capture_plan.h), the outputs behind one
// interface with the checks made before rendering (capture_outputs.h), and the run
// here: the fixed clock, the stop signals and the loop over the planned frames.
#pragma once

#include "shell/capture_plan.h"

// Reads the command line (capture_plan.h), then checks the outputs against the data
// pack and takes the folder (capture_outputs.h). Returns kCaptureGoesAhead, or the exit
// status to end with after saying why.
int parseCaptureOptions(int argc, char** argv, CaptureOptions* options);

// Renders the range and returns the exit status.
int runCapture(const CaptureOptions& options);
