// Scene 8's per-frame CPU work beside a plain version run in the same process; the
// closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   branches  the segment frames of ten creatures' trees (20 + 4 x 10 + 16 x 6
//             segments each), walked as the drawing walks them; the plain version
//             works out every sine of a segment where it stands
//   flakes    400 flakes aged, moved, given their row and side axis
//   fluid     stirring, displacement and the 32x32 velocity step, against the plain
//             stable-fluids solver
//   strips    the strip grid's 1024 columns
// The scene runs at scene time 8: every strip column drawn, all creatures out.
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "../support/ratio_reporter.h"
#include "../toolkit/stable_fluids_reference.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Scene8 = BranchingCreatureScene;
// Row stride of the fluid arrays: cell (x, y) sits at x + W * y. The strips read row r + 1 up to
// 32, so the stride has to be above 32.
constexpr int W = Scene8::kStride;
// Clock step of one frame: a 60th of a second, divided by four because the clock runs at a quarter
// of scene time.
constexpr double kQ = 0.25 / 60.0;

// Does by hand what the benchmarks need from loading, with no GL. Both sides start from this
// state, and the fixed seeds make it the same on each call; the second seed separates the flakes'
// draws from the creatures'.
std::unique_ptr<Scene8> benchScene() {
    auto scene = std::make_unique<Scene8>();
    seedRandom(4);
    scene->placeCreatures();
    scene->flakes = ParticlePool(Scene8::kFlakeCapacity);
    scene->fluid.allocate(Scene8::kGrid);
    scene->clock = 2.0;
    // The stirring adds its forces from the third frame on, so a count well past that makes the
    // fluid part include them from its first iteration.
    scene->frameCount = 100;
    seedRandom(1);
    for (int i = 0; i < Scene8::kFlakeCapacity; ++i) {
        Scene8::startFlake(scene->flakes, i);
        scene->flakes.slots[i].age = 4.0 * random01();
    }
    // A small uneven velocity gives the solver and strips real input. At most 5 * 0.02 = 0.1 of
    // the brightness is lost at one cell on the first pass.
    for (int c = 0; c < W * W; ++c) scene->fluid.u[c] = 0.02f * static_cast<float>(std::sin(0.1 * c));
    return scene;
}

// --- the scene's work ------------------------------------------------------------------------

double walk(int n, const Vec3& base, const Vec3& axis, double tau) {
    double sum = 0.0;
    const Scene8::BranchClock timing = Scene8::branchClock(tau);  // once per branch, as the drawing does
    // Integer division gives 20, 10 and 6 segments for levels 3, 2 and 1; a level of 4 would
    // divide by zero.
    for (int i = 0; i < 20 / (4 - n); ++i) {
        const Scene8::Segment s = Scene8::branchSegment(n, i, base, axis, timing);
        // The level test comes first because growsChild also answers yes for a level-1 segment,
        // where the walk must stop.
        if (n > 1 && Scene8::growsChild(n, i)) sum += walk(n - 1, s.point, s.childAxis, tau);
        sum += s.wobbled.x;
    }
    return sum;
}

// creatureFrame also moves the creature's depth on by kQ, so iterations see slowly changing bases.
// Adding k to the clock puts each creature at a different phase, as plainBranches does.
void sceneBranches(Scene8& scene) {
    double sum = 0.0;
    for (int k = 0; k < Scene8::kCreaturesDrawn; ++k) {
        Vec3 base, axis;
        scene.creatureFrame(k, kQ, &base, &axis);
        sum += walk(3, base, axis, scene.clock + k);
    }
    benchmark::DoNotOptimize(sum);
}

// The zero step leaves ages and positions as benchScene set them, so the work stays the same
// however many iterations run.
void sceneFlakes(Scene8& scene) {
    const Vec3 target{0, 0, 2, 1}, up{0, 1, 0, 1};
    for (int i = 0; i < Scene8::kFlakeCapacity; ++i) {
        Particle& flake = scene.flakes.slots[i];
        double f;
        int row;
        Vec3 side;
        Scene8::advanceFlake(flake, 0.0, target, up, &f, &row, &side);
        benchmark::DoNotOptimize(side);
    }
}

// Stirring must come first: it writes the forces into uPrev and vPrev, which the velocity step
// then takes as its input. The velocities carry over from one iteration to the next.
void sceneFluid(Scene8& scene) {
    scene.stirFluid();
    velocityStep(Scene8::kGrid, scene.fluid.u, scene.fluid.v, scene.fluid.uPrev, scene.fluid.vPrev, 0.445f,
                 static_cast<float>(kQ));
}

void sceneStrips(Scene8& scene) {
    for (int r = 0; r < Scene8::kGrid; ++r) {
        scene.stripRow(r, scene.stripColumns);
        // Rows share one column buffer, so it is marked as used per row; otherwise a row
        // overwritten by the next could be dropped as dead work.
        benchmark::DoNotOptimize(scene.stripColumns);
    }
}

// Part is a template constant, so the tests in the loop cost nothing at run time. The scene is
// built before the timed loop and keeps its state between iterations.
template <int Part>
void scenePart(benchmark::State& state) {
    auto scene = benchScene();
    for (auto _ : state) {
        if (Part == 0) sceneBranches(*scene);
        if (Part == 1) sceneFlakes(*scene);
        if (Part == 2) sceneFluid(*scene);
        if (Part == 3) sceneStrips(*scene);
        benchmark::ClobberMemory();
    }
}

// --- the plain version -----------------------------------------------------------------------

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Needs a vector of non-zero length: a zero one gives an infinite factor and NaN components.
V3 unit(V3 a) { return a * (1.0 / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z)); }

double plainWalk(int n, V3 B, V3 A, double tau) {
    double sum = 0.0;
    for (int i = 0; i < 20 / (4 - n); ++i) {
        // Segment i lies i steps along the axis; at level 3 the step is 0.05 * 1.1 = 0.055, so
        // segment 4 is 0.22 from the base.
        const V3 P = B + A * (0.05 * i) * (0.2 * n + 0.5);
        const V3 V{std::sin(0.35 * M_PI * i + tau), std::cos(0.3 * M_PI * i), std::cos(0.6 * M_PI * i)};
        // W1 is perpendicular to the axis, and crossing with a unit axis twice more turns it
        // round, so W3 is -W1. V must not be parallel to A, or the first cross product has no
        // length.
        const V3 W1 = unit(cross(V, A)), W2 = unit(cross(W1, A)), W3 = cross(W2, A);
        const V3 O = n == 2 ? V3{0, 2, 0} : V3{0.7 * std::sin(8.5 * tau), std::sin(6 * tau) + 2, 0.4 * std::cos(9 * tau)};
        const V3 C = unit(W3 + O);
        const int u = 4 - n;
        // At level 3 the divisor is 1 and children grow at 12, 15, 16 and 18; at level 2 it is 2,
        // and integer division gives 6, 7, 8 and 9.
        if (n > 1 && (i == 16 / u || i == 18 / u || i == 12 / u || i == 15 / u)) sum += plainWalk(n - 1, P, C, tau);
        sum += (P + A * 0.04 * std::sin(12 * tau)).x;
    }
    return sum;
}

// The plain version's own copy of the state, so its parts can change it without touching a scene.
// dx and dy gather displacement from zero, and a strip entry holds two texture coordinate pairs
// and an alpha.
struct Plain {
    std::vector<V3> places, tilts, positions, velocities;
    std::vector<double> ages;
    reference::Fluid fluid{32};
    std::vector<float> dx = std::vector<float>(W * W), dy = std::vector<float>(W * W);
    double strip[32][5] = {};
    double clock = 2.0;
};

// Copies its start values out of a temporary benchScene, which keeps both sides on the same input.
// Only u is copied because benchScene sets no other velocity.
std::unique_ptr<Plain> plainScene() {
    auto scene = benchScene();
    auto p = std::make_unique<Plain>();
    for (int k = 0; k < Scene8::kCreatureSlots; ++k) {
        const Vec3 &a = scene->creaturePlaces[k], &b = scene->creatureTilts[k];
        p->places.push_back({a.x, a.y, a.z});
        p->tilts.push_back({b.x, b.y, b.z});
    }
    for (int i = 0; i < Scene8::kFlakeCapacity; ++i) {
        const Particle& f = scene->flakes.slots[i];
        p->positions.push_back({f.vectors[1].x, f.vectors[1].y, f.vectors[1].z});
        p->velocities.push_back({f.vectors[0].x, f.vectors[0].y, f.vectors[0].z});
        p->ages.push_back(f.age);
    }
    for (int c = 0; c < W * W; ++c) p->fluid.u[c] = scene->fluid.u[c];
    return p;
}

void plainBranches(Plain& p) {
    double sum = 0.0;
    for (int k = 0; k < 10; ++k) {
        const V3 A = unit({(p.tilts[k].x - 0.5) * 0.8, 0.95 * std::sin(0.3 * k + 1.5 * p.clock) + 0.5,
                           (p.tilts[k].y - 0.5) * 0.8});
        // The base is taken before the depth moves, so a wrap shows from the next frame: a depth
        // of 3.001 becomes -2.999.
        const V3 B{2.55 * p.places[k].x - 0.74, 0.5 * p.places[k].y - 0.5, p.places[k].z};
        p.places[k].z += 1.9 * kQ;
        if (p.places[k].z > 3) p.places[k].z -= 6;
        sum += plainWalk(3, B, A, p.clock + k);
    }
    benchmark::DoNotOptimize(sum);
}

void plainFlakes(Plain& p) {
    for (int i = 0; i < 400; ++i) {
        const double c = p.ages[i] / 4;
        // Brightness rises to 1 at a sixth of the four-second life, stays there, and falls again
        // from five sixths.
        const double f = std::min(std::max(2 * std::sin(M_PI * c), 0.0), 1.0);
        const V3 P = p.positions[i];
        const V3 X = cross(unit(V3{0, 0, 2} + P * -1.0), V3{0, 1, 0});
        // The power of the squared distance makes the row climb late: at (0.5, 0.5) it is 15.5 *
        // 0.125 = 1.94, so row 1. It stops at 9.
        const int row = static_cast<int>(std::min(9.0, 15.5 * std::pow(P.x * P.x + P.y * P.y, 3)));
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(X);
        benchmark::DoNotOptimize(row);
    }
}

void plainFluid(Plain& p) {
    const double c = p.clock;
    // Both indices stay within 4 to 28, and so do their mirrors 32 - i and 32 - j. At clock 2 they
    // are 15 and 8, and the amplitude below rests at its floor of -100.
    const int i = static_cast<int>(12 * std::sin(9.4 * c) + 16), j = static_cast<int>(12 * std::sin(9.1 * c) + 16);
    const double amp = std::max(-100.0, 3600 * (1 - 0.94 * c));
    p.fluid.u0[i + W * j] = amp * std::sin(c);
    p.fluid.v0[i + W * j] = amp * std::cos(c);
    p.fluid.u0[32 - i + W * j] = amp * std::sin(2 * c);
    p.fluid.v0[32 - i + W * j] = amp * std::cos(3 * c);
    p.fluid.u0[32 - i + W * (32 - j)] = amp * std::sin(2.4 * c);
    p.fluid.v0[32 - i + W * (32 - j)] = amp * std::cos(3.6 * c);
    // Displacement is gathered from the velocity before this frame's step. A steady velocity of 1
    // gives 0.37, then 0.71225, as each pass adds 0.4 and keeps 0.925 of the sum.
    for (int y = 1; y <= 30; ++y)
        for (int x = 1; x <= 30; ++x) {
            const int k = x + W * y;
            p.dx[k] = std::clamp((p.dx[k] + 0.4f * p.fluid.u[k]) * 0.925f, -1002.0f, 1002.0f);
            p.dy[k] = std::clamp((p.dy[k] + 0.4f * p.fluid.v[k]) * 0.925f, -1002.0f, 1002.0f);
        }
    p.fluid.step(0.445f, static_cast<float>(kQ));
}

void plainStrips(Plain& p) {
    const double c = p.clock;
    for (int r = 0; r < 32; ++r) {
        const double P0 = std::trunc(std::min(16.0, 4 * std::max(0.0, 4 * c - 9)));
        double D = 1 - P0 / 58;
        const int P = static_cast<int>(std::min(13.0, P0));
        for (int x = P; x <= 31 - P; ++x) {
            // Three ramps fade the picture in, by row from both ends and by column. At clock 2
            // they are full, 0.3 + 0.3 + 0.6, which gives 1.2 everywhere.
            const double a = std::min(1.2, std::min(1.2, std::clamp(3 * c - 0.1 * r, 0.0, 0.3) +
                                                             std::clamp(3 * c - 0.1 * (32 - r), 0.0, 0.3)) +
                                               std::clamp(0.7 * c - 0.01 * x, 0.0, 0.6));
            // The lower edge uses the next row's displacement, so neighbouring strips meet. For r
            // = 31 that is row 32, which plainFluid leaves at zero.
            const int k0 = x + W * r, k1 = x + W * (r + 1);
            double* out = p.strip[x];
            out[0] = 0.034375 * x + 0.17 * p.dx[k0];
            out[1] = 0.034375 * r + 0.17 * p.dy[k0];
            out[2] = 0.034375 * x + 0.17 * p.dx[k1];
            out[3] = 0.034375 * (r + 1) + 0.17 * p.dy[k1];
            // D carries along the row, so a cell with positive u darkens itself and the columns
            // after it.
            D *= 1 - std::clamp(5.0 * p.fluid.u[k0], 0.0, 1.0);
            out[4] = a * D;
            if (random01() <= 0.02) out[4] *= 0.6 * std::clamp(c - 1, 0.0, 4.0) + 1;
        }
        benchmark::DoNotOptimize(p.strip);
    }
}

// The part numbers must mean the same work as in scenePart, since main pairs the two by number.
template <int Part>
void plainPart(benchmark::State& state) {
    auto plain = plainScene();
    for (auto _ : state) {
        if (Part == 0) plainBranches(*plain);
        if (Part == 1) plainFlakes(*plain);
        if (Part == 2) plainFluid(*plain);
        if (Part == 3) plainStrips(*plain);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene8/branches", scenePart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/branches", plainPart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene8/flakes", scenePart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/flakes", plainPart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene8/fluid", scenePart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/fluid", plainPart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene8/strips", scenePart<3>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/strips", plainPart<3>)->Unit(benchmark::kMicrosecond);
    // The names here must match the registered ones exactly, as the ratios are found by name; the
    // scene's entry comes before the plain one it is divided by.
    return runWithRatios(argc, argv, "scene 8, per frame",
                         {{"branches", "scene8/branches", "plain/branches"},
                          {"flakes", "scene8/flakes", "plain/flakes"},
                          {"fluid", "scene8/fluid", "plain/fluid"},
                          {"strips", "scene8/strips", "plain/strips"}});
}
