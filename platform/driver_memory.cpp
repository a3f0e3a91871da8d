// The GL driver under an address-space limit (see driver_memory.h).

#include "platform/driver_memory.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#ifndef _WIN32
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::uint64_t kDriverBase = 520 * kMegabyte;
constexpr std::uint64_t kPerThread = 16 * kMegabyte;
constexpr int kMostThreads = 32;  // the software renderer's own ceiling

std::uint64_t addressSpaceLimit() {
#ifdef _WIN32
    return 0;
#else
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<std::uint64_t>(limit.rlim_cur);
#endif
}

#ifndef _WIN32
bool softwareRequested() {
    const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    const char* driver = std::getenv("GALLIUM_DRIVER");
    return (always && *always && *always != '0') ||
           (driver && (std::string_view(driver) == "llvmpipe" || std::string_view(driver) == "softpipe"));
}

bool gpuLikely() {
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool renderNode = false;
    while (const dirent* entry = readdir(dri))
        if (std::string_view(entry->d_name).substr(0, 7) == "renderD") renderNode = true;
    closedir(dri);
    return renderNode;
}

// As the software renderer counts them: LP_NUM_THREADS when it is a number, else
// one per online core (not per core this process may run on), at most 32.
int rasteriserThreads() {
    long threads = sysconf(_SC_NPROCESSORS_ONLN);
    if (threads <= 1) threads = 0;  // a single core rasterises on the calling thread
    if (const char* given = std::getenv("LP_NUM_THREADS")) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(given, &end, 0);
        if (end != given && errno == 0) threads = value < 0 ? 0 : value;
    }
    return static_cast<int>(threads > kMostThreads ? kMostThreads : threads);
}
#endif

}  // namespace

std::uint64_t softwareRendererNeeds(int threads) {
    return kDriverBase + kPerThread * static_cast<std::uint64_t>(threads < 0 ? 0 : threads);
}

DriverNeeds driverNeeds() {
    DriverNeeds needs;
    needs.limit = addressSpaceLimit();
#ifndef _WIN32
    if (needs.limit == 0 || (gpuLikely() && !softwareRequested())) return needs;
    needs.threads = rasteriserThreads();
    needs.needed = softwareRendererNeeds(needs.threads);
#endif
    return needs;
}

void shareArenasUnderLimit() {
#ifdef __GLIBC__
    if (addressSpaceLimit() != 0) mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace platform
