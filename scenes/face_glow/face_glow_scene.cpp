// Scene 4, the face glow: load and the frame; the arithmetic is in face_glow_frame.cpp.
// Sections, in the order a frame runs:
//   load | render | offscreen pattern | face layers | spark ring | tint | dissolve
#include "scenes/face_glow/face_glow_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


void camera(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy, double uz) {
    glLoadIdentity();
    gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
}

}  // namespace

// --- load ----------------------------------------------------------------------------------

void FaceGlowScene::setClock(double* value) { clock = *value; }

void FaceGlowScene::load(AssetBank* bank) {
    bank->loadTexture("textures/blobortest.jpg", kBlobTexture);
    bank->loadTexture("textures/32c.jpg", kPatternTexture);
    bank->loadTexture("textures/face2.jpg", kFaceTexture);
    bank->loadTexture("textures/face2blur.jpg", kHaloTexture);
    bank->loadTexture("textures/hline.jpg", kLineTexture);
    bank->loadTexture("textures/mask2.jpg", kSparkTexture);
    sprites.reserve(kTiles);
    streaks.reserve(kSparksDrawn * kStreakPieces);
    layOut();
}

// --- render --------------------------------------------------------------------------------

void FaceGlowScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    if (info->masterLevel < 0.001) return;
    const double s = *step;
    sceneTime += s;
    const Fades fades = fadesAt(sceneTime);

    if (fades.C > 0.0) {
        beginOffscreen(offscreen);
        drawPattern(s, bank);
        endOffscreen(offscreen);
    }

    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    loadPerspective(90.0, 1.0, 0.1, 60.0);
    if (fades.C > 0.0) drawFaceLayers(fades, bank);
    drawSparkRing(s, bank);
    if (fades.G > 0.01) drawTint(fades, bank);
    if (fades.U > 0.01) drawDissolve(fades);
    glFlush();
}

// --- offscreen pattern ---------------------------------------------------------------------

// Nine blobs drifting sideways, twice each, into a 32x32 picture.
void FaceGlowScene::drawPattern(double step, AssetBank* bank) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, kPatternSize, kPatternSize);
    // From the identity both times: this context keeps its matrices from frame to frame.
    loadPerspective(60.0, 1.0, 0.01, 120.0);
    camera(0.0, 0.0, 1.5, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    moveBlobs(step);
    sprites.begin();
    for (int i = 0; i < kBlobsDrawn; ++i)
        for (double reach : {0.5, 0.9})
            sprites.addFacing(reach * blobPos[i].x, reach * blobPos[i].y, 0.0, 0.175, 0.175, {1.0, 1.0, 1.0});
    sprites.draw();
    copyToTexture(bank->textureName(kPatternTexture), kPatternSize, kPatternSize);
}

// --- face layers ---------------------------------------------------------------------------

// One screen-facing quad of the face layers; its model-view is kept for the tests.
// A quad that changes no pixel leaves its matrix all the same: the next layers
// compose with it.
void FaceGlowScene::faceQuad(int which, double angle, double sx, double sy, bool changesPixels) {
    glGetFloatv(GL_MODELVIEW_MATRIX, faceQuadMatrices[which]);
    if (changesPixels) drawFacingQuad(angle, sx, sy);
    else placeFacingQuad(angle, sx, sy);
}

// No push or pop between the layers: each translation composes with what the quad
// before left (rotation reset, depth flattened), so the pattern lies on the face, the
// copy drifts beside it and the halo surrounds the copy.
void FaceGlowScene::drawFaceLayers(const Fades& fades, AssetBank* bank) {
    const double T = sceneTime;
    glDisable(GL_FOG);
    camera(0.0, 1.0, 0.0, 0.0, 0.0, 0.13 * std::sin(0.2 * T), 0.0, 0.0, 1.0);

    // The face, rising.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFaceTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glTranslated(0.0, 0.0, 0.07 * T - 0.3);
    glColor4d(1.0, 1.0, 1.0, 1.0);
    faceQuad(0, 0.0, 1.5, 1.2);
    glDisable(GL_DEPTH_TEST);

    // The pattern multiplies what lies beneath, less and less.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPatternTexture));
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glColor4d(fades.f1, fades.f1, fades.f1, 0.0);
    glTranslated(0.0, 0.0, 0.05 * T);
    faceQuad(1, 0.0, 1.1, 2.2);

    // The drifting copy.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFaceTexture));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslated(0.0806 * T - 0.9, 0.0, 0.05);
    glColor4d(1.0, 1.0, 1.0, 0.5 * fades.f3);
    glScaled(0.6, 0.6, 0.6);
    faceQuad(2, 0.0, 1.53, 1.089, fades.f3 > 0.0);  // until T 6 it is fully transparent

    // The halo, twice, growing.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kHaloTexture));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const double K = fades.K;
    if (K > 0.01) {
        const double a = 0.65 * K * fades.f3;
        for (int n = 1; n <= 2; ++n) {
            const double z = 1.0 + 0.16 * n * K;
            glTranslated(0.0, 0.0, -0.0378 * T);
            glColor4d(1.0, 1.0, 1.0, a);
            faceQuad(2 + n, 0.0, 1.17 * z, 1.98 * z);
        }
    }

    // Four glows of the pattern, turning in turn either way.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPatternTexture));
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4d(0.095 * fades.f2, 0.1 * fades.f2, 0.1 * fades.f2, 1.0);
    for (int n = 0; n < 4; ++n) {
        glTranslated((std::sin(0.43 * T) + 1.0) * 0.1, 0.1 * n + 0.5, 0.0);
        const double sigma = n % 2 == 0 ? -1.0 : 1.0;
        faceQuad(5 + n, sigma * 5.0 * T + 60.0 * n + 90.0, 1.0, 1.0);
    }

    // Three glowing lines, each placed from the line camera.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kLineTexture));
    glColor3d(0.04 * fades.f1, 0.1 * fades.f1, 0.14 * fades.f1);
    camera(0.0, 1.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glTranslated(0.0, 0.0, 0.1 * std::sin(0.4 * T) + 0.65);
    faceQuad(9, 0.0, 1.2, 0.04 * std::sin(0.7 * T) + 0.15);
    camera(0.0, 1.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glTranslated(0.0, 0.0, 0.1 * std::sin(0.34 * T) - 0.2);
    faceQuad(10, 0.0, 1.2, 0.04 * std::cos(0.53 * T) + 0.15);
    camera(0.0, 1.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glTranslated(0.6 - 0.04 * T, 0.0, 0.14);
    faceQuad(11, 90.0, 0.15, 0.07 * std::sin(0.7 * T) + 1.2);
}

// --- spark ring ----------------------------------------------------------------------------

// 219 sparks with streaks on a ring that turns and sinks, in dense fog. Everything is
// added, so the sprites go first as one array and the streaks after as another; those
// the fog turns wholly black add nothing and are left out. A sprite faces the screen,
// so the fog is one factor over it: folded into its colour, the sprites are drawn with
// fog off. A streak runs into the fog: in two pieces along it, it takes the fog at
// their corners, also drawn with fog off (within the picture tolerance, not exact).
void FaceGlowScene::drawSparkRing(double step, AssetBank* bank) {
    const double T = sceneTime;
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_DENSITY, 0.53f);  // left set for what follows; the ring folds it in and draws with fog off
    glDisable(GL_FOG);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSparkTexture));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    const Vec3 E{0.0, 1.0 - 0.15 * T, 2.0, 1};
    camera(E.x, E.y, E.z, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    const double b = 0.7 * clampTo(T / 2.0, 0.0, 1.0);
    const double halfWidth = 0.28;
    const FogBlackout fog(0.53);
    sprites.begin();
    sprites.foldBlackFog(0.53);
    streaks.begin();
    streaks.foldBlackFog(0.53);
    double k = 0.0;
    for (int i = 0; i < kSparksDrawn; ++i) {
        Vec3 Q, A, D;
        moveSpark(i, step, E, &Q, &A, &D, &k);
        if (!fog.hides(Q))
            sprites.addFacingTurned(Q.x, Q.y, Q.z, 20.0 * i + 50.0 * T, 0.11, 0.11, {0.3 * b, 0.6 * b, b});
        if (!fog.hidesBeam(A, D, halfWidth))
            streaks.addBeamInPieces(E, A, D, halfWidth, kStreakPieces, {0.3 * k * b, 0.7 * k * b, k * b});
    }
    sprites.draw();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    streaks.draw();
    // The colour and texture coordinate the last streak leaves, drawn or not.
    glColor3d(0.3 * k * b, 0.7 * k * b, k * b);
    glTexCoord2f(0.0f, 1.0f);
}

// --- tint ----------------------------------------------------------------------------------

void FaceGlowScene::drawTint(const Fades& fades, AssetBank* bank) {
    const double G = fades.G;
    loadPerspective(45.0, 1.0, 0.1, 60.0);
    camera(0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDisable(GL_TEXTURE_2D);
    glColor4d(1.13 - 2.0 * G, 1.3 - G, 1.2 - G, 1.0);
    drawFacingQuad(0.0, 5.0, 5.0);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3d(0.0, 0.2 * G, 0.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPatternTexture));
    drawFacingQuad(0.0, 1.1, 2.2);
    const double opacity = 0.65 * G;
    drawFilmGrain(0.0, &opacity, bank);
}

// --- dissolve ------------------------------------------------------------------------------

// The picture goes to black tile by tile in the load's random order, then all at once.
void FaceGlowScene::drawDissolve(const Fades& fades) {
    loadPerspective(45.0, 1.0, 0.1, 60.0);
    camera(0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glDisable(GL_TEXTURE_2D);
    const double V = clamp01(fades.U);
    // One array, in the same order: every tile darkens by the same factor.
    sprites.begin();
    for (int n = 0; n < kTiles * V; ++n) {
        const Vec3 at = tileOffset(tileOrder[n]);
        sprites.addFacing(at.x, at.y, at.z, 0.02782, 0.02782, {V, V, V});
    }
    sprites.draw();
    glColor3d(V, V, V);
    drawFacingQuad(0.0, 10.0, 10.0);
}
