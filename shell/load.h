// The load sequence, run once inside window creation with the window's context
// current: scenes, music, clock, timeline.
#pragma once

constexpr const char* kSoundtrackFile = "meshes/Brennic-Tidewater.ogg";

// Runs the whole load sequence, step after step.
void loadDemo();

// The load sequence in steps, for a host that must hand control back between them
// (the browser, between animation frames): the loading picture, the film grain, one
// step per scene to make, then the music and the clock. startLoading begins it
// again and runs the first step, so the loading picture is on screen; each
// loadStep runs the next one and is false once none was left. loadDemo is
// startLoading and then loadStep until it is false.
void startLoading();
bool loadStep();
// Whether the next loadStep is the last, the one that starts the music.
bool loadStepStartsMusic();

// Set by a host that runs the frames itself: window creation then runs only the
// first step of loading, and the show's steps (window.h) the rest, one a frame.
extern bool loadAcrossFrames;

// Initialises the sound module and, when the whole show runs with music, starts
// the soundtrack. Ends the process (status 1, one line on stderr) only when no
// sound output at all can be had. A soundtrack that cannot be played is named on
// stderr, and the show runs on without it; so is one cut short, which plays as far
// as it goes.
void startMusic();

// Stops the sound output and closes it; the shell calls it on its way out, before
// it tears anything down.
void stopMusic();
