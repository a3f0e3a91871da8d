// The arithmetic of the ring garden, the wire ball and the flakes: the soft rings'
// travel and spring simulation, the paths those segments draw, and where each flake
// is. No GL here. Sections: soft rings | paths | flakes
#include "scenes/glow_reef/glow_reef_scene.h"

#include "toolkit/scalar.h"

#include <cmath>

// --- soft rings ----------------------------------------------------------------------------

// Each ring travels its path, faster while little pushes it, and the whole garden
// lifts in a damped swing at the start and drifts away after t = 13.
void GlowReefScene::moveRings(double t, double step) {
    const double lift = -10.0 * dampedCosine(startEnvelope, 0.4 * t, 5.2, 5.0);
    const double away = std::pow(std::fmax(t - 13.0, 0.0), 4.0);
    Vec3 P, unused1, unused2;
    for (int j = 0; j < kRingCount; ++j) {
        Ring& ring = rings[j];
        const double pull2 = ring.pull * ring.pull;
        ring.pathParam += ((0.3 - pull2 * pull2) * 0.45 + 1.48) * step;
        ringPaths[j].evaluate(ring.pathParam + 1.0, P, unused1, unused2);
        ring.centre = Vec3{4.0 * P.x + away, 4.0 * P.y + 1.0, 4.0 * P.z + lift, 1};
        ring.size = 0.14 + 0.07 * std::sin(static_cast<double>(j));
    }
    for (int j = 0; j < kRingCount; ++j) updateRingPoints(step, j);
}

// Ten points sprung towards their place on the ring, pushed away from every other
// ring's centre (the push capped at 3), damped.
void GlowReefScene::updateRingPoints(double step, int a) {
    const Ring& ring = rings[a];
    for (int p = 0; p < kPointsPerRing; ++p) {
        RingPoint& point = ringPoints[p][a];
        const double theta = kTwoPi * p / 10.0;
        const Vec3 D{ring.centre.x + ring.size * std::sin(theta) - point.position.x,
                     ring.centre.y + ring.size * std::cos(theta) - point.position.y, ring.centre.z - point.position.z, 1};
        Vec3 F{0.0, 0.0, 0.0, 1};
        for (int k = 0; k < kRingCount; ++k) {
            if (k == a) continue;
            const Ring& other = rings[k];
            const Vec3 w{other.centre.x - point.position.x, other.centre.y - point.position.y, other.centre.z, 1};
            const double u = std::fmax(length(w), 0.02);
            const double factor = other.size / (u * u * u);
            F.x += w.x * factor;
            F.y += w.y * factor;
            F.z += w.z * factor;
        }
        F = Vec3{-6.0 * F.x, -6.0 * F.y, -6.0 * F.z, 1};
        const double magnitude = length(F);
        if (magnitude > 3.0) {
            const double s = 3.0 / magnitude;
            F = Vec3{F.x * s, F.y * s, F.z * s, 1};
        }
        if (p == 0) rings[a].pull = 0.4 * length(F);
        const Vec3 acceleration{65.6 * D.x + F.x, 65.6 * D.y + F.y, 65.6 * D.z + F.z, 1};
        point.acceleration = acceleration;
        point.velocity = Vec3{(point.velocity.x + acceleration.x * step) * 0.92,
                              (point.velocity.y + acceleration.y * step) * 0.92,
                              (point.velocity.z + acceleration.z * step) * 0.92, 1};
        point.position = Vec3{point.position.x + point.velocity.x * step, point.position.y + point.velocity.y * step,
                              point.position.z + point.velocity.z * step, 1};
    }
}

// --- paths ---------------------------------------------------------------------------------

void GlowReefScene::buildRingDisc(int j, Vec3* mean) {
    segmentPath.clear();
    segmentPath.trackCount = 1;
    Vec3 sum{0.0, 0.0, 0.0, 1};
    for (int k = 0; k < kPointsPerRing; ++k) {
        const Vec3& p = ringPoints[k][j].position;
        segmentPath.appendKey(0, p);
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    segmentPath.keyCount = kPointsPerRing;
    *mean = Vec3{sum.x / kPointsPerRing, sum.y / kPointsPerRing, sum.z / kPointsPerRing, 1};
}

// Hanging from ring j a tenth of the way to ring j + 1 per key, waving, 0.85 lower per key.
void GlowReefScene::buildRingTendril(int j, double t) {
    const Vec3& C = rings[j].centre;
    const Vec3& next = rings[j + 1].centre;
    segmentPath.clear();
    segmentPath.trackCount = 1;
    for (int m = 0; m < 10; ++m) {
        segmentPath.appendKey(0, Vec3{C.x + 0.1 * m * (next.x - C.x) + 0.25 * std::sin(5.0 * t + 0.6283185307179586 * m + j),
                                      C.y + 0.1 * m * (next.y - C.y) + 0.42 * std::cos(0.6 * t + 0.8168140899333463 * m + j),
                                      C.z + 0.1 * m * (next.z - C.z) - 0.85 * m, 1});
    }
    segmentPath.keyCount = 9;
}

void GlowReefScene::buildWireRing(int j, double t) {
    const double radius = j == 0 ? 3.4 : 2.5;
    segmentPath.clear();
    for (int k = 0; k < 10; ++k) {
        const double angle = kTwoPi * k / 10.0 - t + j;
        const Vec3 key{radius * std::sin(angle), 0.3 * j - 0.6, radius * std::cos(angle), 1};
        for (int track = 0; track < 3; ++track) segmentPath.appendKey(track, key);
    }
    segmentPath.keyCount = 10;
}

// --- flakes --------------------------------------------------------------------------------

// Flakes near the middle run further along their climb than those at the edge.
void GlowReefScene::flakeAt(int n, double tau, Vec3* position, Vec3* turn) {
    const SplinePath& path = flakePaths[n];
    Vec3 p, g, up;
    path.evaluate(3.0 * tau + 1.0, p, g, up);
    const double f = std::fmax(17.0 - 8.0 * std::sqrt(p.x * p.x + p.z * p.z), 0.0);
    path.evaluate(f + 3.0 * tau + 1.0, p, g, up);
    *position = p;
    *turn = g;
}
