// Scene 8's arithmetic: creature placement, each creature's frame, the branch
// segments, the glow particles and flakes (start, age, emission), the fluid's
// stirring and displacement, and the strip grid's columns. No GL here.
// Sections: creatures | branches | particles | fluid | strip grid
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <algorithm>
#include <cmath>

namespace {

Vec3 plus(const Vec3& a, const Vec3& b) {
    Vec3 r;
    return add(a, b, r);
}

Vec3 times(const Vec3& v, double s) {
    Vec3 r;
    return scale(v, &s, r);
}

}  // namespace

// --- creatures -----------------------------------------------------------------------------

void BranchingCreatureScene::placeCreatures() {
    // Each slot takes exactly six draws, and the named locals fix their order. load seeds the
    // generator just before this, so an extra draw or a changed slot count alters the layout and
    // every draw after it. With draws from 0 to 1, z starts between -9 and -5.
    for (int i = 0; i < kCreatureSlots; ++i) {
        glowPools[i] = ParticlePool(kGlowCapacity);
        glowTimers[i].interval = kGlowInterval;
        const double r1 = random01(), r2 = random01(), r3 = random01();
        creaturePlaces[i] = Vec3{r3, r2, 4.0 * (r1 - 0.5) - 7.0, 1};
        const double r4 = random01(), r5 = random01(), r6 = random01();
        creatureTilts[i] = Vec3{r6, r5, r4, 1};
    }
}

// Besides filling base and axis this moves the creature on, so it must run once per creature per
// frame. The base is copied before the move and shows where the frame began.
void BranchingCreatureScene::creatureFrame(int k, double q, Vec3* base, Vec3* axis) {
    const Vec3& tilt = creatureTilts[k];
    *axis = Vec3{(tilt.x - 0.5) * 0.8, 0.95 * std::sin(0.3 * k + 1.5 * clock) + 0.5, (tilt.y - 0.5) * 0.8, 1};
    // Before normalising, y swings between -0.45 and 1.45 while x and z stay within 0.4 of zero,
    // so a creature can tip below the horizontal for part of its sway.
    normalise(*axis);
    Vec3& place = creaturePlaces[k];
    *base = Vec3{2.55 * place.x - 0.74, 0.5 * place.y - 0.5, place.z, 1};
    place.z += 1.9 * q;
    // Subtracting 6 rather than resetting keeps the overshoot: 3.02 becomes -2.98. The first trip,
    // from -9 to -5, is longer than the laps that follow.
    if (place.z > 3.0) place.z -= 6.0;  // round again from behind the camera
}

// --- branches ------------------------------------------------------------------------------

namespace {

// The parts of V that depend on the segment alone, worked out once.
struct SegmentTable {
    // Twenty entries suit the longest branch: level 3 has 20 / (4 - 3) segments, so i runs from 0
    // to 19. A longer branch would read past the end.
    double y[20], z[20];
    SegmentTable() {
        for (int i = 0; i < 20; ++i) {
            y[i] = std::cos(0.9424777960769379 * i);
            z[i] = std::cos(1.8849555921538759 * i);
        }
    }
};

const SegmentTable kSegmentTable;

}  // namespace

// Holds the sines that depend on time alone, so a branch works them out once for all its segments.
// tau goes along too because V's x mixes it with the segment index.
BranchingCreatureScene::BranchClock BranchingCreatureScene::branchClock(double tau) {
    BranchClock c;
    c.tau = tau;
    // The lean's y stays between 1 and 3. Added to a unit vector, whose y is at least -1, it keeps
    // child branches from pointing downward.
    c.lean = Vec3{0.7 * std::sin(8.5 * tau), std::sin(6.0 * tau) + 2.0, 0.4 * std::cos(9.0 * tau), 1};
    c.wobble = std::sin(12.0 * tau);
    return c;
}

namespace {

// a x b, made unit length as normalise does (a vector shorter than 1e-8 becomes zero),
// in registers: a segment takes three of these.
struct Unit {
    double x, y, z;
};

inline Unit unitOf(double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l < 1e-8) return Unit{0.0, 0.0, 0.0};
    const double inverse = 1.0 / l;
    return Unit{x * inverse, y * inverse, z * inverse};
}

inline Unit unitCross(const Unit& a, const Vec3& b) {
    return unitOf(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

BranchingCreatureScene::Segment BranchingCreatureScene::branchSegment(int n, int i, const Vec3& B, const Vec3& A,
                                                                      const BranchClock& clock) {
    Segment s;
    const double along = 0.05 * i, spacing = 0.2 * n + 0.5;
    s.point = Vec3{B.x + A.x * along * spacing, B.y + A.y * along * spacing, B.z + A.z * along * spacing, 1};
    const Unit V{std::sin(1.0995574287564276 * i + clock.tau), kSegmentTable.y[i], kSegmentTable.z[i]};
    // The three cross products turn V into a unit direction square to the axis. W3 needs no
    // normalising because W2 and a unit A are already perpendicular. If V lies along A they all
    // become zero and the child simply follows O.
    const Unit W1 = unitCross(V, A);
    const Unit W2 = unitCross(W1, A);
    const Unit W3{W2.y * A.z - W2.z * A.y, W2.z * A.x - W2.x * A.z, W2.x * A.y - W2.y * A.x};
    // n is the parent's level: children of a level-2 branch get a steady upward pull, the others
    // the swaying lean.
    const Vec3 O = n == 2 ? Vec3{0.0, 2.0, 0.0, 1} : clock.lean;
    const Unit C = unitOf(W3.x + O.x, W3.y + O.y, W3.z + O.z);
    s.childAxis = Vec3{C.x, C.y, C.z, 2};
    const double w = clock.wobble;
    s.wobbled = Vec3{s.point.x + 0.04 * A.x * w, s.point.y + 0.04 * A.y * w, s.point.z + 0.04 * A.z * w, 1};
    return s;
}

// Level 3 grows children at segments 12, 15, 16 and 18, level 2 at 6, 7, 8 and 9,
// level 1 one level-0 call at segment 5.
bool BranchingCreatureScene::growsChild(int n, int i) {
    if (n < 1) return false;
    // Integer division maps the level-3 positions onto shorter branches: for level 2, u is 2 and
    // 15 / 2 gives 7. For level 1, u is 3 and 16 / 3 gives 5, the last of its six segments.
    const int u = 4 - n;
    return i == 16 / u || (n > 1 && (i == 18 / u || i == 12 / u || i == 15 / u));
}

// --- particles -----------------------------------------------------------------------------

bool BranchingCreatureScene::startGlowParticle(const Vec3& p, ParticlePool& pool, int i) {
    // Slot i is only a gate: isAlive also releases it if it has expired, and the particle then
    // goes into whichever slot findFree returns. A false result consumes no random draws and tells
    // the caller to try the next index.
    if (pool.isAlive(i)) return false;
    const int s = pool.findFree();
    if (s == -1) return false;
    Particle& particle = pool.slots[s];
    particle.free = false;
    particle.age = 0.0;
    particle.lifetime = kGlowLifetime;
    const double r1 = random01(), r2 = random01();
    particle.vectors[1] = plus(p, Vec3{(2.0 * r2 - 1.0) * 0.1, 0.0, (2.0 * r1 - 1.0) * 0.1, 1});
    const double r3 = random01(), r4 = random01(), r5 = random01();
    particle.vectors[0] = Vec3{(r5 - 0.5) * 0.01, 0.36 * r4 + 0.4, (r3 - 0.5) * 0.01, 1};
    return true;
}

// Slot 0 of vectors is the velocity and slot 1 the position. As c goes from 0 to 1 the tint moves
// from green-blue to red. The sixteenth power in the size is near zero most of the time, so a
// particle stays close to 0.13 with short swellings.
void BranchingCreatureScene::advanceGlowParticle(Particle& particle, double q, double colour[3], double* size) {
    particle.age += q;
    const double c = particle.age / particle.lifetime;
    Vec3& position = particle.vectors[1];
    position = plus(position, times(particle.vectors[0], q));
    // The last step can carry age past the lifetime, where the sine turns negative; the clamp
    // makes that black. Halfway through, f is 0.8 and g 0.32, giving the colour (0.16, 0.256,
    // 0.16), or four times that in a sparkle.
    const double f = clampTo(1.1 * std::sin(kPi * c), 0.0, 0.8);
    const double g = 0.4 * (random01() < 0.025 ? 4.0 * f : f);  // a sparkle about one frame in forty
    colour[0] = c * g;
    colour[1] = (1.3 - c) * g;
    colour[2] = (1.0 - c) * g;
    *size = std::pow(std::sin(3.5 * particle.age + position.x), 16) * (0.2 * particle.age + 0.3) + 0.13;
}

bool BranchingCreatureScene::startFlake(ParticlePool& pool, int i) {
    if (pool.isAlive(i)) return false;
    const int s = pool.findFree();
    if (s == -1) return false;
    Particle& flake = pool.slots[s];
    flake.free = false;
    flake.age = 0.0;
    flake.lifetime = kFlakeLifetime;
    const double r1 = random01(), r2 = random01();
    flake.vectors[1] = Vec3{2.0 * r2 - 1.0, 1.0, r1, 1};
    const double r3 = random01(), r4 = random01();
    // The fall speed lies between 0.37 and 1.75 units per unit of scene time, from y = 1 downward,
    // with a drift toward negative z.
    flake.vectors[0] = times(Vec3{0.0, (-1.5 * r3 - 0.4) * 0.4, -0.4 * r4, 1}, 2.3);
    flake.tag = static_cast<std::int32_t>(std::trunc(10.0 * random01()));
    return true;
}

// Ages and moves the flake, then returns its fade f, an atlas row and a sideways vector. side is
// not normalised: it shortens as the direction to the target nears up.
void BranchingCreatureScene::advanceFlake(Particle& flake, double q, const Vec3& target, const Vec3& up, double* f,
                                          int* row, Vec3* side) {
    flake.age += q;
    const double c = flake.age / flake.lifetime;
    Vec3& position = flake.vectors[1];
    const Vec3& velocity = flake.vectors[0];
    position = Vec3{position.x + q * velocity.x, position.y + q * velocity.y, position.z + q * velocity.z, 1};
    *f = clamp01(2.0 * std::sin(kPi * c));
    const Unit t = unitOf(target.x - position.x, target.y - position.y, target.z - position.z);
    *side = Vec3{t.y * up.z - t.z * up.y, t.z * up.x - t.x * up.z, t.x * up.y - t.y * up.x, 1};
    // The row grows with the sixth power of the distance from the z axis, so it stays 0 near the
    // middle. At (0.6, 0.6), r2 is 0.72 and 15.5 * 0.373 gives row 5; the cap of 9 is met at a
    // distance of about 0.91.
    const double r2 = position.x * position.x + position.y * position.y;
    *row = static_cast<int>(std::trunc(std::fmin(9.0, 15.5 * r2 * r2 * r2)));
}

void BranchingCreatureScene::emitGlow(int k, const Vec3& base, const Vec3& axis, double q) {
    EmitTimer& timer = glowTimers[k];
    ParticlePool& pool = glowPools[k];
    const Vec3 root = plus(plus(Vec3{0.0, 0.5, 0.0, 1}, times(axis, 0.6)), base);
    // Time left over from earlier frames counts, so one frame may emit several particles or none.
    // When no slot is free the scan ends without a start and that tick is simply spent.
    timer.accumulated += q;
    timer.guard = 5000;
    while (timer.tick()) {
        for (int i = 0; i < pool.capacity; ++i) {
            if (startGlowParticle(root, pool, i)) break;
        }
    }
}

void BranchingCreatureScene::emitFlakes(double q) {
    flakeTimer.accumulated += q;
    flakeTimer.guard = 5000;
    while (flakeTimer.tick()) {
        // drift is set in render from the clock and reaches 0.1 at about clock 6.33, after which
        // no new flakes start and those in the air finish their fall.
        if (!(drift < 0.1)) continue;  // the timer keeps consuming time
        for (int i = 0; i < kFlakeCapacity; ++i) {
            if (startFlake(flakes, i)) break;
        }
    }
}

// --- fluid ---------------------------------------------------------------------------------

void BranchingCreatureScene::stirFluid() {
    auto cell = [](int x, int y) { return x + kStride * y; };
    // i and j stay within 4 to 28, and so do their mirrors 32 - i and 32 - j, which keeps every
    // write inside the grid. When i is 16 the mirrored cells coincide and the later assignment
    // wins.
    const int i = static_cast<int>(std::trunc(12.0 * std::sin(9.4 * clock) + 16.0));
    const int j = static_cast<int>(std::trunc(12.0 * std::sin(9.1 * clock) + 16.0));
    // The push starts at 3600, crosses zero near clock 1.06 and rests at -100 from about 1.09, a
    // weak stir in the opposite sense.
    const double amp = std::fmax(-100.0, 3600.0 * (1.0 - 0.94 * clock));
    if (frameCount > 2) {
        fluid.uPrev[cell(i, j)] = static_cast<float>(amp * std::sin(clock));
        fluid.vPrev[cell(i, j)] = static_cast<float>(amp * std::cos(clock));
        fluid.uPrev[cell(32 - i, j)] = static_cast<float>(amp * std::sin(2.0 * clock));
        fluid.vPrev[cell(32 - i, j)] = static_cast<float>(amp * std::cos(3.0 * clock));
        fluid.uPrev[cell(32 - i, 32 - j)] = static_cast<float>(amp * std::sin(2.4 * clock));
        fluid.vPrev[cell(32 - i, 32 - j)] = static_cast<float>(amp * std::cos(3.6 * clock));
    }
    // Rows and columns 31 and 32 are left out and never move.
    for (int y = 1; y <= 30; ++y) {
        for (int x = 1; x <= 30; ++x) {
            const int c = cell(x, y);
            // The displacement accumulates over frames and leaks 7.5 percent each time: under a
            // steady velocity u it settles near 4.9 * u, and at rest it dies away. render calls
            // this before velocityStep, so u is still the previous frame's result.
            float dx = (fluid.scratchA[c] + 0.4f * fluid.u[c]) * 0.925f;
            float dy = (fluid.scratchB[c] + 0.4f * fluid.v[c]) * 0.925f;
            fluid.scratchA[c] = static_cast<float>(clampTo(dx, -1002.0, 1002.0));
            fluid.scratchB[c] = static_cast<float>(clampTo(dy, -1002.0, 1002.0));
        }
    }
}

// --- strip grid ----------------------------------------------------------------------------

void BranchingCreatureScene::stripRowStart(int* first, double* darkness) const {
    // The strips narrow in whole columns between clock 2.25 and 3.25. At 2.5, p0 is 4, so columns
    // 4 to 27 remain and darkness starts at about 0.93. first stops at 13, leaving six columns.
    const double p0 = std::trunc(std::fmin(16.0, 4.0 * std::fmax(0.0, 4.0 * clock - 9.0)));
    *darkness = 1.0 - p0 * static_cast<double>(1.0f / 58.0f);
    *first = static_cast<int>(std::fmin(13.0, p0));
}

double BranchingCreatureScene::stripBrightness() const { return std::fmax(0.15, 0.7 - 0.21 * clock); }

// Fills only columns first to 31 - first and returns first; entries outside that range keep old
// values and must not be drawn. It draws one random number per column, so it advances the shared
// sequence although it is const.
int BranchingCreatureScene::stripRow(int r, StripColumn* columns) const {
    int first = 0;
    double darkness = 1.0;
    stripRowStart(&first, &darkness);
    // U opens the rows from row 0 and V from the far side, while W sweeps across the columns. At
    // clock 0.1, row 0 has U = 0.3 and V = 0, and row 31 has U = 0 and V = 0.2.
    const double U = clampTo(3.0 * clock - 0.1 * r, 0.0, 0.3);
    const double V = clampTo(3.0 * clock - 0.1 * (32 - r), 0.0, 0.3);
    const double flicker = 0.6 * clampTo(clock - 1.0, 0.0, 4.0) + 1.0;
    const float* dx = fluid.scratchA;
    const float* dy = fluid.scratchB;
    const float* u = fluid.u;
    for (int x = first; x <= 31 - first; ++x) {
        const double W = clampTo(0.7 * clock - 0.01 * x, 0.0, 0.6);
        const double a = std::min(1.2, std::min(1.2, U + V) + W);
        // k1 is the same column one row on, so the last strip reads row 32 of the grid. Its
        // texture coordinates equal the next strip's k0 pair, which keeps the picture joined
        // between strips.
        const int k0 = x + kStride * r, k1 = x + kStride * (r + 1);
        StripColumn& column = columns[x];
        column.s0 = 0.034375 * x + 0.17 * dx[k0];
        column.t0 = 0.034375 * r + 0.17 * dy[k0];
        column.s1 = 0.034375 * x + 0.17 * dx[k1];
        column.t1 = 0.034375 * (r + 1) + 0.17 * dy[k1];
        // A cell moving right darkens it and every later cell of its row.
        darkness *= 1.0 - clamp01(5.0 * u[k0]);
        column.alpha = a * darkness;
        // About one column in fifty flickers. The factor is 1 until clock 1 and climbs to 3.4 at
        // clock 5.
        if (random01() <= 0.02) column.alpha *= flicker;
    }
    return first;
}
