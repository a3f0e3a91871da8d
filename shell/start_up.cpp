// What each program does before anything else (see start_up.h).

#include "shell/start_up.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

const char* programName = "demo";
const char* stage = "starting";

// Runs inside a failed allocation: nothing here may allocate, and nothing after it
// may run (destructors and exit handlers could allocate again), hence _exit.
void outOfMemory() {
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%s: out of memory while %s\n", programName, stage);
    if (length > 0) {
        const ssize_t ignored = write(2, line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
        (void)ignored;
    }
    _exit(1);
}

void guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

}  // namespace

void startProgram(const char* name) {
    programName = name;
    guardStandardStreams();
    std::set_new_handler(outOfMemory);
}

void setStage(const char* now) { stage = now; }
const char* currentStage() { return stage; }
