// Float RGB canvas and the painting primitives every picture of the pack is made of.
//
// Pictures are painted in linear floats (0..1, values above 1 clip) and turned
// into bytes once, with a small ordered dither so that slow gradients and glows
// leave no bands after JPEG. Exact black stays exact black: additive sprites
// must not lift the screen where they have no light.
//
// Noise is hashed from integer lattice points with a fixed seed, never from a
// clock, so every run paints the same bytes. Text is set with stb_truetype in the
// DejaVu fonts Debian installs (fonts-dejavu-core).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgb {
    float r, g, b;
};

inline Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb mix(Rgb a, Rgb b, float t);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> px;  // width * height * 3, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h * 3, 0.0f) {}
    float* at(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 3]; }
    const float* at(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 3]; }
    void set(int x, int y, Rgb c);
    void add(int x, int y, Rgb c, float k);
    Rgb get(int x, int y) const;
    Rgb sample(float u, float v) const;  // bilinear, u, v in 0..1, clamped
};

// Bytes (RGB, top row first), dithered, clamped.
std::vector<uint8_t> toBytes(const Image& img);

// ---- shapes -----------------------------------------------------------------
float clamp01(float v);
float smoothstep(float e0, float e1, float x);
// 1 at the centre, falling smoothly to exactly 0 at t = 1 (no ring at the edge).
float softFalloff(float t, float power);
// Adds a round glow centred at (cx, cy) in pixels.
void addGlow(Image& img, float cx, float cy, float radius, Rgb colour, float power);
// Adds an elliptic glow with radii rx, ry, turned by angle (radians).
void addEllipseGlow(Image& img, float cx, float cy, float rx, float ry, float angle, Rgb colour,
                    float power);
// Adds a glowing line segment with a soft profile of the given half width.
void addLineGlow(Image& img, float x0, float y0, float x1, float y1, float halfWidth, Rgb colour,
                 float power);
// Multiplies every pixel by a round window that is 1 inside r0 and 0 from r1 on.
void fadeToBlackOutside(Image& img, float r0, float r1);
void boxBlur(Image& img, int radius, int passes);

// ---- noise ------------------------------------------------------------------
uint32_t hash32(uint32_t x);
float hashUnit(int x, int y, uint32_t seed);  // 0..1
// Value noise with period (px, py) in lattice cells (tileable when the picture
// spans whole periods), smooth interpolation.
float valueNoise(float x, float y, int periodX, int periodY, uint32_t seed);
float fbm(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);

// Small deterministic generator for scattering things.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t next();
    float unit();                       // 0..1
    float range(float lo, float hi);
};

// ---- text -------------------------------------------------------------------
enum class Font { Sans, SansBold, Serif, SerifBold, Mono };

// Draws text into a coverage mask (0..1, width * height) with its baseline at y
// and its left edge at x; returns the advance in pixels. pixelHeight is the
// font's ascent-to-descent height.
float drawTextMask(std::vector<float>& mask, int width, int height, Font font, float pixelHeight,
                   float x, float baseline, const std::string& text, float tracking = 0.0f);
float textWidth(Font font, float pixelHeight, const std::string& text, float tracking = 0.0f);
// Centred text with a soft glow around it, added in colour.
void addGlowText(Image& img, Font font, float pixelHeight, float cx, float baseline,
                 const std::string& text, Rgb colour, Rgb glowColour, int glowRadius,
                 float tracking = 0.0f);

}  // namespace datagen
