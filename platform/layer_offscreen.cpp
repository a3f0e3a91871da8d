// The layer's offscreen target (see layer_offscreen.h).

#include "platform/layer_offscreen.h"

#include "platform/framebuffer.h"

#include <cstdint>

namespace platform {

// Makes a second layer context and gives it a framebuffer while it is current for a moment. The
// caller's context is made current again before the result is looked at, so a failed context is no
// longer current when it is destroyed. On success out->surface carries the framebuffer's id as a
// number in a pointer, not an address to follow.
bool createLayerOffscreen(DeviceHandle device, int width, int height, fixedfn::Context** layer,
                          OffscreenSurface* out) {
    *layer = nullptr;
    fixedfn::Context* shareWith = fixedfn::currentContext();
    if (!device || !shareWith) return false;
    fixedfn::Context* made = fixedfn::createContext();
    fixedfn::makeCurrent(made);
    unsigned framebufferId = 0;
    const bool complete = framebuffer::createOffscreen(width, height, &framebufferId);
    fixedfn::makeCurrent(shareWith);
    if (!complete) {
        fixedfn::destroyContext(made);
        return false;
    }
    *layer = made;
    out->device = device;
    out->context = made;
    out->surface = reinterpret_cast<void*>(static_cast<std::uintptr_t>(framebufferId));
    return true;
}

}  // namespace platform
