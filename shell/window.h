// The outer shell: the start-up dialog, the one window with its GL context, the
// window procedure and the main loop.
//
// Exit status: 0 when the show ends (at its end, on Escape, or by the close box,
// also while it loads) and when Quit is chosen in the dialog; 1 when the window or
// its GL context cannot be made (the message box says which step failed, the
// stderr line adds the system's reason).
#pragma once

#include "platform/platform.h"

#include <cstdint>

extern bool active;
extern bool fullscreen;
extern bool musicEnabled;
extern bool highResolution;
// keys[k] is true while key k is down, and a press stays visible until the main
// loop has looked at the keys once (keysSeen): at a few frames a second a quick
// tap's press and release arrive between two frames, and would otherwise be lost.
extern bool keys[256];

constexpr int kEscapeKey = 27;

// A size for the window (or the fullscreen mode) other than the show's own, for
// demo-fixed's --size: the show then draws the largest 4:3 picture that fits it
// (a sharp picture on a large screen) and presents it between black bars.
struct WindowSize {
    int width = 0, height = 0;  // 0 x 0: the show's own size
    bool native = false;        // the display's own size
};
extern WindowSize requestedWindowSize;

bool createWindow(const char* title, int width, int height, int bits, bool fullscreenRequest);
void destroyWindow();
void resizeViewport(int width, int height);
bool initGraphics();
std::intptr_t windowProc(const platform::Message& message);
// The loop has tested the keys for this frame: releases held back since then apply.
void keysSeen();

// The start-up dialog; true when Run was chosen (Quit ends the process with
// status 0). False when the dialog cannot be shown, after saying so on stderr.
bool runSetupDialog();

// Creates the window at the chosen size, runs the main loop, tears down; returns
// the exit status.
int runShow();

// Between the steps of loading: takes the window messages that came meanwhile.
// Escape, the close box or a quit (SIGINT and SIGTERM arrive as one) end the program
// at once, status 0, with one line saying so; the others wait for the main loop.
void pollWhileLoading();
