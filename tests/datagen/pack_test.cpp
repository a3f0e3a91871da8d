// The pack as the show meets it: every file it names, nothing else, sizes its
// uses accept, pictures fit for how they are drawn, the same bytes every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "jpeg_writer.h"
#include "pack_files.h"

namespace {

// Every file the scenes, the loading screen and the film grain read.
const char* const kTextureNames[] = {
    "256c.jpg", "32c.jpg", "32ca.jpg", "512c.jpg", "alphablob.jpg", "alphatest.jpg", "asm1.jpg",
    "blasphb1.jpg", "blob2bb.jpg", "blob41.jpg", "blob41c.jpg", "blobalpha32.jpg", "blobor.jpg",
    "blobor2.jpg", "blobor2a.jpg", "blobor2ab.jpg", "blobor3.jpg", "blobortest.jpg", "blobortest3.jpg",
    "circle2.jpg", "codetolvan.jpg", "corona.jpg", "d.jpg", "envmap3a.jpg", "envmap5a.jpg",
    "envmap5aa.jpg", "envmap5ac.jpg", "envmap5ad.jpg", "face2.jpg", "face2blur.jpg", "flower.jpg",
    "g1.jpg", "g2.jpg", "g3.jpg", "g4.jpg", "g5.jpg", "g6.jpg", "g7.jpg", "girl.jpg", "gradient12.jpg",
    "gradient2a.jpg", "gradient3b.jpg", "grain.jpg", "grain2.jpg", "grked.jpg", "hline.jpg", "ked1.jpg",
    "loading.jpg", "lumen.jpg", "lumen1.jpg", "lumen2.jpg", "lumen3.jpg", "man_alpha.jpg",
    "man_regular.jpg", "mask2.jpg", "musbrennic.jpg", "none.jpg", "orq1.jpg", "orqrevived.jpg", "s5b.jpg",
    "seamless2.jpg", "seamless2b.jpg", "seamless2balpha.jpg", "slopegr.jpg", "starburst.jpg",
    "starburst2.jpg", "starburst3.jpg", "sunflare.jpg", "superfilm3.jpg", "tentacle.jpg", "thestrips.jpg",
    "thestripsalpha.jpg", "vesor3.jpg", "vesor4.jpg",
};
const char* const kMeshNames[] = {
    "Brennic-Tidewater.ogg", "empty.asc", "extrat1.asc", "face_child2.3dc", "flowers3.3dc", "geo5.3dc",
    "geo6.3dc", "hedra1.3dc", "mesh1.3dc", "round3.3dc", "round4.3dc", "torus4.3dc", "torus5.3dc",
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb, file;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

Picture load(const std::string& name) {
    Picture p;
    EXPECT_TRUE(readFile(packDir("a") + "/textures/" + name, &p.file)) << name;
    EXPECT_TRUE(datagen::decodeJpeg(p.file, &p.width, &p.height, &p.rgb)) << name << " does not decode";
    return p;
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// What the headers before the first scan say.
struct Headers {
    int frameMarker = 0;      // 0xC0 baseline, 0xC2 progressive
    int precision = 0, components = 0;
    int lumaH = 0, lumaV = 0; // sampling factors of the first component
    bool restarts = false;
};

Headers readHeaders(const std::vector<uint8_t>& f) {
    Headers h;
    for (size_t i = 2; i + 12 < f.size();) {
        if (f[i] != 0xFF) break;
        uint8_t marker = f[i + 1];
        size_t len = size_t(f[i + 2]) << 8 | f[i + 3];
        if (marker == 0xDD && (f[i + 4] | f[i + 5])) h.restarts = true;
        if (marker >= 0xC0 && marker <= 0xC2) {
            h.frameMarker = marker;
            h.precision = f[i + 4];
            h.components = f[i + 9];
            h.lumaH = f[i + 11] >> 4;
            h.lumaV = f[i + 11] & 15;
        }
        if (marker == 0xDA) break;
        i += 2 + len;
    }
    return h;
}

}  // namespace

TEST(Pack, HoldsEveryNamedFileAndNothingElse) {
    std::vector<std::string> textures(std::begin(kTextureNames), std::end(kTextureNames));
    std::vector<std::string> meshes(std::begin(kMeshNames), std::end(kMeshNames));
    std::sort(textures.begin(), textures.end());
    std::sort(meshes.begin(), meshes.end());
    EXPECT_EQ(textures.size(), 74u);
    EXPECT_EQ(listFolder(packDir("a") + "/textures"), textures);
    EXPECT_EQ(listFolder(packDir("a") + "/meshes"), meshes);
}

TEST(Pack, TwoRunsGiveTheSameBytes) {
    for (const char* folder : {"textures", "meshes"}) {
        std::vector<std::string> names = listFolder(packDir("a") + "/" + folder);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names, listFolder(packDir("b") + "/" + folder));
        for (const std::string& name : names) {
            std::vector<uint8_t> a, b;
            ASSERT_TRUE(readFile(packDir("a") + "/" + folder + "/" + name, &a));
            ASSERT_TRUE(readFile(packDir("b") + "/" + folder + "/" + name, &b));
            EXPECT_TRUE(a == b) << name << " differs between two runs";
        }
    }
}

TEST(Pictures, AreColourJpegsWithPowerOfTwoSides) {
    for (const char* name : kTextureNames) {
        Picture p = load(name);
        EXPECT_TRUE(powerOfTwo(p.width) && powerOfTwo(p.height)) << name << " " << p.width << "x" << p.height;
        EXPECT_LE(std::max(p.width, p.height), 1024) << name;
        Headers h = readHeaders(p.file);
        bool threeComponents = h.precision == 8 && h.components == 3;
        EXPECT_TRUE(threeComponents) << name << " is not an 8-bit three-component picture";
    }
}

TEST(Pictures, SizesFitTheirUses) {
    struct Rule {
        const char* name;
        int width, height;  // 0: not fixed
        int aspect;         // width = aspect x height; 0: any
    };
    const Rule rules[] = {
        {"256c.jpg", 256, 256, 0},  // 256x256 captures and uploads
        {"512c.jpg", 512, 512, 0},  // 512x512 sub-image copies
        {"32c.jpg", 32, 32, 0},     // the quads show the whole 32x32 capture
        {"lumen.jpg", 512, 512, 0}, // cells of 51/512
        {"lumen1.jpg", 0, 0, 8}, {"lumen2.jpg", 0, 0, 8}, {"lumen3.jpg", 0, 0, 8},  // 8 frames across
        {"g1.jpg", 0, 0, 8}, {"g4.jpg", 0, 0, 8}, {"g7.jpg", 0, 0, 8},  // 8:1 glyph quads
        {"man_regular.jpg", 0, 0, 8},  // 8:1 banner and billboard
        {"orqrevived.jpg", 0, 0, 2}, {"grked.jpg", 0, 0, 2}, {"musbrennic.jpg", 0, 0, 2},
        {"codetolvan.jpg", 0, 0, 2},   // cards about 2.1:1
        {"none.jpg", 0, 0, 1},         // six strips of about 6:1
    };
    for (const Rule& r : rules) {
        Picture p = load(r.name);
        if (r.width) {
            EXPECT_EQ(p.width, r.width) << r.name;
        }
        if (r.height) {
            EXPECT_EQ(p.height, r.height) << r.name;
        }
        if (r.aspect) {
            EXPECT_EQ(p.width, r.aspect * p.height) << r.name;
        }
    }
    for (int g = 1; g <= 7; ++g) {
        Picture p = load("g" + std::to_string(g) + ".jpg");
        EXPECT_EQ(p.width, 8 * p.height) << "g" << g;
    }
}

TEST(Pictures, AlphaMasksMatchTheirColourPicturesAndAreGrey) {
    const std::pair<const char*, const char*> pairs[] = {
        {"man_regular.jpg", "man_alpha.jpg"},   {"alphablob.jpg", "alphatest.jpg"},
        {"32ca.jpg", "blobalpha32.jpg"},        {"seamless2b.jpg", "seamless2balpha.jpg"},
        {"thestrips.jpg", "thestripsalpha.jpg"},
    };
    for (const auto& [colourName, maskName] : pairs) {
        Picture colour = load(colourName), mask = load(maskName);
        EXPECT_EQ(colour.width, mask.width) << maskName;
        EXPECT_EQ(colour.height, mask.height) << maskName;
        // Clean masks: grey (the green channel is what counts, the others must
        // not tell a different story) and using the whole range.
        int lo = 255, hi = 0, worstTint = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const uint8_t* p = mask.at(x, y);
                lo = std::min<int>(lo, p[1]);
                hi = std::max<int>(hi, p[1]);
                worstTint = std::max({worstTint, std::abs(p[0] - p[1]), std::abs(p[2] - p[1])});
            }
        EXPECT_LE(lo, 10) << maskName << " never transparent";
        EXPECT_GE(hi, 245) << maskName << " never opaque";
        EXPECT_LE(worstTint, 12) << maskName << " is not grey";
    }
}

TEST(Pictures, AdditiveSpritesAreGlowsOnBlack) {
    // Drawn (one, one) or (src alpha, one): the border must add nothing, or the
    // quad's square shows; the middle must carry the light.
    const char* const sprites[] = {"blob2bb.jpg", "blob41.jpg", "blob41c.jpg", "blobor.jpg", "blobor2.jpg",
                                   "blobor2a.jpg", "blobor2ab.jpg", "blobor3.jpg", "blobortest.jpg",
                                   "corona.jpg", "d.jpg", "mask2.jpg", "starburst.jpg", "starburst2.jpg",
                                   "starburst3.jpg", "sunflare.jpg", "tentacle.jpg", "alphablob.jpg",
                                   "face2.jpg", "face2blur.jpg", "circle2.jpg", "blobortest3.jpg"};
    for (const char* name : sprites) {
        Picture p = load(name);
        int edgeMax = 0;
        for (int i = 0; i < p.width; ++i)
            for (int c = 0; c < 3; ++c)
                edgeMax = std::max({edgeMax, int(p.at(i, 0)[c]), int(p.at(i, p.height - 1)[c])});
        for (int j = 0; j < p.height; ++j)
            for (int c = 0; c < 3; ++c)
                edgeMax = std::max({edgeMax, int(p.at(0, j)[c]), int(p.at(p.width - 1, j)[c])});
        int brightest = *std::max_element(p.rgb.begin(), p.rgb.end());
        EXPECT_LE(edgeMax, 6) << name << " has light at its border";
        EXPECT_GE(brightest, 120) << name << " carries no light";
    }
}

TEST(Pictures, PicturesTheScenesColourAreGrey) {
    // The scenes multiply these by colours of their own (blue flakes, red fish,
    // warm motes, pale yellow-green bands); a tinted picture would turn those
    // colours into others.
    const char* const grey[] = {
        "32ca.jpg", "alphablob.jpg", "blob2bb.jpg", "blob41.jpg", "blob41c.jpg", "blobor.jpg", "blobor2.jpg",
        "blobor2a.jpg", "blobor2ab.jpg", "blobor3.jpg", "blobortest.jpg", "corona.jpg", "d.jpg", "mask2.jpg",
        "starburst.jpg", "starburst2.jpg", "starburst3.jpg", "sunflare.jpg", "tentacle.jpg", "hline.jpg",
        "envmap5a.jpg", "envmap5aa.jpg", "envmap5ac.jpg", "seamless2.jpg", "seamless2b.jpg", "thestrips.jpg",
        "gradient2a.jpg", "lumen.jpg", "lumen1.jpg", "lumen2.jpg", "lumen3.jpg", "g1.jpg", "g2.jpg", "g3.jpg",
        "g4.jpg", "g5.jpg", "g6.jpg", "g7.jpg"};
    for (const char* name : grey) {
        Picture p = load(name);
        int worstTint = 0;
        for (size_t i = 0; i < p.rgb.size(); i += 3)
            worstTint = std::max({worstTint, std::abs(p.rgb[i] - p.rgb[i + 1]), std::abs(p.rgb[i + 2] - p.rgb[i + 1])});
        EXPECT_LE(worstTint, 3) << name << " is tinted";
    }
}

TEST(Pictures, BeamSpritesAreBlackWhereTheBeamsPassTheEye) {
    // Scene 2's thirty dust beams run through the eye at about t = 0.83 of their
    // sprite (r = 0.66 from its middle); light there fills the window.
    Picture p = load("blob41c.jpg");
    const double c = p.width / 2.0;
    int worst = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (std::hypot(x + 0.5 - c, y + 0.5 - c) / c >= 0.62)
                worst = std::max<int>({worst, p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]});
    EXPECT_LE(worst, 4);
    EXPECT_GE(int(p.at(p.width / 2, p.height / 2)[1]), 200) << "no light in the middle";
}

TEST(Pictures, FishSpriteIsAPartlyFilledBody) {
    // Scene 5's fish add a red or yellow body over a head of 0.42 its size and two
    // blue side sprites as large as the body, all with this sprite: bright light
    // inside lands under the head and the sides and turns the body pink or white,
    // none at all leaves a target's rings. Dim flesh inside, a brighter edge, black
    // past it.
    Picture p = load("blob2bb.jpg");
    const double c = p.width / 2.0;
    int insideLo = 255, insideHi = 0, rim = 255, past = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
            const int g = p.at(x, y)[1];
            if (r < 0.55) insideLo = std::min(insideLo, g), insideHi = std::max(insideHi, g);
            if (std::fabs(r - 0.76) < 0.02) rim = std::min(rim, g);
            if (r > 0.95) past = std::max(past, g);
        }
    EXPECT_GE(insideLo, 12) << "the body is empty inside: a ring";
    EXPECT_LE(insideHi, 100) << "the body is bright inside";
    EXPECT_GE(rim, 170) << "the body's edge is dim";
    EXPECT_LE(past, 6) << "light past the body's edge";
}

TEST(Pictures, TheReefsGlowPicturesKeepBroadLightDim) {
    // Scene 5's glow pass reads green, feeds back (broad light settles at about
    // 2.1 times its level) and lies over the window as (0.56, 1.4, 3.0) x glow:
    // glow of 0.64 or more is a white-cyan screen. Its sprite and sphere map
    // cover much of the pass, so their average green stays well under that.
    struct Case {
        const char* name;
        double maxMeanGreen;  // over the inscribed disc, 0..1
        int minPeak;          // the highlights still show
    };
    const Case cases[] = {{"blob41.jpg", 0.08, 120}, {"envmap5a.jpg", 0.25, 200}};
    for (const Case& k : cases) {
        Picture p = load(k.name);
        const double c = p.width / 2.0;
        double sum = 0;
        int n = 0, peak = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (std::hypot(x + 0.5 - c, y + 0.5 - c) > c) continue;
                sum += p.at(x, y)[1] / 255.0;
                ++n;
                peak = std::max<int>(peak, p.at(x, y)[1]);
            }
        EXPECT_LE(sum / n, k.maxMeanGreen) << k.name;
        EXPECT_GE(peak, k.minPeak) << k.name;
    }
}

TEST(Pictures, TitleStripsKeepTheWordInTheMiddle) {
    // Scene 0 stretches the title strips far wider than the screen (six ever larger
    // passes, and a darkening copy sliding in from the right): a word reaching the
    // strip's sides runs off the screen.
    for (const char* name : {"vesor3.jpg", "vesor4.jpg"}) {
        Picture p = load(name);
        int left = p.width, right = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (*std::max_element(p.at(x, y), p.at(x, y) + 3) > 24) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(left, p.width * 0.17) << name << ": the word reaches the left side";
        EXPECT_LE(right, p.width * 0.83) << name << ": the word reaches the right side";
        EXPECT_GE(right - left, p.width * 0.45) << name << ": the word is too small to read";
    }
}

TEST(Pictures, PicturesLaidOverOneAnotherStayShortOfWhite) {
    // Scene 3 adds 184 rays of the beam sprite over one another and scene 4 its
    // streaks; scene 6 lights its sphere-mapped bands at 1.5 and adds them five times.
    // A broad bright core or wide bright areas turn those screens white; a thin
    // bright part still has to be there, or nothing glints.
    struct Case {
        const char* name;
        double maxMeanGrey;   // 0..1
        double maxBrightShare;  // share of texels above 0.7
        int minPeak;
    };
    const Case cases[] = {{"blobortest.jpg", 0.05, 0.01, 180}, {"envmap5ac.jpg", 0.22, 0.02, 200}};
    for (const Case& k : cases) {
        Picture p = load(k.name);
        const size_t n = size_t(p.width) * p.height;
        double sum = 0;
        size_t bright = 0;
        int peak = 0;
        for (size_t i = 0; i < n; ++i) {
            const int g = p.rgb[3 * i + 1];
            sum += g / 255.0;
            bright += g > 0.7 * 255;
            peak = std::max(peak, g);
        }
        EXPECT_LE(sum / n, k.maxMeanGrey) << k.name;
        EXPECT_LE(double(bright) / n, k.maxBrightShare) << k.name;
        EXPECT_GE(peak, k.minPeak) << k.name;
    }
}

TEST(Pictures, DarkeningTextsAreBrightOnBlack) {
    // Drawn with (zero, 1 - src colour): black leaves the picture, white darkens.
    // Most of the picture must be black, and the text must reach white.
    const char* const texts[] = {"none.jpg", "orqrevived.jpg", "grked.jpg", "musbrennic.jpg",
                                 "codetolvan.jpg", "vesor3.jpg", "orq1.jpg", "asm1.jpg"};
    for (const char* name : texts) {
        Picture p = load(name);
        size_t dark = 0, n = size_t(p.width) * p.height;
        int brightest = 0;
        for (size_t i = 0; i < n; ++i) {
            int v = std::max({p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]});
            dark += v < 16;
            brightest = std::max(brightest, v);
        }
        EXPECT_GT(double(dark) / n, 0.6) << name;
        EXPECT_GE(brightest, 230) << name;
    }
}

TEST(Pictures, CaptionStripsKeepBlankMarginsBetweenLines) {
    // Six strips stacked; filtering bleeds across their borders, so each border
    // row must be black.
    Picture p = load("none.jpg");
    for (int k = 1; k < 6; ++k) {
        int row = p.height * k / 6;
        for (int y = row - 3; y <= row + 3; ++y) {
            int rowMax = 0;
            for (int x = 0; x < p.width; ++x) rowMax = std::max<int>(rowMax, p.at(x, y)[1]);
            EXPECT_LE(rowMax, 12) << "text at the border between strips " << k << " and " << k + 1;
        }
    }
    // ... and every strip has its line.
    for (int k = 0; k < 6; ++k) {
        int stripMax = 0;
        for (int y = p.height * k / 6; y < p.height * (k + 1) / 6; ++y)
            for (int x = 0; x < p.width; ++x) stripMax = std::max<int>(stripMax, p.at(x, y)[1]);
        EXPECT_GE(stripMax, 200) << "strip " << k << " is empty";
    }
}

TEST(Pictures, AtlasCellsAndStripFramesDoNotTouch) {
    // Cells are counted from the bottom-left corner, where texture coordinates
    // start. Every cell boundary stays black so that a cell never shows a piece
    // of its neighbour.
    struct Grid {
        const char* name;
        int cell, columns, rows;
    };
    const Grid grids[] = {{"lumen.jpg", 51, 10, 10}, {"lumen1.jpg", 64, 8, 1}, {"lumen2.jpg", 64, 8, 1}};
    for (const Grid& g : grids) {
        Picture p = load(g.name);
        const int top = p.height - g.rows * g.cell;
        int worst = 0;
        for (int c = 0; c <= g.columns; ++c)
            for (int y = top; y < p.height; ++y)
                worst = std::max<int>(worst, p.at(std::min(c * g.cell, p.width - 1), y)[1]);
        for (int r = 1; r <= g.rows; ++r)
            for (int x = 0; x < g.columns * g.cell; ++x)
                worst = std::max<int>(worst, p.at(x, std::max(p.height - r * g.cell, 0))[1]);
        EXPECT_LE(worst, 24) << g.name;
    }
}

TEST(Pictures, RepeatingPicturesTileWithoutSeams) {
    // Shown with repeat wrap: the step from the last column to the first (and
    // the last row to the first) must be no bigger than the steps inside.
    const char* const tiles[] = {"seamless2b.jpg", "seamless2balpha.jpg", "s5b.jpg", "blasphb1.jpg"};
    for (const char* name : tiles) {
        Picture p = load(name);
        auto columnStep = [&](int x0, int x1) {
            double sum = 0;
            for (int y = 0; y < p.height; ++y)
                for (int c = 0; c < 3; ++c) sum += std::abs(p.at(x0, y)[c] - p.at(x1, y)[c]);
            return sum;
        };
        auto rowStep = [&](int y0, int y1) {
            double sum = 0;
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 3; ++c) sum += std::abs(p.at(x, y0)[c] - p.at(x, y1)[c]);
            return sum;
        };
        double widestX = 0, widestY = 0;
        for (int x = 1; x < p.width; ++x) widestX = std::max(widestX, columnStep(x - 1, x));
        for (int y = 1; y < p.height; ++y) widestY = std::max(widestY, rowStep(y - 1, y));
        EXPECT_LE(columnStep(p.width - 1, 0), widestX * 1.1) << name << " shows a seam across";
        EXPECT_LE(rowStep(p.height - 1, 0), widestY * 1.1) << name << " shows a seam down";
    }
}

TEST(Pictures, EncodingsCoverEveryDecoderPath) {
    // Baseline and progressive, each in every luma sampling the decoder takes
    // (2x2, 2x1, 1x2, 1x1); some with restarts, progressive ones included.
    std::set<std::string> seen;
    int restarts = 0, progressiveRestarts = 0;
    for (const char* name : kTextureNames) {
        std::vector<uint8_t> f;
        ASSERT_TRUE(readFile(packDir("a") + "/textures/" + name, &f));
        Headers h = readHeaders(f);
        bool dri = h.restarts;
        std::string kind = std::string(h.frameMarker == 0xC0 ? "baseline " : h.frameMarker == 0xC2 ? "progressive " : "other ") +
                           (h.lumaH == 2 && h.lumaV == 2   ? "420"
                            : h.lumaH == 2 && h.lumaV == 1 ? "422"
                            : h.lumaH == 1 && h.lumaV == 2 ? "440"
                            : h.lumaH == 1 && h.lumaV == 1 ? "444"
                                                           : "other");
        seen.insert(kind);
        restarts += dri;
        progressiveRestarts += dri && kind.rfind("progressive", 0) == 0;
    }
    for (const char* k : {"baseline 420", "baseline 422", "baseline 440", "baseline 444", "progressive 420",
                          "progressive 422", "progressive 440", "progressive 444"})
        EXPECT_TRUE(seen.count(k)) << "no " << k << " picture";
    for (const std::string& k : seen) EXPECT_EQ(k.find("other"), std::string::npos) << k;
    EXPECT_GE(restarts, 3);
    EXPECT_GE(progressiveRestarts, 1);
}
