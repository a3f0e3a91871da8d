// Scene 7's per-frame CPU work beside a plain version run in the same process; the
// closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   fluid   the jets, glyph sources and stirrers written into the force grids and the
//           32x32 velocity step, against the plain stable-fluids solver
//   warp    the pool grid's 1024 texture coordinates from the velocity
//   motes   the orbiting ring's 499 angles
// The scene runs at T 11.5: glyph sources and stirrers all push, as in the busiest frames.
#include "scenes/ripple_pool/ripple_pool_scene.h"

#include "../support/ratio_reporter.h"
#include "../toolkit/stable_fluids_reference.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kGrid = RipplePoolScene::kGrid;
// Row stride of the velocity and force grids: cell = column + W * row. The plain code indexes
// reference::Fluid with this W too, so the layouts must agree.
constexpr int W = RipplePoolScene::kStride;
constexpr double kStep = 1.0 / 60.0;

// Each layout call draws from the shared generator, so the seed just before it fixes its values.
// Every call therefore builds the same motes and glyph sources, which lets the scene and the plain
// version start from equal data.
std::unique_ptr<RipplePoolScene> benchScene() {
    auto scene = std::make_unique<RipplePoolScene>();
    seedRandom(1);
    scene->layOutMotes();
    seedRandom(4);
    scene->layOutAfterReseed();
    scene->clock = 11.5;
    return scene;
}

// Part picks the work at compile time: 0 fluid, 1 warp, 2 motes, 3 all three in frame order. The
// scene is built once outside the timed loop, so velocities and angles carry over between
// iterations.
template <int Part>
void scenePart(benchmark::State& state) {
    auto scene = benchScene();
    for (auto _ : state) {
        if (Part == 0 || Part == 3) {
            // A non-zero event number selects the tenfold stirrers, matching the 240 * 10 in
            // plainFluid. The forces go in first because the step consumes them.
            scene->writeForces(1);
            scene->stepFluid(kStep);
        }
        if (Part == 1 || Part == 3) scene->warpGrid();
        if (Part == 2 || Part == 3) scene->advanceMotes(kStep);
        // Marks the results as used and forces pending writes out to memory; otherwise the
        // compiler could drop work whose output nobody reads.
        benchmark::DoNotOptimize(scene->poolTexCoords);
        benchmark::DoNotOptimize(scene->moteOrbits);
        benchmark::ClobberMemory();
    }
}

// --- the plain version -----------------------------------------------------------------------

struct Plain {
    reference::Fluid fluid{kGrid};
    std::vector<float> texCoords = std::vector<float>(kGrid * kGrid * 2);
    std::vector<double> angles, spins;
    std::vector<double> glyphColumn, glyphRow, glyphStart;
    // Must equal the clock set in benchScene, or the two versions would take different force
    // branches.
    double T = 11.5;
};

// Copies the starting values out of a bench scene, which is freed on return. Only the x of an
// orbit (the angle) and of a spin (the rate) is needed here.
std::unique_ptr<Plain> plainScene() {
    auto scene = benchScene();
    auto p = std::make_unique<Plain>();
    for (int m = 0; m < RipplePoolScene::kMoteSlots; ++m) {
        p->angles.push_back(scene->moteOrbits[m].x);
        p->spins.push_back(scene->moteSpins[m].x);
    }
    for (int k = 0; k < RipplePoolScene::kGlyphsUsed; ++k) {
        p->glyphColumn.push_back(scene->glyphDrops[k].position.x);
        p->glyphRow.push_back(scene->glyphDrops[k].position.y);
        p->glyphStart.push_back(scene->glyphDrops[k].startTime);
    }
    return p;
}

void plainFluid(Plain& p) {
    const double T = p.T;
    auto& u0 = p.fluid.u0;
    auto& v0 = p.fluid.v0;
    // f runs from 0 to 19, so the jets stay within columns 5 to 24 and 11 to 30. At T = 3.9, f is
    // 19 and the push has faded to 40.
    if (T < 4) {
        const int f = static_cast<int>(5 * T);
        u0[(5 + f) + W * 16] = u0[(5 + f) + W * 26] = u0[(30 - f) + W * 26] = 400 * (4 - T);
    }
    for (std::size_t k = 0; k < p.glyphStart.size(); ++k) {
        const double d = T - p.glyphStart[k];
        if (d <= 0.01 || d >= 4) continue;
        // Glyph 0 starts at (8, 11) at 9 s; at T = 11.5, d is 2.5 and the column 8 + 15 = 23, with
        // v0 = 250 and u0 = 625.
        const int c = static_cast<int>(std::min(p.glyphColumn[k] + 6 * d, 31.0)), r = static_cast<int>(p.glyphRow[k]);
        // The min above caps only the right edge; a negative column or a row off the grid must be
        // caught before it becomes an index.
        if (c < 0 || c >= W || r < 0 || r >= W) continue;
        v0[c + W * r] = 100 * (5 - d);
        u0[c + W * r] = 250 * (5 - d);
    }
    for (int i = 0; i < 10; ++i) {
        // Both coordinates lie between 1 and 29, so no range check is needed. Stirrer 1 sits at
        // column 26, row 21.
        const int cell = static_cast<int>(14 * std::sin(i) + 15) + W * static_cast<int>(14 * std::cos(1.1 * i) + 15);
        u0[cell] = 240 * 10 * std::sin(1.875 * T + 0.6 * i);
        v0[cell] = 240 * 10 * std::cos(2.4 * T + 0.6 * i);
    }
    p.fluid.step(0.04f, static_cast<float>(0.2 * kStep));
}

void plainWarp(Plain& p) {
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // The velocity is crossed: s takes v and t takes u. A v of 0.5 shifts s by 0.079,
            // about two and a half grid cells.
            p.texCoords[2 * (kGrid * j + i)] = 0.158 * p.fluid.v[i + W * j] + i / 32.0;
            p.texCoords[2 * (kGrid * j + i) + 1] = 0.158 * p.fluid.u[i + W * j] + j / 32.0;
        }
}

void plainMotes(Plain& p) {
    for (int m = 0; m < RipplePoolScene::kOrbitingMotes; ++m) p.angles[m] += 0.2 * p.spins[m] * kStep;
}

// Part has the same meaning as in scenePart; the ratios compare like with like only while the two
// agree.
template <int Part>
void plainPart(benchmark::State& state) {
    auto plain = plainScene();
    for (auto _ : state) {
        if (Part == 0 || Part == 3) plainFluid(*plain);
        if (Part == 1 || Part == 3) plainWarp(*plain);
        if (Part == 2 || Part == 3) plainMotes(*plain);
        benchmark::DoNotOptimize(plain->texCoords.data());
        benchmark::DoNotOptimize(plain->angles.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene7/fluid", scenePart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/fluid", plainPart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene7/warp", scenePart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/warp", plainPart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene7/motes", scenePart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/motes", plainPart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene7/frame", scenePart<3>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/frame", plainPart<3>)->Unit(benchmark::kMicrosecond);
    // These rows repeat the names registered above, so a renamed benchmark must be changed in both
    // places.
    return runWithRatios(argc, argv, "scene 7, per frame",
                         {{"fluid", "scene7/fluid", "plain/fluid"},
                          {"warp", "scene7/warp", "plain/warp"},
                          {"motes", "scene7/motes", "plain/motes"},
                          {"frame", "scene7/frame", "plain/frame"}});
}
