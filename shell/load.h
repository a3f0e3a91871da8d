// The load sequence, run once inside window creation with the window's context
// current: scenes, music, clock, timeline.
#pragma once

constexpr const char* kSoundtrackFile = "meshes/Brennic-Tidewater.ogg";

void loadDemo();

// Initialises the sound module and, when the whole show runs with music, starts
// the soundtrack. Ends the process (status 1, one line on stderr) only when no
// sound output at all can be had. A soundtrack that cannot be played is named on
// stderr, and the show runs on without it; so is one cut short, which plays as far
// as it goes.
void startMusic();

// Stops the sound output and closes it; the shell calls it on its way out, before
// it tears anything down.
void stopMusic();
