// Scene 3's arithmetic: the surface built once in load, and each frame's ramps,
// camera and ribbon paths. No GL here. Sections: surface | frame | ribbons
#include "scenes/blob_surface/blob_surface_scene.h"

#include "toolkit/blob_field.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- surface -------------------------------------------------------------------------------

namespace {

// The metaball centres, in grid-index units.
constexpr double kCentres[BlobSurfaceScene::kCentreCount][3] = {
    {10, 16, 16}, {23, 11, 18}, {14, 13, 8}, {17, 10, 14}, {4, 23, 22}, {23, 21, 16}, {16, 18, 22},
};

}  // namespace

void BlobSurfaceScene::buildSurface() {
    constexpr int N = kCells;
    iso.setup(N, N, N, -4.0f, 4.0f, -4.0f, 4.0f, -4.0f, 4.0f, 1.0f);
    // Scratch values that are overwritten or never read: only their draws count.
    drawBlobScratch(blobCentres, blobScratch, kCentreCount);
    for (int c = 0; c < kCentreCount; ++c) blobCentres[c] = Vec3{kCentres[c][0], kCentres[c][1], kCentres[c][2], 1};
    clock = 0.0;
    fillBlobField(iso, blobCentres, kCentreCount, 0.35, 0.01235 * 2228.7);
    iso.polygonise();
}

// --- frame ---------------------------------------------------------------------------------

void BlobSurfaceScene::advance(double step, double aux) {
    frameCounter += 1;
    clock += step;
    const double t = clock + 2.0 * aux;
    FrameValues& f = frame;
    f.t = t;
    f.aux = aux;
    f.fadeA = clampTo((t - 13.0) * 0.4, 0.0, 1.0);
    f.shrinkH = clampTo((t - 16.0) * 0.3, 0.0, 1.0);
    const double m = clampTo((t - 9.5) * 0.3, 0.0, 10.0);
    f.shrink = 1.0 / (m * m * m + 1.0);
    f.glowU = 1.0 - clampTo((t - 14.0) * 0.8, 0.0, 1.0);
    f.fadeV = clampTo((t - 16.0) * 0.4, 0.0, 1.0);
    f.grow = clampTo(0.6 * t - 2.0, 0.0, 1.5);
    f.widthL = clampTo(0.6 * t, 0.0, 1.1);
    f.tilt = (1.0 - std::fmin(std::fmax(2.0 * t - 17.0, 0.0) * 0.3, 1.0)) * 0.7;
    // 10 degrees at t = 0, opening to 100 by t = 7.14.
    f.fieldOfView = 100.0 - (std::cos(0.1 * kPi * clampTo(1.4 * t, 0.0, 10.0)) + 1.0) * 45.0;
    const double w = 2.0 * t + 20.0;
    f.eye = Vec3{7.5 * std::sin(0.36 * w), 7.5 * std::cos(0.532 * w), 3.0, 1};
    f.centre = Vec3{3.5 * std::sin(0.32 * w), 3.5 * std::cos(0.4158 * w), 4.0 * std::sin(0.18 * w), 1};
    f.up = Vec3{0.4 * f.tilt * aux, 0.0, 1.0, 1};
}

// The surface appears over the first second and is eaten away from t = 16 on.
int BlobSurfaceScene::trianglesShown() const {
    const double T = iso.triangleCount;
    const double limit = T * clampTo(frame.t, 0.0, 1.0) - T * frame.shrinkH;
    int shown = 0;
    while (shown < iso.triangleCount && shown < limit) ++shown;
    return shown;
}

// --- ribbons -------------------------------------------------------------------------------

void BlobSurfaceScene::buildRibbon(int j) {
    const double t = frame.t;
    const double K = 3.1 * t;
    const double A = 0.16 * j + 1.2;
    const double u = 0.07 * j + 1.2;
    ribbonPath.clear();
    for (int k = 0; k < kRibbonKeys; ++k) {
        ribbonPath.appendKey(0, Vec3{1.4 * std::sin(0.06 * u * k + 0.84 * j + 0.105 * A * K), 0.4 * k - 1.0,
                                     1.4 * std::cos(0.045 * A * k + 0.54 * j + 0.093 * u * K), 1});
        ribbonPath.appendKey(1, Vec3{4.0, 6.0, 3.0, 1});
        ribbonPath.appendKey(2, Vec3{0.0, 1.0, 0.0, 1});
    }
    ribbonPath.keyCount = 20;  // the last two keys are appended but never evaluated
}
