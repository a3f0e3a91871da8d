// OffscreenTarget: the 512x512 surface scenes draw into before using the picture
// as a texture (glows, trails, blurred copies, reflections).
//
// It is a second GL context on the show's window, sharing textures and display
// lists with the window's context, with a framebuffer object of its own bound for
// good. A scene calls beginOffscreen to draw there, copies or reads the picture
// back, and calls endOffscreen before it returns, which makes the window's context
// current again. Each context keeps its own state (viewport, matrices, enables)
// from frame to frame, so a scene finds the offscreen context as the last scene to
// draw there left it.
//
// The platform's handles stay inside offscreen.cpp: scenes only ever pass the
// target along.
#pragma once

struct OffscreenTarget {
    struct Surface;  // the two contexts and the surface, known to offscreen.cpp only
    Surface* surface = nullptr;
};

constexpr int kOffscreenSize = 512;

// Called first in loading, with the window's context current; the window context
// is current afterwards with a clean state (no depth test, blending, texturing,
// lighting, fog...). Ends the program with status 1 and one line on stderr when
// the driver offers no such surface.
void setUpOffscreen(OffscreenTarget* target);

// Makes the offscreen context current: what follows draws into the 512x512 surface.
void beginOffscreen(const OffscreenTarget* target);
// Makes the window's context current again.
void endOffscreen(const OffscreenTarget* target);
