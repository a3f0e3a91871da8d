// Scene 7's arithmetic: load's motes, creature seeds, grid and glyph sources, the
// fluid's forces and step, the warp, the halo envelopes, the orbiting motes' angles
// and the creatures' paths. No GL here.
// Sections: load | fluid | warp | motes | creatures
#include "scenes/ripple_pool/ripple_pool_scene.h"

#include "toolkit/fluid.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- load ----------------------------------------------------------------------------------

void RipplePoolScene::layOutMotes() {
    for (int m = 0; m < kMoteSlots; ++m) {
        // Named locals fix the order of the five draws, and both spin draws are taken even when
        // the mote turns back, so the count per slot stays the same.
        const double r1 = random01(), r2 = random01(), r3 = random01();
        moteOrbits[m] = Vec3{kTwoPi * r3, 1.3 * r2, 2.0 * (0.5 - r1), 1};
        const double r4 = random01(), r5 = random01();
        moteSpins[m] = Vec3{r5 < 0.05 ? -1.0 : 0.6 * r4 + 0.7, 0.0, 0.0, 1};  // one in twenty turns back
    }
}

// Expects the generator just reseeded by load. It draws three numbers per creature seed and then
// two per glyph slot, so reordering the loops would change the layout.
void RipplePoolScene::layOutAfterReseed() {
    for (Vec3& seed : creatureSeeds) {
        const double r1 = random01(), r2 = random01(), r3 = random01();
        seed = Vec3{r3, r2, r1, 1};
    }
    for (int row = 0; row < kGrid; ++row) {
        for (int col = 0; col < kGrid; ++col) {
            float* vertex = poolVertices + 3 * (kGrid * row + col);
            vertex[0] = static_cast<float>((col - 16) / 32.0);
            vertex[1] = static_cast<float>((row - 16) / 32.0);
            vertex[2] = 0.0f;
        }
    }
    for (float& t : poolTexCoords) t = 0.0f;
    std::uint32_t* index = poolIndices;
    for (int row = 0; row < kGrid; ++row) {
        for (int col = 0; col < kGrid - 1; ++col) {
            const std::uint32_t a = static_cast<std::uint32_t>(kGrid * row + col + 1);
            // a is the quad's second corner: row 0, column 0 gives a = 1 and the triangles 0, 1,
            // 32 and 1, 33, 32. The offsets 31 and 32 are written out and so depend on rows of 32
            // vertices.
            const std::uint32_t triangles[6] = {a - 1, a, a + 31, a, a + 32, a + 31};
            for (std::uint32_t i : triangles) *index++ = i;
        }
    }
    for (int k = 0; k < kGlyphSlots; ++k) {
        const double r1 = random01(), r2 = random01();
        // The row can be negative: r1 = 0.1 gives 10 - 12 = -2. glyphCell then keeps that glyph
        // out of the fluid.
        glyphDrops[k].position = Vec3{std::trunc(14.0 * r2), std::trunc(37.0 * r1 + 7.0) - 12.0, 0.0, 1};
        glyphDrops[k].startTime = 9.0 + 0.97 * k;
        glyphDrops[k].index = k;
    }
}

// --- fluid ---------------------------------------------------------------------------------

bool RipplePoolScene::glyphCell(int k, double d, int* column, int* row) const {
    // The glyph slides six columns per unit of time and is held at column 31: x = 10 and d = 2
    // give 22. Both outputs are written even when the result is false.
    const Vec3& p = glyphDrops[k].position;
    *column = static_cast<int>(std::trunc(std::fmin(p.x + 6.0 * d, 31.0)));
    *row = static_cast<int>(std::trunc(p.y));
    return *column >= 0 && *column < kStride && *row >= 0 && *row < kStride;
}

// Assignments only: every other cell keeps what the last projection left there.
void RipplePoolScene::writeForces(int eventNumber) {
    const double T = clock;
    auto cell = [](int i, int j) { return i + kStride * j; };
    // Three jets sweep the grid and weaken: at T = 2 f is 10, so 800 goes into columns 15, 15 and
    // 20. T below 4 keeps f at 19 or less, so the columns stay between 5 and 30.
    if (T < 4.0) {
        const int f = static_cast<int>(std::trunc(5.0 * T));
        const float jet = static_cast<float>(400.0 * (4.0 - T));
        uPrev[cell(5 + f, 16)] = jet;
        uPrev[cell(5 + f, 26)] = jet;
        uPrev[cell(30 - f, 26)] = jet;
    }
    for (int k = 0; k < kGlyphsUsed; ++k) {
        const double d = T - glyphDrops[k].startTime;
        if (!(d > 0.01 && d < 4.0)) continue;
        int column = 0, row = 0;
        if (!glyphCell(k, d, &column, &row)) continue;  // off the grid: nothing to push
        vPrev[cell(column, row)] = static_cast<float>(100.0 * (5.0 - d));
        uPrev[cell(column, row)] = static_cast<float>(250.0 * (5.0 - d));
    }
    const double S = eventNumber > 0 ? 10.0 : 1.0;
    for (int i = 0; i < 10; ++i) {
        // The ten stirring points stay on rows and columns 1 to 29, so they need no bounds check;
        // i = 0 gives column 15, row 29. Coming last, they replace a jet or glyph force in the
        // same cell.
        const int c = cell(static_cast<int>(std::trunc(14.0 * std::sin(i) + 15.0)),
                           static_cast<int>(std::trunc(14.0 * std::cos(1.1 * i) + 15.0)));
        uPrev[c] = static_cast<float>(240.0 * S * std::sin(1.875 * T + 0.6 * i));
        vPrev[c] = static_cast<float>(240.0 * S * std::cos(2.4000000000000004 * T + 0.6 * i));
    }
}

void RipplePoolScene::stepFluid(double step) {
    // Runs after writeForces, whose values it takes in, with a fifth of the frame's step: 0.02
    // becomes 0.004.
    velocityStep(kGrid, u, v, uPrev, vPrev, 0.04f, static_cast<float>(0.2 * step));
}

// --- warp ----------------------------------------------------------------------------------

void RipplePoolScene::warpGrid() {
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            float* st = poolTexCoords + 2 * (kGrid * j + i);
            // The velocities are crossed over, v shifting s and u shifting t. In still fluid the
            // picture lies straight; v = 0.5 at i = 16 moves s from 0.5 to 0.579.
            st[0] = static_cast<float>(0.158 * v[i + kStride * j] + i / 32.0);
            st[1] = static_cast<float>(0.158 * u[i + kStride * j] + j / 32.0);
        }
    }
}

// --- motes ---------------------------------------------------------------------------------

double RipplePoolScene::orbitHalo(double T) {
    // The halos dim to nothing and come back between 6 and 12, with 0.5 at T = 7.5 and 0 at 9,
    // then ramp out from 14 to 15.
    double h = 1.0;
    if (T > 6.0 && T < 12.0) {
        const double s = std::sin(kPi * (T - 6.0) / 6.0);
        h = 1.0 - s * s;
    }
    if (T > 14.0) h = std::fmax(1.0 - (T - 14.0), 0.0);
    return h;
}

double RipplePoolScene::stillHalo(double T) {
    double h = 1.0;
    if (T > 8.0 && T < 14.0) {
        const double s = std::sin(kPi * (T - 8.0) / 6.0);
        h = 1.0 - s * s;
    }
    // Comes after the dip so that the ramp wins where both apply, from 13 to 14.
    if (T > 13.0) h = std::fmax(1.0 - (T - 13.0), 0.0);
    return h;
}

void RipplePoolScene::advanceMotes(double step) {
    for (int m = 0; m < kOrbitingMotes; ++m) moteOrbits[m].x += 0.2 * moteSpins[m].x * step;
}

// --- creatures -----------------------------------------------------------------------------

// A straight line of thirty keys receding from the camera, one creature a little higher
// and further along than the last.
void RipplePoolScene::buildCreaturePath(int window, int n) {
    const double x = 2.0 * std::sin(0.9 * n) - (window == 1 ? 2.84 : 1.5);
    // One path object serves all the creatures, so the old keys go first, and each creature has to
    // be drawn before the next is built.
    creaturePath.clear();
    for (int h = 0; h < kCreatureKeys; ++h) {
        const Vec3 key{x, 0.6 * n, 4.0 * h / (0.2 * n + 10.0) - (0.8 * n + 2.0), 1};
        for (int track = 0; track < 3; ++track) creaturePath.appendKey(track, key);
    }
    creaturePath.keyCount = kCreatureKeys;
}
