// Scene 1's per-frame CPU work, timed beside a plain version run in the same process;
// the closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   ripple   one wave step and its drop
//   water    the heights, normals and projective coordinates of a frame (one step)
//   julia    the 254x254 Julia image at N = 0.4, where most pixels iterate
//   strands  the fifteen strand paths
//   frame    all of the above, as a late frame of the scene runs them
// The plain versions are written from the design's steps as they read, with GLU's
// gluProject and plain arrays.
#include "scenes/lake/lake_scene.h"

#include "../support/ratio_reporter.h"
#include "platform/gl.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The fifty wave steps start from reset water and a freshly seeded generator, so each benchmark
// begins with the same state in the buffers. All of it runs before the timed loop of the caller.
std::unique_ptr<LakeScene> benchScene() {
    auto scene = std::make_unique<LakeScene>();
    scene->resetWater();
    scene->rippleTimer.interval = static_cast<double>(0.01f);
    scene->clock = 5.5;
    // A camera like the scene's late frames: looking down from above at the origin.
    double model[16] = {1, 0, 0, 0, 0, 0.6, 0.8, 0, 0, -0.8, 0.6, 0, 0, 0, -5, 1};
    // Stored column by column, as OpenGL does: clip w is minus the eye z, so gluProject divides by
    // the distance. The origin, moved to eye z = -5 by the model matrix, gets w = 5.
    double projection[16] = {1.43, 0, 0, 0, 0, 1.43, 0, 0, 0, 0, -1.0002, -1, 0, 0, -0.02, 0};
    for (int k = 0; k < 16; ++k) {
        scene->viewMatrix[k] = model[k];
        scene->projectionMatrix[k] = projection[k];
    }
    seedRandom(1);
    for (int i = 0; i < 50; ++i) scene->rippleStep();  // waves in the buffers
    return scene;
}

// --- the scene's work ----------------------------------------------------------------------

void sceneWater(LakeScene& scene) {
    // Both timer fields are set anew on each call, so what one iteration leaves in the timer can't
    // change how many wave steps the next one makes.
    scene.rippleTimer.accumulated = 0.005;  // one step
    scene.rippleTimer.guard = 5000;
    scene.updateWaterHeights();
}

// Two and three rings with three strands each give 6 + 9 = 15 paths, the number plainStrands makes
// in one flat loop.
void sceneStrands(LakeScene& scene) {
    const int rings[2] = {2, 3};
    for (int group = 0; group < 2; ++group)
        for (int R = 0; R < rings[group]; ++R)
            for (int which = 0; which < 3; ++which) scene.buildStrand(group, which, R);
}

// Part is a compile-time constant, so the compiler can drop the branches that don't apply. Part 4
// leaves out the separate ripple because sceneWater already makes a wave step; calling both would
// count it twice. The scene lives across iterations, so its waves go on evolving while the clock
// stands still.
template <int Part>
void scenePart(benchmark::State& state) {
    auto scene = benchScene();
    for (auto _ : state) {
        if (Part == 0) scene->rippleStep();
        if (Part == 1 || Part == 4) sceneWater(*scene);
        if (Part == 2 || Part == 4) scene->computeJulia(0.4);
        if (Part == 3 || Part == 4) sceneStrands(*scene);
        benchmark::DoNotOptimize(scene->waterTexCoordsA);
        benchmark::DoNotOptimize(scene->juliaPixels);
        benchmark::ClobberMemory();
    }
}

// --- the plain version -----------------------------------------------------------------------

struct Plain {
    std::vector<float> a = std::vector<float>(4096), b = std::vector<float>(4096);
    // These point into a and b, so they must be declared after them. In a copied Plain they would
    // still point into the source's buffers until the next plainRipple sets them.
    float* cur = a.data();
    float* prev = b.data();
    int toggle = 0;
    std::vector<double> heights = std::vector<double>(8000);
    std::vector<float> vertices = std::vector<float>(15000), normals = std::vector<float>(15000);
    std::vector<float> texA = std::vector<float>(65536), texB = std::vector<float>(65536);
    std::vector<std::uint8_t> julia = std::vector<std::uint8_t>(256 * 256 * 3);
    std::vector<Vec3> strands = std::vector<Vec3>(15 * 30);
    // Left unset here: plainPart must fill both before the first plainWater, which hands them to
    // gluProject.
    double model[16], projection[16];
    double clock = 5.5;
};

// The two buffers swap roles at each step. After the swap cur still holds the heights of two steps
// ago, which the update needs as its old value, and prev holds the latest ones and is only read.
void plainRipple(Plain& p) {
    p.toggle = 1 - p.toggle;
    p.cur = p.toggle ? p.a.data() : p.b.data();
    p.prev = p.toggle ? p.b.data() : p.a.data();
    for (int r = 5; r <= 62; ++r)
        for (int k = 5; k <= 62; ++k) {
            const int c = 64 * r + k;
            const float* q = p.prev;
            // Works out as 2q + 0.16 x (sum of neighbour differences) - old, then damped. A lone 1
            // on flat, resting water becomes 0.5 x (4 - 1.28) x 0.975 = 1.326, and each of its
            // four neighbours 0.156.
            p.cur[c] = 0.5 * (0.32 * ((q[c - 64] - q[c]) + (q[c + 1] - q[c]) + (q[c + 64] - q[c]) + (q[c - 1] - q[c])) +
                              4 * q[c]) -
                       p.cur[c];
            p.cur[c] *= 0.975;
        }
    // Separate declarators are evaluated left to right, so the four draws keep their order; as
    // arguments of one call they might not.
    const double r1 = random01(), r2 = random01(), r3 = random01(), r4 = random01();
    const double theta = 2 * M_PI * r1;
    // The offset is at most 25 either way, so the drop and its neighbours lie in rows and columns
    // 6 to 58, inside the 5 to 62 that the sweep updates. Outside it a written value would never
    // fade.
    const int X = static_cast<int>(25 * r2 * std::cos(theta));
    const double Y = 25 * r3 * std::sin(theta) + 32;
    // Signed, from -0.012 to 0.012: a drop can push down or pull up. It replaces the heights below
    // it instead of adding to them.
    const double g = 0.15 * (0.16 * r4 - 0.08);
    const int row = static_cast<int>(Y);
    p.cur[64 * row + X + 32] = g;
    p.cur[64 * row + X + 31] = p.cur[64 * row + X + 33] = 0.5 * g;
    p.cur[64 * (row + 1) + X + 32] = p.cur[64 * (row - 1) + X + 32] = 0.5 * g;
    for (int dr : {1, -1})
        for (int d : {-1, 1}) p.cur[64 * (row + dr) + X + 32 + d] = 0.35 * g;
}

// The wave step has to come first, since the heights take in the fresh cur. The normals need a
// second pass because they read the right and lower neighbours, which must already be updated.
void plainWater(Plain& p) {
    plainRipple(p);
    const double c = p.clock;
    const double A = 12 * std::sin(c) + 32, B = 22 * std::sin(1.4 * c) + 32, C = 12 * std::sin(1.7 * c) + 32;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            const int n = 64 * j + i;
            const double d1 = 0.4 * std::sqrt((i - A) * (i - A) + (j - B) * (j - B));
            const double d2 = 0.55 * std::sqrt((i - C) * (i - C) + (j - C) * (j - C));
            const double w = 0.0025 * std::sin(d1 - 4 * c) + 0.0015 * std::sin(d2 - 5.2 * c);
            // Each height eases a tenth of the way to the swell, then the ripple is added. From 0,
            // with w = 0.004 and cur = 0.01, it gets 0.0004 + 0.0006 = 0.001.
            p.heights[n] += 0.1 * (w - p.heights[n]);
            p.heights[n] += 0.06 * p.cur[n];
            p.vertices[3 * n + 2] = p.heights[n];
        }
    const GLint viewport[4] = {0, 0, 5, 5};
    int normalIndex = 0, texIndex = 0;
    for (int j = 0; j < 62; ++j)
        for (int i = 0; i < 64; ++i) {
            const int n = 64 * j + i;
            normalIndex = 3 * n;
            texIndex = 2 * n;
            const double dx = p.heights[n + 1] - p.heights[n], dy = p.heights[n + 64] - p.heights[n];
            // The constant term keeps both lengths above zero on flat water. Its size sets the
            // steepness: for dx = 0.001 and dy = 0, -dx / lp is about -0.033, while -dx / le is
            // nearly -1.
            const double lp = std::sqrt(dx * dx + dy * dy + 0.03 * 0.03);
            const double le = std::sqrt(dx * dx + dy * dy + 0.00003 * 0.00003);
            double wx, wy, wz;
            gluProject(i / 64.0f - 0.5f, j * 0.016129032f - 0.5f, 0.0, p.model, p.projection, viewport, &wx, &wy, &wz);
            p.normals[++normalIndex] = -dx / le;
            p.normals[++normalIndex] = -dy / le;
            p.normals[++normalIndex] = 0.00003 / le;
            p.texA[++texIndex] = wy + 0.3 * (-dx / lp);
            p.texA[++texIndex] = wx + 0.3 * (-dy / lp);
            // Relies on the two increments just above: texIndex now stands on the second
            // coordinate, so both textures fill the same pair of slots.
            p.texB[texIndex - 1] = i / 64.0 - 0.7 * (-dx / lp);
            p.texB[texIndex] = j / 64.0 - 0.7 * (-dy / lp);
        }
}

void plainJulia(Plain& p, double N) {
    const double kx = 3 * (0.63 - 4 * N * N) + 0.42, ky = 1.4 * std::sin(11 * N) + 0.23;
    for (int j = 2; j < 256; ++j)
        for (int i = 2; i < 256; ++i) {
            double x = -2 + 0.012745098039215686 * (i - 2), y = -1.25 + 0.00980392156862745 * (j - 2);
            int n = 0;
            do {
                // The new x waits in t because the y update still needs the old one.
                const double t = x * x - y * y + kx;
                y = 2 * x * y + ky;
                x = t;
                ++n;
            } while (x * x + y * y < 14 && n < 10);
            // Truncates towards zero and keeps the low byte, so a negative result wraps to a high
            // value: x = -3 gives -1 and then 255, x = 3 gives 1.
            const int low = static_cast<int>(0.5 * x) & 255;
            // Reads the pixels above and to the left, already written in this pass, so the loops
            // must run upwards. Row 1 and column 1 are never written and stay 0. The weights add
            // up to 1, which keeps v within a byte.
            const int b = p.julia[3 * (256 * (j - 1) + i) + 2] + p.julia[3 * (256 * j + i - 1) + 2];
            const std::uint8_t v = static_cast<std::uint8_t>(0.45 * b + 0.1 * low);
            for (int k = 0; k < 3; ++k) p.julia[3 * (256 * j + i) + k] = v;
        }
}

// R repeats every three strands, so the work matches fifteen paths though only three differ. The
// 15 x 30 points fill strands exactly.
void plainStrands(Plain& p) {
    const double c = p.clock;
    int out = 0;
    for (int strand = 0; strand < 15; ++strand) {
        const int R = strand % 3;
        for (int i = 0; i < 30; ++i) {
            const double W = i / 30.0 + 0.2 * R + 0.7, J = 0.3 * R + 1;
            p.strands[out++] = Vec3{4 * W * std::sin(3 * J * c + 10 * W + 0.4 * R),
                                    2.3 * std::sin(3 * J * c + 16 * W + 0.4 * R),
                                    4 * W * std::cos(3 * J * c + 10 * W + 0.4 * R), 1};
        }
    }
}

template <int Part>
void plainPart(benchmark::State& state) {
    auto plain = std::make_unique<Plain>();
    // Supplies the matrices and also seeds the generator, so it must come before the plain ripples
    // for their drops to repeat from run to run.
    auto scene = benchScene();
    for (int k = 0; k < 16; ++k) {
        plain->model[k] = scene->viewMatrix[k];
        plain->projection[k] = scene->projectionMatrix[k];
    }
    for (int i = 0; i < 50; ++i) plainRipple(*plain);
    for (auto _ : state) {
        if (Part == 0) plainRipple(*plain);
        if (Part == 1 || Part == 4) plainWater(*plain);
        if (Part == 2 || Part == 4) plainJulia(*plain, 0.4);
        if (Part == 3 || Part == 4) plainStrands(*plain);
        benchmark::DoNotOptimize(plain->texA.data());
        benchmark::DoNotOptimize(plain->julia.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene1/ripple", scenePart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/ripple", plainPart<0>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene1/water", scenePart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/water", plainPart<1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene1/julia", scenePart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/julia", plainPart<2>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene1/strands", scenePart<3>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/strands", plainPart<3>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("scene1/frame", scenePart<4>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/frame", plainPart<4>)->Unit(benchmark::kMicrosecond);
    // Each row gives a label, then the scene's and the plain benchmark; these names must match the
    // registered ones above.
    return runWithRatios(argc, argv, "scene 1, per frame",
                         {{"ripple", "scene1/ripple", "plain/ripple"},
                          {"water", "scene1/water", "plain/water"},
                          {"julia", "scene1/julia", "plain/julia"},
                          {"strands", "scene1/strands", "plain/strands"},
                          {"frame", "scene1/frame", "plain/frame"}});
}
