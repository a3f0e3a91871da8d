// Canvas, shapes, noise and text. Sections: canvas | shapes | noise | text
#include "image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <stb/stb_truetype.h>

namespace datagen {

// ---- canvas -------------------------------------------------------------------

Rgb mix(Rgb a, Rgb b, float t) {
    // t is not clamped here, so a value outside 0..1 runs past a or b; callers that need a bounded
    // blend clamp t first.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void Image::set(int x, int y, Rgb c) {
    float* p = at(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Light piles up without a ceiling, so overlapping glows may pass 1; the cut to 1 comes only in
// toBytes.
void Image::add(int x, int y, Rgb c, float k) {
    float* p = at(x, y);
    p[0] += c.r * k;
    p[1] += c.g * k;
    p[2] += c.b * k;
}

Rgb Image::get(int x, int y) const {
    const float* p = at(x, y);
    return {p[0], p[1], p[2]};
}

Rgb Image::sample(float u, float v) const {
    // Pixel centres lie at half steps, hence the -0.5: at width 4, u = 0.5 gives 1.5, an even
    // blend of columns 1 and 2. The clamp holds the outer half pixel at the edge colour, and it
    // needs a picture at least one pixel wide and high.
    float fx = std::clamp(u * width - 0.5f, 0.0f, static_cast<float>(width - 1));
    float fy = std::clamp(v * height - 0.5f, 0.0f, static_cast<float>(height - 1));
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    float tx = fx - x0, ty = fy - y0;
    Rgb a = mix(get(x0, y0), get(x1, y0), tx);
    Rgb b = mix(get(x0, y1), get(x1, y1), tx);
    return mix(a, b, ty);
}

std::vector<uint8_t> toBytes(const Image& img) {
    // 4x4 ordered dither of +-0.5 step: breaks up the 8-bit steps of slow ramps.
    static const float bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    std::vector<uint8_t> out(img.px.size());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // d runs from 1/32 to 31/32 over the 4x4 cell and turns the floor below into a
            // rounding that varies by position. A value of 127.5 steps becomes 128 in eight of the
            // sixteen places and 127 in the other eight, so the area keeps its mean.
            float d = (bayer[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.0f;
            const float* p = img.at(x, y);
            for (int c = 0; c < 3; ++c) {
                float v = p[c];
                // Zero and below skip the dither and stay black. At full white 255 + d still
                // floors to 255, because d is under 1.
                int b = v <= 0.0f ? 0 : static_cast<int>(std::floor(std::min(v, 1.0f) * 255.0f + d));
                out[(static_cast<size_t>(y) * img.width + x) * 3 + c] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            }
        }
    return out;
}

// ---- shapes -------------------------------------------------------------------

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The edges must differ, since their distance is the divisor. With e0 above e1 the ramp runs the
// other way, from 1 down to 0.
float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

float softFalloff(float t, float power) {
    // Leaving early at t = 1 keeps s above 0, so pow never sees a negative base. A higher power
    // narrows the glow: at t = 0.5, s is 0.75, and power 2 gives 0.5625.
    if (t >= 1.0f) return 0.0f;
    float s = 1.0f - t * t;
    return std::pow(s, power);
}

void addGlow(Image& img, float cx, float cy, float radius, Rgb colour, float power) {
    addEllipseGlow(img, cx, cy, radius, radius, 0.0f, colour, power);
}

void addEllipseGlow(Image& img, float cx, float cy, float rx, float ry, float angle, Rgb colour,
                    float power) {
    float c = std::cos(angle), s = std::sin(angle);
    // The larger radius bounds the ellipse at whatever angle it is turned, and the extra pixel
    // covers the truncation to whole pixels.
    float reach = std::max(rx, ry) + 1;
    // Cutting the box to the picture is what keeps add inside px, as add checks nothing itself. A
    // glow wholly off one side gives an empty range: cx = -50 with reach 11 leaves x0 = 0 and x1 =
    // -38.
    int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(img.width - 1, static_cast<int>(cx + reach) + 1);
    int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(img.height - 1, static_cast<int>(cy + reach) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // Turns the offset back by the angle and divides by the radii, so the ellipse becomes
            // a unit circle and its rim falls at t = 1. Both radii must be nonzero.
            float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
            float k = softFalloff(std::sqrt(u * u + v * v), power);
            if (k > 0) img.add(x, y, colour, k);
        }
}

void addLineGlow(Image& img, float x0, float y0, float x1, float y1, float halfWidth, Rgb colour,
                 float power) {
    float dx = x1 - x0, dy = y1 - y0;
    // The floor avoids a division by zero when both ends coincide; t is then 0 and the line turns
    // into a round dot.
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    int bx0 = std::max(0, static_cast<int>(std::min(x0, x1) - halfWidth - 1));
    int bx1 = std::min(img.width - 1, static_cast<int>(std::max(x0, x1) + halfWidth + 1));
    int by0 = std::max(0, static_cast<int>(std::min(y0, y1) - halfWidth - 1));
    int by1 = std::min(img.height - 1, static_cast<int>(std::max(y0, y1) + halfWidth + 1));
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // t is the nearest place along the segment. Clamping it measures pixels beyond an end
            // from that end point, which gives the line round caps.
            float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            float ex = px - t * dx, ey = py - t * dy;
            float k = softFalloff(std::sqrt(ex * ex + ey * ey) / halfWidth, power);
            if (k > 0) img.add(x, y, colour, k);
        }
}

void fadeToBlackOutside(Image& img, float r0, float r1) {
    float cx = img.width * 0.5f, cy = img.height * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Offsets are in units of half the width and half the height, so on an oblong picture
            // the window is an ellipse. The middle of each side lies near 1 and the corners near
            // 1.41.
            float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
            float k = 1.0f - smoothstep(r0, r1, std::sqrt(dx * dx + dy * dy));
            float* p = img.at(x, y);
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
        }
}

void boxBlur(Image& img, int radius, int passes) {
    if (radius <= 0) return;
    // Holds the horizontal result, so that the vertical step reads values it has not yet
    // overwritten. That step writes back to px, where the next pass picks up.
    std::vector<float> tmp(img.px.size());
    int w = img.width, h = img.height;
    // The window is the pixel and radius neighbours on each side: radius 2 averages 5 pixels.
    // Several passes of this flat window come close to a Gaussian.
    float norm = 1.0f / (2 * radius + 1);
    for (int pass = 0; pass < passes; ++pass) {
        // Horizontal, then vertical; edges clamp.
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                // Fills the window for x = 0; places left of the picture count the first pixel
                // again, so the edges do not darken.
                for (int k = -radius; k <= radius; ++k)
                    sum += img.px[(static_cast<size_t>(y) * w + std::clamp(k, 0, w - 1)) * 3 + c];
                for (int x = 0; x < w; ++x) {
                    tmp[(static_cast<size_t>(y) * w + x) * 3 + c] = sum * norm;
                    int xo = std::clamp(x - radius, 0, w - 1), xi = std::clamp(x + radius + 1, 0, w - 1);
                    // Slides the window on by one pixel, so the cost does not grow with the
                    // radius. With radius 1 at x = 0 it drops place -1, clamped to 0, and takes in
                    // place 2.
                    sum += img.px[(static_cast<size_t>(y) * w + xi) * 3 + c] - img.px[(static_cast<size_t>(y) * w + xo) * 3 + c];
                }
            }
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += tmp[(static_cast<size_t>(std::clamp(k, 0, h - 1)) * w + x) * 3 + c];
                for (int y = 0; y < h; ++y) {
                    img.px[(static_cast<size_t>(y) * w + x) * 3 + c] = sum * norm;
                    int yo = std::clamp(y - radius, 0, h - 1), yi = std::clamp(y + radius + 1, 0, h - 1);
                    sum += tmp[(static_cast<size_t>(yi) * w + x) * 3 + c] - tmp[(static_cast<size_t>(yo) * w + x) * 3 + c];
                }
            }
    }
}

// ---- noise --------------------------------------------------------------------

uint32_t hash32(uint32_t x) {
    // Each step can be undone (a shift folded in by xor, or a product with an odd number modulo
    // 2^32), so different inputs never share a result. Zero maps to zero.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float hashUnit(int x, int y, uint32_t seed) {
    // y is hashed with the seed before x joins in, so swapping x and y gives another value. The
    // casts to unsigned let negative coordinates wrap in a defined way.
    uint32_t h = hash32(static_cast<uint32_t>(x) * 73856093u ^ hash32(static_cast<uint32_t>(y) * 19349663u ^ seed));
    // Only the top 24 bits are kept: a float holds them exactly, so the result can't round up to
    // 1.
    return (h >> 8) * (1.0f / 16777216.0f);
}

float valueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Flattens the slope to zero at the lattice points, so that neighbouring cells meet without a
    // crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The remainder keeps the sign of v in C++, hence the second step: -1 with period 4 gives -1,
    // then 3. A period of 0 or less means no repeat.
    auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
    int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
    int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
    float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, int periodX, int periodY, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, periodX, periodY, seed + 977u * o);
        norm += amp;
        x *= 2;
        y *= 2;
        // The periods double with the coordinates, so all octaves repeat over the same stretch and
        // the sum still tiles.
        periodX *= 2;
        periodY *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed weights brings the result back to 0..1: three octaves weigh 0.5 +
    // 0.25 + 0.125 = 0.875. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

uint32_t Rng::next() {
    // A xorshift step. The state must not be zero, because zero maps to itself.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Takes one step of the state per call, so an added or dropped draw changes all the numbers that
// follow it.
float Rng::unit() { return (next() >> 8) * (1.0f / 16777216.0f); }
float Rng::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

// ---- text ---------------------------------------------------------------------

namespace {

// stb_truetype keeps a pointer to the file's bytes inside info, so data must live as long as info
// and must not be resized after stbtt_InitFont.
struct LoadedFont {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

const char* fontPath(Font f) {
    switch (f) {
    case Font::Sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Font::SansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Font::Serif: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    case Font::SerifBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    case Font::Mono: return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    }
    return "";
}

const LoadedFont& loadFont(Font f) {
    // A map keeps its entries in place when others are added, so the returned references and the
    // pointers inside info stay valid to the end of the run.
    static std::map<int, LoadedFont> cache;
    LoadedFont& lf = cache[static_cast<int>(f)];
    if (lf.ok) return lf;
    FILE* file = std::fopen(fontPath(f), "rb");
    if (!file) {
        std::fprintf(stderr, "datagen: cannot read the font %s (package fonts-dejavu-core)\n",
                     fontPath(f));
        std::exit(1);
    }
    std::fseek(file, 0, SEEK_END);
    long n = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    lf.data.resize(static_cast<size_t>(n));
    size_t got = std::fread(lf.data.data(), 1, static_cast<size_t>(n), file);
    std::fclose(file);
    if (got != static_cast<size_t>(n) || !stbtt_InitFont(&lf.info, lf.data.data(), 0)) {
        std::fprintf(stderr, "datagen: the font %s is not readable\n", fontPath(f));
        std::exit(1);
    }
    // Set last, after the parse has worked. The failures above end the program, so callers get a
    // usable font or none at all.
    lf.ok = true;
    return lf;
}

// Walks the text's code points (UTF-8) and calls f(codepoint, penX).
template <class F>
float layout(Font font, float pixelHeight, const std::string& text, float tracking, F f) {
    const LoadedFont& lf = loadFont(font);
    float scale = stbtt_ScaleForPixelHeight(&lf.info, pixelHeight);
    float pen = 0;
    int prev = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        // The lead byte tells how many bytes follow and gives the top bits. C3 A9 starts as 3 with
        // one byte to come, and becomes 3 * 64 + 41 = 233.
        int cp = c, extra = 0;
        if (c >= 0xF0) cp = c & 7, extra = 3;
        else if (c >= 0xE0) cp = c & 15, extra = 2;
        else if (c >= 0xC0) cp = c & 31, extra = 1;
        for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 63);
        i += 1 + extra;
        // Kerning belongs to the pair, so it moves the pen before the glyph is drawn; the first
        // glyph has no partner.
        if (prev) pen += scale * stbtt_GetCodepointKernAdvance(&lf.info, prev, cp);
        f(lf, scale, cp, pen);
        int advance, lsb;
        stbtt_GetCodepointHMetrics(&lf.info, cp, &advance, &lsb);
        pen += scale * advance + tracking;
        prev = cp;
    }
    // Tracking was added after each glyph; the last one is taken off so that centred text does not
    // sit to the left.
    return pen - (text.empty() ? 0 : tracking);
}

}  // namespace

float textWidth(Font font, float pixelHeight, const std::string& text, float tracking) {
    // Runs the same layout with a callback that draws nothing, so the width matches what
    // drawTextMask sets.
    return layout(font, pixelHeight, text, tracking, [](const LoadedFont&, float, int, float) {});
}

float drawTextMask(std::vector<float>& mask, int width, int height, Font font, float pixelHeight,
                   float x, float baseline, const std::string& text, float tracking) {
    return layout(font, pixelHeight, text, tracking,
                  [&](const LoadedFont& lf, float scale, int cp, float pen) {
                      float px = x + pen;
                      // The fractions go to the rasteriser and the whole parts into ox and oy,
                      // which keeps glyph spacing true below one pixel.
                      float shiftX = px - std::floor(px), shiftY = baseline - std::floor(baseline);
                      int w, h, xoff, yoff;
                      unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(
                          &lf.info, scale, scale, shiftX, shiftY, cp, &w, &h, &xoff, &yoff);
                      // Glyphs without an outline, such as a space, have no bitmap. This leaves
                      // only the callback; layout still advances the pen.
                      if (!bmp) return;
                      int ox = static_cast<int>(std::floor(px)) + xoff, oy = static_cast<int>(std::floor(baseline)) + yoff;
                      for (int j = 0; j < h; ++j)
                          for (int i = 0; i < w; ++i) {
                              int tx = ox + i, ty = oy + j;
                              if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                              float& m = mask[static_cast<size_t>(ty) * width + tx];
                              // Keeps the larger coverage where glyphs overlap, so a joint does
                              // not exceed 1. It also means that text adds to what the mask
                              // already holds.
                              m = std::max(m, bmp[j * w + i] / 255.0f);
                          }
                      stbtt_FreeBitmap(bmp, nullptr);
                  });
}

void addGlowText(Image& img, Font font, float pixelHeight, float cx, float baseline,
                 const std::string& text, Rgb colour, Rgb glowColour, int glowRadius,
                 float tracking) {
    std::vector<float> mask(static_cast<size_t>(img.width) * img.height, 0.0f);
    float w = textWidth(font, pixelHeight, text, tracking);
    drawTextMask(mask, img.width, img.height, font, pixelHeight, cx - w * 0.5f, baseline, text,
                 tracking);
    if (glowRadius > 0) {
        Image glow(img.width, img.height);
        // The mask travels in the red channel alone, just to reuse boxBlur; the colour comes in
        // afterwards.
        for (size_t i = 0; i < mask.size(); ++i) glow.px[i * 3] = mask[i];
        boxBlur(glow, glowRadius, 3);
        for (size_t i = 0; i < mask.size(); ++i) {
            float g = glow.px[i * 3];
            img.px[i * 3] += glowColour.r * g;
            img.px[i * 3 + 1] += glowColour.g * g;
            img.px[i * 3 + 2] += glowColour.b * g;
        }
    }
    // The sharp letters go on top of their own glow, so the two sums add up inside the strokes.
    for (size_t i = 0; i < mask.size(); ++i) {
        img.px[i * 3] += colour.r * mask[i];
        img.px[i * 3 + 1] += colour.g * mask[i];
        img.px[i * 3 + 2] += colour.b * mask[i];
    }
}

}  // namespace datagen
