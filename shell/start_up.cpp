// What each program does before anything else (see start_up.h).

#include "shell/start_up.h"

#include "platform/process.h"
#include "platform/program_name.h"

#include <cstdio>
#include <new>

namespace {

const char* stage = "starting";

// Runs inside a failed allocation: nothing here may allocate, and nothing after it
// may run (destructors and exit handlers could allocate again).
void outOfMemory() {
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%s: out of memory while %s\n", platform::programName(), stage);
    const std::size_t size = length < 0 ? 0 : static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1;
    platform::writeErrorAndExit(line, size, 1);
}

}  // namespace

void startProgram(const char* name) {
    platform::setProgramName(name);
    platform::guardStandardStreams();
    platform::keepFreedMemoryForReuse();
    std::set_new_handler(outOfMemory);
}

void setStage(const char* now) { stage = now; }
const char* currentStage() { return stage; }
