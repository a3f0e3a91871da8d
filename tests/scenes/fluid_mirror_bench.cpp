// Scene 2's per-frame CPU work, timed beside a plain version run in the same process;
// the closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   fluid   the six forces, the displacement and the 50x50 velocity step, against the
//           plain stable-fluids solver
//   grid    texture coordinates and alpha of the 2500 grid vertices (2500 draws)
//   frame   both, as a frame of the late stage runs them
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "../support/ratio_reporter.h"
#include "../toolkit/stable_fluids_reference.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The plain version indexes its solver's arrays with this stride too, so the reference fluid must
// lay its rows out as the scene does.
constexpr int W = FluidMirrorScene::kStride;

// Builds the state by hand instead of through load, so no GL context or asset bank is needed.
// Nothing here advances the clock, so clock and frame.T must be set to agree: T = 4 x 6.5 = 26.
// That is early enough that neither the fluid nor the grid is frozen yet.
std::unique_ptr<FluidMirrorScene> benchScene() {
    auto scene = std::make_unique<FluidMirrorScene>();
    scene->fluid.allocate(FluidMirrorScene::kGrid);
    scene->layOutGridAndDust();
    scene->clock = 6.5;  // T 26: the late stage, stirring
    scene->frame.T = 26.0;
    scene->frame.lateStage = true;
    scene->frame.step = 0.004;
    // Forces are written from the third frame on, so a count left at 0 would time a call that does
    // nothing.
    scene->frameCount = 100;
    return scene;
}

// --- the scene's work ----------------------------------------------------------------------

template <int Part>
void scenePart(benchmark::State& state) {
    // Part 0 is the fluid, 1 the grid, 2 both. The scene is built outside the timed loop and keeps
    // its state from one iteration to the next.
    auto scene = benchScene();
    for (auto _ : state) {
        if (Part == 0 || Part == 2) {
            scene->writeForces();
            scene->updateDisplacement();
            scene->stepFluid();
        }
        if (Part == 1 || Part == 2) scene->rebuildGrid();
        // These two calls make the results count as used, so the optimiser cannot drop the work
        // being timed.
        benchmark::DoNotOptimize(scene->gridTexCoords);
        benchmark::ClobberMemory();
    }
}

// --- the plain version -----------------------------------------------------------------------

struct Plain {
    reference::Fluid fluid{50};
    // Written with = and parentheses because braces around W * W would make a vector of one
    // element.
    std::vector<float> dx = std::vector<float>(W * W), dy = std::vector<float>(W * W);
    std::vector<float> texCoords = std::vector<float>(5000);
    std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(10000);
    double clock = 6.5, T = 26.0, step = 0.004;
};

void plainFluid(Plain& p) {
    const double c = p.clock, T = p.T;
    // At T 26 this is 0.02 x 0.375 + 0.5 sin(pi) + 0 = 0.0075.
    const double a = 0.02 * std::clamp(0.075 * (T - 21), 0.0, 1.0) +
                     0.5 * std::sin(M_PI * std::clamp((T - 19) / 7, 0.0, 1.0)) +
                     1.3 * std::clamp(0.15 * (T - 29), 0.0, 1.0);
    // At clock 6.5, i is 33 and j is 35. The third pair of forces then goes to column 15, rows 23
    // and 13.
    const int i = static_cast<int>(13 * std::sin(5.3 * c) + 32), j = static_cast<int>(13 * std::cos(6 * c) + 32);
    p.fluid.u0[i + W * j] = 600 * a * std::cos(10 * c);
    p.fluid.v0[i + W * j] = 600 * a * std::sin(10 * c);
    p.fluid.u0[j + W * i] = 1000 * a * std::sin(6 * c);
    p.fluid.v0[j + W * i] = 1000 * a * std::cos(6 * c);
    p.fluid.u0[(50 - j) + W * static_cast<int>(0.7 * i)] = 800 * a * std::sin(16 * c);
    p.fluid.v0[(50 - j) + W * static_cast<int>(0.4 * i)] = 800 * a * std::cos(16 * c);
    // Runs before the solver step, so the displacement follows the velocity of the previous step.
    // Under a steady velocity u it settles where d = 0.925 (d + 0.4 u), about 4.93 u, unless the
    // clamp holds it first.
    for (int y = 1; y <= 48; ++y)
        for (int x = 1; x <= 48; ++x) {
            const int cell = x + W * y;
            p.dx[cell] = std::clamp((p.dx[cell] + 0.4f * p.fluid.u[cell]) * 0.925f, -1002.0f, 1002.0f);
            p.dy[cell] = std::clamp((p.dy[cell] + 0.4f * p.fluid.v[cell]) * 0.925f, -1002.0f, 1002.0f);
        }
    p.fluid.step(0.445f, static_cast<float>(p.step));
}

void plainGrid(Plain& p) {
    const double G = std::clamp(0.375 * (p.T - 29), 0.0, 2.0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const int n = 50 * y + x, cell = x + W * y;
            p.texCoords[2 * n] = 0.02 * x + 0.158 * p.dy[cell];
            p.texCoords[2 * n + 1] = 0.02 * y + 0.158 * p.dx[cell];
            // The product with 0 leaves e unchanged, but the draw is still made, so this loop
            // takes 2500 random numbers just as the scene's grid does.
            const double e = 0.3 * std::fabs(p.dy[cell]) * 459 + 200 * G + 0 * random01();
            p.colours[4 * n] = p.colours[4 * n + 1] = p.colours[4 * n + 2] = 255;
            // Capping e at 255 keeps the difference from going negative, which a cast to an
            // unsigned byte could not represent. A dy of 0.1 gives e = 13.77 and alpha 241.
            p.colours[4 * n + 3] = static_cast<std::uint8_t>(255 - std::min(255.0, e));
        }
}

template <int Part>
void plainPart(benchmark::State& state) {
    auto plain = std::make_unique<Plain>();
    for (auto _ : state) {
        if (Part == 0 || Part == 2) plainFluid(*plain);
        if (Part == 1 || Part == 2) plainGrid(*plain);
        benchmark::DoNotOptimize(plain->texCoords.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

// The rows handed to runWithRatios repeat the registered names, so a benchmark has to be renamed
// in both places.
int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene2/fluid", scenePart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/fluid", plainPart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene2/grid", scenePart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/grid", plainPart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene2/frame", scenePart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/frame", plainPart<2>)->Unit(benchmark::kMicrosecond);
    return runWithRatios(argc, argv, "scene 2, per frame",
                         {{"fluid", "scene2/fluid", "plain/fluid"},
                          {"grid", "scene2/grid", "plain/grid"},
                          {"frame", "scene2/frame", "plain/frame"}});
}
