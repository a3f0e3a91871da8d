// Measures how much of a frame falls into a few named colour classes, so that a
// look ("a washed-out cyan screen", "orange beams", "red and yellow fish") can be
// counted over many frames and held by the picture tests.
//
//   colourshare FRAME.png...                      one line per frame: the share of
//       every class, in percent
//   colourshare count CLASS SHARE FRAME.png...    how many frames have more than
//       SHARE (0..1) of their pixels in CLASS, and which
//   colourshare check FRAME.png CLASS below|above SHARE   exit 1 when the frame's
//       share of CLASS is not below (above) SHARE
//   colourshare grey FRAME.png...                 one line per frame: its mean grey
//       (0..1) and its clipped share, in percent
//   colourshare streaks FRAME.png...              one line per frame: how many of its
//       rows are streaks (see below)
//   colourshare edges FRAME.png...                one line per frame: its share of edge
//       pixels, in percent (see below)
//
// Grey is the luma 0.299 R + 0.587 G + 0.114 B over 255. A streak row differs from
// both of its neighbours along more than half of its width: at each such pixel the
// row's second difference across (2 p(y) - p(y-1) - p(y+1)) exceeds 4 grey levels
// and is more than twice the one along the row, so thin horizontal lines count and
// noise, blobs and slanted rays do not (the look of a torn video signal).
// An edge pixel is one whose grey changes by 16 levels or more between its two
// neighbours across or along: outlines, lines and rays count, soft washes do not, so
// the share tells a picture with form from a formless glow.
//
// Classes (8-bit RGB; hue in degrees, saturation and value 0..1 as in HSV):
//   pale-cyan      blue >= 150 and green >= 0.9 x blue: the washed-out cyan of a
//                  saturated blue-green overlay
//   orange         hue 15-45, saturation >= 0.5, value >= 0.25
//   red            hue 345-15, saturation >= 0.5, value >= 0.3
//   yellow         hue 45-70, saturation >= 0.4, value >= 0.4
//   pale-green     hue 60-170, saturation 0.1-0.65, value >= 0.3 (pale yellow-green
//                  to mint)
//   blue-violet    hue 170-300, saturation >= 0.2, value >= 0.2 (teal, blue, violet)
//   white          saturation < 0.25, value >= 0.6
//   dark           value < 0.16 (every channel below 41)
//   clipped        grey above 0.9: burnt out to white or nearly
// A pixel may be in more than one class (pale-cyan is also blue-violet).

#include "version.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

struct Hsv {
    double hue, saturation, value;  // hue in degrees 0..360 (0 for grey)
};

Hsv toHsv(int r, int g, int b) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hsv c{0, hi ? double(hi - lo) / hi : 0, hi / 255.0};
    if (hi == lo) return c;
    const double d = hi - lo;
    if (hi == r) c.hue = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (hi == g) c.hue = 60 * ((b - r) / d + 2);
    else c.hue = 60 * ((r - g) / d + 4);
    return c;
}

bool hueIn(double hue, double from, double to) {
    return from <= to ? hue >= from && hue < to : hue >= from || hue < to;
}

struct ColourClass {
    const char* name;
    bool (*holds)(int r, int g, int b, const Hsv& c);
};

const ColourClass kClasses[] = {
    {"pale-cyan", [](int, int g, int b, const Hsv&) { return b >= 150 && g >= 0.9 * b; }},
    {"orange", [](int, int, int, const Hsv& c) {
         return hueIn(c.hue, 15, 45) && c.saturation >= 0.5 && c.value >= 0.25;
     }},
    {"red", [](int, int, int, const Hsv& c) {
         return hueIn(c.hue, 345, 15) && c.saturation >= 0.5 && c.value >= 0.3;
     }},
    {"yellow", [](int, int, int, const Hsv& c) {
         return hueIn(c.hue, 45, 70) && c.saturation >= 0.4 && c.value >= 0.4;
     }},
    {"pale-green", [](int, int, int, const Hsv& c) {
         return hueIn(c.hue, 60, 170) && c.saturation >= 0.1 && c.saturation <= 0.65 && c.value >= 0.3;
     }},
    {"blue-violet", [](int, int, int, const Hsv& c) {
         return hueIn(c.hue, 170, 300) && c.saturation >= 0.2 && c.value >= 0.2;
     }},
    {"white", [](int, int, int, const Hsv& c) { return c.saturation < 0.25 && c.value >= 0.6; }},
    {"dark", [](int, int, int, const Hsv& c) { return c.value < 0.16; }},
    {"clipped", [](int r, int g, int b, const Hsv&) { return 0.299 * r + 0.587 * g + 0.114 * b > 0.9 * 255; }},
};

int greyLevel(const unsigned char* px) { return int(0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] + 0.5); }

const ColourClass* findClass(const char* name) {
    for (const ColourClass& k : kClasses)
        if (std::strcmp(k.name, name) == 0) return &k;
    return nullptr;
}

double share(const Picture& p, const ColourClass& k) {
    const size_t n = size_t(p.width) * p.height;
    size_t hits = 0;
    for (size_t i = 0; i < n; ++i) {
        const int r = p.rgb[3 * i], g = p.rgb[3 * i + 1], b = p.rgb[3 * i + 2];
        hits += k.holds(r, g, b, toHsv(r, g, b));
    }
    return n ? double(hits) / double(n) : 0.0;
}

bool load(const char* path, Picture* p) {
    if (readPng(path, p)) return true;
    std::fprintf(stderr, "colourshare: cannot read %s\n", path);
    return false;
}

int listShares(int count, char** paths) {
    std::printf("%-40s", "frame");
    for (const ColourClass& k : kClasses) std::printf(" %12s", k.name);
    std::printf("\n");
    for (int i = 0; i < count; ++i) {
        Picture p;
        if (!load(paths[i], &p)) return 2;
        std::printf("%-40s", paths[i]);
        for (const ColourClass& k : kClasses) std::printf(" %11.2f%%", 100 * share(p, k));
        std::printf("\n");
    }
    return 0;
}

int countFrames(const ColourClass& k, double limit, int count, char** paths) {
    int over = 0;
    for (int i = 0; i < count; ++i) {
        Picture p;
        if (!load(paths[i], &p)) return 2;
        const double s = share(p, k);
        if (s > limit) {
            ++over;
            std::printf("  %s: %.1f %% %s\n", paths[i], 100 * s, k.name);
        }
    }
    std::printf("%d of %d frames have more than %.1f %% %s\n", over, count, 100 * limit, k.name);
    return 0;
}

int check(const char* path, const ColourClass& k, bool below, double limit) {
    Picture p;
    if (!load(path, &p)) return 2;
    const double s = share(p, k);
    const bool ok = below ? s < limit : s > limit;
    std::printf("%s: %.2f %% %s, %s %.2f %%%s\n", path, 100 * s, k.name, below ? "below" : "above", 100 * limit,
                ok ? "" : ": NOT MET");
    return ok ? 0 : 1;
}

double meanGrey(const Picture& p) {
    const size_t n = size_t(p.width) * p.height;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += greyLevel(&p.rgb[3 * i]);
    return n ? sum / (255.0 * double(n)) : 0.0;
}

int streakRows(const Picture& p) {
    constexpr int standOut = 4;  // grey levels
    int rows = 0;
    for (int y = 1; y + 1 < p.height; ++y) {
        int standing = 0;
        for (int x = 1; x + 1 < p.width; ++x) {
            const auto level = [&](int col, int row) { return greyLevel(&p.rgb[3 * (size_t(row) * p.width + col)]); };
            const int across = std::abs(2 * level(x, y) - level(x, y - 1) - level(x, y + 1));
            const int along = std::abs(2 * level(x, y) - level(x - 1, y) - level(x + 1, y));
            standing += across > standOut && 2 * along < across;
        }
        rows += 2 * standing > p.width;
    }
    return rows;
}

double edgeShare(const Picture& p) {
    constexpr int step = 16;  // grey levels between the two neighbours
    size_t edges = 0, n = 0;
    const auto level = [&](int col, int row) { return greyLevel(&p.rgb[3 * (size_t(row) * p.width + col)]); };
    for (int y = 1; y + 1 < p.height; ++y)
        for (int x = 1; x + 1 < p.width; ++x, ++n)
            edges += std::abs(level(x + 1, y) - level(x - 1, y)) >= step ||
                     std::abs(level(x, y + 1) - level(x, y - 1)) >= step;
    return n ? double(edges) / double(n) : 0.0;
}

int listEdges(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        Picture p;
        if (!load(paths[i], &p)) return 2;
        std::printf("%s: edges %.2f %%\n", paths[i], 100 * edgeShare(p));
    }
    return 0;
}

int listGrey(int count, char** paths) {
    const ColourClass* clipped = findClass("clipped");
    for (int i = 0; i < count; ++i) {
        Picture p;
        if (!load(paths[i], &p)) return 2;
        std::printf("%s: mean grey %.4f, clipped %.2f %%\n", paths[i], meanGrey(p), 100 * share(p, *clipped));
    }
    return 0;
}

int listStreaks(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        Picture p;
        if (!load(paths[i], &p)) return 2;
        std::printf("%s: %d streak rows\n", paths[i], streakRows(p));
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "colourshare: usage: colourshare FRAME.png... | count CLASS SHARE FRAME.png... |"
                 " check FRAME.png CLASS below|above SHARE | grey FRAME.png... | streaks FRAME.png... |"
                 " edges FRAME.png... (classes:");
    for (const ColourClass& k : kClasses) std::fprintf(stderr, " %s", k.name);
    std::fprintf(stderr, ")\nTry 'colourshare --help' for more information.\n");
    return 2;
}

int help() {
    std::fputs("Usage: colourshare FRAME.png...\n"
               "  or:  colourshare count CLASS SHARE FRAME.png...\n"
               "  or:  colourshare check FRAME.png CLASS below|above SHARE\n"
               "  or:  colourshare grey|streaks|edges FRAME.png...\n"
               "Says how much of each frame falls into a few colour classes, so that a look\n"
               "can be counted over many frames: per frame the share of every class in\n"
               "percent; with count, how many frames have more than SHARE (0 to 1) of their\n"
               "pixels in CLASS, and which; with check, whether one frame's share of CLASS\n"
               "is below (above) SHARE. grey gives each frame's mean grey and clipped share,\n"
               "streaks its rows that stand out as thin lines across it, edges its share of\n"
               "sharp edges (a form, not a wash).\n"
               "\n"
               "Options:\n"
               "  -h, --help              print this help and do nothing else\n"
               "  -V, --version           print the version and do nothing else\n"
               "\n"
               "Classes:\n ",
               stdout);
    for (const ColourClass& k : kClasses) std::printf(" %s", k.name);
    std::fputs("\n"
               "\n"
               "Examples:\n"
               "  colourshare /tmp/frames/frame-*.png\n"
               "      the shares of every class in each frame\n"
               "  colourshare check frame.png orange above 0.05\n"
               "      status 0 when more than 5 % of the frame is orange\n"
               "\n"
               "Exit status:\n"
               "  0         done (check: the share is on the side asked)\n"
               "  1         check: the share is not on the side asked\n"
               "  2         a bad command line, or a frame that cannot be read\n",
               stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool parseShare(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0' && *value >= 0 && *value <= 1;
}

}  // namespace

int main(int argc, char** argv) {
    double limit = 0;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return help();
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("colourshare (Tidewater) %s\n", DEMO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc >= 5 && std::strcmp(argv[1], "count") == 0) {
        const ColourClass* k = findClass(argv[2]);
        if (!k || !parseShare(argv[3], &limit)) return usage();
        return countFrames(*k, limit, argc - 4, argv + 4);
    }
    if (argc == 6 && std::strcmp(argv[1], "check") == 0) {
        const ColourClass* k = findClass(argv[3]);
        const bool below = std::strcmp(argv[4], "below") == 0;
        if (!k || (!below && std::strcmp(argv[4], "above") != 0) || !parseShare(argv[5], &limit)) return usage();
        return check(argv[2], *k, below, limit);
    }
    if (argc >= 3 && std::strcmp(argv[1], "grey") == 0) return listGrey(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "streaks") == 0) return listStreaks(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "edges") == 0) return listEdges(argc - 2, argv + 2);
    if (argc < 2 || argv[1][0] == '-' || std::strcmp(argv[1], "count") == 0 || std::strcmp(argv[1], "check") == 0 ||
        std::strcmp(argv[1], "grey") == 0 || std::strcmp(argv[1], "streaks") == 0 || std::strcmp(argv[1], "edges") == 0)
        return usage();
    return listShares(argc - 1, argv + 1);
}
