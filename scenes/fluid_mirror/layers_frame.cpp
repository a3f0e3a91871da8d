// Scene 2's two offscreen layers, the arithmetic: fades, cameras and the motion of
// the dust and the leaves. No GL here. Sections: opening layer | garden layer
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "toolkit/scalar.h"

#include <cmath>

// --- opening layer -------------------------------------------------------------------------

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

// --- garden layer --------------------------------------------------------------------------

FluidMirrorScene::GardenFades FluidMirrorScene::gardenFades(double u) {
    const double U = 4.0 * u;
    GardenFades f;
    f.glow = std::fmax(0.0, U - 0.5);
    f.leaf = std::fmin(1.0, 0.3 * std::fmax(0.0, U - 5.0));
    f.trail = std::fmin(1.0, std::fmax(0.0, U - 9.5));
    return f;
}

// Circles close to the flower until U = 13, then rises; backs away from U = 23.
FluidMirrorScene::Camera FluidMirrorScene::flowerCamera(double u) {
    const double U = 4.0 * u;
    const double v = std::fmax(0.0, U - 13.0);
    const double K = std::fmax(0.0, v - 10.0);
    const double p = 1.0 / (v * v + 1.0);
    const double s = 0.6 * K * K;
    const double rho = 0.76 - 0.2 * s;
    Camera camera;
    camera.eye = Vec3{rho * std::sin(u), rho * std::cos(u), 0.3 * s + p, 1};
    camera.centre = Vec3{-0.34 * std::cos(1.6 * v), 0.0, s + p + 0.4, 1};
    camera.up = Vec3{0.0, 0.0, 1.0, 1};
    return camera;
}
