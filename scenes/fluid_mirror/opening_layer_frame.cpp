// Scene 2's opening layer, the arithmetic: its fades, the wire model's camera and the
// dust's motion (the garden's leaves move as the dust does). No GL here.
// Sections: fades and camera | dust
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "toolkit/scalar.h"

#include <cmath>

// --- fades and camera ----------------------------------------------------------------------

FluidMirrorScene::OpeningFades FluidMirrorScene::openingFades(double T) {
    OpeningFades f;
    f.k = std::fmin(1.1, 0.4 * std::fmax(0.0, T - 11.0));
    f.wire = clamp01(T - 4.5) - 0.4 * f.k;
    f.spark = clamp01(T - 8.0) - f.k;
    f.corner = clamp01(T - 6.5) - f.k;
    f.beam = std::fmax(0.0, 1.0 - 0.2 * std::fmax(0.0, T - 12.0));
    f.dust = std::fmax(0.0, 1.0 - 0.4 * std::fmax(0.0, T - 14.0));
    return f;
}

// The event number is added to the time, so each new sync event throws the camera to
// another point of its orbit.
FluidMirrorScene::Camera FluidMirrorScene::wireCamera(double clock, double sceneEvent) {
    const double q = clock * clock * clock;
    const double B = 3.0 / (5.0 * q + 1.0);
    const double D = 3.0 / (3.0 * q + 1.0);
    const double C = sceneEvent + clock;
    Camera camera;
    camera.eye = Vec3{std::sin(3.0 * C) * (B + 0.6), std::sin(2.2 * C), std::cos((D + 2.0) * C), 1};
    camera.centre = Vec3{0.0, -B, 0.0, 1};
    camera.up = Vec3{0.0, 1.0, 0.4 * std::sin(2.4 * C), 1};
    return camera;
}

// --- dust ----------------------------------------------------------------------------------

// Dust and leaves rise through the band -1..1 and wrap.
void FluidMirrorScene::moveDust(int index, double rate) {
    Vec3& P = dustPositions[index];
    const Vec3& V = dustVelocities[index];
    const double s = rate * frame.step;
    P.x += V.x * s;
    P.y += V.y * s;
    P.z += V.z * s;
    if (P.y > 1.0) P.y -= 2.0;
}
