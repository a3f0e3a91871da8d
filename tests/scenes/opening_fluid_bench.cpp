// Scene 0's per-frame CPU work, timed beside a plain version run in the same process;
// the closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   fluid    forces, the 64x64 velocity step and the gust, against the plain
//            stable-fluids solver
//   sheet    texture coordinates and heights of the 4096 sheet vertices (12288 draws)
//   filters  blur, smear, poster table and posterising of the 256x256 read-back,
//            against the same filters written literally
//   frame    all of the above, as one frame runs them
// The scene runs in its fade-out (posterising on), where a frame does the most work.
#include "scenes/opening_fluid/opening_fluid_scene.h"

#include "../support/ratio_reporter.h"
#include "../toolkit/stable_fluids_reference.h"
#include "toolkit/filters.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = OpeningFluidScene::kGrid;
constexpr int kBytes = OpeningFluidScene::kImageBytes;

// A read-back with some structure: bands and noise, like a smeared fluid picture.
void fillPicture(std::uint8_t* image) {
    for (int i = 0; i < kBytes; ++i) image[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 7));
}

std::unique_ptr<OpeningFluidScene> sceneInFadeOut() {
    auto scene = std::make_unique<OpeningFluidScene>();
    scene->sceneTime = 7.9;
    scene->revealClock = 5.3;  // h = 1.2: posterised
    fillPicture(scene->captureImage);
    return scene;
}

// --- the scene's work ---------------------------------------------------------------------

void sceneFluid(OpeningFluidScene& scene) {
    scene.writeForces();
    scene.stepFluid();
    scene.writeGust();
}

void sceneFilters(OpeningFluidScene& scene) {
    starBlur256(scene.captureImage, scene.workImage, 0);
    OpeningFluidScene::smear(scene.workImage);
    scene.fillPosterTable();
    if (scene.frame.h > 0.01) remapThroughTable(scene.workImage, scene.posterTable);
}

template <int Part>
void scenePart(benchmark::State& state) {
    auto scene = sceneInFadeOut();
    for (auto _ : state) {
        double step = 1.0 / 60.0;
        scene->advanceClocks(&step);
        if (Part == 0 || Part == 3) sceneFluid(*scene);
        if (Part == 1 || Part == 3) scene->updateSheet();
        if (Part == 2 || Part == 3) sceneFilters(*scene);
        benchmark::DoNotOptimize(scene->sheetTexCoords);
        benchmark::DoNotOptimize(scene->workImage);
        benchmark::ClobberMemory();
        scene->sceneTime = 7.9;  // stay in the fade-out
        scene->revealClock = 5.3;
    }
}

// --- the plain version --------------------------------------------------------------------

struct Plain {
    reference::Fluid fluid{kGrid};
    std::vector<float> vertices = std::vector<float>(kGrid * kGrid * 3);
    std::vector<float> texCoords = std::vector<float>(kGrid * kGrid * 2);
    std::vector<std::uint8_t> capture = std::vector<std::uint8_t>(kBytes);
    std::vector<std::uint8_t> padded = std::vector<std::uint8_t>(9 + kBytes + 6 * 768 + 9);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(kBytes);
    std::uint8_t table[256] = {};
    double T = 7.9, L = 5.3, s = 1.0 / 60.0 * 0.2631578947368421;
};

void plainFluid(Plain& p) {
    const double h = std::fmax(0.0, 4.0 * p.L - 20.0);
    (void)h;
    const double g = std::fmin(std::fmax(2.0 * p.L, 0.0), 1.0);
    const double m = std::fmin(0.05 * p.T, 0.22);
    const double w = 0.7 * g + 0.3;
    for (int k = 0; k < 21; ++k) {
        const double a = std::trunc((std::sin(2.3 * k + 0.6 * p.T) + 1.0) * 32.0);
        const double phase = 1.4 * p.T + 0.41 * k;
        double c = std::trunc(a - 64.0 * (phase - std::floor(phase)));
        c = c < 0.0 ? 0.0 : (c > 64.0 ? 64.0 : c);
        const int r = static_cast<int>(std::trunc((std::cos(0.4 * p.T + 0.41 * k) + 1.0) * 32.0));
        const int cell = r * 66 + static_cast<int>(c);
        p.fluid.u0[cell] = static_cast<float>(std::sin(0.9 * k + 4.0 * p.T) * w * (m / 2.0) * 1400.0);
        p.fluid.v0[cell] = static_cast<float>(std::cos(0.75 * k + 3.2 * p.T) * w * (m / 2.0) * 1400.0);
    }
    p.fluid.step(0.045f, static_cast<float>(p.s));
}

void plainSheet(Plain& p) {
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
            const int cell = c + 66 * r;
            const double a = random01(), b = random01(), unused = random01() * 0.0;
            p.texCoords[2 * (64 * r + c)] = static_cast<float>(c / 64.0 + 4.28 * p.fluid.v[cell] + 0.03 * a * b);
            p.texCoords[2 * (64 * r + c) + 1] = static_cast<float>(r / 64.0 + 4.28 * p.fluid.u[cell] + unused);
        }
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c)
            p.vertices[3 * (64 * r + c) + 2] = static_cast<float>(0.088 * (p.fluid.u[c + 66 * r] + p.fluid.v[c + 66 * r]));
}

// Every filter as it reads: the blur sample by sample, the smear in two passes, the
// table lookups byte by byte.
void plainFilters(Plain& p) {
    std::copy(p.capture.begin(), p.capture.end(), p.padded.begin() + 9);
    const int R = 768;
    for (int k = 0; k < 63990; ++k) {
        const std::uint8_t* s = p.padded.data() + 9 + 3 * k;
        const int sum = s[3 * R + 6] + 2 * s[3 * R + 3] + 2 * s[3 * R - 3] + s[3 * R - 6] + s[6 * R] + 2 * s[4 * R] +
                        2 * s[2 * R] + s[0] + s[-9] + s[9] + s[6 * R - 9] + s[6 * R + 9];
        for (int b = 0; b < 3; ++b) p.work[3 * k + b] = static_cast<std::uint8_t>(sum >> 4);
    }
    int y = 0;
    for (int i = 0; i < 65535; ++i) {
        y = (31 * y + p.work[3 * i]) >> 5;
        p.work[3 * i] = p.work[3 * i + 2] = static_cast<std::uint8_t>(y);
    }
    int z = 0;
    for (int i = 0; i < 65535; ++i) {
        z = (15 * z + p.work[3 * i + 1]) >> 4;
        p.work[3 * i + 1] = static_cast<std::uint8_t>(z);
    }
    const double h = std::fmax(0.0, 4.0 * p.L - 20.0);
    const int q = std::max(1, static_cast<int>(20.0 * h));
    for (int i = 0; i < 255; ++i) p.table[i] = static_cast<std::uint8_t>(q * (i / q));
    if (h > 0.01)
        for (int i = 0; i < kBytes; ++i) p.work[i] = p.table[p.work[i]];
}

template <int Part>
void plainPart(benchmark::State& state) {
    auto plain = std::make_unique<Plain>();
    fillPicture(plain->capture.data());
    for (auto _ : state) {
        if (Part == 0 || Part == 3) plainFluid(*plain);
        if (Part == 1 || Part == 3) plainSheet(*plain);
        if (Part == 2 || Part == 3) plainFilters(*plain);
        benchmark::DoNotOptimize(plain->texCoords.data());
        benchmark::DoNotOptimize(plain->work.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene0/fluid", scenePart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/fluid", plainPart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene0/sheet", scenePart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/sheet", plainPart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene0/filters", scenePart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/filters", plainPart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene0/frame", scenePart<3>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/frame", plainPart<3>)->Unit(benchmark::kMicrosecond);
    return runWithRatios(argc, argv, "scene 0, per frame",
                         {{"fluid", "scene0/fluid", "plain/fluid"},
                          {"sheet", "scene0/sheet", "plain/sheet"},
                          {"filters", "scene0/filters", "plain/filters"},
                          {"frame", "scene0/frame", "plain/frame"}});
}
