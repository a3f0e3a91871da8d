// A crash is said on one line naming the stage: inside the GL driver (here a
// library named as a driver's) the program ends with status 1, anywhere else the
// signal takes its course. A handler the driver's compiler puts in place of ours
// is replaced again by keepFatalSignalsCaught.

#include "platform/fatal_signal.h"
#include "platform/program_name.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

extern "C" {
void fakeDriverFault();
void fakeDriverAbort();
}

namespace {

const char* testingStage() { return "testing the crash line"; }

void ownFault() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// What the driver's compiler does on its first use: a handler of its own that
// lets the crash go on.
void compilerHandler(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
void installCompilerHandlers() {
    for (const int signal : {SIGSEGV, SIGABRT}) std::signal(signal, compilerHandler);
}

struct Crash {
    const char* what;
    std::function<void()> run;
    std::function<bool(int)> ends;
    const char* line;
};

TEST(FatalSignal, TheLineNamesTheStageAndADriverCrashEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Crash crashes[] = {
        {"a fault in the driver", fakeDriverFault, testing::ExitedWithCode(1),
         "^probe: the GL driver crashed \\(Segmentation fault\\) while testing the crash line\n$"},
        {"an abort in the driver (the C library between)", fakeDriverAbort, testing::ExitedWithCode(1),
         "^probe: the GL driver crashed \\(Aborted\\) while testing the crash line\n$"},
        {"a fault of the program's own", ownFault, testing::KilledBySignal(SIGSEGV),
         "^probe: crashed \\(Segmentation fault\\) while testing the crash line\n$"},
        {"a fault in the driver after its compiler took the signals",
         [] {
             installCompilerHandlers();
             platform::keepFatalSignalsCaught();
             fakeDriverFault();
         },
         testing::ExitedWithCode(1), "^probe: the GL driver crashed \\(Segmentation fault\\) while testing"},
    };
    for (const Crash& crash : crashes) {
        SCOPED_TRACE(crash.what);
        EXPECT_EXIT(
            {
                platform::setProgramName("probe");
                platform::catchFatalSignals(testingStage);
                crash.run();
            },
            crash.ends, crash.line);
    }
}

TEST(FatalSignal, WithoutTheRepairTheCompilersHandlerLetsTheCrashGoOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The control for the last row above: this is what keepFatalSignalsCaught mends.
    EXPECT_EXIT(
        {
            platform::setProgramName("probe");
            platform::catchFatalSignals(testingStage);
            installCompilerHandlers();
            fakeDriverFault();
        },
        testing::KilledBySignal(SIGSEGV), "^$");
}

}  // namespace
