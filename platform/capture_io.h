// What demo-capture asks of the system beside the show itself: a stop request from
// the terminal, an output folder, PNG files, and ffmpeg fed through a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Ctrl-C and SIGTERM (on Windows: Ctrl-C, Ctrl-Break and the console closing, as
// SIGINT) call onStop with the signal's number instead of ending the process; a
// signal the caller chose to ignore stays ignored. A pipe whose reader went away
// fails the write instead of ending the process.
void catchStopSignals(void (*onStop)(int signal));
const char* signalName(int signal);

// Makes the folder; true when it exists afterwards (errno says why not).
bool makeFolder(const char* path);

// A file as the disk knows it. `device` and `file` are the same for every name and
// link that leads to one file, so outputs can be told apart from the show's data
// files whatever they are called.
struct FileInfo {
    bool exists = false;   // something is there, a link counting as what it leads to
    bool regular = false;  // a plain file (after links)
    bool link = false;     // the name itself is a link (dangling or not)
    std::uint64_t device = 0, file = 0;
    std::uint64_t size = 0;
    std::int64_t changed = 0;  // last change, in the system's finest unit
};
FileInfo fileInfo(const char* path);

// The names in a folder, "." and ".." left out; false when it cannot be read.
bool listFolder(const char* path, std::vector<std::string>* names);

// Whether a file can be made in the folder: one with a fresh name of its own is made
// and removed again, so nothing already there is touched.
bool canCreateFileIn(const char* folder);

// Whether `path` can be written: an existing file must open for writing (it is left
// as it is); a new one is made and removed again, the only proof a folder gives
// (permissions alone do not tell for every file system). A link to a file still to
// be made counts as writable.
bool canWriteFile(const char* path);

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
