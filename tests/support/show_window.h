// A hidden show window with its GL context current, for GL tests: the same
// window, context and framebuffer the show draws into (Mesa under Xvfb in
// ./test.sh, or no screen at all through SDL's offscreen driver).
#pragma once

#include "platform/gl.h"
#include "platform/platform.h"

// One window per process (the platform keeps one); later calls reuse it.
inline bool openShowWindow(int width, int height) {
    static int opened = 0;  // 0 not yet, 1 open, -1 failed
    if (opened != 0) return opened == 1;
    opened = -1;
    platform::setWindowHidden(true);
    if (!platform::registerWindowClass() || !platform::createWindow("test", width, height, false) ||
        !platform::createRenderingContext() || !platform::makeRenderingContextCurrent()) {
        return false;
    }
    glViewport(0, 0, width, height);
    opened = 1;
    return true;
}
