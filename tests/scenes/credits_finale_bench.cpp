// Scene 9's CPU work beside plain versions run in the same process; the closing table
// gives the ratio scene / plain (below 1 = faster than plain).
//
//   surface  load's softer field of seven metaballs over the noise, then the polygoniser
//   frame    a frame's arithmetic: the ramps and cameras, the 60 ribbon paths of the four
//            families (the second family rebuilds the first's), and the corners of the
//            glints and streaks; the plain version builds into a path made for the frame
#include "scenes/credits_finale/credits_finale_scene.h"

#include "../support/plain_blob_field.h"
#include "../support/ratio_reporter.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Two jobs are timed, building the surface and computing one frame, each as a scene run and a
// plain run. Both frame runs get their triangles from builtScene, so they walk the same surface
// made from seed 1, and both start at time 10 and step 1/60 per iteration. The plain frame writes
// its formulas out with literal numbers, which have to change together with the scene's. main
// registers the four runs and pairs them by name for the ratios.
void sceneSurface(benchmark::State& state) {
    auto scene = std::make_unique<CreditsFinaleScene>();
    for (auto _ : state) {
        // Reseeding in each iteration gives every build the same noise, hence the same 2526
        // triangles; without it the polygoniser's work would vary between iterations.
        seedRandom(1);
        scene->buildSurface();
        benchmark::DoNotOptimize(scene->iso.triangleCount);
    }
}

void plainSurface(benchmark::State& state) {
    IsoGrid grid;
    for (auto _ : state) {
        // 0.3 is also the factor on the scene's noise draws.
        plainBlobSurface(grid, 0.3, 0.01235 * 413.1);
        benchmark::DoNotOptimize(grid.triangleCount);
    }
}

std::unique_ptr<CreditsFinaleScene> builtScene() {
    auto scene = std::make_unique<CreditsFinaleScene>();
    seedRandom(1);
    scene->buildSurface();
    // Reserving room for all keys up front keeps the growth of the tracks out of the timed loop.
    for (auto& track : scene->ribbonPath.tracks) track.reserve(CreditsFinaleScene::kRibbonKeys);
    return scene;
}

void sceneFrame(benchmark::State& state) {
    auto scene = builtScene();
    CreditsFinaleScene& s = *scene;
    s.clock = 10.0;
    double sum = 0.0;
    for (auto _ : state) {
        // Time runs on with the iteration count: from 10 it takes about 480 iterations to reach
        // 18, where the fourth family starts to rise.
        s.advance(1.0 / 60.0);
        for (int j = 0; j < CreditsFinaleScene::kFirstFamily; ++j) s.buildFirstFamilyPath(j);
        for (int j = 0; j < CreditsFinaleScene::kFirstFamily; ++j) s.buildFirstFamilyPath(j);
        for (int j = 0; j < CreditsFinaleScene::kThirdFamily; ++j) s.buildThirdFamilyPath(j);
        for (int j = 0; j < CreditsFinaleScene::kFourthFamily; ++j) s.buildFourthFamilyPath(j);
        for (int stride : {9, 46, 27}) {
            // With 2526 triangles the strides 9, 46 and 27 give 275, 54 and 92 corners.
            const int count = s.featureCount(stride);
            for (int i = 0; i < count; ++i) sum += s.triangleCorner(stride * i).x;
        }
        benchmark::DoNotOptimize(s.ribbonPath.tracks[0].data());
        benchmark::DoNotOptimize(sum);
    }
}

// Adds one key to each of the three tracks, so they stay equal in length; only the first track
// varies along a ribbon.
void appendPlain(SplinePath& path, double x, double y, double z) {
    path.appendKey(0, Vec3{x, y, z, 1});
    path.appendKey(1, Vec3{4, 6, 3, 1});
    path.appendKey(2, Vec3{0, 1, 0, 1});
}

void plainFrame(benchmark::State& state) {
    auto scene = builtScene();
    const IsoGrid& iso = scene->iso;
    double t = 10.0, sum = 0.0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        SplinePath path;
        Vec3 eye{16 * std::sin(0.3 * t), 16 * std::cos(0.3 * t), 3 - 0.5 * t, 1};
        // The first term thins with time and the second ramps from 0 to 0.7 over t = 13 to 15; at
        // t = 15 the sum is 0.0425 + 0.7 = 0.7425.
        const double fog = 0.2 * std::pow(3 / (0.8 * t + 1) + 0.23, 2) + 0.7 * std::fmin(std::fmax((t - 13) * 0.5, 0), 1);
        // The squared ramp runs from t = 18 to 20 and lowers the offset from about 0.6 to 0.3; at
        // t = 19 it takes off 0.3 x 0.25 = 0.075.
        const double bars = 1 / (6 * t * t + 1) + 0.6 - 0.3 * std::pow(std::fmin(std::fmax((t - 18) * 0.5, 0), 1), 2);
        sum += eye.x + fog + bars;
        for (int pass = 0; pass < 2; ++pass)
            for (int j = 0; j < 18; ++j) {
                // The two rates differ per ribbon and swap places between sine and cosine. For j =
                // 0, t = 0, key 5 is (1.4 sin 0.36, 1, 1.4 cos 0.27), about (0.493, 1, 1.349).
                const double G = 0.16 * j + 1.2, u = 0.07 * j + 1.2;
                path.clear();
                for (int k = 0; k < 22; ++k)
                    appendPlain(path, 1.4 * std::sin(0.06 * u * k + 0.105 * G * t + 0.84 * j), 0.4 * k - 1,
                                1.4 * std::cos(0.045 * G * k + 0.093 * u * t + 0.54 * j));
            }
        for (int j = 0; j < 12; ++j) {
            const double h = 0.11 * j + 1.2, g = 0.12 * j + 1.2;
            path.clear();
            for (int k = 0; k < 22; ++k)
                appendPlain(path, 1.4 * std::sin(0.075 * h * t + 0.11 * g * k + 0.64 * j), 0.4 * k - 1,
                            1.4 * std::cos(0.145 * h * k + 0.063 * g * t + 0.54 * j));
        }
        // Lifts the whole path by up to 0.3 between t = 18 and 19; key 2 then moves from y = -0.01
        // to 0.29.
        const double X = std::fmin(std::fmax(t - 18, 0), 1);
        for (int j = 0; j < 12; ++j) {
            const double h = 0.11 * j + 1.2, g = 0.12 * j + 1.2;
            path.clear();
            for (int k = 0; k < 22; ++k)
                appendPlain(path, 1.5 * std::sin(0.11 * g * k + 0.085 * h * t + 0.64 * j), 0.145 * k - 0.3 + 0.3 * X,
                            1.5 * std::cos(0.145 * h * k + 0.0714 * g * t + 0.54 * j));
        }
        // Same triangles as featureCount selects. A triangle has three indices and a vertex six
        // values, so this reads x of the first corner.
        for (int stride : {9, 46, 27})
            for (int n = 0; n < iso.triangleCount - 55; n += stride) sum += iso.vertices[6 * iso.triangles[3 * n]];
        benchmark::DoNotOptimize(path.tracks[0].data());
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene9/surface", sceneSurface)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain/surface", plainSurface)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scene9/frame", sceneFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/frame", plainFrame)->Unit(benchmark::kMicrosecond);
    // The names in each row must match the registered ones, scene run first.
    return runWithRatios(argc, argv, "scene 9",
                         {{"surface (load)", "scene9/surface", "plain/surface"},
                          {"frame", "scene9/frame", "plain/frame"}});
}
