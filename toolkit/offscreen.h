// OffscreenTarget: the 512x512 surface scenes draw into before using the picture
// as a texture (glows, trails, blurred copies, reflections).
//
// It is a second GL context on the show's window, sharing textures and display
// lists with the window's context, with a framebuffer object of its own bound for
// good. A scene makes (pbufferDC, pbufferContext) current to draw offscreen, copies
// or reads the picture back, and makes (windowDC, windowContext) current again
// before it returns. Each context keeps its own state (viewport, matrices,
// enables) from frame to frame.
#pragma once

#include "platform/platform.h"

struct OffscreenTarget {
    platform::DeviceHandle pbufferDC = nullptr;
    platform::ContextHandle pbufferContext = nullptr;
    platform::DeviceHandle windowDC = nullptr;
    platform::ContextHandle windowContext = nullptr;
    void* pbuffer = nullptr;
};

constexpr int kOffscreenSize = 512;

// Called first in loading, with the window's context current; the window context
// is current afterwards with a clean state (no depth test, blending, texturing,
// lighting, fog...). Ends the program with status 1 and one line on stderr when
// the driver offers no such surface.
void setUpOffscreen(OffscreenTarget* target);
