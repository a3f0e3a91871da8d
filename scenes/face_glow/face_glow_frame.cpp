// Scene 4's arithmetic: load's layout and tile order, the fades, the blobs' drift, the
// spark ring and where the dissolve tiles go. No GL here.
// Sections: load | fades | blobs and sparks | tiles
#include "scenes/face_glow/face_glow_scene.h"

#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- load ----------------------------------------------------------------------------------

void FaceGlowScene::layOut() {
    for (int i = 0; i < kSparkSlots; ++i) {
        const double r1 = random01(), r2 = random01(), r3 = random01(), r4 = random01();
        sparkPos[i] = Vec3{kTwoPi * r3, 0.4 * r2 + 1.0, (0.5 - r1) * 2.0, 1};
        sparkSpeed[i] = Vec3{0.6 * r4 + 0.7, 0.0, 0.0, 1};
    }
    for (int i = 0; i < kBlobSlots; ++i) {
        const double r1 = random01(), r2 = random01(), r3 = random01();
        const double r4 = random01(), r5 = random01(), r6 = random01();
        blobPos[i] = Vec3{(r3 - 0.5) * 1.5, (r2 - 0.5) * 1.5, 32.0 * r1, 1};
        blobVel[i] = Vec3{1.5 * ((r6 - 0.5) * 1.4), 1.5 * ((r5 - 0.5) * 1.4), 1.5 * (0.9 * r4 + 0.3), 1};
    }
    sceneTime = 0.0;
    // A permutation: each j goes to the first free entry the raw draws hit. This ends
    // because the generator's low bits run through every residue.
    bool taken[kTiles] = {};
    for (int j = 0; j < kTiles; ++j) {
        int p = randomInt() % kTiles;
        while (taken[p]) p = randomInt() % kTiles;
        taken[p] = true;
        tileOrder[p] = j;
    }
}

// --- fades ---------------------------------------------------------------------------------

FaceGlowScene::Fades FaceGlowScene::fadesAt(double T) {
    Fades f;
    f.C = std::fmax(0.0, T - 1.0);
    f.B = std::fmax(0.0, T - 6.0);
    f.f1 = 1.0 - 1.0 / (0.12 * f.C * f.C + 1.0);
    f.f2 = 1.0 - 1.0 / (0.8 * f.C * f.C + 1.0);
    f.f3 = 1.0 - 1.0 / (0.3 * f.B * f.B + 1.0);
    f.K = clampTo((f.C - 12.5) * 0.25, 0.0, 3.0);
    const double g = clampTo((f.C - 14.0) * 0.7, 0.0, 1.0);
    f.G = g * g;
    f.U = clampTo((f.C - 15.0) * 1.5, 0.0, 1.0) * f.G;
    return f;
}

// --- blobs and sparks ----------------------------------------------------------------------

void FaceGlowScene::moveBlobs(double step) {
    for (int i = 0; i < kBlobsDrawn; ++i) {
        double& x = blobPos[i].x;
        x += step * blobVel[i].x * 0.44;
        if (x > 1.5) x -= 3.0;
        if (x < -1.5) x += 3.0;
    }
}

void FaceGlowScene::moveSpark(int i, double step, const Vec3& eye, Vec3* Q, Vec3* A, Vec3* D, double* k) {
    Vec3& P = sparkPos[i];
    P.x += sparkSpeed[i].x * step * 0.15;
    const double r = 1.3 * P.y;
    *Q = Vec3{r * std::sin(P.x), P.z, r * std::cos(P.x), 1};
    const double s = std::sin(0.1 * i + 2.4 * sceneTime);
    *k = s * s * s * s + 0.3;
    const Vec3 q2{1.2 * Q->x, 1.2 * Q->y, 1.2 * Q->z, 1};
    *D = Vec3{q2.x - 0.0825 * (eye.x - q2.x), q2.y - 0.0825 * (eye.y - q2.y) + 0.4, q2.z - 0.0825 * (eye.z - q2.z), 1};
    *A = Vec3{Q->x - 1.6 * (D->x - Q->x), Q->y - 1.6 * (D->y - Q->y), Q->z - 1.6 * (D->z - Q->z), 1};
}

// --- tiles ---------------------------------------------------------------------------------

// A 16 x 16 grid of tiles 0.0556 apart, column t div 16 and row t mod 16, around the centre.
Vec3 FaceGlowScene::tileOffset(int tile) {
    constexpr double kPitch = 0.055638394943582664;
    return Vec3{(tile / 16 - 8) * kPitch, (tile % 16 - 8) * kPitch, 0.0, 1};
}
