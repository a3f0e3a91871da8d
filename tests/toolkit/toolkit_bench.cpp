// Benchmarks of the toolkit's per-frame work, each beside a plain reference run in
// the same process at the sizes the scenes use; the closing table gives the ratio
// toolkit / reference (below 1 = faster than the plain version).
//
//   velocityStep      N = 64, 50, 32 against the plain stable-fluids solver
//   polygonise        a 32^3 metaball field against a plain marching-cubes pass
//   starBlur256       against the filter written literally over a padded buffer
//   remapThroughTable against a byte-by-byte table lookup
#include "toolkit/filters.h"
#include "toolkit/fluid.h"
#include "toolkit/iso.h"

#include "../support/ratio_reporter.h"
#include "iso_reference.h"
#include "stable_fluids_reference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// --- fluid -------------------------------------------------------------------------------

// A stirring force that moves round the grid, set fresh before every step.
void stir(int N, float* u, float* v, int frame) {
    // The grid has a one-cell border on both sides, so a row is N + 2 floats long. The reference
    // step reuses its force arrays as work buffers, which is why the whole arrays are cleared
    // here, border included.
    const int S = N + 2;
    std::fill(u, u + S * S, 0.0f);
    std::fill(v, v + S * S, 0.0f);
    // The remainder plus 1 keeps the cell inside the border, in 1..N. For N = 64, frame 13 gives i
    // = 1 + 65 % 64 = 2 and j = 1 + 39 = 40.
    const int i = 1 + (frame * 5) % N, j = 1 + (frame * 3) % N;
    // Sine and cosine of the same angle keep the force at strength 30 while its direction turns;
    // frame 0 pushes with (0, 30).
    u[i + S * j] = 30.0f * std::sin(frame * 0.1f);
    v[i + S * j] = 30.0f * std::cos(frame * 0.1f);
}

void toolkitStep(benchmark::State& state, int N, float visc) {
    FluidGrid g;
    g.allocate(N);
    // The frame count and the velocity field carry on from one iteration to the next, so the
    // solver is timed on a flow that develops. stir() is inside the timed loop here and in
    // referenceStep, which adds the same work to both.
    int frame = 0;
    for (auto _ : state) {
        stir(N, g.uPrev, g.vPrev, frame++);
        velocityStep(N, g.u, g.v, g.uPrev, g.vPrev, visc, 0.02f);
        // These two calls make the compiler treat the results as read, so it cannot drop the
        // step's writes.
        benchmark::DoNotOptimize(g.u);
        benchmark::ClobberMemory();
    }
}

void referenceStep(benchmark::State& state, int N, float visc) {
    reference::Fluid f(N);
    int frame = 0;
    for (auto _ : state) {
        stir(N, f.u0.data(), f.v0.data(), frame++);
        f.step(visc, 0.02f);
        benchmark::DoNotOptimize(f.u.data());
        benchmark::ClobberMemory();
    }
}

// --- iso-surface ---------------------------------------------------------------------------

// Seven blobs of 1 / r^2 falloff over the scenes' grid (32^3 cells over -4..4, threshold 1).
void metaballs(IsoGrid& g) {
    const double centres[7][3] = {{0, 0, 0},      {1.5, 0.3, -0.4}, {-1.2, 1.1, 0.5}, {0.3, -1.6, 1.0},
                                  {-0.8, -0.5, -1.5}, {2.0, 1.5, 1.2},  {-2.1, -1.0, 0.8}};
    // 32 cells need 33 nodes along an axis, hence the inclusive bounds. The spacing is 8 / 32 =
    // 0.25, so node 32 lies at +4.
    for (int z = 0; z <= 32; ++z)
        for (int y = 0; y <= 32; ++y)
            for (int x = 0; x <= 32; ++x) {
                const double p[3] = {-4 + 0.25 * x, -4 + 0.25 * y, -4 + 0.25 * z};
                double sum = 0;
                for (const auto& c : centres) {
                    const double dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
                    // The small term keeps the sum finite when a node falls on a centre. Node (16,
                    // 16, 16) is exactly the first one, where that blob gives 0.6 / 0.001 = 600.
                    sum += 0.6 / (dx * dx + dy * dy + dz * dz + 1e-3);
                }
                // x runs fastest, then y, then z: node (1, 2, 3) is stored at (3 * 33 + 2) * 33 +
                // 1 = 3334.
                g.field[(z * 33 + y) * 33 + x] = static_cast<float>(sum);
            }
}

void toolkitPolygonise(benchmark::State& state) {
    IsoGrid g;
    // The grid and its field are prepared before the loop, so the time covers polygonising alone.
    g.setup(32, 32, 32, -4, 4, -4, 4, -4, 4, 1.0f);
    metaballs(g);
    for (auto _ : state) {
        g.polygonise();
        benchmark::DoNotOptimize(g.triangleCount);
    }
    // Both polygonise benchmarks report this count, so unequal numbers would show that the two
    // passes did not build the same surface.
    state.counters["triangles"] = g.triangleCount;
}

// Works on the same grid type, bounds and field as toolkitPolygonise, which leaves the
// polygonising routine as the difference between the two times.
void referencePolygonise(benchmark::State& state) {
    IsoGrid g;
    g.setup(32, 32, 32, -4, 4, -4, 4, -4, 4, 1.0f);
    metaballs(g);
    for (auto _ : state) {
        reference::polygonise(g);
        benchmark::DoNotOptimize(g.triangleCount);
    }
    state.counters["triangles"] = g.triangleCount;
}

// --- byte filters --------------------------------------------------------------------------

std::vector<std::uint8_t> testImage() {
    std::vector<std::uint8_t> image(256 * 256 * 3);
    // A fixed pattern, so the benchmarks that call this start from identical bytes. Byte 200, for
    // example, is the low byte of 26200 ^ 1, which is 89.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 7));
    return image;
}

void toolkitBlur(benchmark::State& state) {
    const std::vector<std::uint8_t> source = testImage();
    std::vector<std::uint8_t> destination(source.size());
    for (auto _ : state) {
        starBlur256(source.data(), destination.data(), 0);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

// The filter as written: the image behind 9 zero bytes, every sample from the formula.
void referenceBlur(benchmark::State& state) {
    // The sample s[-9] of the first pixel reads nine bytes before the image; the padding makes
    // that index 0 of this buffer.
    std::vector<std::uint8_t> padded(9 + 256 * 256 * 3, 0);
    const std::vector<std::uint8_t> image = testImage();
    std::copy(image.begin(), image.end(), padded.begin() + 9);
    std::vector<std::uint8_t> destination(image.size());
    // Bytes in one image row, 256 * 3.
    const int R = 768;
    for (auto _ : state) {
        // The limit keeps the lowest samples inside the buffer: for k = 63989, s[6 * R + 9] is
        // byte 196593 of 196617. Destination bytes from 191970 on are not written and stay zero.
        for (int k = 0; k < 63990; ++k) {
            const std::uint8_t* s = padded.data() + 9 + 3 * k;
            // The star is centred three rows below the output pixel. Its weights add up to 16, so
            // the shift by 4 gives an average and 255 throughout stays 255. The offsets are
            // multiples of 3, so one channel is sampled and its result goes to the three output
            // bytes, making grey.
            const int sum = s[3 * R + 6] + 2 * s[3 * R + 3] + 2 * s[3 * R - 3] + s[3 * R - 6] + s[6 * R] + 2 * s[4 * R] +
                            2 * s[2 * R] + s[0] + s[-9] + s[9] + s[6 * R - 9] + s[6 * R + 9];
            for (int b = 0; b < 3; ++b) destination[3 * k + b] = static_cast<std::uint8_t>(sum >> 4);
        }
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

void posterTable(std::uint8_t table[256]) {
    // Integer division rounds down to a multiple of 24: 100 becomes 96 and 255 becomes 240.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(24 * (i / 24));
}

void toolkitRemap(benchmark::State& state) {
    std::vector<std::uint8_t> image = testImage();
    std::uint8_t table[256];
    posterTable(table);
    for (auto _ : state) {
        // The image is remapped in place. Multiples of 24 map to themselves, so passes after the
        // first do the same lookups but leave the bytes as they are.
        remapThroughTable(image.data(), table);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}

void referenceRemap(benchmark::State& state) {
    std::vector<std::uint8_t> image = testImage();
    std::uint8_t table[256];
    posterTable(table);
    for (auto _ : state) {
        for (int p = 0; p < 65536; ++p)
            for (int b = 0; b < 3; ++b) image[3 * p + b] = table[image[3 * p + b]];
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The values after the function are passed on to it as N and visc. Both members of a pair need
    // the same ones, or their ratio would compare different work.
    benchmark::RegisterBenchmark("toolkit/velocityStep/64", toolkitStep, 64, 0.045f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/velocityStep/64", referenceStep, 64, 0.045f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("toolkit/velocityStep/50", toolkitStep, 50, 0.445f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/velocityStep/50", referenceStep, 50, 0.445f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("toolkit/velocityStep/32", toolkitStep, 32, 0.445f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/velocityStep/32", referenceStep, 32, 0.445f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("toolkit/polygonise/32cubed", toolkitPolygonise)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/polygonise/32cubed", referencePolygonise)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("toolkit/starBlur256", toolkitBlur)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/starBlur256", referenceBlur)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("toolkit/remapThroughTable", toolkitRemap)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/remapThroughTable", referenceRemap)->Unit(benchmark::kMicrosecond);
    std::vector<RatioRow> rows;
    for (const char* name : {"velocityStep/64", "velocityStep/50", "velocityStep/32", "polygonise/32cubed",
                             "starBlur256", "remapThroughTable"}) {
        // A short name must match the registered names exactly once the prefix is added:
        // "velocityStep/64" pairs "toolkit/velocityStep/64" with "reference/velocityStep/64". A
        // benchmark added above needs its name in this list to get a row.
        rows.push_back({name, std::string("toolkit/") + name, std::string("reference/") + name});
    }
    return runWithRatios(argc, argv, "toolkit, per call", rows);
}
