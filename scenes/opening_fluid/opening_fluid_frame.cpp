// Scene 0's per-frame arithmetic: clocks, the fluid's forces and gust, the sheet,
// the read-back filters and the zoom layers. No GL here, so tests and the benchmark
// run it alone. Sections, in the order a frame runs: clocks | fluid | sheet | filters |
// zoom layers
#include "scenes/opening_fluid/opening_fluid_scene.h"

#include "toolkit/fluid.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <algorithm>
#include <cmath>

// --- clocks ----------------------------------------------------------------------------

void OpeningFluidScene::advanceClocks(double* step) {
    *step *= 0.2631578947368421;  // 1 / 3.8: the scene runs slow; the caller's variable is scaled too
    const double s = *step;
    sceneTime += s;
    revealClock += s;
    revealTime = revealClock > 0.0 ? revealClock : 0.0;
    const double L = revealTime;
    frame.s = s;
    frame.g = clamp01(2.0 * L);
    frame.h = std::fmax(0.0, 4.0 * L - 20.0);
    frame.l = std::fmax(0.0, 1.0 - 0.3 * frame.h);
    frame.m = std::fmin(0.05 * sceneTime, 0.22);
    frame.w = 0.7 * frame.g + 0.3;
}

// --- fluid: forces, step, gust ---------------------------------------------------------

// Twenty-one stirring points wander over the grid; column and row may reach 64, the
// right and top boundary.
void OpeningFluidScene::writeForces() {
    const double T = sceneTime;
    const double strength = frame.w * (frame.m / 2.0) * 1400.0;
    for (int k = 0; k < kStirPoints; ++k) {
        const double a = std::trunc((std::sin(2.3 * k + 0.6 * T) + 1.0) * 32.0);
        const double phase = 1.4 * T + 0.41 * k;
        const int c = static_cast<int>(clampTo(std::trunc(a - 64.0 * (phase - std::floor(phase))), 0.0, 64.0));
        const int r = static_cast<int>(std::trunc((std::cos(0.4 * T + 0.41 * k) + 1.0) * 32.0));
        const int cell = r * (kStride) + c;
        uPrev[cell] = static_cast<float>(std::sin(0.9 * k + 4.0 * T) * strength);
        vPrev[cell] = static_cast<float>(std::cos(0.75 * k + 3.2 * T) * strength);
    }
}

void OpeningFluidScene::stepFluid() {
    if (sceneTime > 0.0) velocityStep(kGrid, u, v, uPrev, vPrev, 0.045f, static_cast<float>(frame.s));
}

// Around the reveal the whole field becomes one gust, felt from the next step on.
void OpeningFluidScene::writeGust() {
    const double L = revealTime;
    float across;
    float up = 0.0f;
    bool upToo = false;
    if (L > 2.6 && L < 4.5) {
        across = 0.12f;
        up = static_cast<float>(0.3 - std::fmin((L - 2.6) * 0.6, 0.6));
        upToo = true;
    } else if (L > 2.4 && L < 4.0) {
        across = -0.12f;
    } else {
        return;
    }
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            uPrev[i + (kStride) * j] = across;
            if (upToo) vPrev[i + (kStride) * j] = up;
        }
    }
}

// --- sheet -------------------------------------------------------------------------------

// The fluid moves the texture across the sheet (v along s, u along t) and lifts it;
// s gets a little grain from two draws, and a third draw is spent on t with no effect.
void OpeningFluidScene::updateSheet() {
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid; ++c) {
            const int cell = c + (kStride) * r;
            const double a = random01();
            const double b = random01();
            random01();
            float* st = sheetTexCoords + 2 * (kGrid * r + c);
            st[0] = static_cast<float>(c / 64.0 + 4.28 * v[cell] + 0.03 * a * b);
            st[1] = static_cast<float>(r / 64.0 + 4.28 * u[cell]);
        }
    }
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid; ++c) {
            const int cell = c + (kStride) * r;
            sheetVertices[3 * (kGrid * r + c) + 2] = static_cast<float>(0.088 * (u[cell] + v[cell]));
        }
    }
}

// --- filters -----------------------------------------------------------------

// Two running averages along the bytes: y of red (written to red and blue), z of green.
// They do not depend on each other, so one loop carries both chains side by side.
void OpeningFluidScene::smear(std::uint8_t* image) {
    constexpr int kPixels = kImageSize * kImageSize - 1;  // the last pixel is left alone
    int y = 0;
    int z = 0;
    for (int p = 0; p < kPixels; ++p) {
        std::uint8_t* pixel = image + 3 * p;
        y = (31 * y + pixel[0]) >> 5;
        z = (15 * z + pixel[1]) >> 4;
        pixel[0] = pixel[2] = static_cast<std::uint8_t>(y);
        pixel[1] = static_cast<std::uint8_t>(z);
    }
}

void OpeningFluidScene::fillPosterTable() {
    const int q = std::max(1, static_cast<int>(std::trunc(20.0 * frame.h)));
    for (int i = 0; i < 255; ++i) posterTable[i] = static_cast<std::uint8_t>(q * (i / q));
}

// --- zoom layers -----------------------------------------------------------------------

// Layer o (n = 9 - o counted from the outside) in; each a little larger than the one
// inside it, about one centre in front of the camera.
void OpeningFluidScene::describeZoomLayers(unsigned int blur, unsigned int smear, double aux,
                                           StackedLayer layers[kZoomLayers]) const {
    const double p = 0.7 * frame.m;
    const double h = frame.h;
    const double q = std::fmax(0.0, (h * h + 5.0) * 0.2);
    for (int o = 0; o < kZoomLayers; ++o) {
        const int n = 9 - o;
        StackedLayer& layer = layers[o];
        layer.texture = n >= 6 ? blur : smear;
        if (n >= 5) {
            layer.blend = LayerBlend::Darken;
            layer.colour[0] = layer.colour[1] = layer.colour[2] = 1.0;
        } else {
            layer.blend = LayerBlend::Add;
            const double e = std::fmax(0.0, p) * n / 7.0 * (1.3 * aux + 1.0);  // 0 for n = 0: black
            layer.colour[0] = e * 1.9;
            layer.colour[1] = e * 2.8;
            layer.colour[2] = e * 8.9;
        }
        const double width = 1.2 + q * o / 28.0, height = q * (o / 28.0 + 1.2);
        layer.at[0] = -0.1;
        layer.at[2] = -0.588;
        layer.scale[0] = layer.size[0] = width;
        layer.scale[1] = layer.size[1] = height;
        layer.scale[2] = 0.0;
    }
}
