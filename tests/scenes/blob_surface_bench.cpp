// Scene 3's CPU work beside plain versions run in the same process; the closing table
// gives the ratio scene / plain (below 1 = faster than plain).
//
//   surface  load's field of seven metaballs over the noise, then the polygoniser
//            (once per run of the show, but the scene's biggest piece of arithmetic)
//   ribbons  the 25 ribbon paths of a frame
#include "scenes/blob_surface/blob_surface_scene.h"

#include "../support/plain_blob_field.h"
#include "../support/ratio_reporter.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void sceneSurface(benchmark::State& state) {
    auto scene = std::make_unique<BlobSurfaceScene>();
    for (auto _ : state) {
        seedRandom(1);
        scene->buildSurface();
        benchmark::DoNotOptimize(scene->iso.triangleCount);
    }
}

void plainSurface(benchmark::State& state) {
    IsoGrid grid;
    for (auto _ : state) {
        plainBlobSurface(grid, 0.35, 0.01235 * 2228.7);
        benchmark::DoNotOptimize(grid.triangleCount);
    }
}

void sceneRibbons(benchmark::State& state) {
    auto scene = std::make_unique<BlobSurfaceScene>();
    for (auto& track : scene->ribbonPath.tracks) track.reserve(22);
    scene->frame.t = 7.3;
    for (auto _ : state) {
        for (int j = 0; j < 25; ++j) scene->buildRibbon(j);
        benchmark::DoNotOptimize(scene->ribbonPath.tracks[0].data());
    }
}

void plainRibbons(benchmark::State& state) {
    std::vector<Vec3> keys(3 * 22);
    const double t = 7.3, K = 3.1 * t;
    for (auto _ : state) {
        for (int j = 0; j < 25; ++j) {
            const double A = 0.16 * j + 1.2, u = 0.07 * j + 1.2;
            for (int k = 0; k < 22; ++k) {
                keys[3 * k] = Vec3{1.4 * std::sin(0.06 * u * k + 0.84 * j + 0.105 * A * K), 0.4 * k - 1,
                                   1.4 * std::cos(0.045 * A * k + 0.54 * j + 0.093 * u * K), 1};
                keys[3 * k + 1] = Vec3{4, 6, 3, 1};
                keys[3 * k + 2] = Vec3{0, 1, 0, 1};
            }
        }
        benchmark::DoNotOptimize(keys.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene3/surface", sceneSurface)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain/surface", plainSurface)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scene3/ribbons", sceneRibbons)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/ribbons", plainRibbons)->Unit(benchmark::kMicrosecond);
    return runWithRatios(argc, argv, "scene 3",
                         {{"surface (load)", "scene3/surface", "plain/surface"},
                          {"ribbons (frame)", "scene3/ribbons", "plain/ribbons"}});
}
