// The play position, from the device or the silent clock (see play_clock.h).

#include "platform/play_clock.h"

namespace platform {

// Reports one play position, taken from the device's frame count or from elapsed time, held within
// the sound's length and never falling. startPlayClock has to come first, since it clears the last
// report that the others compare against.
void startPlayClock(PlayClock* clock, double rate, double length, bool silent, double now) {
    *clock = PlayClock{};
    clock->rate = rate;
    clock->length = length;
    clock->silent = silent;
    clock->silentSince = now;
}

void fallBackToSilence(PlayClock* clock, double reached, double now) {
    const double last = static_cast<double>(clock->lastReported);
    clock->silent = true;
    clock->silentFrom = reached > last ? reached : last;
    clock->silentSince = now;
}

std::uint64_t playClockPosition(PlayClock* clock, double devicePlayed, double now) {
    // With rate 44100, two seconds after a takeover at frame 1000 give 1000 + 88200 = 89200.
    double position = clock->silent ? clock->silentFrom + (now - clock->silentSince) * clock->rate : devicePlayed;
    if (position > clock->length) position = clock->length;
    if (position < 0.0) position = 0.0;
    auto result = static_cast<std::uint64_t>(position);
    if (result < clock->lastReported) result = clock->lastReported;
    clock->lastReported = result;
    return result;
}

}  // namespace platform
