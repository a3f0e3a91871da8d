#include "toolkit/filters.h"

namespace {

struct Tap {
    int offset;  // in units of the row stride R plus a byte offset
    int rows;
    int weight;
};

// The star around the pixel three rows on (3R): its row, its column, its corners.
constexpr Tap kTaps[12] = {
    {6, 3, 1}, {3, 3, 2}, {-3, 3, 2}, {-6, 3, 1},  // row of the centre: +-2 and +-1 pixels
    {0, 6, 1}, {0, 4, 2}, {0, 2, 2},  {0, 0, 1},   // column: +3, +1, -1, -3 rows
    {-9, 0, 1}, {9, 0, 1}, {-9, 6, 1}, {9, 6, 1},  // corners
};

// Sums with every sample checked against the image: for the few pixels at the ends.
int guardedSum(const std::uint8_t* image, long size, long at, int stride) {
    int sum = 0;
    for (const Tap& tap : kTaps) {
        const long i = at + tap.offset + static_cast<long>(tap.rows) * stride;
        if (i >= 0 && i < size) sum += tap.weight * image[i];
    }
    return sum;
}

template <int Width, int Count>
void starBlur(const std::uint8_t* src, std::uint8_t* dst, int o) {
    if (o < 0) o = 0;  // the writes stay inside the image only for offsets 0..255
    if (o > 255) o = 255;
    constexpr int R = Width * 3;
    constexpr long size = static_cast<long>(Width) * Width * 3;
    // Pixels whose samples all lie inside: from the first with 3k + o >= 9 up to the
    // last with 3k + o + 6R + 9 < size. The tight loop below needs no check.
    int first = (9 - o + 2) / 3;
    if (first < 0) first = 0;
    long lastInside = (size - 1 - 6L * R - 9 - o) / 3;  // largest k with every sample inside
    int end = lastInside + 1 < Count ? static_cast<int>(lastInside + 1) : Count;
    if (end < first) end = first;

    for (int k = 0; k < first && k < Count; ++k) {
        const long at = 3L * k + o;
        const std::uint8_t g = static_cast<std::uint8_t>(guardedSum(src, size, at, R) >> 4);
        dst[at] = dst[at + 1] = dst[at + 2] = g;
    }
    const std::uint8_t* s = src + 3 * first + o;
    std::uint8_t* d = dst + 3 * first + o;
    for (int k = first; k < end; ++k, s += 3, d += 3) {
        const int sum = s[3 * R + 6] + 2 * s[3 * R + 3] + 2 * s[3 * R - 3] + s[3 * R - 6] + s[6 * R] + 2 * s[4 * R] +
                        2 * s[2 * R] + s[0] + s[-9] + s[9] + s[6 * R - 9] + s[6 * R + 9];
        const std::uint8_t g = static_cast<std::uint8_t>(sum >> 4);
        d[0] = g;
        d[1] = g;
        d[2] = g;
    }
    for (int k = end; k < Count; ++k) {
        const long at = 3L * k + o;
        const std::uint8_t g = static_cast<std::uint8_t>(guardedSum(src, size, at, R) >> 4);
        dst[at] = dst[at + 1] = dst[at + 2] = g;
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
