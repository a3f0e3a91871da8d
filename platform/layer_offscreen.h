// The offscreen target where the show draws through the fixed-function layer (Linux
// with DEMO_GL=gles3, the browser): a second context of the layer with a framebuffer
// of its own, on the one real context, so the two keep their states apart.
#pragma once

#include "platform/fixed_function/fixed_function.h"
#include "platform/platform.h"

namespace platform {

// From the layer context current now (which is current again afterwards): makes
// *layer and its framebuffer of width x height, and fills *out with device, *layer
// and the framebuffer's id. False, with *layer null, when no layer context is
// current or the framebuffer cannot be made.
bool createLayerOffscreen(DeviceHandle device, int width, int height, fixedfn::Context** layer,
                          OffscreenSurface* out);

}  // namespace platform
