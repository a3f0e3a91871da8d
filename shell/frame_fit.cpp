// Frames of any size from the show's 4:3 picture (see frame_fit.h).

#include "shell/frame_fit.h"

#include <cstddef>
#include <cstring>

namespace {

// One side: decimal digits only, at most five (no sign, no blanks, no "0x").
bool parseSide(const char* from, const char* to, int* side) {
    // Five digits cap the value at 99999, so the int below cannot overflow. An empty side, as in
    // "x600", is refused too.
    if (from == to || to - from > 5) return false;
    int value = 0;
    for (const char* c = from; c != to; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
    }
    *side = value;
    return true;
}

}  // namespace

bool parseFrameSize(const char* text, int* width, int* height) {
    // Splits at the first "x"; a second one, as in "800x600x2", then fails the digit check of the
    // height.
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    // Both sides are parsed into locals, so a bad height leaves the caller's width unchanged.
    int w = 0, h = 0;
    if (!parseSide(text, x, &w) || !parseSide(x + 1, x + std::strlen(x), &h)) return false;
    if (w < 320 || h < 240 || w > kLargestFrameSide || h > kLargestFrameSide) return false;
    *width = w;
    *height = h;
    return true;
}

FrameFit fitFrame(int width, int height, int supersample) {
    FrameFit fit;
    fit.width = width;
    fit.height = height;
    fit.supersample = supersample;
    // Compares width / height with 4 / 3 by cross-multiplying integers, so an exact 4:3 is
    // recognised without rounding.
    if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
        // Wider than 4:3 (or exactly it): full height, bars left and right.
        fit.pictureHeight = height;
        // Adding 1 before dividing by 3 rounds to the nearest: height 482 gives 1929 / 3 = 643 for
        // 642.67.
        fit.pictureWidth = static_cast<int>((static_cast<long>(height) * 4 + 1) / 3);
        if (fit.pictureWidth > width) fit.pictureWidth = width;
    } else {
        fit.pictureWidth = width;
        // Adding 2 before dividing by 4 rounds likewise: width 1001 gives 3005 / 4 = 751 for
        // 750.75.
        fit.pictureHeight = static_cast<int>((static_cast<long>(width) * 3 + 2) / 4);
        if (fit.pictureHeight > height) fit.pictureHeight = height;
    }
    // An odd remainder leaves the spare column on the right and the spare row at the top, since
    // rows run bottom first.
    fit.left = (width - fit.pictureWidth) / 2;
    fit.bottom = (height - fit.pictureHeight) / 2;
    return fit;
}

// The two buffers must not overlap: frame is cleared before rendered is read, and rows are copied
// with memcpy.
void composeFrame(const FrameFit& fit, const unsigned char* rendered, unsigned char* frame) {
    const std::size_t frameStride = static_cast<std::size_t>(fit.width) * 3;
    if (fit.supersample == 1 && fit.pictureWidth == fit.width && fit.pictureHeight == fit.height) {
        std::memcpy(frame, rendered, frameStride * fit.height);  // the show's own size: as drawn
        return;
    }
    std::memset(frame, 0, frameStride * fit.height);
    const int n = fit.supersample;
    const std::size_t renderStride = static_cast<std::size_t>(fit.renderWidth()) * 3;
    const unsigned area = static_cast<unsigned>(n * n);
    for (int y = 0; y < fit.pictureHeight; ++y) {
        unsigned char* out = frame + (y + fit.bottom) * frameStride + static_cast<std::size_t>(fit.left) * 3;
        if (n == 1) {
            std::memcpy(out, rendered + y * renderStride, renderStride);
            continue;
        }
        const unsigned char* block = rendered + static_cast<std::size_t>(y) * n * renderStride;
        for (int x = 0; x < fit.pictureWidth; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < n; ++dy) {
                const unsigned char* p = block + dy * renderStride + static_cast<std::size_t>(x) * n * 3;
                for (int dx = 0; dx < n; ++dx, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            // Adding half the area rounds the mean: for n = 2 a sum of 43 gives (43 + 2) / 4 = 11,
            // where plain division gives 10.
            for (int c = 0; c < 3; ++c) out[3 * x + c] = static_cast<unsigned char>((sum[c] + area / 2) / area);
        }
    }
}
