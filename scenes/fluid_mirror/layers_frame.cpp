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

// The octagon bounded by the lit texels' reach on s, s + t, t, t - s, -s, -s - t, -t
// and s - t: a lit texel i reaches (i - 0.5) / width .. (i + 1.5) / width under
// bilinear filtering, widened by one texel on each side.
FluidMirrorScene::LitOutline FluidMirrorScene::litOutline(const std::uint8_t* rgb, int width, int height) {
    static constexpr double kDirections[kOutlineCorners][2] = {{1, 0}, {1, 1},  {0, 1},  {-1, 1},
                                                               {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    double reach[kOutlineCorners];
    for (double& r : reach) r = -HUGE_VAL;
    bool lit = false, atBorder = false;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* texel = rgb + 3 * (width * j + i);
            if ((texel[0] | texel[1] | texel[2]) == 0) continue;
            lit = true;
            if (i < 2 || i > width - 3 || j < 2 || j > height - 3) atBorder = true;
            const double s[2] = {(i - 1.5) / width, (i + 2.5) / width};
            const double t[2] = {(j - 1.5) / height, (j + 2.5) / height};
            for (int k = 0; k < kOutlineCorners; ++k)
                for (double cs : s)
                    for (double ct : t) reach[k] = std::fmax(reach[k], kDirections[k][0] * cs + kDirections[k][1] * ct);
        }
    }
    LitOutline outline;
    if (!lit) return outline;
    if (atBorder) {
        const float square[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        outline.corners = 4;
        for (int c = 0; c < 4; ++c) {
            outline.s[c] = square[c][0];
            outline.t[c] = square[c][1];
        }
        return outline;
    }
    // Corner k: where the lines of directions k and k + 1 meet.
    outline.corners = kOutlineCorners;
    for (int k = 0; k < kOutlineCorners; ++k) {
        const double* a = kDirections[k];
        const double* b = kDirections[(k + 1) % kOutlineCorners];
        const double ha = reach[k], hb = reach[(k + 1) % kOutlineCorners];
        const double det = a[0] * b[1] - a[1] * b[0];
        outline.s[k] = static_cast<float>((ha * b[1] - hb * a[1]) / det);
        outline.t[k] = static_cast<float>((a[0] * hb - b[0] * ha) / det);
    }
    return outline;
}

Vec3 FluidMirrorScene::placed(const Vec3& q, const Vec3& at, double degrees, const Vec3& axis, double k) {
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a), d = 1.0 - c;
    const double px = k * q.x, py = k * q.y, pz = k * q.z;
    return Vec3{at.x + (x * x * d + c) * px + (x * y * d - z * s) * py + (x * z * d + y * s) * pz,
                at.y + (y * x * d + z * s) * px + (y * y * d + c) * py + (y * z * d - x * s) * pz,
                at.z + (z * x * d - y * s) * px + (z * y * d + x * s) * py + (z * z * d + c) * pz, 1};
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
