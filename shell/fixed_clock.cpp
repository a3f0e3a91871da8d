// The fixed-step frame sources (see fixed_clock.h).

#include "shell/fixed_clock.h"

#include "shell/registry.h"
#include "shell/window.h"

#include <cmath>

double fixedClockTime = 0.0;

namespace {

bool musicStarted = false;
constexpr int kMusicRate = 44100;

void startMusic() {
    // No sound is played: the position follows the fixed clock from here on.
    musicStarted = sceneSelector == -1 && musicEnabled;
}

double readClock() { return fixedClockTime; }

unsigned position(int channel) {
    if (channel != 0 || !musicStarted) return 0;
    return static_cast<unsigned>(std::llround(fixedClockTime * kMusicRate));
}

int frequency(int) { return kMusicRate; }

void centredCursor(int* x, int* y) {
    *x = 400;
    *y = 300;
}

void noTitle(const char*) {}

}  // namespace

FrameSources fixedClockSources() {
    musicStarted = false;
    return FrameSources{startMusic, readClock, position, frequency, centredCursor, noTitle};
}
