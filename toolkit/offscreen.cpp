/*
 * Gives scenes a second GL context to draw in and switches between it and the window's.
 * setUpOffscreen creates the surface and records both device and context pairs in one static
 * Surface; beginOffscreen and endOffscreen only make one recorded pair current. Both dereference
 * target->surface unchecked, so setup must have run on that target first.
 */
#include "toolkit/offscreen.h"
#include "platform/program_name.h"

#include "platform/gl.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

struct OffscreenTarget::Surface {
    platform::DeviceHandle pbufferDC = nullptr;
    platform::ContextHandle pbufferContext = nullptr;
    platform::DeviceHandle windowDC = nullptr;
    platform::ContextHandle windowContext = nullptr;
    void* pbuffer = nullptr;
};

namespace {

[[noreturn]] void noOffscreen(const char* why) {
    std::fprintf(stderr, "%s: no offscreen surface: %s\n", platform::programName(), why);
    std::exit(1);
}

}  // namespace

void setUpOffscreen(OffscreenTarget* target) {
    // On top of the window's projection, as the scenes expect to find it.
    glMatrixMode(GL_PROJECTION);
    // gluPerspective multiplies the current matrix and no glLoadIdentity precedes it, so a second
    // call would apply the perspective twice.
    gluPerspective(65.0, 4.0 / 3.0, 0.001, 157.0);
    glMatrixMode(GL_MODELVIEW);

    platform::DeviceHandle windowDC = platform::currentDevice();
    if (!windowDC) noOffscreen("no current GL context");

    platform::OffscreenSurface surface;
    if (!platform::createOffscreenSurface(kOffscreenSize, kOffscreenSize, &surface)) {
        noOffscreen(platform::framebufferOutOfMemory()
                        ? "out of memory for its 512x512 framebuffer object"
                        : "the GL driver cannot share a second context with a 512x512 framebuffer object");
    }
    // The window has one offscreen surface, kept for the whole run.
    static OffscreenTarget::Surface windowSurface;
    // Static storage keeps the pointer handed to the target valid after return; another call would
    // overwrite the handles for every target already set up.
    OffscreenTarget::Surface* handles = &windowSurface;
    handles->pbufferDC = surface.device;
    handles->pbufferContext = surface.context;
    handles->pbuffer = surface.surface;
    // Read after the surface is created, so endOffscreen returns to whichever context is current
    // at this point.
    handles->windowDC = platform::currentDevice();
    handles->windowContext = platform::currentContext();
    target->surface = handles;

    // The window context starts the scenes from a clean slate.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_LOGIC_OP);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    // Scale 1 with bias 0 leaves each colour component unchanged in pixel transfers.
    glPixelTransferi(GL_RED_SCALE, 1);
    glPixelTransferi(GL_RED_BIAS, 0);
    glPixelTransferi(GL_GREEN_SCALE, 1);
    glPixelTransferi(GL_GREEN_BIAS, 0);
    glPixelTransferi(GL_BLUE_SCALE, 1);
    glPixelTransferi(GL_BLUE_BIAS, 0);
    glPixelTransferi(GL_ALPHA_SCALE, 1);
    glPixelTransferi(GL_ALPHA_BIAS, 0);
    // Rows read back are padded to a multiple of 4 bytes: 3 RGB byte pixels take 12 bytes, not 9,
    // while 512 take 1536 with no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

void beginOffscreen(const OffscreenTarget* target) {
    platform::makeCurrent(target->surface->pbufferDC, target->surface->pbufferContext);
}

void endOffscreen(const OffscreenTarget* target) {
    platform::makeCurrent(target->surface->windowDC, target->surface->windowContext);
}
