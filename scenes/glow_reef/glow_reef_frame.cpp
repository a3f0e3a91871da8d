// Scene 5's arithmetic for load and the frame pipeline: the four families of paths
// made in load, the clock, the segment windows, the glow smear and the star
// creature's arms. No GL here. Sections: paths | clock and segments | glow | creature
#include "scenes/glow_reef/glow_reef_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- paths ---------------------------------------------------------------------------------

// Eleven keys of a wandering spiral per tendril, each nudged by noise; the rest of the
// 500 keys are zero and never used.
void GlowReefScene::makeTendrilPaths() {
    const Vec3 zero{0.0, 0.0, 0.0, 1};
    for (SplinePath& path : tendrilPaths) {
        path.clear();
        path.trackCount = 1;
        const double r1 = random01(), r2 = random01(), r3 = random01();
        Vec3 S{r3, r2, r1, 1};
        for (int k = 0; k < 500; ++k) {
            Vec3 key = zero;
            if (k < 11) {
                const double angle = kTwoPi * S.x;
                const double radius = 26.0 * S.y;
                S.y = 0.9 * S.y;
                S.x = S.x + 0.8 + 0.4 * random01();
                key = Vec3{(k - 7) * 3.2 - 11.0 * S.z, radius * std::sin(angle), radius * std::cos(angle), 1};
                key.x += (0.3 * random01() - 0.15) * 10.0;
                key.y += (0.3 * random01() - 0.15) * 10.0;
                key.z += (0.3 * random01() - 0.15) * 10.0;
            }
            path.appendKey(0, key);
            path.appendKey(1, zero);
            path.appendKey(2, zero);
        }
        path.keyCount = 11;
    }
}

// Each flake climbs from its base on a 10 x 10 grid: twenty keys at the base, then
// twenty steps up, inserted at the front so the path runs from the top down.
void GlowReefScene::makeFlakePaths() {
    const Vec3 zero{0.0, 0.0, 0.0, 1};
    for (int n = 0; n < kFlakePaths; ++n) {
        SplinePath& path = flakePaths[n];
        Vec3 B{(n / 10 - 5) * 0.2, 0.0, (n % 10 - 5) * 0.2, 1};
        path.clear();
        std::vector<Vec3>& position = path.tracks[0];
        for (int i = 0; i < 20; ++i) {
            position.insert(position.begin(), B);
            path.appendKey(1, zero);
            path.appendKey(2, zero);
        }
        const double h = 10.0 + 9.0 * random01();
        const double qy = random01() - 0.5;
        const double qz = random01() - 0.5;
        Vec3 Q{0.0, qy, qz, 1};
        for (int j = 0; j < 20; ++j) {
            const double u = (j - 20) * 0.05;
            const double u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
            const double r1 = random01();
            const double r2 = random01();
            B = Vec3{B.x + (r2 * 0.02 - 0.01), B.y + (0.1 * u8 + 0.1), B.z + (r1 * 0.02 - 0.01), 1};
            Q.x += h;
            position.insert(position.begin(), B);
            path.appendKey(1, Q);
            path.appendKey(2, Q);
        }
        path.keyCount = 40;
    }
}

// Sixty random points in a small box above each cell of the 10 x 10 grid.
void GlowReefScene::makeTilePaths() {
    for (int n = 0; n < kTilePaths; ++n) {
        SplinePath& path = tilePaths[n];
        const double bx = (n / 10 - 5) * 0.2, bz = (n % 10 - 5) * 0.2;
        path.clear();
        for (int k = 0; k < 60; ++k) {
            const double r1 = random01(), r2 = random01(), r3 = random01();
            path.appendKey(0, Vec3{bx + 0.31 * r3, 0.6 * r2, bz + 0.31 * r1, 1});
            path.appendKey(1, Vec3{bx, 0.0, bz, 1});  // filler nobody reads
            path.appendKey(2, Vec3{0.0, 1.0, 0.0, 1});
        }
        path.keyCount = 60;
    }
}

// Each ring travels a loose loop of forty keys around a random offset; its ten points
// start on a circle of radius 0.5 around its grid place.
void GlowReefScene::makeRingPaths() {
    for (int j = 0; j < kRingCount; ++j) {
        SplinePath& path = ringPaths[j];
        path.clear();
        double A = 4.0 * kPi * random01();
        const double r1 = random01();
        const double r2 = random01();
        const Vec3 C{r2 - 0.5, r1 - 0.5, 0.0, 1};
        const Vec3 G{(j / 6 - 3) * 0.3, (j % 6 - 3) * 0.3, 0.0, 1};
        for (int k = 0; k < 50; ++k) {
            RingPoint& point = ringPoints[k][j];
            point.position = Vec3{G.x + 0.5 * std::sin(kTwoPi * k / 10.0), G.y + 0.5 * std::cos(kTwoPi * k / 10.0),
                                  G.z, 1};
            point.velocity = Vec3{0.0, 0.0, 0.0, 1};
            rings[k].pull = 1.0;
            rings[k].pathParam = 1.0;
        }
        for (int m = 0; m < 50; ++m) {
            const double rho = 0.024 * random01() + j / 90.0 + 0.04;
            A = A + random01() + 1.0;
            const Vec3 W{rho * std::sin(A / 2.0), rho * std::cos(A / 2.0), 0.0, 1};
            path.appendKey(0, Vec3{C.x + W.x, C.y + W.y, C.z + W.z, 1});
            path.appendKey(1, W);
            path.appendKey(2, W);
        }
        path.keyCount = 40;
        path.trackCount = 1;
    }
}

// --- clock and segments --------------------------------------------------------------------

void GlowReefScene::advanceClock(double step) {
    if (frameCount == 0 && !startEnvelope.triggered) {
        startEnvelope.triggered = true;
        startEnvelope.anchor = clock;
    }
    frameCount += 1;
    clock += step;
    frameStep = step;
    sceneTime = clock;
}

bool GlowReefScene::segmentActive(int index, double T, double* localTime) {
    const SegmentWindow& w = kSegments[index];
    const bool afterStart = w.fromInclusive ? T >= w.from : T > w.from;
    if (!afterStart || !(T < w.to)) return false;
    *localTime = T - w.from;
    return true;
}

// --- glow ----------------------------------------------------------------------------------

// The green bytes trail: each becomes (15 p + g) / 16 with p the green already smeared
// one pixel before (0 before the first); the last pixel is left alone.
void GlowReefScene::smearGreen(std::uint8_t* pixels) {
    int p = 0;
    for (int i = 0; i < kGlowSize * kGlowSize - 1; ++i) {
        std::uint8_t& g = pixels[3 * i + 1];
        p = (15 * p + g) >> 4;
        g = static_cast<std::uint8_t>(p);
    }
}

// --- creature ------------------------------------------------------------------------------

// Fifteen radii along the arm: the first three pinned in, the fourth at the base, the
// rest waving with the phase.
void GlowReefScene::buildCreatureArm(double d, int j) {
    creaturePath.clear();
    creaturePath.trackCount = 1;
    for (int k = 0; k < 15; ++k) {
        double A = 0.0, B = 0.0;
        if (k >= 4) {
            A = 200.0 - k * k;
            B = (std::sin(0.13 * d + j) + 1.0) / 2.0;
        } else if (k < 3) {
            B = -0.3;
        }
        const double rho = std::sin(1.25 * std::sin(0.123 * d) + 1.7 * k + j - 0.5 * d) * A * 0.0028 + B + 0.3;
        creaturePath.appendKey(0, Vec3{rho, 0.0, 0.0, 1});
    }
    creaturePath.keyCount = 20;
}
