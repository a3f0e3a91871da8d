// The frame sources of a fixed-step capture (frame.h): the clock reads whatever
// fixedClockTime was set to before the frame step (frame n at n / fps seconds), the
// music's position follows that clock once the music would have started (nothing
// is played), the cursor stays at the middle and the title goes nowhere.
// demo-capture and the browser page's capture mode both render through them, so
// their frames of a moment are the same.
#pragma once

#include "shell/frame.h"

extern double fixedClockTime;  // seconds

FrameSources fixedClockSources();
