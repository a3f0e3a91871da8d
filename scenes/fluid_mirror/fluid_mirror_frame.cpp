// Scene 2's per-frame arithmetic: the grid and dust as load lays them out, the blob
// sprite's outline, the clock, the fluid's stirring, displacement and step, and the
// warped grid. No GL here.
// Sections: load | clock | stirring | displacement and step | warped grid
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- load ----------------------------------------------------------------------------------

void FluidMirrorScene::layOutGridAndDust() {
    for (float& f : gridVertices) f = 0.0f;
    for (int j = 0; j < kGrid; ++j) {
        for (int k = 0; k < kGrid; ++k) {
            float* vertex = gridVertices + 3 * (kGrid * j + k);
            vertex[0] = static_cast<float>(0.02 * (k - 25));
            vertex[1] = static_cast<float>(0.02 * (j - 25));
        }
    }
    // Two triangles per quad, 49 quads to a row; only the first 49 rows are drawn.
    std::uint32_t* index = gridIndices;
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid - 1; ++c) {
            const std::uint32_t v = static_cast<std::uint32_t>(kGrid * r + c);
            const std::uint32_t triangles[6] = {v, v + 1, v + 50, v + 1, v + 51, v + 50};
            for (std::uint32_t i : triangles) *index++ = i;
        }
    }
    for (int n = 0; n < kDustCount; ++n) {
        double r1 = random01(), r2 = random01(), r3 = random01();
        dustPositions[n] = Vec3{2.0 * r3 - 1.0, 2.0 * r2 - 1.0, 2.0 * r1 - 1.0, 1};
        r1 = random01();
        r2 = random01();
        r3 = random01();
        dustVelocities[n] = Vec3{0.0, 1.0 + r2, 0.0, 1};  // r1 and r3 drawn, not used
        r1 = random01();
        r2 = random01();
        r3 = random01();
        dustAxes[n] = Vec3{r3, r2, r1, 1};
        normalise(dustAxes[n]);
    }
    // Ten triples nothing reads: they move the sequence on for the scenes loaded later.
    for (int i = 0; i < kUnusedLoadDraws; ++i) random01();
}

// The blob sprite's outline (load reads the sprite back from GL): the octagon bounded
// by the lit texels' reach on s, s + t, t, t - s, -s, -s - t, -t and s - t: a lit texel
// i reaches (i - 0.5) / width .. (i + 1.5) / width under bilinear filtering, widened by
// one texel on each side.
FluidMirrorScene::LitOutline FluidMirrorScene::litOutline(const std::uint8_t* rgb, int width, int height) {
    static constexpr double kDirections[kOutlineCorners][2] = {{1, 0}, {1, 1},  {0, 1},  {-1, 1},
                                                               {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    double reach[kOutlineCorners];
    for (double& r : reach) r = -HUGE_VAL;
    bool lit = false, atBorder = false;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* texel = rgb + 3 * (width * j + i);
            if ((texel[0] | texel[1] | texel[2]) == 0) continue;
            lit = true;
            if (i < 2 || i > width - 3 || j < 2 || j > height - 3) atBorder = true;
            const double s[2] = {(i - 1.5) / width, (i + 2.5) / width};
            const double t[2] = {(j - 1.5) / height, (j + 2.5) / height};
            for (int k = 0; k < kOutlineCorners; ++k)
                for (double cs : s)
                    for (double ct : t) reach[k] = std::fmax(reach[k], kDirections[k][0] * cs + kDirections[k][1] * ct);
        }
    }
    LitOutline outline;
    if (!lit) return outline;
    if (atBorder) {
        const float square[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        outline.corners = 4;
        for (int c = 0; c < 4; ++c) {
            outline.s[c] = square[c][0];
            outline.t[c] = square[c][1];
        }
        return outline;
    }
    // Corner k: where the lines of directions k and k + 1 meet.
    outline.corners = kOutlineCorners;
    for (int k = 0; k < kOutlineCorners; ++k) {
        const double* a = kDirections[k];
        const double* b = kDirections[(k + 1) % kOutlineCorners];
        const double ha = reach[k], hb = reach[(k + 1) % kOutlineCorners];
        const double det = a[0] * b[1] - a[1] * b[0];
        outline.s[k] = static_cast<float>((ha * b[1] - hb * a[1]) / det);
        outline.t[k] = static_cast<float>((a[0] * hb - b[0] * ha) / det);
    }
    return outline;
}

// --- clock ---------------------------------------------------------------------------------

void FluidMirrorScene::advanceClock(double* step, int eventNumber) {
    frameCount += 1;
    // The start envelope is anchored before the clock moves: at clock 0.
    if (frameCount < 2) {
        startEnvelope.anchor = clock;
        startEnvelope.triggered = true;
    }
    *step *= 0.25;  // the scene runs at a quarter; the caller's variable is scaled too
    clock += *step;
    frame.step = *step;
    frame.T = 4.0 * clock;
    frame.sceneEvent = eventNumber;
}

double FluidMirrorScene::gridGrowth() const { return clampTo(clock - 4.0, 0.0, 2.0); }

double FluidMirrorScene::lateGrowth() const { return clampTo(0.375 * (frame.T - 29.0), 0.0, 2.0); }

// --- stirring ------------------------------------------------------------------------------

void FluidMirrorScene::stirPoint(double clock, int* i, int* j) {
    *i = static_cast<int>(std::trunc(13.0 * std::sin(5.3 * clock) + 32.0));
    *j = static_cast<int>(std::trunc(13.0 * std::cos(6.0 * clock) + 32.0));
}

// Early: from T = 10 until the formula stops it (T = 18 1/3, where 3 (T - 18) reaches
// 1). Late: a swell, a slow rise and a final push from T = 29.
double FluidMirrorScene::stirStrength() const {
    const double T = frame.T;
    if (!frame.lateStage) {
        return std::fmax(0.0, clamp01(clock - 2.5) - clampTo(3.0 * (T - 18.0), 0.0, 1.1));
    }
    return 0.02 * clamp01(0.075 * (T - 21.0)) + 0.5 * std::sin(kPi * clamp01((T - 19.0) / 7.0)) +
           1.3 * clamp01(0.15 * (T - 29.0));
}

// Assigned, not added; the other cells keep what the last projection left there.
void FluidMirrorScene::writeForces() {
    if (frameCount <= 2) return;
    constexpr int W = kStride;
    int i = 0, j = 0;
    stirPoint(clock, &i, &j);
    const double a = stirStrength();
    const double c = clock;
    float* uPrev = fluid.uPrev;
    float* vPrev = fluid.vPrev;
    uPrev[i + W * j] = static_cast<float>(600.0 * a * std::cos(10.0 * c));
    vPrev[i + W * j] = static_cast<float>(600.0 * a * std::sin(10.0 * c));
    uPrev[j + W * i] = static_cast<float>(1000.0 * a * std::sin(6.0 * c));
    vPrev[j + W * i] = static_cast<float>(1000.0 * a * std::cos(6.0 * c));
    uPrev[(50 - j) + W * static_cast<int>(std::trunc(0.7 * i))] = static_cast<float>(800.0 * a * std::sin(16.0 * c));
    vPrev[(50 - j) + W * static_cast<int>(std::trunc(0.4 * i))] = static_cast<float>(800.0 * a * std::cos(16.0 * c));
}

// --- displacement and step -----------------------------------------------------------------

// The accumulated flow (d_x in scratchA, d_y in scratchB) follows the velocity and decays.
void FluidMirrorScene::updateDisplacement() {
    float* dx = fluid.scratchA;
    float* dy = fluid.scratchB;
    for (int y = 1; y <= 48; ++y) {
        for (int x = 1; x <= 48; ++x) {
            const int c = x + kStride * y;
            dx[c] = static_cast<float>(dx[c] + 0.4 * fluid.u[c]);
            dy[c] = static_cast<float>(dy[c] + 0.4 * fluid.v[c]);
            dx[c] = static_cast<float>(dx[c] * 0.925);
            dy[c] = static_cast<float>(dy[c] * 0.925);
            dx[c] = static_cast<float>(clampTo(dx[c], -1002.0, 1002.0));
            dy[c] = static_cast<float>(clampTo(dy[c], -1002.0, 1002.0));
        }
    }
}

void FluidMirrorScene::stepFluid() {
    if (frame.T < 32.2) {
        velocityStep(kGrid, fluid.u, fluid.v, fluid.uPrev, fluid.vPrev, 0.445f, static_cast<float>(frame.step));
    }
}

// --- warped grid ---------------------------------------------------------------------------

// The picture shifts with the accumulated flow (s by d_y, t by d_x) and the grid fades
// where the flow is strong and as it grows.
void FluidMirrorScene::rebuildGrid() {
    const float* dx = fluid.scratchA;
    const float* dy = fluid.scratchB;
    const double fade = frame.lateStage ? 200.0 * lateGrowth() : 428.0 * gridGrowth();
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const int n = kGrid * y + x;
            const int c = x + kStride * y;
            gridTexCoords[2 * n] = static_cast<float>(0.02 * x + 0.158 * dy[c]);
            gridTexCoords[2 * n + 1] = static_cast<float>(0.02 * y + 0.158 * dx[c]);
            double e = 0.3 * std::fabs(dy[c]) * 459.0 + fade;
            e += 0.0 * random01();  // drawn and multiplied by zero: only the sequence moves
            std::uint8_t* colour = gridColours + 4 * n;
            colour[0] = colour[1] = colour[2] = 255;
            colour[3] = static_cast<std::uint8_t>(static_cast<int>(255.0 - std::fmin(255.0, e)));
        }
    }
}

void FluidMirrorScene::gatherVisibleTriangles() {
    visibleIndexCount = 0;
    if (gridIsPlain()) {
        // One flat picture: the outline's two triangles, split as every cell is.
        const std::uint32_t outline[6] = {0, kGrid - 1, kGrid * (kGrid - 1),
                                          kGrid - 1, kGrid * kGrid - 1, kGrid * (kGrid - 1)};
        if (gridColours[3] == 0) return;
        for (std::uint32_t i : outline) visibleIndices[visibleIndexCount++] = i;
        return;
    }
    for (int i = 0; i < kIndicesDrawn; i += 3) {
        const std::uint32_t* corners = gridIndices + i;
        if ((gridColours[4 * corners[0] + 3] | gridColours[4 * corners[1] + 3] | gridColours[4 * corners[2] + 3]) == 0)
            continue;
        for (int c = 0; c < 3; ++c) visibleIndices[visibleIndexCount++] = corners[c];
    }
}

// No displacement under any vertex and one alpha: the coordinates and colours are
// then linear across the grid, as across one quad.
bool FluidMirrorScene::gridIsPlain() const {
    if (fluid.scratchA == nullptr) return false;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const int c = x + kStride * y;
            if (fluid.scratchA[c] != 0.0f || fluid.scratchB[c] != 0.0f) return false;
            if (gridColours[4 * (kGrid * y + x) + 3] != gridColours[3]) return false;
        }
    }
    return true;
}
