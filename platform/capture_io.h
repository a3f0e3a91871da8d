// What demo-capture asks of the system beside the show itself: a stop request from
// the terminal, an output folder, PNG files, and ffmpeg fed through a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Ctrl-C, SIGTERM and SIGHUP (on Windows: Ctrl-C, Ctrl-Break and the console
// closing, as SIGINT) call onStop with the signal's number instead of ending the process; a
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

// ---- files written whole ------------------------------------------------------
// Outputs are made under a fresh hidden name of their own in the folder of their
// final name, never opening anything already there, and renamed over the final name
// once whole: a reader never meets a half-written file, and whatever stood at the
// final name (a symbolic link, a hard link to another file, a FIFO) is replaced,
// never written through.

// Makes the fresh file for `finalPath` and returns its open descriptor, or -1 with
// errno set. The fresh name ("DIR/.STEM.part-XXXXXX.EXT") keeps the final name's
// extension, which is how ffmpeg tells the format.
int createFresh(const std::string& finalPath, std::string* freshPath);
// Renames a fresh file over its final name; false with errno set.
bool renameOver(const std::string& freshPath, const std::string& finalPath);
// Whether a folder entry is a fresh name, as a run that was killed leaves behind.
bool isFreshName(const char* name);
// Removes a file; false with errno set.
bool removeFile(const std::string& path);
// Closes a descriptor from createFresh without writing to it.
void closeFresh(int fd);

// Takes the lock file at `path` for the rest of the process's life (the system lets
// go of it when the process ends, however it ends). 1 when held, 0 when another
// process holds it, -1 with errno set when it cannot be had (not a plain file, say).
int holdLock(const std::string& path);
// Lets go of the lock and removes its file.
void releaseLock();

// Writes width x height RGB rows, given bottom row first, as a PNG file into the
// open descriptor, which it closes. False with errno set when the file could not
// be written whole.
bool writePng(int fd, int width, int height, const unsigned char* bottomUp);

// A program started with its standard input fed through a pipe and its error
// output kept aside, so that its messages can be said on lines of their own.
struct PipedProcess {
    std::intptr_t id = -1;
    std::FILE* input = nullptr;
    std::FILE* errors = nullptr;  // what it wrote to its standard error
};

// Starts args[0], looked up on the PATH, with the null-terminated args, no shell in
// between and in a process group of its own, so a Ctrl-C at the terminal reaches
// only us. False when it cannot be started (not found, for one).
bool startPiped(const char* const* args, PipedProcess* process);
// Closes its input and waits for it; true when it exited with status 0. Its error
// output, line by line, goes to `errorLines` (may be null).
bool finishPiped(PipedProcess* process, std::vector<std::string>* errorLines);

}  // namespace platform
