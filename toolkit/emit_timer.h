// EmitTimer: turns elapsed time into a whole number of emissions at a fixed rate,
// independent of the frame rate.
//
// Per frame the owner adds the elapsed seconds to `accumulated`, sets `guard` to
// 5000 and emits once for every tick() that returns true. A tick is granted while
// any positive time is left, so `accumulated` may end a frame negative by up to
// one interval; the next frame's time pays that debt and the long-run rate is one
// emission per `interval`. The guard caps a frame at 5000 emissions (after a stall
// or a huge step); the time beyond stays in `accumulated` for later frames.
#pragma once

#include <cstdint>

struct EmitTimer {
    std::int32_t guard = 0;    // ticks still allowed this frame
    double interval = 0.0;     // seconds consumed by one emission
    double accumulated = 0.0;  // seconds not yet spent

    bool tick();
};
