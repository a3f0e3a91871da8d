// Scene 4's per-frame CPU work beside a plain version run in the same process; the
// closing table gives the ratio scene / plain (below 1 = faster than plain).
//
//   ring   the 219 sparks' motion, positions and streak ends, and the nine blobs
#include "scenes/face_glow/face_glow_scene.h"

#include "../support/ratio_reporter.h"
#include "toolkit/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Both runs move nine blobs and 219 sparks by a fixed step of 0.016 and add parts of the streak
// ends and brightness into a sum, which DoNotOptimize keeps alive. Setup from seed 1 stays outside
// the timed loops. Positions carry over between iterations, while the time used for the eye and
// the flicker is set to 9 beforehand.
void sceneRing(benchmark::State& state) {
    auto scene = std::make_unique<FaceGlowScene>();
    seedRandom(1);
    scene->layOut();
    scene->sceneTime = 9.0;
    // The ring's camera position at time 9, so y is 1 - 1.35 = -0.35.
    const Vec3 E{0.0, 1.0 - 0.15 * 9.0, 2.0, 1};
    double sum = 0.0;
    for (auto _ : state) {
        scene->moveBlobs(0.016);
        for (int i = 0; i < FaceGlowScene::kSparksDrawn; ++i) {
            Vec3 Q, A, D;
            double k;
            scene->moveSpark(i, 0.016, E, &Q, &A, &D, &k);
            sum += A.x + D.y + k;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void plainRing(benchmark::State& state) {
    std::vector<Vec3> pos(300), speed(300), blobs(100), vel(100);
    seedRandom(1);
    for (int i = 0; i < 300; ++i) {
        // The four draws are named first because they are used out of order. A spark is stored as
        // angle, radius factor (1 to 1.4) and height (-1 to 1), not as a point.
        const double r1 = random01(), r2 = random01(), r3 = random01(), r4 = random01();
        pos[i] = Vec3{2 * M_PI * r3, 0.4 * r2 + 1, (0.5 - r1) * 2, 1};
        speed[i] = Vec3{0.6 * r4 + 0.7, 0, 0, 1};
    }
    for (int i = 0; i < 100; ++i) vel[i] = Vec3{0.5, 0, 0, 1};
    const double T = 9.0;
    const Vec3 E{0.0, 1.0 - 0.15 * T, 2.0, 1};
    double sum = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            blobs[i].x += 0.016 * vel[i].x * 0.44;
            // Wraps into a band 3 wide: 1.502 becomes -1.498. One correction is enough because a
            // step is only 0.00352.
            if (blobs[i].x > 1.5) blobs[i].x -= 3;
            if (blobs[i].x < -1.5) blobs[i].x += 3;
        }
        for (int i = 0; i < 219; ++i) {
            pos[i].x += speed[i].x * 0.016 * 0.15;
            // Turns angle, radius and height into a point; the angle may grow without wrapping,
            // since sine and cosine are periodic.
            const double r = 1.3 * pos[i].y;
            const Vec3 Q{r * std::sin(pos[i].x), pos[i].z, r * std::cos(pos[i].x), 1};
            const double k = std::pow(std::sin(0.1 * i + 2.4 * T), 4) + 0.3;
            // D is 1.2 Q pushed away from E by 0.0825 of their distance, then raised 0.4. With Q.x
            // = 1 and E.x = 0, D.x is 1.299.
            const Vec3 D{1.2 * Q.x - 0.0825 * (E.x - 1.2 * Q.x), 1.2 * Q.y - 0.0825 * (E.y - 1.2 * Q.y) + 0.4,
                         1.2 * Q.z - 0.0825 * (E.z - 1.2 * Q.z), 1};
            // A lies on the other side of Q, 1.6 times as far away as D; in that example A.x = 1 -
            // 1.6 x 0.299 = 0.5216.
            const Vec3 A{Q.x - 1.6 * (D.x - Q.x), Q.y - 1.6 * (D.y - Q.y), Q.z - 1.6 * (D.z - Q.z), 1};
            sum += A.x + D.y + k;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scene4/ring", sceneRing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain/ring", plainRing)->Unit(benchmark::kMicrosecond);
    return runWithRatios(argc, argv, "scene 4, per frame", {{"ring", "scene4/ring", "plain/ring"}});
}
