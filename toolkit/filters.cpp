#include "toolkit/filters.h"

namespace {

// The blur reads one channel at a stride of three bytes. It is faster to copy that
// channel once into a plane of one byte per pixel, with zeros on both sides for the
// samples that fall outside the image, and then sum the twelve taps over contiguous
// bytes, which the compiler turns into vector code. A byte 3k + o + 3t of the image
// is pixel k + o / 3 + t of channel o % 3, so a channel offset of 3 or more just
// shifts the plane.
constexpr int kFront = 4;    // the taps reach 3 pixels back
constexpr int kBack = 96;    // and at most 85 (offset 255) + 3 pixels past the last row used

template <int Width, int Count>
void starBlur(const std::uint8_t* src, std::uint8_t* dst, int o) {
    if (o < 0) o = 0;  // the writes stay inside the image only for offsets 0..255
    if (o > 255) o = 255;
    constexpr int W = Width;
    constexpr int pixels = Width * Width;
    std::uint8_t plane[kFront + pixels + kBack];
    const int shift = o / 3;
    const std::uint8_t* channel = src + o % 3;
    for (int i = 0; i < kFront; ++i) plane[i] = 0;
    for (int i = 0; i < pixels; ++i) plane[kFront + i] = channel[3 * i];
    for (int i = 0; i < kBack; ++i) plane[kFront + pixels + i] = 0;

    // Sample t of pixel k: plane pixel k + shift + t, the written pixel's centre three rows on.
    const std::uint8_t* g = plane + kFront + shift;
    std::uint8_t grey[Count];
    for (int k = 0; k < Count; ++k) {
        const int sum = g[k + 3 * W + 2] + 2 * g[k + 3 * W + 1] + 2 * g[k + 3 * W - 1] + g[k + 3 * W - 2] +
                        g[k + 6 * W] + 2 * g[k + 4 * W] + 2 * g[k + 2 * W] + g[k] + g[k - 3] + g[k + 3] +
                        g[k + 6 * W - 3] + g[k + 6 * W + 3];
        grey[k] = static_cast<std::uint8_t>(sum >> 4);
    }
    std::uint8_t* d = dst + o;
    for (int k = 0; k < Count; ++k) {
        d[3 * k] = grey[k];
        d[3 * k + 1] = grey[k];
        d[3 * k + 2] = grey[k];
    }
}

}  // namespace

void starBlur256(const std::uint8_t* source, std::uint8_t* destination, int channelOffset) {
    starBlur<256, 63990>(source, destination, channelOffset);
}

void starBlur128(const std::uint8_t* source, std::uint8_t* destination, int channelOffset) {
    starBlur<128, 15350>(source, destination, channelOffset);
}

void remapThroughTable(std::uint8_t* image, const std::uint8_t* table) {
    for (int i = 0; i < 256 * 256 * 3; ++i) image[i] = table[image[i]];
}
