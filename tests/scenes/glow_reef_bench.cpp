// Scene 5's per-frame CPU work beside plain versions run in the same process; the
// closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   rings   the ring garden's glow-pass motion: forty rings along their paths and the
//           spring simulation of their 400 points against every other ring
//   glow    the read-back's processing: the star blur of the green channel and the
//           green smear
#include "scenes/glow_reef/glow_reef_scene.h"

#include "../support/ratio_reporter.h"
#include "toolkit/filters.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Times two pieces of per-frame work, each once through the scene's own code and once as
// straightforward loops, and hands the pairs to a ratio report. Each benchmark builds its own
// scene here, before its timed loop, so setup is not measured and no state passes between
// benchmarks. The seed is set before the paths are made because they draw from the shared
// generator; reseeding gives both sides of a pair the same paths. The ring loops carry positions
// and time from one iteration to the next.
std::unique_ptr<GlowReefScene> benchScene() {
    auto scene = std::make_unique<GlowReefScene>();
    seedRandom(1);
    scene->makeTendrilPaths();
    scene->makeFlakePaths();
    scene->makeTilePaths();
    scene->makeRingPaths();
    scene->startEnvelope.triggered = true;
    // A repeatable, uneven picture in place of a real read-back: byte 100 is 3700 >> 3 = 462,
    // which the cast wraps to 206.
    for (int i = 0; i < GlowReefScene::kGlowBytes; ++i) scene->readbackPixels[i] = static_cast<std::uint8_t>(i * 37 >> 3);
    return scene;
}

void sceneRings(benchmark::State& state) {
    auto scene = benchScene();
    double t = 3.0;
    for (auto _ : state) {
        scene->moveRings(t, 0.016);
        t += 0.016;
        benchmark::DoNotOptimize(scene->ringPoints[0][0].position.x);
    }
}

void sceneGlow(benchmark::State& state) {
    auto scene = benchScene();
    for (auto _ : state) {
        starBlur256(scene->readbackPixels, scene->glowPixels, 1);
        GlowReefScene::smearGreen(scene->glowPixels);
        benchmark::DoNotOptimize(scene->glowPixels);
    }
}

// --- the plain version -----------------------------------------------------------------------

struct PlainRing {
    double cx, cy, cz, size, pull = 1.0, param = 1.0;
    double px[10], py[10], pz[10], vx[10] = {}, vy[10] = {}, vz[10] = {};
};

void plainRings(benchmark::State& state) {
    auto scene = benchScene();
    std::vector<PlainRing> rings(40);
    // Start from the scene's own points, which are indexed point first, then ring; here each ring
    // holds its ten.
    for (int j = 0; j < 40; ++j) {
        for (int p = 0; p < 10; ++p) {
            rings[j].px[p] = scene->ringPoints[p][j].position.x;
            rings[j].py[p] = scene->ringPoints[p][j].position.y;
            rings[j].pz[p] = 0.0;
        }
    }
    double t = 3.0;
    const double step = 0.016;
    for (auto _ : state) {
        const double lift = -10.0 * std::cos(5.0 * 0.4 * t) / (5.2 * 5.0 * 0.4 * t + 1.0);
        // Every centre and size must be updated before the spring loop below, which reads all
        // forty for each point.
        for (int j = 0; j < 40; ++j) {
            PlainRing& r = rings[j];
            // pull comes from the previous step and slows the ring. It never exceeds 1.2, where
            // the rate is still about 0.68, so a ring never runs backwards; at the initial 1.0 the
            // rate is 1.165.
            r.param += ((0.3 - std::pow(r.pull, 4)) * 0.45 + 1.48) * step;
            Vec3 P, a, b;
            scene->ringPaths[j].evaluate(r.param + 1, P, a, b);
            r.cx = 4 * P.x;
            r.cy = 4 * P.y + 1;
            r.cz = 4 * P.z + lift;
            r.size = 0.14 + 0.07 * std::sin(j);
        }
        for (int a = 0; a < 40; ++a) {
            PlainRing& r = rings[a];
            for (int p = 0; p < 10; ++p) {
                const double theta = 2 * M_PI * p / 10;
                const double dx = r.cx + r.size * std::sin(theta) - r.px[p], dy = r.cy + r.size * std::cos(theta) - r.py[p],
                             dz = r.cz - r.pz[p];
                double fx = 0, fy = 0, fz = 0;
                for (int k = 0; k < 40; ++k) {
                    if (k == a) continue;
                    const double wx = rings[k].cx - r.px[p], wy = rings[k].cy - r.py[p], wz = rings[k].cz;
                    // The floor keeps the divisor at 0.000008 or more, so a very small distance
                    // cannot divide by zero.
                    const double u = std::max(std::sqrt(wx * wx + wy * wy + wz * wz), 0.02);
                    fx += wx * rings[k].size / (u * u * u);
                    fy += wy * rings[k].size / (u * u * u);
                    fz += wz * rings[k].size / (u * u * u);
                }
                // In x and y the sum points towards the other centres; the negative factor makes
                // them repel.
                fx *= -6;
                fy *= -6;
                fz *= -6;
                const double m = std::sqrt(fx * fx + fy * fy + fz * fz);
                // Caps the force at length 3 but keeps its direction: at m = 6 each component is
                // halved. m itself stays uncapped, hence the min below.
                if (m > 3) {
                    fx *= 3 / m;
                    fy *= 3 / m;
                    fz *= 3 / m;
                }
                if (p == 0) r.pull = 0.4 * std::min(m, 3.0);
                // Velocity is updated first and the new value moves the point. The 0.92 damping
                // applies per step, not per second, so changing step also changes how fast the
                // springs settle.
                r.vx[p] = (r.vx[p] + (65.6 * dx + fx) * step) * 0.92;
                r.vy[p] = (r.vy[p] + (65.6 * dy + fy) * step) * 0.92;
                r.vz[p] = (r.vz[p] + (65.6 * dz + fz) * step) * 0.92;
                r.px[p] += r.vx[p] * step;
                r.py[p] += r.vy[p] * step;
                r.pz[p] += r.vz[p] * step;
            }
        }
        t += step;
        benchmark::DoNotOptimize(rings[0].px[0]);
    }
}

void plainGlow(benchmark::State& state) {
    auto scene = benchScene();
    const std::uint8_t* s = scene->readbackPixels;
    std::vector<std::uint8_t> out(GlowReefScene::kGlowBytes);
    const int R = 256 * 3;
    for (auto _ : state) {
        for (int k = 0; k < 63990; ++k) {
            const int o = 3 * k + 1;
            auto at = [&](int d) { const int i = o + d; return i >= 0 && i < GlowReefScene::kGlowBytes ? s[i] : 0; };
            // Twelve samples around a centre three rows further on, with weights adding up to 16,
            // so the shift by 4 is an average and twelve samples of 255 give exactly 255. Samples
            // outside the buffer count as 0.
            const int sum = at(3 * R + 6) + 2 * at(3 * R + 3) + 2 * at(3 * R - 3) + at(3 * R - 6) + at(6 * R) +
                            2 * at(4 * R) + 2 * at(2 * R) + at(0) + at(-9) + at(9) + at(6 * R - 9) + at(6 * R + 9);
            for (int c = 0; c < 3; ++c) out[o + c] = static_cast<std::uint8_t>(sum >> 4);
        }
        int p = 0;
        for (int i = 0; i < 65535; ++i) {
            // A running average carried from pixel to pixel and across row ends: from 0, a green
            // of 160 gives 10, then zeros give 9 and 8. Integer division rounds down, so a steady
            // 255 climbs only to 240.
            p = (15 * p + out[3 * i + 1]) / 16;
            out[3 * i + 1] = static_cast<std::uint8_t>(p);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene5/rings", sceneRings)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/rings", plainRings)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene5/glow", sceneGlow)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/glow", plainGlow)->Unit(benchmark::kMicrosecond);
    // Each row repeats two registered names, scene first and plain second, so rename them
    // together.
    return runWithRatios(argc, argv, "scene 5, per frame",
                         {{"rings", "scene5/rings", "plain/rings"}, {"glow", "scene5/glow", "plain/glow"}});
}
