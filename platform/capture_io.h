// What demo-capture asks of the system beside the show itself: a stop request from
// the terminal, an output folder, PNG files, and ffmpeg fed through a pipe.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Ctrl-C and SIGTERM (on Windows: Ctrl-C, Ctrl-Break and the console closing, as
// SIGINT) call onStop with the signal's number instead of ending the process; a
// signal the caller chose to ignore stays ignored. A pipe whose reader went away
// fails the write instead of ending the process.
void catchStopSignals(void (*onStop)(int signal));
const char* signalName(int signal);

// Makes the folder; true when it exists afterwards (errno says why not).
bool makeFolder(const char* path);

// Writes width x height RGB rows, given bottom row first, as a PNG file. On failure
// the partial file is removed and errno keeps the reason.
bool writePng(const char* path, int width, int height, const unsigned char* bottomUp);

// A program started with its standard input fed through a pipe.
struct PipedProcess {
    std::intptr_t id = -1;
    std::FILE* input = nullptr;
};

// Starts args[0], looked up on the PATH, with the null-terminated args, no shell in
// between and in a process group of its own, so a Ctrl-C at the terminal reaches
// only us. False when it cannot be started (not found, for one).
bool startPiped(const char* const* args, PipedProcess* process);
// Closes its input and waits for it; true when it exited with status 0.
bool finishPiped(PipedProcess* process);

}  // namespace platform
