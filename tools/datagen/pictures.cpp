// Painters of the pack's pictures.
//
// Sections:
//   helpers        sphere-map projection, star rays, tiled noise
//   screens        loading picture, capture targets, film grain
//   sprites        glows on pure black, discs, stars, flares (drawn additively)
//   maps           sphere maps, tiles, gradients, strands
//   strips         atlas and eight-frame strips, glyph strips
//   portraits      faces, painted billboards, figures
//   texts          captions, logo, title, credit cards (bright on black)
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "head.h"

namespace datagen {

const char* const kShowTitle = "Tidewater";
const char* const kGroupName = "Kestro";

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- helpers ----------------------------------------------------------------

// Calls fn(x, y, r) for every texel, with r its distance from the picture's
// centre in units of half the width (the rim of the inscribed disc is r = 1).
template <class Fn>
void forEachRadius(Image& img, Fn fn) {
    const float c = img.width * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) fn(x, y, std::hypot(x + 0.5f - c, y + 0.5f - c) / c);
}

// Calls env(direction) for every texel of a sphere map: the texel's reflection
// vector for a viewer looking down -z. Texels outside the disc take the colour
// of the disc's rim so that filtering at the edge does not pull in black.
template <class Env>
void paintSphereMap(Image& img, Env env) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = (x + 0.5f) / img.width * 2 - 1, v = 1 - (y + 0.5f) / img.height * 2;
            float r2 = u * u + v * v;
            if (r2 > 0.999f) {
                float k = std::sqrt(0.999f / r2);
                u *= k;
                v *= k;
                r2 = 0.999f;
            }
            float nz = std::sqrt(1 - r2);
            V3 r = {2 * nz * u, 2 * nz * v, 2 * nz * nz - 1};
            img.set(x, y, env(r));
        }
}

// Thin rays from the centre: angular noise sharpened into spikes.
float rays(float angle, int count, uint32_t seed, float sharpness) {
    float a = angle / (2 * kPi) * count;
    float n = valueNoise(a, 0.5f, count, 0, seed);
    float spikes = std::pow(std::fabs(std::cos(a * kPi)), sharpness);
    return 0.55f * spikes + 0.45f * n * n;
}

Rgb hsv(float h, float s, float v) {
    h = h - std::floor(h);
    float r = clamp01(std::fabs(h * 6 - 3) - 1);
    float g = clamp01(2 - std::fabs(h * 6 - 2));
    float b = clamp01(2 - std::fabs(h * 6 - 4));
    return mix(Rgb{1, 1, 1}, Rgb{r, g, b}, s) * v;
}

// A grey glow: the scenes multiply every sprite by a colour of their own, so
// the sprite carries only its shape. The halo reaches 'reach' (in half widths)
// and is exactly 0 beyond; the core spans 'coreSize'.
void greyGlow(Image& img, float halo, float reach, float haloPower, float core, float coreSize,
              float corePower) {
    float c = img.width * 0.5f;
    addGlow(img, c, c, c * reach, Rgb{halo, halo, halo}, haloPower);
    addGlow(img, c, c, c * coreSize, Rgb{core, core, core}, corePower);
}

// ---- screens ------------------------------------------------------------------

}  // namespace

void paintLoading(Image& out) {
    // Deep water at night: a dark blue gradient, faint light shafts, the title.
    // The loading screen shows the square picture through a square projection
    // in a 4:3 window, stretching it by 4/3: it is painted 4/3 wide and
    // squeezed into the square.
    Image img(out.width * 4 / 3, out.height);
    int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = static_cast<float>(y) / h, u = static_cast<float>(x) / w;
            float shafts = std::pow(valueNoise(u * 9 + v * 2.5f, 0.3f, 0, 0, 11), 3.0f) * (1 - v);
            Rgb c = mix(Rgb{0.05f, 0.12f, 0.22f}, Rgb{0.0f, 0.01f, 0.03f}, v);
            img.set(x, y, c + Rgb{0.05f, 0.11f, 0.16f} * shafts);
        }
    Rng rng(5);
    for (int i = 0; i < 60; ++i) {  // drifting motes
        float x = rng.range(0, w), y = rng.range(h * 0.1f, h);
        addGlow(img, x, y, rng.range(1.5f, 4.0f), Rgb{0.3f, 0.5f, 0.6f} * rng.range(0.2f, 0.7f), 2);
    }
    addGlowText(img, Font::SerifBold, h * 0.16f, w * 0.5f, h * 0.5f, kShowTitle,
                Rgb{0.9f, 0.95f, 1.0f}, Rgb{0.25f, 0.5f, 0.8f}, 9, 2);
    addGlowText(img, Font::Sans, h * 0.05f, w * 0.5f, h * 0.62f, "Kestro", Rgb{0.6f, 0.75f, 0.85f},
                Rgb{0.1f, 0.2f, 0.3f}, 3, h * 0.012f);
    addGlowText(img, Font::Sans, h * 0.035f, w * 0.5f, h * 0.86f, "loading", Rgb{0.4f, 0.5f, 0.6f},
                Rgb{0, 0, 0}, 0, h * 0.01f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Rgb sum{0, 0, 0};
            for (int k = 0; k < 4; ++k)  // box filter over the 4/3 source pixels
                sum = sum + img.sample((x + (k + 0.5f) / 4) / out.width, (y + 0.5f) / out.height) * 0.25f;
            out.set(x, y, sum);
        }
}

void paintCapture(Image& img) {
    // Replaced by the scene's own picture on its first frame; a dim blue field
    // of the right size is all it has to be.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float n = fbm(x * 6.0f / img.width, y * 6.0f / img.height, 6, 6, 3, 21);
            img.set(x, y, Rgb{0.02f, 0.05f, 0.1f} * (0.5f + n));
        }
}

void paintFilmGrain(Image& img) {
    // Laid over the whole picture with source alpha, and for a moment of scene 2
    // fully opaque over the whole window (about 4 screen pixels a texel): a warm
    // middle grey with a fine, even grain, so low opacities tint and flicker the
    // picture like old stock; a few small dust specks, two faint hairs and a few
    // short, low-contrast scratches.
    int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float g = hashUnit(x, y, 301) + hashUnit(x + 7, y * 3, 302) - 1.0f;
            float blotch = fbm(x * 4.0f / w, y * 4.0f / h, 4, 4, 3, 303) - 0.5f;
            float v = 0.3f + 0.06f * g + 0.025f * blotch;
            img.set(x, y, Rgb{v * 1.05f, v * 0.98f, v * 0.85f});
        }
    Rng rng(304);
    for (int i = 0; i < 40; ++i) {  // dust
        float x = rng.range(0, w), y = rng.range(0, h), r = rng.range(0.5f, 1.4f);
        float v = rng.unit() < 0.6f ? -0.16f : 0.18f;
        addEllipseGlow(img, x, y, r, r * rng.range(0.5f, 1.0f), rng.range(0, kPi), Rgb{v, v, v}, 1);
    }
    for (int i = 0; i < 2; ++i) {  // hairs
        float x = rng.range(0, w), y = rng.range(0, h), a = rng.range(0, 2 * kPi);
        float px = x, py = y;
        for (int s = 0; s < 8; ++s) {
            a += rng.range(-0.5f, 0.5f);
            float nx = px + std::cos(a) * 2.0f, ny = py + std::sin(a) * 2.0f;
            addLineGlow(img, px, py, nx, ny, 0.6f, Rgb{-0.1f, -0.1f, -0.1f}, 1);
            px = nx;
            py = ny;
        }
    }
    for (int i = 0; i < 4; ++i) {  // short scratches, nearly upright, spread across
        float x = w * (i + rng.range(0.15f, 0.85f)) / 4, y = rng.range(0, h * 0.7f);
        float len = rng.range(20, 60), drift = rng.range(-2, 2);
        float v = rng.unit() < 0.6f ? 0.1f : -0.08f;
        addLineGlow(img, x, y, x + drift, y + len, rng.range(0.5f, 0.8f), Rgb{v, v, v}, 1);
    }
}

void paintGrainAdditive(Image& img) {
    // Added on top of the picture: black with sparse light specks and scratches.
    int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float g = hashUnit(x, y, 401);
            float v = g > 0.93f ? (g - 0.93f) * 2.5f : 0.0f;
            img.set(x, y, Rgb{v, v * 0.95f, v * 0.85f});
        }
    Rng rng(402);
    for (int i = 0; i < 40; ++i)
        addGlow(img, rng.range(0, w), rng.range(0, h), rng.range(0.8f, 2.2f),
                Rgb{0.6f, 0.58f, 0.5f} * rng.range(0.4f, 1), 1.5f);
    for (int i = 0; i < 3; ++i) {
        float x = rng.range(0, w);
        addLineGlow(img, x, 0, x + rng.range(-2, 2), static_cast<float>(h), 0.8f, Rgb{0.35f, 0.34f, 0.3f}, 1);
    }
}

void paintGrainAdditive2(Image& img) {
    // The second layer: finer, denser grain and one bright scratch.
    int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float g = hashUnit(x * 3, y, 411) * hashUnit(x, y * 5, 412);
            float v = 0.22f * g * g;
            img.set(x, y, Rgb{v, v, v * 0.9f});
        }
    Rng rng(413);
    for (int i = 0; i < 25; ++i)
        addGlow(img, rng.range(0, w), rng.range(0, h), rng.range(0.6f, 1.6f), Rgb{0.5f, 0.5f, 0.45f},
                1.5f);
    float x = rng.range(0, w);
    addLineGlow(img, x, 0, x + 1.5f, static_cast<float>(h), 1.2f, Rgb{0.45f, 0.45f, 0.4f}, 1);
}

// ---- sprites ------------------------------------------------------------------

void paintGlowSoft(Image& img) { greyGlow(img, 0.42f, 0.98f, 3, 0.8f, 0.4f, 4.5f); }

void paintGlowFaintHalo(Image& img) {
    // Scene 0 adds 45 of these offscreen at a floor of (0.15, 0.25, 0.2) even unlit,
    // right where the title lies, and the capture's red darkens the window five times
    // over: the halo stays faint so that floor does not blot out the title's letters.
    greyGlow(img, 0.2f, 0.98f, 4, 0.85f, 0.4f, 4.5f);
}

void paintGlowShort(Image& img) {
    // Also stretched along long beams that pass the eye, where t (along) is
    // about 0.83, r = 0.66: black from r = 0.6 on, or thirty beams through the
    // eye fill the window.
    greyGlow(img, 0.3f, 0.6f, 2, 0.75f, 0.3f, 2.5f);
}

void paintFishBody(Image& img) {
    // The fish: a body quad of 1.53 in red or yellow, concentric with a head of 0.64,
    // two blue side sprites of 1.5 set 0.6 to either side, and two fins that stretch
    // the whole picture, all added. A full bright disc lands under the head and the
    // sides and turns the body pink or white; a bare ring reads as a target. So a
    // body partly filled: translucent flesh, dimmer towards the middle and mottled,
    // a brighter soft edge about r 0.75, black from 0.93.
    forEachRadius(img, [&](int x, int y, float r) {
        float c = img.width * 0.5f;
        float fx = (x + 0.5f - c) / c, fy = (y + 0.5f - c) / c;
        float flesh = (0.08f + 0.14f * r) * (0.7f + 0.6f * fbm(fx * 3 + 4, fy * 3 + 4, 0, 0, 3, 221));
        float edge = 0.75f * std::exp(-std::pow((r - 0.76f) / 0.08f, 2.0f));
        float v = (flesh + edge) * (1 - smoothstep(0.8f, 0.93f, r));
        img.set(x, y, Rgb{v, v, v});
    });
}

void paintGlowReef(Image& img) {
    // The reef's sprite and the sphere map of its knot and wire balls, drawn
    // into the glow pass, which feeds back on itself (about 2.1 times its level
    // for broad light) and lies over the window three times (up to 3 x in blue):
    // a small core and a faint halo, so that broad light stays dim.
    greyGlow(img, 0.13f, 0.95f, 2, 0.5f, 0.35f, 2.5f);
    forEachRadius(img, [&](int x, int y, float r) {
        float ring = std::exp(-std::pow((r - 0.62f) / 0.07f, 2.0f)) * 0.08f;
        img.add(x, y, Rgb{ring, ring, ring}, softFalloff(r, 1));
    });
}

void paintGlowSpark(Image& img) {
    // A tight hot core in a wide faint halo: reads as a spark even when small.
    float c = img.width * 0.5f;
    addGlow(img, c, c, c * 0.98f, Rgb{0.3f, 0.3f, 0.3f}, 4);
    addGlow(img, c, c, c * 0.3f, Rgb{0.7f, 0.7f, 0.7f}, 3);
    addGlow(img, c, c, c * 0.1f, Rgb{0.8f, 0.8f, 0.8f}, 2);
}

void paintDot(Image& img) {
    float c = img.width * 0.5f;
    addGlow(img, c, c, c * 0.7f, Rgb{1, 1, 1}, 0.6f);
    addGlow(img, c, c, c * 0.95f, Rgb{0.2f, 0.2f, 0.2f}, 2);
}

void paintDust(Image& img) {
    // Scene 2's dust motes in its dark stretch (0.4, 0.4, 0.5) x level, dim by design
    // (level is mostly 0.1-0.3): a disc bright nearly to its soft rim, so they read as
    // motes and lift the black while the wire has not yet faded in.
    float c = img.width * 0.5f;
    addGlow(img, c, c, c * 0.98f, Rgb{1.0f, 1.0f, 1.0f}, 0.3f);
    addGlow(img, c, c, c * 0.45f, Rgb{0.15f, 0.15f, 0.15f}, 2);
}

void paintBeamSprite(Image& img) {
    // For beams drawn with s across and t along: soft across, long along, and a
    // round glow when used as a facing sprite. Scene 3 lays 184 rays of it over
    // one another and scene 4 its streaks through fog: a low core and a steep fall,
    // so that where dozens overlap the light stays short of white.
    float c = img.width * 0.5f;
    addGlow(img, c, c, c * 0.98f, Rgb{0.1f, 0.1f, 0.1f}, 4);
    addEllipseGlow(img, c, c, c * 0.2f, c * 0.9f, 0, Rgb{0.42f, 0.42f, 0.42f}, 3);
    addGlow(img, c, c, c * 0.12f, Rgb{0.3f, 0.3f, 0.3f}, 2);
}

void paintMaskDisc(Image& img) {
    forEachRadius(img, [&](int x, int y, float r) {
        float v = 1 - smoothstep(0.35f, 0.95f, r);
        img.set(x, y, Rgb{v, v, v});
    });
}

void paintMaskDiscRinged(Image& img) {
    forEachRadius(img, [&](int x, int y, float r) {
        float v = (1 - smoothstep(0.15f, 0.7f, r)) +
                  0.5f * std::exp(-std::pow((r - 0.78f) / 0.06f, 2.0f));
        v = std::min(v, 1.0f) * (1 - smoothstep(0.88f, 0.97f, r));
        img.set(x, y, Rgb{v, v, v});
    });
}

void paintSparkStar(Image& img) {
    // Four-pointed spark; it spins on screen, so the points read as motion.
    float c = img.width * 0.5f;
    addGlow(img, c, c, c * 0.5f, Rgb{0.42f, 0.42f, 0.42f}, 3);
    addEllipseGlow(img, c, c, c * 0.95f, c * 0.07f, 0, Rgb{0.83f, 0.83f, 0.83f}, 1.5f);
    addEllipseGlow(img, c, c, c * 0.07f, c * 0.95f, 0, Rgb{0.83f, 0.83f, 0.83f}, 1.5f);
    addGlow(img, c, c, c * 0.15f, Rgb{0.6f, 0.6f, 0.6f}, 2);
}

void paintDisc(Image& img) {
    // Eclipse disc: solid white with a soft rim, black around it.
    forEachRadius(img, [&](int x, int y, float r) {
        float v = 1 - smoothstep(0.72f, 0.9f, r);
        img.set(x, y, Rgb{v, v, v});
    });
}

void paintCorona(Image& img) {
    float c = img.width * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float r = std::hypot(dx, dy) / c, a = std::atan2(dy, dx);
            float ring = std::exp(-std::pow((r - 0.55f) / 0.09f, 2.0f));
            float streaks = rays(a, 48, 501, 8) * std::exp(-std::max(r - 0.5f, 0.0f) * 5);
            float v = (ring * 0.8f + streaks * 0.6f * smoothstep(0.4f, 0.55f, r)) * softFalloff(r, 1);
            img.set(x, y, Rgb{0.8f, 0.8f, 0.8f} * v);
        }
}

static void starburst(Image& img, Rgb colour, int count, uint32_t seed) {
    float c = img.width * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float r = std::hypot(dx, dy) / c, a = std::atan2(dy, dx);
            float v = rays(a, count, seed, 30) * softFalloff(r, 1.2f) * (0.4f + 0.6f * (1 - r));
            v += 0.8f * softFalloff(r / 0.3f, 2.5f);
            img.set(x, y, colour * v);
        }
}

void paintStarburst(Image& img) { starburst(img, Rgb{0.85f, 0.85f, 0.85f}, 24, 511); }
void paintStarburstDense(Image& img) { starburst(img, Rgb{0.55f, 0.55f, 0.55f}, 32, 512); }
void paintStarburstSparse(Image& img) { starburst(img, Rgb{0.8f, 0.8f, 0.8f}, 16, 513); }

void paintSunflare(Image& img) {
    float c = img.width * 0.5f;
    starburst(img, Rgb{0.75f, 0.75f, 0.75f}, 12, 521);
    forEachRadius(img, [&](int x, int y, float r) {
        float halo = std::exp(-std::pow((r - 0.72f) / 0.04f, 2.0f)) * 0.2f;
        img.add(x, y, Rgb{0.7f, 0.7f, 0.7f}, halo * softFalloff(r, 1));
    });
    addGlow(img, c, c, c * 0.2f, Rgb{0.58f, 0.58f, 0.58f}, 1.5f);
}

void paintTentacle(Image& img) {
    // A curling chain of glowing beads: the quad spins, the curl reads as a limb.
    float c = img.width * 0.5f;
    for (int i = 0; i < 26; ++i) {
        float t = i / 25.0f;
        float a = t * 4.2f, rad = c * (0.85f - 0.6f * t);
        float x = c + std::cos(a) * rad, y = c + std::sin(a) * rad;
        float size = c * (0.16f - 0.1f * t);
        addGlow(img, x, y, size * 2.2f, Rgb{0.28f, 0.28f, 0.28f}, 2);
        addGlow(img, x, y, size, Rgb{0.68f, 0.68f, 0.68f} * (1 - 0.5f * t), 2);
    }
    fadeToBlackOutside(img, 0.75f, 0.95f);
}

void paintHLine(Image& img) {
    // A horizontal light line, brightest in the middle, fading out at both ends.
    int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (x + 0.5f) / w * 2 - 1, v = ((y + 0.5f) / h * 2 - 1);
            float along = softFalloff(std::fabs(u), 1.5f);
            float across = std::exp(-v * v * 60) + 0.3f * std::exp(-v * v * 6) * softFalloff(std::fabs(v), 1);
            img.set(x, y, Rgb{0.9f, 0.9f, 0.9f} * (along * across));
        }
}

// ---- maps ---------------------------------------------------------------------

static Rgb chromeEnv(V3 r, Rgb sky, Rgb horizon, Rgb ground, Rgb sun, float band = 0.35f) {
    float y = r.y;
    Rgb c = y > 0 ? mix(horizon, sky, std::pow(y, 0.6f))
                  : mix(horizon * 0.6f, ground, std::pow(-y, 0.4f));
    // Bright band at the horizon and a sun up and to the left.
    c = c + Rgb{1, 1, 1} * (band * std::exp(-y * y * 300));
    // Distant hills on the horizon and a mottled ground give the chrome
    // something to bend.
    float azimuth = std::atan2(r.x, r.z);
    float hill = 0.04f + 0.22f * fbm(azimuth * 1.6f + 10, 0.5f, 0, 0, 3, 591);
    if (y > 0 && y < hill) c = mix(c, mix(horizon, ground, 0.55f), 0.75f * smoothstep(0, 0.01f, hill - y));
    if (y < 0) c = c * (0.7f + 0.6f * fbm(r.x / (0.2f - y) + 5, r.z / (0.2f - y) + 5, 0, 0, 3, 592));
    float s = clamp01((r.x * -0.4f + r.y * 0.6f + r.z * 0.7f) / 1.0f);
    c = c + sun * std::pow(s, 60.0f);
    return c;
}

void paintChrome(Image& img) {
    // The reef's chrome: seen mostly through the glow pass, which feeds back on
    // itself and lies over the window in blue; a dim grey world with a thin
    // bright horizon and a small sun, so the chrome reads as highlights on dark
    // rather than a broad light.
    paintSphereMap(img, [](V3 r) {
        return chromeEnv(r, Rgb{0.18f, 0.18f, 0.18f}, Rgb{0.45f, 0.45f, 0.45f}, Rgb{0.04f, 0.04f, 0.04f},
                         Rgb{0.85f, 0.85f, 0.85f}, 0.2f);
    });
}

void paintChromePanels(Image& img) {
    // Scene 6's bands are lit at about 1.5 and fogged light blue: a dim world with a
    // thin horizon, and a few narrow bright panels for the chrome to catch.
    paintSphereMap(img, [](V3 r) {
        Rgb c = chromeEnv(r, Rgb{0.12f, 0.12f, 0.12f}, Rgb{0.34f, 0.34f, 0.34f}, Rgb{0.03f, 0.03f, 0.03f},
                          Rgb{0.8f, 0.8f, 0.8f}, 0.18f);
        float p = std::pow(std::fabs(std::sin(r.x * 7)) * std::fabs(std::sin(r.y * 5)), 60.0f);
        return c + Rgb{0.75f, 0.75f, 0.75f} * (p * clamp01(r.z + 0.3f));
    });
}

void paintSkyClouds(Image& img) {
    paintSphereMap(img, [](V3 r) {
        float clouds = fbm(r.x * 2 + 5, r.z * 2 + 5, 0, 0, 4, 601);
        Rgb c = chromeEnv(r, Rgb{0.28f, 0.28f, 0.28f}, Rgb{0.8f, 0.8f, 0.8f}, Rgb{0.06f, 0.06f, 0.06f},
                          Rgb{0.9f, 0.9f, 0.9f});
        return c + Rgb{0.3f, 0.3f, 0.3f} * (smoothstep(0.5f, 0.75f, clouds) * clamp01(r.y * 3));
    });
}

void paintSkyDusk(Image& img) {
    paintSphereMap(img, [](V3 r) {
        return chromeEnv(r, Rgb{0.3f, 0.15f, 0.45f}, Rgb{0.9f, 0.5f, 0.6f}, Rgb{0.05f, 0.03f, 0.1f},
                         Rgb{1.0f, 0.9f, 0.8f});
    });
}

static float causticValue(float x, float y, int period, uint32_t seed) {
    // Sharp bright web: the ridges of two noise fields folded over.
    float a = fbm(x, y, period, period, 3, seed);
    float b = fbm(x + 3.3f, y + 1.7f, period, period, 3, seed + 50);
    float ridge = 1 - std::fabs(a - b) * 6;
    return clamp01(ridge) * clamp01(ridge);
}

void paintCaustics(Image& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width * 4, v = static_cast<float>(y) / img.height * 4;
            float c = causticValue(u, v, 4, 611);
            img.set(x, y, Rgb{0.42f, 0.42f, 0.42f} * (0.3f + 0.5f * c) + Rgb{0.85f, 0.85f, 0.85f} * (c * c * 0.5f));
        }
}

void paintWaterTile(Image& img) {
    // Tiles seamlessly: every noise period divides the picture.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width * 4, v = static_cast<float>(y) / img.height * 4;
            float c = causticValue(u, v, 4, 621);
            float base = fbm(u, v, 4, 4, 4, 622);
            img.set(x, y, mix(Rgb{0.2f, 0.2f, 0.2f}, Rgb{0.55f, 0.55f, 0.55f}, base) + Rgb{0.45f, 0.45f, 0.45f} * c);
        }
}

void paintWaterTileAlpha(Image& img) {
    // Opaque water with many small holes (the alpha test cuts below 0.2): the tile
    // lies once over the whole lake, so holes follow a fine noise (16 cells across)
    // and open only at its lowest dips; whole periods, so it tiles.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width * 16, v = static_cast<float>(y) / img.height * 16;
            float fine = fbm(u, v, 16, 16, 2, 623);
            float a = smoothstep(0.3f, 0.36f, fine);
            img.set(x, y, Rgb{a, a, a});
        }
}

void paintMarble(Image& img) {
    // The fluid sheet: bands of colour the fluid will push around; the border
    // darkens because the sheet later clamps against black. Scene 0 reads its capture
    // back by the red alone (blurred into the five darkening layers, smeared into the
    // blue wash), and the fluid folds the sheet over the title's band: few, broad-spaced
    // warm veins, so the band is often dark and the title stands there.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width, v = static_cast<float>(y) / img.height;
            float warp = fbm(u * 3, v * 3, 0, 0, 4, 631);
            float bands = 0.5f + 0.5f * std::sin((u + v * 1.5f + warp * 2) * kPi * 2);
            Rgb c = mix(hsv(0.58f + 0.12f * warp, 0.75f, 0.12f), hsv(0.08f + 0.1f * warp, 0.6f, 0.85f),
                        std::pow(bands, 8.0f));
            img.set(x, y, c);
        }
    fadeToBlackOutside(img, 1.05f, 1.4f);
}

void paintMist(Image& img) {
    // Vertical streaks of mist; tiles in both directions (t scrolls).
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width, v = static_cast<float>(y) / img.height;
            float n = fbm(u * 8, v * 2, 8, 2, 4, 641);
            float m = smoothstep(0.35f, 0.8f, n);
            img.set(x, y, Rgb{0.3f, 0.45f, 0.7f} * m + Rgb{0.2f, 0.2f, 0.25f} * (m * m));
        }
}

void paintGround(Image& img) {
    // Sand ripples lit from the side; tiles in both directions.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width, v = static_cast<float>(y) / img.height;
            float n = fbm(u * 4, v * 4, 4, 4, 3, 651);
            float ripple = 0.5f + 0.5f * std::sin((v * 12 + n * 2.0f) * 2 * kPi);
            float grain = hashUnit(x, y, 652) * 0.1f;
            img.set(x, y, Rgb{0.45f, 0.38f, 0.28f} * (0.35f + 0.5f * ripple * ripple + grain));
        }
}

void paintRibbonGradient(Image& img) {
    // s across the ribbon: bright core, dark edges; t along: brightest midway.
    // Grey: every ribbon family has a colour of its own.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float s = (x + 0.5f) / img.width, t = (y + 0.5f) / img.height;
            float across = std::pow(std::sin(s * kPi), 2.0f);
            float v = 0.9f * across * (0.35f + 0.65f * std::sin(t * kPi));
            img.set(x, y, Rgb{v, v, v});
        }
}

void paintGlowGradient(Image& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float s = (x + 0.5f) / img.width, t = (y + 0.5f) / img.height;
            float r = std::hypot(s - 0.5f, t - 0.5f) * 2;
            img.set(x, y, mix(Rgb{0.5f, 0.4f, 0.7f}, Rgb{0.02f, 0.05f, 0.15f}, clamp01(r)));
        }
}

void paintPlainGradient(Image& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.set(x, y, mix(Rgb{0.7f, 0.3f, 0.1f}, Rgb{0.1f, 0.2f, 0.5f}, (y + 0.5f) / img.height));
}

void paintSlope(Image& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float t = (x + y + 1.0f) / (img.width + img.height);
            img.set(x, y, mix(Rgb{0.0f, 0.1f, 0.05f}, Rgb{0.5f, 0.8f, 0.4f}, t));
        }
}

void paintStrand(Image& img) {
    // s along the strand (repeats), t across: a filament with brighter beads. Fifteen
    // strands 0.44 wide swirl through the lake, added: dim, so they thread the picture
    // rather than cover it.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float s = (x + 0.5f) / img.width, t = (y + 0.5f) / img.height * 2 - 1;
            float core = std::exp(-t * t * 40);
            float beads = 0.5f + 0.5f * std::cos(s * 2 * kPi * 4);
            float v = (0.3f + 0.3f * beads) * (0.3f + 0.7f * core);
            img.set(x, y, Rgb{v, v, v});
        }
}

void paintStrandAlpha(Image& img) {
    // A thin filament in the middle, thinner still between the beads; the alpha
    // test at 0.1 trims the edges cleanly.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float s = (x + 0.5f) / img.width, t = (y + 0.5f) / img.height * 2 - 1;
            float beads = 0.5f + 0.5f * std::cos(s * 2 * kPi * 4);
            float width = 0.12f + 0.2f * beads;
            float a = 1 - smoothstep(width * 0.6f, width, std::fabs(t));
            img.set(x, y, Rgb{a, a, a});
        }
}

// ---- strips -------------------------------------------------------------------

void paintFlakeAtlas(Image& img) {
    // 10 x 10 cells of 51 pixels: each a different glowing flake, centred in its
    // cell with a black margin, so neighbouring cells never bleed in. Cells
    // count from the bottom-left corner (texture coordinates start there), so
    // the 2 spare rows are at the top and the 2 spare columns at the right.
    // Grey: both scenes colour the flakes blue.
    const int cell = 51, top = img.height - 10 * cell;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            Rng rng(700 + j * 10 + i);
            float cx = i * cell + cell * 0.5f, cy = top + j * cell + cell * 0.5f;
            Rgb col = Rgb{1, 1, 1} * rng.range(0.75f, 1.0f);
            addGlow(img, cx, cy, cell * 0.42f, col * 0.25f, 2.5f);
            int arms = 4 + static_cast<int>(rng.unit() * 4);
            float turn = rng.range(0, kPi);
            for (int a = 0; a < arms; ++a) {
                float ang = turn + a * 2 * kPi / arms;
                float len = cell * rng.range(0.22f, 0.4f);
                addLineGlow(img, cx, cy, cx + std::cos(ang) * len, cy + std::sin(ang) * len,
                            rng.range(0.8f, 1.8f), col * 0.7f, 1.5f);
            }
            addGlow(img, cx, cy, cell * rng.range(0.08f, 0.16f), Rgb{0.8f, 0.8f, 0.8f}, 2);
        }
}

void paintLeafStrip(Image& img) {
    // Eight frames of a glowing leaf turning over as it falls: a pointed blade
    // whose width follows the turn, with a midrib and side veins; the colour
    // goes from green (face) to amber (back). Cells keep black borders.
    int cell = img.width / 8;
    for (int f = 0; f < 8; ++f) {
        float turn = std::cos(f / 8.0f * 2 * kPi);
        float ang = 0.6f + f * 0.2f;
        float ca = std::cos(ang), sa = std::sin(ang);
        float length = std::min(cell, img.height) * 0.44f;
        float width = length * (0.12f + 0.3f * std::fabs(turn));
        Rgb colour = Rgb{1, 1, 1} * (0.6f + 0.3f * std::fabs(turn));
        float cx = f * cell + cell * 0.5f, cy = img.height * 0.5f;
        for (int y = 0; y < img.height; ++y)
            for (int x = f * cell; x < (f + 1) * cell; ++x) {
                float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                float along = (dx * ca + dy * sa) / length, across = (-dx * sa + dy * ca);
                if (std::fabs(along) >= 1) continue;
                float half = width * std::pow(1 - along * along, 0.8f);
                float edge = 1 - smoothstep(half * 0.7f, half + 0.8f, std::fabs(across));
                if (edge <= 0) continue;
                float rib = std::exp(-across * across / 1.2f);
                float veins = std::pow(std::fabs(std::sin((along * 5 + std::fabs(across) / length * 3) * kPi)), 12.0f);
                float glow = 0.45f + 0.35f * veins * (half > 2 ? 1.0f : 0.0f);
                img.add(x, y, colour, edge * glow);
                img.add(x, y, Rgb{0.55f, 0.55f, 0.55f}, edge * rib * 0.5f);
            }
        addGlow(img, cx, cy, cell * 0.48f, colour * 0.12f, 2);
    }
    for (int f = 0; f < 8; ++f)  // clean frame edges
        for (int y = 0; y < img.height; ++y)
            for (int x : {f * cell, f * cell + cell - 1}) img.set(x, y, Rgb{0, 0, 0});
}

static void tileStrip(Image& img, Rgb a, Rgb b, uint32_t seed) {
    int cell = img.width / 8;
    for (int f = 0; f < 8; ++f)
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < cell; ++x) {
                float u = (x + 0.5f) / cell * 2 - 1, v = (y + 0.5f) / img.height * 2 - 1;
                float phase = f / 8.0f;
                float sq = std::max(std::fabs(u), std::fabs(v));
                float frame = std::exp(-std::pow((sq - 0.7f + 0.3f * phase) / 0.08f, 2.0f));
                float inner = valueNoise(u * 3 + f * 5, v * 3, 0, 0, seed) * softFalloff(sq, 1.5f);
                Rgb c = mix(a, b, phase) * (frame * 0.9f + inner * 0.4f);
                img.set(f * cell + x, y, c * (1 - smoothstep(0.9f, 1.0f, sq)));
            }
}

void paintTileStrip(Image& img) { tileStrip(img, Rgb{0.8f, 0.8f, 0.8f}, Rgb{0.6f, 0.6f, 0.6f}, 801); }
void paintTileStripBright(Image& img) { tileStrip(img, Rgb{1.0f, 1.0f, 1.0f}, Rgb{0.8f, 0.8f, 0.8f}, 802); }

static void glyphStrip(Image& img, uint32_t seed) {
    // A line of glowing signs (8:1): letters of no language, set in DejaVu.
    static const char* const signs[] = {"∆", "Ξ", "ψ", "∂", "≈", "ʘ", "Ж", "Ω", "λ", "∑", "ф", "∞",
                                        "◊", "Ψ", "ϡ", "ℵ", "Ϟ", "∫", "Ѫ", "ξ"};
    Rng rng(seed);
    std::string line;
    for (int i = 0; i < 9; ++i) line += signs[rng.next() % 20];
    float h = img.height * 0.8f;
    addGlowText(img, Font::Sans, h, img.width * 0.5f, img.height * 0.78f, line, Rgb{0.9f, 0.9f, 0.9f},
                Rgb{0.55f, 0.55f, 0.55f}, 2, img.height * 0.18f);
}

void paintGlyphStrip1(Image& img) { glyphStrip(img, 901); }
void paintGlyphStrip2(Image& img) { glyphStrip(img, 902); }
void paintGlyphStrip3(Image& img) { glyphStrip(img, 903); }
void paintGlyphStrip4(Image& img) { glyphStrip(img, 904); }
void paintGlyphStrip5(Image& img) { glyphStrip(img, 905); }
void paintGlyphStrip6(Image& img) { glyphStrip(img, 906); }
void paintGlyphStrip7(Image& img) { glyphStrip(img, 907); }

// ---- portraits ----------------------------------------------------------------

// Long hair for the painted portrait: a cap over the skull, open over the
// face, and a fall of hair behind the shoulders.
static float hairDistance(V3 p) {
    auto ellipsoid = [](V3 q, V3 r) {
        float k = std::sqrt(q.x * q.x / (r.x * r.x) + q.y * q.y / (r.y * r.y) + q.z * q.z / (r.z * r.z));
        return (k - 1) * std::min(r.x, std::min(r.y, r.z));
    };
    float cap = ellipsoid({p.x, p.y - 0.2f, p.z + 0.1f}, {0.8f, 0.99f, 0.93f});
    V3 q = {std::fabs(p.x), p.y + 0.45f, p.z + 0.35f};  // fall: a rounded slab behind
    V3 e = {q.x - 0.62f, std::fabs(q.y) - 0.8f, std::fabs(q.z) - 0.28f};
    float fall = std::sqrt(std::max(e.x, 0.0f) * std::max(e.x, 0.0f) + std::max(e.y, 0.0f) * std::max(e.y, 0.0f) +
                           std::max(e.z, 0.0f) * std::max(e.z, 0.0f)) +
                 std::min(std::max(e.x, std::max(e.y, e.z)), 0.0f) - 0.15f;
    float d = std::min(cap, fall);
    // Open the face: in front (z > 0.12) below a hairline curving down at the sides.
    float face = std::max(0.12f - p.z, p.y - (0.52f - 0.7f * p.x * p.x));
    d = std::max(d, -face);
    // Locks: ridges round the head and a slow wave down it, so the outline is uneven.
    float around = std::atan2(p.x, p.z + 0.2f);
    return d + 0.02f * (valueNoise(around * 14, p.y * 2, 0, 0, 1304) - 0.5f) + 0.012f * std::sin(p.y * 9 + around * 3);
}

// Ray-marches the generated head (and, for the portrait, its hair), turned by
// yaw (radians), lit by a key light and a rim light. 'widen' is the width over
// height of the quad the picture is shown on: the head is painted that much
// narrower so that it looks right once stretched.
static void renderHead(Image& img, float yaw, float zoom, float widen, Rgb key, Rgb rim, bool portrait) {
    float cy = std::cos(yaw), sy = std::sin(yaw);
    auto scene = [portrait](V3 p) {
        float d = headDistance(p);
        return portrait ? std::min(d, hairDistance(p)) : d;
    };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = ((x + 0.5f) / img.width * 2 - 1) * zoom * widen;
            float v = (1 - (y + 0.5f) / img.height * 2) * zoom;
            // Orthographic view along -z in head space turned by yaw.
            V3 o = {u * cy + 3 * sy, v - 0.05f, -u * sy + 3 * cy};
            V3 d = {-sy, 0, -cy};
            float t = 0;
            bool hit = false;
            for (int i = 0; i < 96 && t < 6; ++i) {
                float dist = scene({o.x + d.x * t, o.y + d.y * t, o.z + d.z * t});
                if (dist < 0.001f) {
                    hit = true;
                    break;
                }
                t += dist * 0.9f;
            }
            if (!hit) continue;
            V3 p = {o.x + d.x * t, o.y + d.y * t, o.z + d.z * t};
            bool hair = portrait && hairDistance(p) < headDistance(p);
            V3 n;
            if (hair) {
                const float e = 0.002f;
                n = {hairDistance({p.x + e, p.y, p.z}) - hairDistance({p.x - e, p.y, p.z}),
                     hairDistance({p.x, p.y + e, p.z}) - hairDistance({p.x, p.y - e, p.z}),
                     hairDistance({p.x, p.y, p.z + e}) - hairDistance({p.x, p.y, p.z - e})};
                float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) + 1e-9f;
                n = {n.x / l, n.y / l, n.z / l};
            } else {
                n = headNormal(p);
            }
            float facing = clamp01(-(n.x * d.x + n.y * d.y + n.z * d.z));
            float keyLight = clamp01(n.x * -0.45f + n.y * 0.5f + n.z * 0.74f);
            float rimLight = std::pow(1 - facing, 3.0f);
            Rgb c = key * (0.15f + 0.85f * keyLight) + rim * rimLight;
            if (hair) {
                // Strands follow the fall of the hair: streaks around the head.
                float strands = valueNoise(std::atan2(p.x, p.z + 0.2f) * 30, p.y * 2.5f, 0, 0, 1301);
                float sheen = std::pow(clamp01(n.y * 0.4f + n.z * 0.6f + n.x * -0.3f), 12.0f);
                c = Rgb{0.32f, 0.13f, 0.06f} * (0.25f + 0.75f * keyLight) * (0.6f + 0.6f * strands) +
                    Rgb{0.9f, 0.6f, 0.4f} * (sheen * 0.4f * strands) + rim * (rimLight * 0.5f);
            } else if (portrait) {
                // Lips a little rosier.
                float lip = std::exp(-std::pow((p.y + 0.41f) / 0.06f, 2.0f)) * (std::fabs(p.x) < 0.18f) *
                            (p.z > 0.6f);
                c = c * (1 - 0.25f * lip) + Rgb{0.2f, 0.03f, 0.04f} * lip;
            }
            // Fade the neck out so the quad's lower edge stays black.
            img.set(x, y, c * (1 - smoothstep(-0.7f, -0.98f, p.y) * (hair ? 0.0f : 1.0f)));
        }
}

void paintFace(Image& img) {
    // Drawn additively: a blue-white lit face floating on black.
    // Shown on quads of 1.5 x 1.2 half-extent.
    renderHead(img, 0.0f, 1.15f, 1.25f, Rgb{0.55f, 0.7f, 0.9f}, Rgb{0.3f, 0.4f, 0.8f}, false);
    fadeToBlackOutside(img, 0.85f, 0.98f);
}

void paintFaceBlur(Image& img) {
    Image big(img.width, img.height);
    renderHead(big, 0.0f, 1.4f, 1.0f, Rgb{0.5f, 0.6f, 0.9f}, Rgb{0.4f, 0.5f, 0.9f}, false);
    boxBlur(big, img.width / 24, 3);
    img = big;
    fadeToBlackOutside(img, 0.8f, 1.0f);
}

// The portrait's lighting, for one ray that hit the head or the hair at p with
// normal n, seen along d: a soft warm key from the upper left, a cool low fill, a
// rim from behind, occlusion from the distance field and a faint sheen.
static Rgb shadePortrait(V3 p, V3 n, V3 d, bool hair) {
    auto scene = [](V3 q) { return std::min(headDistance(q), hairDistance(q)); };
    auto unitV = [](V3 a) {
        float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) + 1e-9f;
        return V3{a.x / l, a.y / l, a.z / l};
    };
    auto dotV = [](V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const V3 key = unitV({-0.5f, 0.55f, 0.67f}), fill = unitV({0.7f, -0.15f, 0.5f}), back = unitV({0.4f, 0.3f, -0.85f});
    float occlusion = 1;
    for (int k = 1; k <= 5; ++k) {
        float h = 0.04f * k;
        occlusion -= (h - scene({p.x + n.x * h, p.y + n.y * h, p.z + n.z * h})) * (0.9f / k);
    }
    occlusion = clamp01(occlusion);
    // Wrapped diffuse: light bleeds softly past the terminator, as through skin.
    float keyLight = clamp01((dotV(n, key) + 0.3f) / 1.3f);
    float fillLight = clamp01((dotV(n, fill) + 0.2f) / 1.2f);
    float facing = clamp01(-dotV(n, d));
    float rimLight = std::pow(1 - facing, 2.5f) * clamp01(dotV(n, back) + 0.6f);
    V3 half = unitV({key.x - d.x, key.y - d.y, key.z - d.z});
    if (hair) {
        // Strands sweep down and round the head: streaks in albedo, and a highlight
        // that follows them (it runs across the strands, as on real hair).
        float around = std::atan2(p.x, p.z + 0.2f);
        float strands = 0.55f + 0.45f * valueNoise(around * 40, p.y * 3, 0, 0, 1301) +
                        0.2f * (valueNoise(around * 120, p.y * 8, 0, 0, 1302) - 0.5f);
        float band = std::exp(-std::pow((dotV(n, half) - 0.8f) / 0.12f, 2.0f));
        Rgb albedo = Rgb{0.3f, 0.14f, 0.07f} * strands;
        return albedo * (0.12f + 0.95f * keyLight * occlusion) + Rgb{0.22f, 0.2f, 0.3f} * (0.3f * fillLight * occlusion) +
               Rgb{0.85f, 0.6f, 0.42f} * (0.35f * band * strands * occlusion) + Rgb{0.5f, 0.4f, 0.55f} * (0.5f * rimLight);
    }
    // Skin: warm and faintly mottled, rosier on the cheeks and lips, with brows and
    // the lashes of the closed eyes (a face without them reads as a dummy).
    float ax = std::fabs(p.x);
    Rgb albedo = Rgb{0.92f, 0.68f, 0.55f} * (0.94f + 0.12f * fbm(p.x * 9 + 5, p.y * 9 + 5, 0, 0, 3, 1305));
    float cheek = std::exp(-(std::pow((ax - 0.34f) / 0.16f, 2.0f) + std::pow((p.y + 0.15f) / 0.16f, 2.0f)));
    float lip = std::exp(-std::pow((p.y + 0.41f) / 0.06f, 2.0f)) * clamp01(1 - ax / 0.2f) * (p.z > 0.6f);
    float browLine = 0.27f + 0.05f * std::sin(clamp01((ax - 0.08f) / 0.3f) * kPi) - 0.04f * ax;
    float brow = std::exp(-std::pow((p.y - browLine) / 0.022f, 2.0f)) * smoothstep(0.06f, 0.12f, ax) *
                 (1 - smoothstep(0.36f, 0.42f, ax)) * (p.z > 0.45f) *
                 (0.6f + 0.4f * valueNoise(ax * 90, p.y * 30, 0, 0, 1306));
    float lash = std::exp(-std::pow((p.y - 0.08f + 0.25f * std::pow(ax - 0.27f, 2.0f)) / 0.012f, 2.0f)) *
                 smoothstep(0.15f, 0.19f, ax) * (1 - smoothstep(0.36f, 0.4f, ax)) * (p.z > 0.5f);
    albedo = mix(albedo, Rgb{0.9f, 0.5f, 0.45f}, 0.35f * cheek);
    albedo = mix(albedo, Rgb{0.75f, 0.32f, 0.32f}, 0.6f * lip);
    albedo = mix(albedo, Rgb{0.22f, 0.11f, 0.06f}, 0.85f * brow);
    albedo = mix(albedo, Rgb{0.12f, 0.06f, 0.05f}, 0.9f * lash);
    float sheen = std::pow(clamp01(dotV(n, half)), 40.0f) * 0.25f;
    Rgb c = albedo * (0.08f + 0.9f * keyLight * occlusion) + Rgb{0.3f, 0.26f, 0.3f} * (0.25f * fillLight * occlusion) +
            Rgb{1, 0.9f, 0.8f} * (sheen * occlusion) + Rgb{0.5f, 0.4f, 0.6f} * (0.45f * rimLight);
    // The neck fades into the dark ground.
    return c * (1 - smoothstep(-0.65f, -0.98f, p.y));
}

void paintPortrait(Image& img) {
    // A portrait in three-quarter view, rendered from the generated head with long
    // hair: warm light, a soft dark ground that turns black at the edges (it is drawn
    // additively). It fills the window for seconds, so each pixel averages 4 x 4
    // rays (smooth edges) and rays that pass close to the hair pick up some of it in
    // fine strands (a soft, wispy outline).
    int w = img.width, h = img.height;
    const float yaw = 0.5f, zoom = 1.45f, widen = 1.08f;
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const V3 d = {-sy, 0, -cy};
    const int n = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float fy = (y + 0.5f) / h;
            Rgb ground = mix(Rgb{0.12f, 0.08f, 0.14f}, Rgb{0.02f, 0.02f, 0.05f}, fy);
            Rgb sum{0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    // Shown on quads of 0.65 x 0.6 half-extent: the head is painted
                    // that much narrower.
                    float u = ((x + (i + 0.5f) / n) / w * 2 - 1) * zoom * widen;
                    float v = (1 - (y + (j + 0.5f) / n) / h * 2) * zoom;
                    V3 o = {u * cy + 3 * sy, v - 0.05f, -u * sy + 3 * cy};
                    float t = 0, nearHair = 1e9f;
                    bool hit = false;
                    for (int k = 0; k < 128 && t < 6; ++k) {
                        V3 q = {o.x + d.x * t, o.y + d.y * t, o.z + d.z * t};
                        float dh = hairDistance(q), dist = std::min(headDistance(q), dh);
                        nearHair = std::min(nearHair, dh);
                        if (dist < 0.0005f) {
                            hit = true;
                            break;
                        }
                        t += dist * 0.8f;
                    }
                    Rgb c = ground;
                    if (hit) {
                        V3 p = {o.x + d.x * t, o.y + d.y * t, o.z + d.z * t};
                        bool hair = hairDistance(p) < headDistance(p);
                        V3 nn;
                        if (hair) {
                            const float e = 0.002f;
                            nn = {hairDistance({p.x + e, p.y, p.z}) - hairDistance({p.x - e, p.y, p.z}),
                                  hairDistance({p.x, p.y + e, p.z}) - hairDistance({p.x, p.y - e, p.z}),
                                  hairDistance({p.x, p.y, p.z + e}) - hairDistance({p.x, p.y, p.z - e})};
                            float l = std::sqrt(nn.x * nn.x + nn.y * nn.y + nn.z * nn.z) + 1e-9f;
                            nn = {nn.x / l, nn.y / l, nn.z / l};
                        } else {
                            nn = headNormal(p);
                        }
                        c = shadePortrait(p, nn, d, hair);
                    } else if (nearHair < 0.06f) {
                        // Wisps: loose strands past the hair's edge, thinning out.
                        float wisp = valueNoise(u * 70 + v * 9, v * 14, 0, 0, 1303);
                        float cover = std::pow(1 - nearHair / 0.06f, 1.5f) * smoothstep(0.45f, 0.8f, wisp);
                        c = mix(ground, Rgb{0.2f, 0.1f, 0.06f} + Rgb{0.25f, 0.2f, 0.28f} * 0.4f, cover);
                    }
                    sum = sum + c;
                }
            img.set(x, y, sum * (1.0f / (n * n)));
        }
    fadeToBlackOutside(img, 0.85f, 1.05f);
}

void paintSeascape(Image& img) {
    // A painted shore at dusk: sky bands, sun, sea with glitter.
    int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            Rgb c;
            if (v < 0.55f) {
                float t = v / 0.55f;
                c = mix(Rgb{0.15f, 0.2f, 0.45f}, Rgb{0.95f, 0.55f, 0.3f}, t * t);
                float cloud = fbm(u * 3, v * 10, 0, 0, 4, 1201);
                c = mix(c, Rgb{0.6f, 0.35f, 0.4f}, smoothstep(0.55f, 0.8f, cloud) * 0.6f);
            } else {
                float t = (v - 0.55f) / 0.45f;
                c = mix(Rgb{0.25f, 0.2f, 0.3f}, Rgb{0.03f, 0.05f, 0.1f}, t);
                float glitter = std::pow(valueNoise(u * 60, v * 200, 0, 0, 1202), 8.0f);
                c = c + Rgb{1, 0.7f, 0.4f} * (glitter * std::exp(-std::pow((u - 0.62f) / 0.12f, 2.0f)) * 1.5f);
            }
            img.set(x, y, c);
        }
    addGlow(img, w * 0.62f, h * 0.5f, w * 0.08f, Rgb{1, 0.85f, 0.6f}, 0.5f);
    addGlow(img, w * 0.62f, h * 0.5f, w * 0.25f, Rgb{0.4f, 0.25f, 0.1f}, 2);
}

// Silhouettes of walking figures along the banner, as a coverage field.
// Eight walkers side by side, one to a square cell, each caught at its own point of
// the stride, facing right: thigh and shin, upper arm and forearm swing as in a
// walk, the body leans a little into it. Build, height and clothes differ (a coat,
// a skirt, a child, a bag, long hair, a hat), so the row reads as people passing,
// not one sign repeated. Distance in pixels to the nearest figure's outline.
namespace {
struct Walker {
    float height;   // feet to crown, in cell heights
    float phase;    // point of the stride, radians
    float build;    // limb and body thickness
    float lean;     // forward lean of the torso, radians
    int extra;      // 0 none, 1 coat, 2 skirt, 3 bag, 4 long hair, 5 hat
};
const Walker kWalkers[8] = {
    {0.9f, 0.3f, 1.0f, 0.06f, 1},  {0.84f, 2.2f, 0.85f, 0.04f, 2}, {0.6f, 4.1f, 0.8f, 0.08f, 0},
    {0.93f, 5.3f, 1.15f, 0.03f, 3}, {0.82f, 1.2f, 0.8f, 0.05f, 4},  {0.88f, 3.3f, 1.0f, 0.1f, 5},
    {0.86f, 0.8f, 0.9f, 0.05f, 0},  {0.8f, 2.8f, 0.85f, 0.04f, 2},
};

float segmentDistance(float x, float y, float x0, float y0, float x1, float y1, float r0, float r1) {
    float dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    float t = l2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / l2, 0.0f, 1.0f) : 0;
    return std::hypot(x - x0 - t * dx, y - y0 - t * dy) - (r0 + (r1 - r0) * t);
}
}  // namespace

static float figuresDistance(float x, float y, int w, int h) {
    float best = 1e9f;
    const int count = 8;
    const float cell = static_cast<float>(w) / count;
    for (int i = 0; i < count; ++i) {
        const Walker& k = kWalkers[i];
        const float u = h * k.height / 8.2f;  // a head's height: the body is 7.6 heads tall, a margin above
        const float foot = h * 0.96f, cx = (i + 0.5f) * cell;
        const float hipY = foot - 3.9f * u, thigh = 1.95f * u, shin = 1.95f * u;
        float d = 1e9f;
        auto seg = [&](float x0, float y0, float x1, float y1, float r0, float r1) {
            d = std::min(d, segmentDistance(x, y, x0, y0, x1, y1, r0 * k.build, r1 * k.build));
        };
        // Legs: the thigh swings about the hip, the knee bends most as the foot passes under.
        float hipX = cx;
        for (int side = 0; side < 2; ++side) {
            float ph = k.phase + side * 3.14159f;
            float a = 0.42f * std::sin(ph);
            float bend = 0.65f * std::max(0.0f, std::sin(ph - 1.2f));
            float kx = hipX + thigh * std::sin(a), ky = hipY + thigh * std::cos(a);
            float fx = kx + shin * std::sin(a - bend), fy = ky + shin * std::cos(a - bend);
            seg(hipX, hipY, kx, ky, 0.42f * u, 0.3f * u);
            seg(kx, ky, fx, fy, 0.3f * u, 0.2f * u);
            seg(fx - 0.1f * u, fy, fx + 0.55f * u, fy + 0.05f * u, 0.17f * u, 0.13f * u);  // foot
        }
        // Torso leaning forward, neck and head.
        float shY = hipY - 2.6f * u, shX = hipX + 2.6f * u * std::sin(k.lean);
        seg(hipX, hipY, shX, shY + 0.3f * u, 0.5f * u, 0.62f * u);
        seg(shX, shY, shX + 0.1f * u, shY - 0.5f * u, 0.2f * u, 0.2f * u);
        float headX = shX + 0.15f * u, headY = shY - 1.05f * u;
        d = std::min(d, std::hypot((x - headX) / 0.9f, y - headY) * 0.9f - 0.5f * u);
        // Arms swing against the legs, the forearm a little forward.
        for (int side = 0; side < 2; ++side) {
            float ph = k.phase + side * 3.14159f;
            float a = -0.38f * std::sin(ph), fore = a + 0.25f + 0.15f * std::sin(ph);
            float ex = shX + 1.45f * u * std::sin(a), ey = shY + 1.45f * u * std::cos(a);
            float hx = ex + 1.3f * u * std::sin(fore), hy = ey + 1.3f * u * std::cos(fore);
            seg(shX, shY + 0.1f * u, ex, ey, 0.22f * u, 0.18f * u);
            seg(ex, ey, hx, hy, 0.18f * u, 0.14f * u);
            if (k.extra == 3 && side == 0)  // a bag hanging from the hand
                seg(hx, hy + 0.5f * u, hx, hy + 1.0f * u, 0.45f * u, 0.45f * u);
        }
        switch (k.extra) {
        case 1: seg(hipX, hipY - 0.5f * u, hipX - 0.1f * u, hipY + 1.2f * u, 0.6f * u, 0.75f * u); break;   // coat
        case 2: seg(hipX, hipY - 0.6f * u, hipX, hipY + 1.0f * u, 0.45f * u, 0.95f * u); break;            // skirt
        case 4: seg(headX - 0.35f * u, headY, headX - 0.5f * u, headY + 1.4f * u, 0.35f * u, 0.2f * u); break;  // hair
        case 5: seg(headX - 0.75f * u, headY - 0.4f * u, headX + 0.75f * u, headY - 0.4f * u, 0.08f * u, 0.08f * u);
                seg(headX, headY - 0.55f * u, headX, headY - 0.8f * u, 0.42f * u, 0.38f * u); break;    // hat
        default: break;
        }
        best = std::min(best, d);
    }
    return best;
}

// Coverage with soft edges about one and a half pixels wide.
static float figuresCoverage(float x, float y, int w, int h) {
    return 1 - smoothstep(-0.8f, 0.8f, figuresDistance(x, y, w, h));
}

void paintFigures(Image& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float v = (y + 0.5f) / img.height;
            float cov = figuresCoverage(x + 0.5f, y + 0.5f, img.width, img.height);
            // Nearly grey: the pool tints the banner blue, the creatures' scene
            // shows it as it is.
            Rgb body = mix(Rgb{0.9f, 0.86f, 0.8f}, Rgb{0.55f, 0.52f, 0.55f}, v);
            img.set(x, y, mix(Rgb{0.05f, 0.05f, 0.05f}, body, cov));
        }
}

void paintFiguresAlpha(Image& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float a = figuresCoverage(x + 0.5f, y + 0.5f, img.width, img.height);
            img.set(x, y, Rgb{a, a, a});
        }
}

// ---- texts --------------------------------------------------------------------

void paintCaption(Image& img) {
    addGlowText(img, Font::Sans, img.height * 0.62f, img.width * 0.5f, img.height * 0.7f,
                "a Kestro production", Rgb{0.85f, 0.85f, 0.8f}, Rgb{0.3f, 0.3f, 0.25f}, 2, 1.0f);
}

void paintGroupLogo(Image& img) {
    addGlowText(img, Font::SansBold, img.height * 0.85f, img.width * 0.5f, img.height * 0.8f, "KESTRO",
                Rgb{0.95f, 0.95f, 0.95f}, Rgb{0.5f, 0.5f, 0.5f}, 4, img.height * 0.35f);
}

// The title strip is stretched wider than the screen while it shows (six passes, each
// larger than the last, and the darkening copy sliding in from the right): the word
// takes the middle 58 % of it, the rest black, so it is whole on screen.
static constexpr float kTitleShare = 0.58f;
static constexpr float kTitleRow = 0.76f;  // the word's middle, down the strip

static float titleSize(const Image& img) {
    const float tracking = img.height * 0.06f, size = img.height * 0.7f;
    return size * kTitleShare * img.width / textWidth(Font::SerifBold, size, kShowTitle, tracking);
}

void paintTitle(Image& img) {
    const float size = titleSize(img);
    addGlowText(img, Font::SerifBold, size, img.width * 0.5f, img.height * kTitleRow + size * 0.3f, kShowTitle,
                Rgb{0.95f, 0.95f, 0.95f}, Rgb{0.2f, 0.3f, 0.4f}, 3, img.height * 0.06f);
}

void paintTitleTrails(Image& img) {
    // The same layout blurred for the trailing copies: soft, so stacked copies smear.
    const float size = titleSize(img);
    Image sharp(img.width, img.height);
    addGlowText(sharp, Font::SerifBold, size, img.width * 0.5f, img.height * kTitleRow + size * 0.3f, kShowTitle,
                Rgb{0.7f, 0.7f, 0.7f}, Rgb{0, 0, 0}, 0, img.height * 0.06f);
    img = sharp;
    boxBlur(img, 3, 3);
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = img.px[i] * 1.6f + sharp.px[i] * 0.3f;
}

void paintFlowerTitle(Image& img) {
    // A glowing flower emblem with the title under it: it is spun on two quads.
    float c = img.width * 0.5f;
    for (int p = 0; p < 12; ++p) {
        float a = p * 2 * kPi / 12;
        addEllipseGlow(img, c + std::cos(a) * c * 0.3f, c * 0.85f + std::sin(a) * c * 0.3f, c * 0.3f,
                       c * 0.1f, a, hsv(0.9f + p * 0.01f, 0.5f, 0.8f), 1.2f);
    }
    addGlow(img, c, c * 0.85f, c * 0.18f, Rgb{0.9f, 0.8f, 0.4f}, 1.5f);
    addGlowText(img, Font::Serif, img.height * 0.11f, c, img.height * 0.84f, kShowTitle,
                Rgb{0.9f, 0.85f, 0.9f}, Rgb{0.4f, 0.2f, 0.4f}, 3, 2);
    fadeToBlackOutside(img, 1.0f, 1.35f);
}

void paintCaptionLines(Image& img) {
    // Six strips, the first event's line on top. Text sits in the middle of each
    // strip with blank margins, since filtering bleeds across strip boundaries.
    static const char* const lines[6] = {"the tide turns", "light under water", "slow currents",
                                         "what the river keeps", "rising", "Tidewater"};
    float strip = img.height / 6.0f;
    for (int i = 0; i < 6; ++i) {
        float size = strip * 0.42f;
        float width = textWidth(Font::Serif, size, lines[i], 1);
        if (width > img.width * 0.9f) size *= img.width * 0.9f / width;
        addGlowText(img, Font::Serif, size, img.width * 0.5f, strip * i + strip * 0.5f + size * 0.3f,
                    lines[i], Rgb{0.95f, 0.95f, 0.95f}, Rgb{0.25f, 0.25f, 0.25f}, 2, 1);
    }
}

static void creditCard(Image& img, const char* role, const char* name) {
    // Bright on black: the card is drawn with (zero, one - source colour), fogged, a
    // few dozen pixels wide in the window: both lines bold and large, the role in
    // full white too, so that it reads as dark letters and not as a grey smudge.
    float h = static_cast<float>(img.height), w = static_cast<float>(img.width);
    auto fitted = [w](Font font, float size, const char* text, float tracking) {
        float width = textWidth(font, size, text, tracking);
        return width > w * 0.92f ? size * w * 0.92f / width : size;
    };
    float roleSize = fitted(Font::SansBold, h * 0.22f, role, h * 0.02f);
    addGlowText(img, Font::SansBold, roleSize, w * 0.5f, h * 0.36f, role, Rgb{1, 1, 1}, Rgb{0.25f, 0.25f, 0.25f},
                2, h * 0.02f);
    float nameSize = fitted(Font::SerifBold, h * 0.44f, name, 1);
    addGlowText(img, Font::SerifBold, nameSize, w * 0.5f, h * 0.84f, name, Rgb{1, 1, 1}, Rgb{0.3f, 0.3f, 0.3f}, 3, 1);
    float y = h * 0.47f;
    addLineGlow(img, w * 0.25f, y, w * 0.75f, y, 1.6f, Rgb{0.7f, 0.7f, 0.7f}, 1);
}

void paintCardGroup(Image& img) { creditCard(img, "a demo by", "Kestro"); }
void paintCardVisuals(Image& img) { creditCard(img, "pictures and meshes", "Kestro"); }
void paintCardMusic(Image& img) { creditCard(img, "music", "Brennic"); }
void paintCardCode(Image& img) { creditCard(img, "code", "Tolvan"); }

}  // namespace datagen
