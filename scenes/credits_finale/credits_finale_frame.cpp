// Scene 9's arithmetic: the surface built once in load, and each frame's ramps,
// cameras, card and dot placement and ribbon paths. No GL here.
// Sections: surface | frame | features | ribbons
#include "scenes/credits_finale/credits_finale_scene.h"

#include "toolkit/blob_field.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- surface -------------------------------------------------------------------------------

namespace {

// The metaball centres, in grid-index units (the same seven as the blob surface scene).
constexpr double kCentres[CreditsFinaleScene::kCentreCount][3] = {
    {10, 16, 16}, {23, 11, 18}, {14, 13, 8}, {17, 10, 14}, {4, 23, 22}, {23, 21, 16}, {16, 18, 22},
};

}  // namespace

void CreditsFinaleScene::buildSurface() {
    constexpr int N = kCells;
    iso.setup(N, N, N, -4.0f, 4.0f, -4.0f, 4.0f, -4.0f, 4.0f, 1.0f);
    drawBlobScratch(blobCentres, blobScratch, kCentreCount);  // only the draws count
    for (int c = 0; c < kCentreCount; ++c) blobCentres[c] = Vec3{kCentres[c][0], kCentres[c][1], kCentres[c][2], 1};
    for (int f = 0; f < kDotSide; ++f)
        for (int i = 0; i < kDotSide; ++i)
            dotGrid[kDotSide * f + i] = Vec3{(0.1 * i - 0.5) * 0.5, 0.0, (0.1 * f - 0.5) * 0.5, 1};
    // A softer field than the blob surface scene's: less noise, a fifth of the pull.
    fillBlobField(iso, blobCentres, kCentreCount, 0.3, 0.01235 * 413.1);
    iso.polygonise();
}

// --- frame ---------------------------------------------------------------------------------

void CreditsFinaleScene::advance(double step) {
    frameCounter += 1;
    clock += step;
    const double t = clock;
    FrameValues& f = frame;
    f.step = step;
    f.t = t;
    f.fadeC = clampTo((t - 13.0) * 0.5, 0.0, 1.0);
    f.fadeD = clampTo((t - 13.5) * 0.5, 0.0, 1.0);
    const double thin = 3.0 / (0.8 * t + 1.0) + 0.23;
    f.fogDensity = 0.2 * thin * thin + 0.7 * f.fadeC;
    f.eye = Vec3{16.0 * std::sin(0.3 * t), 16.0 * std::cos(0.3 * t), 3.0 - 0.5 * t, 1};
    f.centre = Vec3{0.0, 0.0, 13.0 - 1.2 * t, 1};
    f.streakK = 1.0 - 1.0 / (t * t + 1.0);
    f.ribbonEye = Vec3{2.0 * std::sin(0.102 * t), 3.0, 2.0 * std::cos(0.102 * t), 1};
    // The bars start off screen and close in; from t = 18 they slide in 0.3 further,
    // meeting at the middle at t = 20.
    const double close = clampTo((t - 18.0) * 0.5, 0.0, 1.0);
    f.barOffset = 1.0 / (6.0 * t * t + 1.0) + 0.6 - 0.3 * close * close;
    f.grainOpacity = 0.8 * (0.4 - 0.4 / (t + 1.0));
    f.grainA = std::fmax(0.5 * std::sin(0.09424777960769379 * t), 0.0) + clampTo((t - 13.0) * 0.2, 0.0, 1.0);
    const double late = std::fmax(t - 4.0, 0.0);
    f.grainB = 1.0 / (0.4 * late * late + 1.0);
    f.dotU = t > 17.0 ? std::fmin(t - 17.0, 3.0) : 0.0;
    const double sink = std::fmax((t - 14.0) * 0.3, 0.0);
    f.lift = sink * sink;
    f.rise = clampTo(t - 18.0, 0.0, 1.0);
    f.fourthBrightness = std::fmin(0.4 * t, 1.0) - clampTo((t - 18.0) * 0.3, 0.0, 1.0);
}

// --- features ------------------------------------------------------------------------------

int CreditsFinaleScene::featureCount(int stride) const {
    const int T = iso.triangleCount;
    if (T < kSurfaceMargin + 1) return 0;
    return (T - kSurfaceMargin + stride - 1) / stride;
}

Vec3 CreditsFinaleScene::triangleCorner(int n) const {
    const float* v = iso.vertices.data() + 6 * iso.triangles[3 * n];
    return Vec3{v[0], v[1], v[2], 1};
}

// The field was built with the axes swapped, so the card goes to (V.z, V.y, V.x).
Vec3 CreditsFinaleScene::cardPosition(int n) const {
    const Vec3& Q = blobCentres[n];
    return Vec3{(Q.z - 16.0) * 0.25, (Q.y - 16.0) * 0.25, (Q.x - 16.0) * 0.25, 1};
}

double CreditsFinaleScene::cardWidth(int n) const { return 1.2 * (0.1 * std::sin(0.5 * n + frame.t) + 1.95); }

double CreditsFinaleScene::dotSize(int k) const { return 0.005 * std::sin(0.7 * k + 2.5 * frame.t) + 0.02 * frame.dotU; }

// --- ribbons -------------------------------------------------------------------------------

namespace {

// Tracks 1 and 2 are fixed; the ribbon only reads track 0.
void appendRibbonKey(SplinePath& path, const Vec3& key) {
    path.appendKey(0, key);
    path.appendKey(1, Vec3{4.0, 6.0, 3.0, 1});
    path.appendKey(2, Vec3{0.0, 1.0, 0.0, 1});
}

}  // namespace

void CreditsFinaleScene::buildFirstFamilyPath(int j) {
    const double t = frame.t;
    const double G = 0.16 * j + 1.2, u = 0.07 * j + 1.2;
    ribbonPath.clear();
    for (int k = 0; k < kRibbonKeys; ++k)
        appendRibbonKey(ribbonPath, Vec3{1.4 * std::sin(0.06 * u * k + 0.105 * G * t + 0.84 * j), 0.4 * k - 1.0,
                                         1.4 * std::cos(0.045 * G * k + 0.093 * u * t + 0.54 * j), 1});
    ribbonPath.keyCount = kRibbonKeyCount;
}

void CreditsFinaleScene::buildThirdFamilyPath(int j) {
    const double t = frame.t;
    const double h = 0.11 * j + 1.2, g = 0.12 * j + 1.2;
    ribbonPath.clear();
    for (int k = 0; k < kRibbonKeys; ++k)
        appendRibbonKey(ribbonPath, Vec3{1.4 * std::sin(0.075 * h * t + 0.11 * g * k + 0.64 * j), 0.4 * k - 1.0,
                                         1.4 * std::cos(0.145 * h * k + 0.063 * g * t + 0.54 * j), 1});
    ribbonPath.keyCount = kRibbonKeyCount;
}

void CreditsFinaleScene::buildFourthFamilyPath(int j) {
    const double t = frame.t;
    const double h = 0.11 * j + 1.2, g = 0.12 * j + 1.2;
    const double X = frame.rise;
    ribbonPath.clear();
    for (int k = 0; k < kRibbonKeys; ++k)
        appendRibbonKey(ribbonPath,
                        Vec3{1.5 * std::sin(0.11 * g * k + 0.085 * h * t + 0.64 * j), 0.145 * k - 0.3 + 0.3 * X,
                             1.5 * std::cos(0.145 * h * k + 0.0714 * g * t + 0.54 * j), 1});
    ribbonPath.keyCount = kRibbonKeyCount;
}
