// A crash said on one line (see fatal_signal.h).

#include "platform/fatal_signal.h"

#include "platform/program_name.h"

#include <csignal>  // first: it says whether this is the GNU C library

// The sanitizers catch these signals themselves, and say more.
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

namespace platform {

namespace {

const char* (*currentStage)() = nullptr;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char* signalWords(int signal) {
    switch (signal) {
        case SIGSEGV: return "Segmentation fault";
        case SIGBUS: return "Bus error";
        case SIGILL: return "Illegal instruction";
        case SIGFPE: return "Arithmetic exception";
        case SIGABRT: return "Aborted";
    }
    return "a fatal signal";
}

bool holds(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

bool driverLibrary(const char* file) {
    return holds(file, "_dri.so") || holds(file, "libgallium") || holds(file, "libLLVM") || holds(file, "mesa") ||
           holds(file, "libGL") || holds(file, "libEGL") || holds(file, "libglapi") || holds(file, "libOpenGL");
}

bool cLibrary(const char* file) { return holds(file, "/libc.so") || holds(file, "/libc-"); }

// Whether the crashed thread was in the driver: the first frame past the signal's
// own frames and the C library (abort, free) that belongs to a library of its.
bool inTheDriver() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    bool pastTheHandler = false;
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info)) continue;
        if (!pastTheHandler) {
            // The handler runs on the program's own frames, then the C library's return
            // from a signal; the crash itself starts after those.
            pastTheHandler = cLibrary(info.dli_fname);
            continue;
        }
        if (cLibrary(info.dli_fname)) continue;
        return driverLibrary(info.dli_fname);
    }
    return false;
}

void onFatalSignal(int signal) {
    const bool driver = inTheDriver();
    char line[320];
    const char* stage = currentStage ? currentStage() : "running";
    const int length = std::snprintf(line, sizeof line, "%s: %scrashed (%s) while %s\n", programName(),
                                     driver ? "the GL driver " : "", signalWords(signal), stage);
    const std::size_t size = length < 0 ? 0 : static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1;
    const ssize_t ignored = write(2, line, size);
    (void)ignored;
    if (driver) _exit(1);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

void keepFatalSignalsCaught() {
    for (const int signal : kFatalSignals) {
        struct sigaction now = {};
        if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler == onFatalSignal) continue;
        struct sigaction action = {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
}

void catchFatalSignals(const char* (*stage)()) {
    currentStage = stage;
    // The unwinder loads on its first use, which must not be inside a crash.
    void* warm[2];
    backtrace(warm, 2);
    // The handler runs on a stack of its own: a crash may be a stack overflow.
    static char alternate[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    sigaltstack(&stack, nullptr);
    keepFatalSignalsCaught();
}

}  // namespace platform

#else

namespace platform {
void catchFatalSignals(const char* (*)()) {}
void keepFatalSignalsCaught() {}
}  // namespace platform

#endif
