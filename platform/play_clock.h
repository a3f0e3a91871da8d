// The play position of the one sound the show plays, wherever it comes from: the
// device while it plays, else a silent clock running in real time.
//
// - A silent start (no device, or one that refuses the file's rate) runs the clock
//   from the start of play.
// - A device that fails mid-play (its feeder cannot start, a write or a position
//   query is refused) hands over to the silent clock at the position reached, so the
//   sync events keep coming: no jump back, no stall.
// - The position never goes backwards and stops at the sound's length.
#pragma once

#include <cstdint>

namespace platform {

struct PlayClock {
    double rate = 0.0;    // frames a second
    double length = 0.0;  // frames
    bool silent = false;
    double silentFrom = 0.0;   // the position where the silent clock took over
    double silentSince = 0.0;  // the clock reading then, in seconds
    std::uint64_t lastReported = 0;
};

// Play starts at `now` (seconds), from the device or, with `silent`, from the clock.
void startPlayClock(PlayClock* clock, double rate, double length, bool silent, double now);

// The device failed at `now`, having played `reached` frames (what it still tells,
// else anything lower: the position reported last counts then).
void fallBackToSilence(PlayClock* clock, double reached, double now);

// The position at `now`; `devicePlayed` is what the device reports as played (not
// read while silent).
std::uint64_t playClockPosition(PlayClock* clock, double devicePlayed, double now);

}  // namespace platform
