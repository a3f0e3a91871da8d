// Compares a captured frame with a small reference picture, or makes one.
//
//   pngdiff compare REF.png FRAME.png DIFF.png   FRAME is shrunk to REF's size by
//       averaging blocks; fails (exit 1) when the mean difference per channel is
//       above 1 (of 255) or more than 0.05 % of the pixels differ by more than 32
//       in some channel, and then writes an amplified difference picture to DIFF.png.
//   pngdiff shrink FRAME.png FACTOR OUT.png      makes a reference FACTOR times smaller.
//   pngdiff bars FRAME.png                       prints the frame's size and its black margins.
//   pngdiff same A.png B.png                     exit 0 when the two hold the same pixels,
//       1 after saying how many differ and by how much at most.
//
// The tolerance absorbs a few pixels of rasterisation differences, not a changed
// picture: a caption card turned by a fraction of a second already fails it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

Picture shrink(const Picture& in, int factor) {
    Picture out;
    out.width = in.width / factor;
    out.height = in.height / factor;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += in.rgb[((static_cast<std::size_t>(y) * factor + dy) * in.width + x * factor + dx) * 3 + c];
                    }
                }
                out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<unsigned char>((sum + factor * factor / 2) / (factor * factor));
            }
        }
    }
    return out;
}

int compare(const char* refPath, const char* framePath, const char* diffPath) {
    Picture reference, frame;
    if (!readPng(refPath, &reference)) {
        std::fprintf(stderr, "pngdiff: cannot read the reference %s\n", refPath);
        return 2;
    }
    if (!readPng(framePath, &frame)) {
        std::fprintf(stderr, "pngdiff: cannot read the frame %s\n", framePath);
        return 2;
    }
    if (frame.width % reference.width != 0 || frame.width / reference.width * reference.height != frame.height) {
        std::fprintf(stderr, "pngdiff: %s is %dx%d, not a multiple of the reference's %dx%d\n", framePath,
                     frame.width, frame.height, reference.width, reference.height);
        return 2;
    }
    const Picture small = shrink(frame, frame.width / reference.width);
    Picture diff = small;
    double total = 0.0;
    int outliers = 0;
    const int pixels = reference.width * reference.height;
    for (int i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(small.rgb[3 * i + c] - reference.rgb[3 * i + c]);
            total += d;
            if (d > worst) worst = d;
            diff.rgb[3 * i + c] = static_cast<unsigned char>(d * 4 > 255 ? 255 : d * 4);
        }
        if (worst > 32) ++outliers;
    }
    const double mean = total / (3.0 * pixels);
    const double outlierShare = static_cast<double>(outliers) / pixels;
    std::printf("%s: mean difference %.2f, %.2f %% of pixels off by more than 32\n", framePath, mean,
                outlierShare * 100.0);
    if (mean > 1.0 || outlierShare > 0.0005) {
        writePng(diffPath, diff);
        std::printf("  differs from %s; difference picture: %s\n", refPath, diffPath);
        return 1;
    }
    return 0;
}

int same(const char* aPath, const char* bPath) {
    Picture a, b;
    if (!readPng(aPath, &a) || !readPng(bPath, &b)) {
        std::fprintf(stderr, "pngdiff: cannot read %s or %s\n", aPath, bPath);
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::printf("%s is %dx%d, %s is %dx%d\n", aPath, a.width, a.height, bPath, b.width, b.height);
        return 1;
    }
    int differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.rgb[i + c] - b.rgb[i + c]));
        if (worst > 0) ++differing;
        largest = std::max(largest, worst);
    }
    if (differing == 0) {
        std::printf("%s: the same pixels\n", bPath);
        return 0;
    }
    std::printf("%s: %d of %d pixels differ, by %d at most\n", bPath, differing, a.width * a.height, largest);
    return 1;
}

// The black margins of a frame: how many whole columns on the left and right, and
// whole rows at the top and bottom, are pure black.
int bars(const char* path) {
    Picture picture;
    if (!readPng(path, &picture)) {
        std::fprintf(stderr, "pngdiff: cannot read %s\n", path);
        return 2;
    }
    auto black = [&](int x, int y) {
        const unsigned char* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    auto blackColumn = [&](int x) {
        for (int y = 0; y < picture.height; ++y)
            if (!black(x, y)) return false;
        return true;
    };
    auto blackRow = [&](int y) {
        for (int x = 0; x < picture.width; ++x)
            if (!black(x, y)) return false;
        return true;
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    while (left < picture.width && blackColumn(left)) ++left;
    while (right < picture.width - left && blackColumn(picture.width - 1 - right)) ++right;
    while (top < picture.height && blackRow(top)) ++top;
    while (bottom < picture.height - top && blackRow(picture.height - 1 - bottom)) ++bottom;
    std::printf("%dx%d left %d right %d top %d bottom %d\n", picture.width, picture.height, left, right, top, bottom);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "bars") == 0) return bars(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return same(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "shrink") == 0) {
        Picture frame;
        const int factor = std::atoi(argv[3]);
        if (!readPng(argv[2], &frame) || factor < 1) return 2;
        return writePng(argv[4], shrink(frame, factor)) ? 0 : 2;
    }
    std::fprintf(stderr,
                 "usage: pngdiff compare REF.png FRAME.png DIFF.png | shrink FRAME.png FACTOR OUT.png | same A.png B.png"
                 " | bars FRAME.png\n");
    return 2;
}
