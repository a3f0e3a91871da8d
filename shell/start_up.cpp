// What each program does before anything else (see start_up.h).

#include "shell/start_up.h"

#include "platform/driver_memory.h"
#include "platform/fatal_signal.h"
#include "platform/process.h"
#include "platform/program_name.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace {

const char* stage = "starting";

// Runs inside a failed allocation: nothing here may allocate, and nothing after it
// may run (destructors and exit handlers could allocate again).
void outOfMemory() {
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%s: out of memory while %s\n", platform::programName(), stage);
    // snprintf returns the length the whole text would need, so a 300-character line must be cut
    // to the 255 actually stored. A failed format gives 0 bytes.
    const std::size_t size = length < 0 ? 0 : static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1;
    // This call must not return: operator new would call the handler again and retry the
    // allocation without end.
    platform::writeErrorAndExit(line, size, 1);
}

}  // namespace

// The name is set first because the out-of-memory line starts with it, and the streams are guarded
// before the later steps can open or write anything.
void startProgram(const char* name) {
    platform::setProgramName(name);
    platform::guardStandardStreams();
    platform::shareArenasUnderLimit();
    platform::keepFreedMemoryForReuse();
    std::set_new_handler(outOfMemory);
    platform::catchFatalSignals(currentStage);
}

bool driverFitsMemory(std::uint64_t pictureBytes) {
    platform::DriverNeeds needs = platform::driverNeeds();
    // A need of 0 is left alone, so the picture's bytes by themselves never turn it into a demand.
    if (needs.needed != 0) needs.needed += pictureBytes;
    if (needs.fits()) return true;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    // The most rasteriser threads that would fit, if any would.
    int fitting = -1;
    // Counting upwards leaves the largest count that fits. The present count is left out as it has
    // just failed, and -1 means none fits, since 0 threads is a valid answer.
    for (int threads = 0; threads < needs.threads; ++threads)
        if (platform::softwareRendererNeeds(threads) + pictureBytes <= needs.limit) fitting = threads;
    char advice[160];
    if (fitting >= 0)
        std::snprintf(advice, sizeof advice, "raise the limit to %.0f MB, or give the driver fewer threads "
                      "(LP_NUM_THREADS=%d needs about %.0f MB)", needs.needed / kMegabyte, fitting,
                      (platform::softwareRendererNeeds(fitting) + pictureBytes) / kMegabyte);
    else
        std::snprintf(advice, sizeof advice, "raise the limit to %.0f MB", needs.needed / kMegabyte);
    char picture[64] = "";
    // A picture under 64 MB isn't mentioned, though its bytes are still in the total printed.
    if (pictureBytes >= 64 * 1024 * 1024)
        std::snprintf(picture, sizeof picture, " and %.0f MB for the picture", pictureBytes / kMegabyte);
    std::fprintf(stderr, "%s: an address-space limit of %.0f MB (ulimit -v) is too little: the GL driver with its %d "
                 "rasteriser thread%s%s needs about %.0f MB here; %s\n", platform::programName(), needs.limit / kMegabyte,
                 needs.threads, needs.threads == 1 ? "" : "s", picture, needs.needed / kMegabyte, advice);
    return false;
}

void setStage(const char* now) {
    stage = now;
    platform::keepFatalSignalsCaught();
}
const char* currentStage() { return stage; }
