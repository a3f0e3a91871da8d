// Scene 6's per-frame CPU work beside plain versions run in the same process; the
// closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   contour  a step's field over the 35x35x5 grid points and the polygoniser
//   glow     the two star blurs of the 128x128 feedback picture
#include "scenes/contour_tunnel/contour_tunnel_scene.h"

#include "../support/ratio_reporter.h"
#include "toolkit/filters.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Sets up only the grid, step counter and glow picture, without calling load. Both sides of a pair
// start from the same values, so their times can be compared.
std::unique_ptr<ContourTunnelScene> benchScene() {
    auto scene = std::make_unique<ContourTunnelScene>();
    // 34 cells by 34 by 4 give the 35x35x5 grid points.
    scene->contourGrid.setup(34, 34, 4, -4.0f, 4.0f, -4.0f, 4.0f, -4.0f, 4.0f, 1.0f);
    scene->stepCounter = 400;
    // The cast keeps the low byte, so the fill is uneven but repeatable: i = 100 gives 325, stored
    // as 69.
    for (int i = 0; i < ContourTunnelScene::kGlowBytes; ++i) scene->glowBufferA[i] = static_cast<std::uint8_t>(i * 13 >> 2);
    return scene;
}

void sceneContour(benchmark::State& state) {
    auto scene = benchScene();
    seedRandom(1);
    for (auto _ : state) {
        // Each iteration evaluates a new moment, the first at step 401, just as c does in
        // plainContour.
        scene->stepCounter += 1;
        scene->evaluateField();
        benchmark::DoNotOptimize(scene->contourGrid.triangleCount);
    }
}

// The field written out as it reads, with pow for the powers, into a grid of its own.
void plainContour(benchmark::State& state) {
    IsoGrid g;
    g.setup(34, 34, 4, -4.0f, 4.0f, -4.0f, 4.0f, -4.0f, 4.0f, 1.0f);
    int c = 400;
    for (auto _ : state) {
        c += 1;
        // Rounded to float before use, as the scene's times are: c = 401 gives about 10.1052 and,
        // one step earlier, 10.08.
        const double s = static_cast<float>(0.0252 * c), s2 = static_cast<float>(0.0252 * (c - 1));
        for (int z = 0; z <= 4; ++z)
            for (int y = 0; y <= 34; ++y)
                for (int x = 0; x <= 34; ++x) {
                    // Layers 0 to 2 take the current time, 3 and 4 the previous one. The points
                    // span -4 to 4, so x = 17 lies at 0.
                    const double u = z <= 2 ? s : s2, px = -4 + x * 8.0 / 34, py = -4 + y * 8.0 / 34;
                    auto d = [&](double cx, double cy) { return std::pow(px - cx, 2) + std::pow(py - cy, 2); };
                    // The lower bounds prevent division by zero and cap each term: the first at 4
                    // / 0.01 = 400, the last at 0.2 / 0.001 = 200. The subtracted term pushes the
                    // contour away from its centre.
                    const double v = 4 / std::max(d(2 * std::cos(3.5 * u), 2 * std::sin(4.6 * u)), 0.01) +
                                     3 / std::max(d(2 * std::cos(5 * u), 2 * std::sin(6 * u)), 0.01) +
                                     2 / std::max(d(2 * std::cos(4 * u), 2 * std::sin(12 * u)), 0.01) -
                                     2 / std::max(std::pow(d(0.6 * std::cos(3.5 * u), 0.6 * std::sin(4.6 * u)), 3), 0.01) +
                                     0.2 / std::max(std::pow(d(2.2 * std::sin(0.112 * u), 2.2 * std::cos(0.112 * u)), 16), 0.001);
                    // x runs fastest, then y, then z: (10, 20, 1) is point 1935.
                    const int k = (z * 35 + y) * 35 + x;
                    // The copy must precede the store, so that field holds the evaluation before
                    // the one in baseField.
                    g.field[k] = g.baseField[k];
                    g.baseField[k] = static_cast<float>(v);
                }
        // The grid's own polygoniser runs here, so only the field evaluation is a plain version.
        g.polygonise();
        benchmark::DoNotOptimize(g.triangleCount);
    }
}

void sceneGlow(benchmark::State& state) {
    auto scene = benchScene();
    for (auto _ : state) {
        starBlur128(scene->glowBufferA, scene->glowBufferB, 10);
        // The second pass returns the picture to buffer A, where the next iteration starts.
        starBlur128(scene->glowBufferB, scene->glowBufferA, 10);
        benchmark::DoNotOptimize(scene->glowBufferA);
    }
}

void plainBlur(const std::uint8_t* s, std::uint8_t* out) {
    const int R = 128 * 3, size = ContourTunnelScene::kGlowBytes;
    for (int k = 0; k < 15350; ++k) {
        const int o = 3 * k + 10;
        auto at = [&](int d) { const int i = o + d; return i >= 0 && i < size ? s[i] : 0; };
        // The weights add up to 16, so the shift by 4 keeps a flat area's level and the result
        // fits a byte. The star is centred three rows past o, so each pass also moves the picture
        // by three rows.
        const int sum = at(3 * R + 6) + 2 * at(3 * R + 3) + 2 * at(3 * R - 3) + at(3 * R - 6) + at(6 * R) +
                        2 * at(4 * R) + 2 * at(2 * R) + at(0) + at(-9) + at(9) + at(6 * R - 9) + at(6 * R + 9);
        // One sum fills three consecutive bytes.
        for (int b = 0; b < 3; ++b)
            if (o + b < size) out[o + b] = static_cast<std::uint8_t>(sum >> 4);
    }
}

void plainGlow(benchmark::State& state) {
    auto scene = benchScene();
    for (auto _ : state) {
        plainBlur(scene->glowBufferA, scene->glowBufferB);
        plainBlur(scene->glowBufferB, scene->glowBufferA);
        benchmark::DoNotOptimize(scene->glowBufferA);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene6/contour", sceneContour)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/contour", plainContour)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene6/glow", sceneGlow)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/glow", plainGlow)->Unit(benchmark::kMicrosecond);
    // These names must match the ones registered above, with the scene first because the ratio is
    // scene over plain.
    return runWithRatios(argc, argv, "scene 6, per frame",
                         {{"contour", "scene6/contour", "plain/contour"}, {"glow", "scene6/glow", "plain/glow"}});
}
