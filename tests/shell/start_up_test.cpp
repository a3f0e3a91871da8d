// What every program does first: memory that runs out ends it with status 1 and
// one line naming the stage; an address-space limit the GL driver cannot live
// within is said before anything touches GL, with what would fit.

#include "platform/driver_memory.h"
#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

TEST(StartUp, MemoryThatRunsOutIsSaidWithTheStage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startProgram("probe");
            setStage("loading scene 3, blob surface");
            // More than any machine has: the allocation fails at once.
            volatile std::size_t huge = std::size_t(1) << 62;
            std::vector<char> hold(huge);
            std::exit(hold.empty() ? 2 : 3);
        },
        testing::ExitedWithCode(1), "^probe: out of memory while loading scene 3, blob surface\n$");
}

void limitAddressSpace(rlim_t megabytes) {
    rlimit limit;
    limit.rlim_cur = megabytes << 20;
    limit.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &limit);
}

struct Limit {
    const char* what;
    rlim_t megabytes;  // 0: no limit
    const char* threads;
    bool fits;
    const char* line;  // what it says when it does not fit
};

TEST(StartUp, TheDriverMustFitTheAddressSpaceLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint64_t two = platform::softwareRendererNeeds(2) >> 20;
    const Limit limits[] = {
        {"no limit", 0, "15", true, ""},
        {"far above", 4096, "15", true, ""},
        {"too little for any thread count", 300, "2", false,
         "^probe: an address-space limit of 300 MB \\(ulimit -v\\) is too little: the GL driver with its 2 rasteriser "
         "threads needs about [0-9]+ MB here; raise the limit to [0-9]+ MB\n$"},
        {"enough for two threads, not fifteen", static_cast<rlim_t>(two + 20), "15", false,
         "^probe: an address-space limit of [0-9]+ MB \\(ulimit -v\\) is too little: the GL driver with its 15 "
         "rasteriser threads needs about [0-9]+ MB here; raise the limit to [0-9]+ MB, or give the driver fewer "
         "threads \\(LP_NUM_THREADS=[2-9] needs about [0-9]+ MB\\)\n$"},
        {"just enough for two threads", static_cast<rlim_t>(two + 1), "2", true, ""},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.what);
        EXPECT_EXIT(
            {
                setenv("LP_NUM_THREADS", limit.threads, 1);
                unsetenv("LIBGL_ALWAYS_SOFTWARE");
                setenv("GALLIUM_DRIVER", "llvmpipe", 1);  // the software renderer, whatever the machine has
                if (limit.megabytes) limitAddressSpace(limit.megabytes);
                startProgram("probe");
                std::exit(driverFitsMemory(0) ? 0 : 1);
            },
            testing::ExitedWithCode(limit.fits ? 0 : 1), limit.line);
    }
}

}  // namespace
