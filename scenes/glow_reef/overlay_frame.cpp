// Scene 5's overlay, the arithmetic: each row's jitter, the three layers as the layer
// stack draws them (one set of rows, each layer its width, colour and coordinates), and
// the table of window rows for the fragment program. No GL here.
// Sections: jitter | layers | row table
#include "scenes/glow_reef/glow_reef_scene.h"

#include "toolkit/random.h"

#include <cmath>

// --- jitter --------------------------------------------------------------------------------

// Each row's left-edge jitter, per layer (the draws the layers take, in their order).
void GlowReefScene::jitterOverlay(double jitter) {
    for (int L = 0; L < kOverlayLayers; ++L)
        for (int n = 0; n < kOverlayRows; ++n) {
            overlayLeft[L][n][0] = random01() * jitter;  // bottom-left, then top-left
            overlayLeft[L][n][1] = random01() * jitter;
        }
}

// --- layers --------------------------------------------------------------------------------

// Three stretched layers of the glow, repeated E = e + 1 times across and down: 255 rows
// from y = -1 to 1, each running from its row's jitter on the left to E on the right.
// The first is blue, the other two a little wider in the lower colour, which turns from
// green to blue over the first five seconds.
void GlowReefScene::describeOverlay(unsigned int glow, double T, double e) {
    const double E = e + 1.0;
    overlayRepeats = E;
    for (int n = 0; n <= kOverlayRows; ++n) overlayEdges[n] = 2.0 * n / 255.0 - 1.0;
    for (int L = 0; L < kOverlayLayers; ++L) {
        for (int n = 0; n < kOverlayRows; ++n) {
            const double t0 = E * n / 255.0, t1 = E * (n + 1) / 255.0;
            double(*c)[2] = overlayCorners[L][n];
            c[0][0] = overlayLeft[L][n][0];
            c[0][1] = t0;
            c[1][0] = E;
            c[1][1] = t0;
            c[2][0] = E;
            c[2][1] = t1;
            c[3][0] = overlayLeft[L][n][1];
            c[3][1] = t1;
        }
        StackedLayer& layer = overlayLayers[L];
        layer.texture = glow;
        layer.blend = LayerBlend::Add;
        const double colour[3] = {L == 0 ? 0.2 : 0.18, L == 0 ? 0.54 : 0.432, L == 0 ? 1.0 : std::fmin(0.2 * T, 1.0)};
        for (int c = 0; c < 3; ++c) layer.colour[c] = colour[c];
        const double width = 1.135 + 0.0415 * L;
        layer.scale[0] = layer.size[0] = width;
        layer.scale[1] = layer.size[1] = 0.83;
        layer.corners = overlayCorners[L];
    }
    overlayRows.count = kOverlayRows;
    overlayRows.edges = overlayEdges;
}

// --- row table -----------------------------------------------------------------------------

// The rasteriser snaps vertices to 1/256 pixel and samples at pixel centres; an edge through
// a centre gives it to the row above (the quads' bottom edges are inclusive).
void GlowReefScene::fillOverlayRowTable(const double boundary[kOverlayRows + 1], int height, double E,
                                        const double left[kOverlayLayers][kOverlayRows][2], float* table) {
    long long snapped[kOverlayRows + 1];
    for (int n = 0; n <= kOverlayRows; ++n) snapped[n] = std::llround(boundary[n] * 256.0);
    int n = 0;
    for (int j = 0; j < height; ++j) {
        float* texel = table + j * kOverlayTableFloats;
        const long long centre = 256LL * j + 128;
        while (n < kOverlayRows && snapped[n + 1] <= centre) ++n;
        if (n >= kOverlayRows || centre < snapped[n]) {
            for (int k = 0; k < kOverlayTableFloats; ++k) texel[k] = 0.0f;
            texel[0] = -1.0f;
            continue;
        }
        const double fy = std::fmax((j + 0.5 - boundary[n]) / (boundary[n + 1] - boundary[n]), 0.0);
        texel[0] = static_cast<float>(fy);
        texel[1] = static_cast<float>(E * (n + fy) / 255.0);
        for (int L = 0; L < kOverlayLayers; ++L) {
            texel[2 + 2 * L] = static_cast<float>(left[L][n][0]);
            texel[3 + 2 * L] = static_cast<float>(left[L][n][1]);
        }
    }
}
