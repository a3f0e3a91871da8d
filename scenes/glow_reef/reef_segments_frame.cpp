// Scene 5's sprite floor, tentacle trio, bubble fountain and tendril fish, the arithmetic:
// drifting tiles and the turning grid, the tentacles' paths and tube sections and their
// random sparks, the bubbles' birth, motion and expiry, the fountain's levels, and the
// fishes' bodies. No GL here.
// Sections: vectors | sprite floor | tentacle trio | bubble fountain | tendril fish
#include "scenes/glow_reef/glow_reef_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- vectors -------------------------------------------------------------------------------

namespace {

// a + s b, an ordinary vector.
Vec3 along(const Vec3& a, const Vec3& b, double s) {
    return Vec3{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, 1};
}

Vec3 scaled(const Vec3& v, double s) {
    return Vec3{s * v.x, s * v.y, s * v.z, 1};
}

Vec3 unit(Vec3 v) {
    v.kind = 1;  // the copy is measured again whatever mark it carried
    normalise(v);
    return v;
}

Vec3 crossOf(const Vec3& a, const Vec3& b) {
    Vec3 result;
    return cross(a, b, result);
}

const Vec3 kYAxis{0.0, 1.0, 0.0, 1};

}  // namespace

Vec3 GlowReefScene::positionAt(const SplinePath& path, double u) {
    Vec3 p, unused1, unused2;
    path.evaluate(u, p, unused1, unused2);
    return p;
}

// --- sprite floor --------------------------------------------------------------------------

// Each tile runs its random path at a speed that depends on how far from the middle it
// is, and drifts in z through [-1, 1), reappearing at the far edge.
Vec3 GlowReefScene::tilePosition(int n, double t) {
    SplinePath& path = tilePaths[n];
    path.trackCount = 1;
    Vec3 p = positionAt(path, 0.7 * t + 1.0);
    const double f = std::fmax(17.0 - 8.0 * std::sqrt(p.x * p.x + p.z * p.z), 0.0);
    p = positionAt(path, 0.7 * t + f + 1.0);
    const double v = 0.1 * t + p.z;
    p.z = 2.0 * (v - std::trunc(v)) - 1.0;
    return p;
}

// The grid empties from the middle outwards as t grows.
double GlowReefScene::tileGridLevel(int a, int b, double t) {
    const double r = std::sqrt(static_cast<double>((b - 5) * (b - 5) + (a - 5) * (a - 5)));
    return 1.2 * std::fmax(0.7 * r + 0.9 - 0.35 * t, 0.0);
}

// Rows nearer a = 9 run through the strip faster; the two passes are one frame apart.
int GlowReefScene::tileGridFrame(int a, int b, double t, int pass) {
    const long step = static_cast<long>(std::trunc((0.3 * a + 6.0) * t));
    return static_cast<int>((step + pass + b + a) % 8);
}

// --- tentacle trio -------------------------------------------------------------------------

// Arm `arm` of seven hangs from a circle of radius 0.6 and bobs with the group; along it
// the keys swing up and down (U) and sideways (N) in waves that run towards the tip.
void GlowReefScene::buildTentacle(double t, int group, int arm) {
    const double theta = 0.8975979010256552 * arm;
    const double bob = std::sin(0.475 * t);
    const Vec3 R{0.6 * std::sin(theta), -1.3 - 0.4 * bob * bob, 0.6 * std::cos(theta), 1};
    const Vec3 N = crossOf(R, kYAxis);
    const double phi = 0.75 * t + 3.0 * group + 0.4 * t - 4.0;
    const double swing = std::sin(0.7 * t + arm + phi);
    segmentPath.clear();
    for (int k = 0; k < kTentacleKeys; ++k) {
        const double a1 = 0.02666666666666667 * k * std::sin(phi - 4.0 * t + 0.1 * k);
        const double a2 = std::sin((swing * swing + 1.0) * k / 7.0 - 3.0 * t + phi);
        const Vec3 key = along(along(scaled(R, k / 7.0), kYAxis, a2), N, a1);
        segmentPath.appendKey(0, key);
        segmentPath.appendKey(1, R);
        segmentPath.appendKey(2, R);
    }
    segmentPath.keyCount = kTentacleKeys;
}

void GlowReefScene::tentacleSection(double u, Vec3* P, Vec3* N, Vec3* B) const {
    *P = positionAt(segmentPath, u);
    const Vec3 ahead = positionAt(segmentPath, u + 0.05);
    const Vec3 d = unit(Vec3{ahead.x - P->x, ahead.y - P->y, ahead.z - P->z, 1});
    *N = crossOf(d, kYAxis);
    *B = crossOf(*N, d);
}

bool GlowReefScene::tentacleSparks(double sparkParams[kTentacleSparks]) {
    for (int i = 0; i < kTentacleSparks; ++i) sparkParams[i] = 25.0 * random01() + 1.0;
    return random01() < 0.1;
}

// --- bubble fountain -----------------------------------------------------------------------

// Each due emission tries slots 0, 1, ... in turn: looking at a slot also frees it when
// it has expired, so a full pool still takes a bubble as soon as one runs out.
void GlowReefScene::emitBubbles(double step) {
    bubbleTimer.accumulated += step;
    bubbleTimer.guard = 5000;
    while (bubbleTimer.tick()) {
        for (int n = 0; n < bubbles.capacity; ++n) {
            if (spawnBubble(n)) break;
        }
    }
}

// Vectors: 0 velocity, 1 position. Bubbles start on a ring of radius 0.3 to 1.1 below
// the face and rise at 0.12 to 0.42, drifting a little sideways.
bool GlowReefScene::spawnBubble(int n) {
    if (bubbles.isAlive(n)) return false;
    const int slot = bubbles.findFree();
    if (slot == -1) return false;
    Particle& bubble = bubbles.slots[slot];
    bubble.free = false;
    bubble.age = 0.0;
    bubble.lifetime = 4.0;
    const double r1 = random01();
    const double r2 = random01();
    const double r3 = random01();
    const double r4 = random01();
    const double rho = 0.8 * r1 + 0.3;
    const double alpha = kTwoPi * r2;
    bubble.vectors[1] = Vec3{rho * std::sin(alpha), rho * std::cos(alpha), -1.4, 1};
    bubble.vectors[0] = Vec3{0.1 * r4 - 0.15, 0.0, 0.3 * r3 + 0.12, 1};
    return true;
}

// Aged before the check, so a bubble is freed the first time it is looked at past its
// lifetime; bright in the middle of its life, dark at birth and death.
double GlowReefScene::advanceBubble(int n, double step) {
    Particle& bubble = bubbles.slots[n];
    bubble.age += step;
    if (!bubbles.isAlive(n)) return -1.0;
    Vec3& velocity = bubble.vectors[0];
    Vec3& position = bubble.vectors[1];
    position = along(position, velocity, step);
    const double brightness = clamp01(2.0 * std::sin(kPi * bubble.age / bubble.lifetime));
    velocity.x += 0.1 * step;
    return brightness;
}

// From t = 10 the creature fades within 3.3 s and the streaks within 10 s, while the dark
// disc slides in from the side to cover the starburst: as it nears the middle the
// starburst dims and the corona lights up round it.
GlowReefScene::FountainLevels GlowReefScene::fountainLevels(double t) {
    FountainLevels L;
    L.e = std::fmax(t - 10.0, 0.0);
    L.fadeA = 1.0 - std::fmin(0.3 * L.e, 1.0);
    L.fadeB = 1.0 - std::fmin(0.1 * L.e, 1.0);
    L.k = std::fmin(0.47 - 4.0 / (0.6 * L.e + 1.0), 0.0);
    const double f = std::fmax(0.1 - std::fabs(L.k), 0.0);
    const double g = std::fmax(0.04 - std::fabs(L.k), 0.0);
    const double m = std::fmin(L.e, 1.0);
    L.q = m * (0.6 - 4.0 * f);
    L.s = 25.00000055879356 * g * m;
    return L;
}

// --- tendril fish --------------------------------------------------------------------------

// Heading d from A towards B; the side axis turns slowly about d with the phase, and the
// fins beat about it by the angle w.
void GlowReefScene::shapeFish(double phi, const Vec3& A, const Vec3& B, FishShape* fish) {
    FishShape& f = *fish;
    f.w = (0.2 * std::sin(0.22 * phi) + 0.5) * std::sin(2.0 * phi);
    f.d = unit(Vec3{B.x - A.x, B.y - A.y, B.z - A.z, 1});
    f.side = unit(crossOf(Vec3{std::cos(0.1 * phi), std::sin(0.1 * phi), 0.0, 1}, f.d));
    f.up = crossOf(f.side, f.d);
    f.fin1 = along(scaled(f.side, std::cos(f.w)), f.up, std::sin(f.w));
    f.fin2 = along(scaled(f.up, std::sin(f.w)), f.side, -std::cos(f.w));
    for (int m = 0; m < kFishSpine; ++m) {
        Vec3 p = along(A, f.d, 0.076 * (m - 2));
        p = along(p, f.up, -(0.02 * std::sin(m / 6.0 + phi) + 0.05));
        f.spine[m] = along(p, f.side, 0.04 * std::sin(m / 7.0 + 1.2 * phi));
    }
    f.head = along(A, f.d, 0.4);
    f.flanks[0] = along(along(A, f.side, -0.6), f.d, 0.6);
    f.flanks[1] = along(along(A, f.side, 0.6), f.d, 0.6);
    const Vec3* finDirections[2] = {&f.fin1, &f.fin2};
    const double corners[2] = {-0.1, 0.1};  // both fins sit along fin1, on either side of A
    for (int i = 0; i < 2; ++i) {
        const Vec3 C = along(A, f.fin1, corners[i]);
        f.fins[i][0] = C;
        f.fins[i][1] = along(C, f.d, 0.8);
        f.fins[i][2] = along(f.fins[i][1], *finDirections[i], 1.1);
        f.fins[i][3] = along(C, *finDirections[i], 1.1);
    }
}

// Blue, red for odd s, yellow for s = 1 (mod 7).
void GlowReefScene::fishBodyColour(int s, double rgb[3]) {
    rgb[0] = 0.3, rgb[1] = 0.5, rgb[2] = 0.7;
    if (s % 2 == 1) rgb[0] = 1.0, rgb[1] = 0.3, rgb[2] = 0.3;
    if (s % 7 == 1) rgb[0] = 1.0, rgb[1] = 1.0, rgb[2] = 0.3;
}
