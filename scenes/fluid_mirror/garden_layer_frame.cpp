// Scene 2's garden layer, the arithmetic: its fades, the flower's camera and a leaf's
// corners turned about its own axis. No GL here. Sections: fades and camera | leaves
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "toolkit/scalar.h"

#include <cmath>

// --- fades and camera ----------------------------------------------------------------------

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

// --- leaves --------------------------------------------------------------------------------

Vec3 FluidMirrorScene::placed(const Vec3& q, const Vec3& at, double degrees, const Vec3& axis, double k) {
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a), d = 1.0 - c;
    const double px = k * q.x, py = k * q.y, pz = k * q.z;
    return Vec3{at.x + (x * x * d + c) * px + (x * y * d - z * s) * py + (x * z * d + y * s) * pz,
                at.y + (y * x * d + z * s) * px + (y * y * d + c) * py + (y * z * d - x * s) * pz,
                at.z + (z * x * d - y * s) * px + (z * y * d + x * s) * py + (z * z * d + c) * pz, 1};
}
