// Scene 1's water, the arithmetic: the grid as load lays it out, the two-buffer wave
// simulation with its drops, and each frame's heights, normals and projective
// texture coordinates. No GL here (the projection is toolkit/project.h's).
// Sections: load | ripple step | heights, normals and coordinates
#include "scenes/lake/lake_scene.h"

#include "toolkit/project.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- load ----------------------------------------------------------------------------------

void LakeScene::resetWater() {
    for (float& f : waterVertices) f = 0.0f;
    for (float& f : waterNormals) f = 0.0f;
    for (float& f : waterTexCoordsA) f = 0.0f;
    for (float& f : waterTexCoordsB) f = 0.0f;
    for (double& h : waterHeights) h = 0.0;
    for (int n = 0; n < kGridVertices; ++n) rippleA[n] = rippleB[n] = 0.0f;
    for (int j = 0; j < kGrid; ++j) {
        for (int k = 0; k < kGrid; ++k) {
            float* vertex = waterVertices + 3 * (kGrid * j + k);
            vertex[0] = static_cast<float>((k - 32) / 64.0);
            vertex[1] = static_cast<float>((j - 32) / 64.0);
            vertex[2] = static_cast<float>(0.4 * std::sin(0.1 * k));
            waterNormals[3 * (kGrid * j + k) + 2] = 1.0f;
        }
    }
    // Two triangles per quad, 63 quads to a row; the last row's reach past vertex 4095
    // but only the first kIndicesDrawn indices are drawn.
    std::uint32_t* index = waterIndices;
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid - 1; ++c) {
            const std::uint32_t v = static_cast<std::uint32_t>(kGrid * r + c);
            const std::uint32_t triangles[6] = {v, v + 1, v + 64, v + 1, v + 65, v + 64};
            for (std::uint32_t i : triangles) *index++ = i;
        }
    }
    rippleToggle = 0;
    // As a step leaves them for an even toggle, so the heights can read a buffer
    // before the first step runs.
    current = rippleB;
    previous = rippleA;
}

// --- ripple step ---------------------------------------------------------------------------

void LakeScene::dropCentre(double r1, double r2, double r3, int* X, double* Y) {
    const double theta = kTwoPi * r1;
    *X = static_cast<int>(std::trunc(25.0 * r2 * std::cos(theta)));
    *Y = 25.0 * r3 * std::sin(theta) + 32.0;
}

void LakeScene::rippleStep() {
    rippleToggle = 1 - rippleToggle;
    if (rippleToggle == 1) {
        current = rippleA;
        previous = rippleB;
    } else {
        current = rippleB;
        previous = rippleA;
    }
    float* const cur = current;
    const float* const p = previous;
    for (int r = 5; r <= 62; ++r) {
        for (int k = 5; k <= 62; ++k) {
            const int c = kGrid * r + k;
            cur[c] = static_cast<float>(
                0.5 * (0.32 * ((p[c - 64] - p[c]) + (p[c + 1] - p[c]) + (p[c + 64] - p[c]) + (p[c - 1] - p[c])) +
                       4.0 * p[c]) -
                cur[c]);
            cur[c] = static_cast<float>(cur[c] * 0.975);
        }
    }

    // One drop inside a disc of radius 25 around the centre: rows and columns 7..57.
    const double r1 = random01();
    const double r2 = random01();
    const double r3 = random01();
    const double r4 = random01();
    int X = 0;
    double Y = 0.0;
    dropCentre(r1, r2, r3, &X, &Y);
    const double g = 0.15 * (0.16 * r4 - 0.08);
    auto cell = [X](double y, int d) { return 64 * static_cast<int>(std::trunc(y)) + X + 32 + d; };
    cur[cell(Y, 0)] = static_cast<float>(g);
    cur[cell(Y, -1)] = cur[cell(Y, 1)] = cur[cell(Y + 1.0, 0)] = cur[cell(Y - 1.0, 0)] = static_cast<float>(0.5 * g);
    cur[cell(Y + 1.0, -1)] = cur[cell(Y + 1.0, 1)] = static_cast<float>(0.35 * g);
    cur[cell(Y - 1.0, -1)] = cur[cell(Y - 1.0, 1)] = static_cast<float>(0.35 * g);
}

// --- heights, normals and coordinates ------------------------------------------------------

void LakeScene::updateWaterHeights() {
    while (rippleTimer.tick()) rippleStep();

    const double c = clock;
    const double A = 12.0 * std::sin(c) + 32.0;
    const double B = 22.0 * std::sin(1.4 * c) + 32.0;
    const double C = 12.0 * std::sin(1.7 * c) + 32.0;
    double* const H = waterHeights;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int n = kGrid * j + i;
            const double d1 = 0.4 * std::sqrt((i - A) * (i - A) + (j - B) * (j - B));
            const double d2 = 0.55 * std::sqrt((i - C) * (i - C) + (j - C) * (j - C));
            const double w = 0.0025 * std::sin(d1 - 4.0 * c) + 0.0015 * std::sin(d2 - 5.2 * c);
            H[n] += 0.1 * (w - H[n]);
            H[n] += 0.06 * current[n];
        }
    }
    for (int n = 0; n < kGridVertices; ++n) waterVertices[3 * n + 2] = static_cast<float>(H[n]);
    updateWaterSurface();
}

void LakeScene::updateWaterSurface() {
    const double* const H = waterHeights;
    // The picture is projected through the offscreen camera into a 5x5 viewport, since
    // the grid is drawn five times its size. Each vertex's values land one element past
    // its own slot: vertex n is drawn with parts of its own and of vertex n - 1.
    const int viewport[4] = {0, 0, 5, 5};
    for (int j = 0; j < kGrid - 2; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int n = kGrid * j + i;
            const double dx = H[n + 1] - H[n];
            const double dy = H[n + 64] - H[n];
            Vec3 P{-dx, -dy, 0.03, 1};
            Vec3 E{-dx, -dy, 0.00003, 1};
            normalise(P);
            normalise(E);
            const float flatX = static_cast<float>(i) / 64.0f - 0.5f;
            const float flatY = static_cast<float>(j) * 0.016129032f - 0.5f;
            double winX = 0.0, winY = 0.0, winZ = 0.0;
            projectToWindow(flatX, flatY, 0.0, viewMatrix, projectionMatrix, viewport, &winX, &winY, &winZ);
            waterNormals[3 * n + 1] = static_cast<float>(E.x);
            waterNormals[3 * n + 2] = static_cast<float>(E.y);
            waterNormals[3 * n + 3] = static_cast<float>(E.z);
            waterTexCoordsA[2 * n + 1] = static_cast<float>(winY + 0.3 * P.x);
            waterTexCoordsA[2 * n + 2] = static_cast<float>(winX + 0.3 * P.y);
            waterTexCoordsB[2 * n + 1] = static_cast<float>(i / 64.0 - 0.7 * P.x);
            waterTexCoordsB[2 * n + 2] = static_cast<float>(j / 64.0 - 0.7 * P.y);
        }
    }
}
