// Scene 1's per-frame arithmetic outside the water and the strands: the clock and
// the values it drives, the camera, and the Julia image. No GL here.
// Sections: clock | camera | Julia image
#include "scenes/lake/lake_scene.h"

#include "toolkit/scalar.h"

#include <cmath>
#include <cstdint>

// --- clock ---------------------------------------------------------------------------------

void LakeScene::advanceClock(double* step, int eventNumber) {
    *step *= 0.2;  // the scene runs at a fifth; the caller's variable is scaled too
    clock += *step;
    const double c = clock;
    const double T = 5.0 * c;
    frame.step = *step;
    frame.T = T;
    frame.faceScale = clamp01(T - 16.0);
    frame.faceRise = 1.0 - 1.0 / (1.0 + 20.0 * clamp01(0.08 * (T - 18.0)));
    frame.lightningLevel = clamp01(T - 21.5);
    frame.tilt = clamp01(0.1 * (T - 11.0));
    cameraFor(c, frame.tilt, eventNumber, &frame.eye, &frame.centre, &frame.up);
}

// --- camera --------------------------------------------------------------------------------

// A circle that tightens and sinks as the scene goes on, looking at a wandering centre;
// events 1, 2 and 3 cut to fixed views of the origin for as long as they last.
void LakeScene::cameraFor(double c, double tilt, int eventNumber, Vec3* eye, Vec3* centre, Vec3* up) {
    const double R1 = 5.0 - 3.0 / (0.3 * c + 1.0);
    const double H = 10.0 / (c + 1.0) + 2.0;
    const double F = 2.0 / (2.0 * c + 1.0) + 1.0;
    *eye = Vec3{R1 * std::sin(1.1 * c * F), R1 * std::cos(1.1 * c * F), H, 1};
    *centre = Vec3{3.0 * std::sin(1.1 * 3.5 * c), 3.0 * std::sin(1.1 * c), 3.0 * std::cos(1.1 * 4.1 * c), 1};
    const double roll = 1.1 * 1.2 * c;
    *up = Vec3{0.0, 1.0 + tilt * std::sin(roll), std::cos(roll) + tilt * (1.0 - std::cos(roll)), 1};
    const Vec3 origin{0.0, 0.0, 0.0, 1};
    switch (eventNumber) {
        case 3:
            *eye = Vec3{2.1 * std::sin(2.0 * c), 2.1 * std::cos(2.0 * c), 3.5, 1};
            *centre = origin;
            *up = Vec3{0.0, 0.3 * std::cos(c), 1.0 + 0.3 * std::sin(c), 1};
            break;
        case 1:
            *eye = Vec3{2.1 * std::sin(3.0 * c), 2.1 * std::cos(3.0 * c), -3.0, 1};
            *centre = origin;
            *up = Vec3{0.0, 0.3 * std::cos(c), 1.0 + 0.3 * std::sin(c), 1};
            break;
        case 2:
            *eye = Vec3{0.5 * std::sin(c), 0.5 * std::cos(c), 3.15, 1};
            *centre = origin;
            *up = Vec3{0.0, 0.1 * std::cos(c), 0.1 * std::sin(c) - 1.0, 1};
            break;
        default:
            break;
    }
}

// --- Julia image ---------------------------------------------------------------------------

// Each pixel averages its lower and left neighbours (already rewritten this frame) and
// adds a tenth of the low byte of the escaped point's x, so the set smears up and right.
void LakeScene::computeJulia(double N) {
    const double kx = 3.0 * (0.63 - 4.0 * N * N) + 0.42;
    const double ky = 1.4 * std::sin(11.0 * N) + 0.23;
    constexpr int kRow = kJuliaSize * 3;
    for (int j = 2; j < kJuliaSize; ++j) {
        for (int i = 2; i < kJuliaSize; ++i) {
            double x = -2.0 + 0.012745098039215686 * (i - 2);
            double y = -1.25 + 0.00980392156862745 * (j - 2);
            int n = 0;
            do {
                const double nextX = x * x - y * y + kx;
                y = 2.0 * x * y + ky;
                x = nextX;
                ++n;
            } while (x * x + y * y < 14.0 && n < 10);
            const std::int32_t whole = static_cast<std::int32_t>(0.5 * x);  // converting truncates
            const int low = static_cast<int>(static_cast<std::uint32_t>(whole) & 0xFFu);
            std::uint8_t* pixel = juliaPixels + j * kRow + 3 * i;
            const int below = pixel[2 - kRow];
            const int left = pixel[2 - 3];
            const std::uint8_t v = static_cast<std::uint8_t>(static_cast<int>(0.45 * (below + left) + 0.1 * low));
            pixel[0] = pixel[1] = pixel[2] = v;
        }
    }
}
