#include "toolkit/emit_timer.h"

bool EmitTimer::tick() {
    if (guard == 0) {
        guard = 5000;  // re-armed so a forgetful owner still gets a bounded frame next time
        return false;
    }
    --guard;
    if (accumulated <= 0.0) return false;
    accumulated -= interval;
    return true;
}
