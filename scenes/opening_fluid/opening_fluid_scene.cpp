// Scene 0, the opening fluid: load and the GL half of a frame (the arithmetic is in
// opening_fluid_frame.cpp). Sections, in the order a frame runs:
//   textures and small drawing pieces
//   load
//   offscreen picture
//   capture and filters
//   window: glows, title, zoom layers, starburst, second glows, logo fade,
//           black fade, grain and letterbox, ribbons
//   render
#include "scenes/opening_fluid/opening_fluid_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/filters.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>
#include <initializer_list>

// --- textures and small drawing pieces ------------------------------------------------

namespace {


using S = OpeningFluidScene;

struct TextureFile {
    int id;
    const char* path;
};

// Load order matters: it fixes the GL names.
constexpr TextureFile kTextureFiles[] = {
    {S::kSheetTexture, "textures/envmap3a.jpg"},
    {S::kGlowTexture, "textures/blobor.jpg"},
    {S::kSmearTexture, "textures/256c.jpg"},  // only gives the capture its 256x256 size
    {S::kBlurTexture, "textures/256c.jpg"},
    {S::kSlopeTexture, "textures/slopegr.jpg"},
    {S::kTitleTexture, "textures/vesor3.jpg"},
    {S::kTrailTexture, "textures/vesor4.jpg"},
    {S::kCaptionTexture, "textures/asm1.jpg"},
    {S::kLogoTexture, "textures/orq1.jpg"},
    {S::kStarburstTexture, "textures/starburst.jpg"},
};

void grey(double level) {
    glColor3d(level, level, level);
}

// The unit quad lit from left to right: grey `left` on its left corners, `right` on its right ones.
void unitQuadShaded(double left, double right) {
    glBegin(GL_QUADS);
    grey(left);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    grey(right);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    grey(left);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

// The backdrop both halves start from: black, well beyond the view, just behind the sheet.
// Black needs no texture, and sampling one over the whole view costs a full pass.
void blackBackdrop(double m) {
    glDisable(GL_TEXTURE_2D);
    glScalef(1.15f, 1.15f, 1.15f);
    glTranslated(0.0, 0.0, 0.04 * m);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-10.0f, -10.0f, -0.01f);
    glVertex3f(10.0f, -10.0f, -0.01f);
    glVertex3f(10.0f, 10.0f, -0.01f);
    glVertex3f(-10.0f, 10.0f, -0.01f);
    glEnd();
}

// The camera both halves look through: 0.6 in front of the sheet.
void sheetCamera() {
    loadPerspective(80.0, 1.0, 0.1, 60.0);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void bind(AssetBank* bank, int id) {
    glBindTexture(GL_TEXTURE_2D, bank->textureName(id));
}

}  // namespace

// --- load ------------------------------------------------------------------------------

void OpeningFluidScene::setClock(double* value) { clock = *value; }

void OpeningFluidScene::load(AssetBank* bank) {
    for (const TextureFile& file : kTextureFiles) bank->loadTexture(file.path, file.id);
    zoomLayers.prepare(kZoomLayers, 1);

    revealClock = -2.6;
    sceneTime = 0.0;
    revealTime = 0.0;
    frame = FrameValues();
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid; ++c) {
            float* vertex = sheetVertices + 3 * (kGrid * r + c);
            vertex[0] = static_cast<float>(c - 32) / 64.0f;
            vertex[1] = static_cast<float>(r - 32) / 64.0f;
            vertex[2] = 0.0f;
        }
    }
    // Two triangles per quad, quads row by row; only the first 3840 quads are drawn.
    std::uint32_t* index = sheetIndices;
    for (int r = 0; r < kGrid - 1; ++r) {
        for (int c = 0; c < kGrid - 1; ++c) {
            const std::uint32_t vertex = static_cast<std::uint32_t>(kGrid * r + c);
            const std::uint32_t triangles[6] = {vertex, vertex + 1, vertex + 64, vertex + 1, vertex + 65, vertex + 64};
            for (std::uint32_t i : triangles) *index++ = i;
        }
    }
    for (float& t : sheetTexCoords) t = 0.0f;
    for (int k = 0; k < kCells; ++k) u[k] = v[k] = uPrev[k] = vPrev[k] = 0.0f;
    for (int i = 0; i < kImageBytes; ++i) captureImage[i] = workImage[i] = 0;

    for (int i = 0; i < kUnusedLoadDraws; ++i) random01();  // drawn and never used; the sequence depends on them
    for (int set = 0; set < 2; ++set) {
        Vec3* pos = set == 0 ? glowPos1 : glowPos2;
        Vec3* param = set == 0 ? glowParam1 : glowParam2;
        for (int i = 0; i < kGlowCount; ++i) {
            const double a = random01();
            const double b = random01();
            const double c = random01();
            pos[i] = Vec3{c - 0.5, (b - 0.5) * 0.12, a * 0.8 - 0.4, 1};
            const double d = random01();
            const double e = random01();
            const double f = random01();
            // Set 2 drifts one way only: its x is not centred.
            param[i] = Vec3{set == 0 ? f - 0.5 : f, e - 0.5, d - 0.5, 1};
        }
    }

    // The ribbon path is rebuilt every frame; room for its keys is made here.
    for (auto& track : ribbonPath.tracks) track.reserve(kRibbonKeys);
}

// --- offscreen picture -------------------------------------------------------------------

void OpeningFluidScene::drawOffscreen(AssetBank* bank) {
    const double s = frame.s, T = sceneTime, L = revealTime;
    const double g = frame.g, l = frame.l;

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    blackBackdrop(frame.m);

    glScalef(1.15f, 1.15f, 1.15f);
    glEnable(GL_TEXTURE_2D);
    bind(bank, kSheetTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDrawElements(GL_TRIANGLES, kSheetIndicesDrawn, GL_UNSIGNED_INT, sheetIndices);

    // Glow sprites pulse in and out; they drift sideways and keep the drift.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    bind(bank, kGlowTexture);
    glDisable(GL_LIGHTING);
    for (int i = 0; i < kGlowsDrawn; ++i) {
        const Vec3& P = glowParam1[i];
        Vec3& Q = glowPos1[i];
        const double a = clamp01(std::sin(4.0 * L + kTwoPi * P.z));
        const double f = g * l * std::fmin(2.6 * a * a * a * a, 1.0);
        glColor3d(f + 0.15, f + 0.25, f + 0.2);
        Q.x += s * P.x * 0.42;
        glPushMatrix();
        glTranslated(-0.1 - 0.6 * Q.x, 2.5 * Q.y, 0.9 * Q.z);
        drawFacingQuadScaled(0.08, 0.06);
        glPopMatrix();
    }

    // The caption grows in and flickers once bright.
    double b = std::fmax(0.0, 0.3 * L - 0.3);
    if (random01() * 0.1 + 0.5 < b) b = random01() * 0.1 + 0.5;
    grey(b * l * g);
    glLoadIdentity();
    glTranslated(0.06 * L - 0.3, -0.06, -0.9);
    glScaled(0.031 * L + 0.28, 0.039599999999999996, 0.0);
    bind(bank, kCaptionTexture);
    if (b * l * g > 0.0) drawUnitQuad();  // black adds nothing

    // Before the reveal, the group logo, three times over for strength.
    if (L < 0.5) {
        for (int i = 0; i < 3; ++i) {
            grey(1.0 - g);
            glLoadIdentity();
            glTranslated(0.15 - 0.025 * T - 0.17, -0.036, -0.9);
            glScaled(0.63, 0.0675, 0.0);
            glScaled(0.8, 0.8, 0.8);
            glBlendFunc(GL_ONE, GL_ONE);
            bind(bank, kLogoTexture);
            drawUnitQuad();
        }
    }
}

// --- capture and filters -----------------------------------------------------------------

void OpeningFluidScene::captureAndFilter(AssetBank* bank) {
    readPixelsRGB(bank->textureName(kSmearTexture), kImageSize, kImageSize, captureImage);
    starBlur256(captureImage, workImage, 0);
    uploadTextureRGB(bank->textureName(kBlurTexture), kImageSize, kImageSize, workImage);
    smear(workImage);
    fillPosterTable();
    if (frame.h > 0.01) remapThroughTable(workImage, posterTable);
    uploadTextureRGB(bank->textureName(kSmearTexture), kImageSize, kImageSize, workImage);
}

// --- window: glows -------------------------------------------------------------------------

void OpeningFluidScene::drawWindowGlows(AssetBank* bank) {
    const double s = frame.s, L = revealTime, g = frame.g;
    glEnable(GL_TEXTURE_2D);
    bind(bank, kGlowTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int i = 0; i < kGlowsDrawn; ++i) {
        const Vec3& P = glowParam1[i];
        Vec3& Q = glowPos1[i];
        const double a = clamp01(std::sin(3.0 * L + kTwoPi * P.z));
        const double a2 = a * a, a4 = a2 * a2;
        const double f = std::fmin(2.4 * a4 * a4 * g, 1.0);
        glColor3d(f + 0.05, 0.6 * f + 0.08, 0.35 * f);
        Q.x += s * P.x * 0.08;
        glPushMatrix();
        glTranslated(0.7 * Q.x - 0.1, 1.2 * Q.y, 0.6 * Q.z);
        drawFacingQuadScaled(0.13, 0.13);
        glPopMatrix();
    }
}

// --- window: title, caption, darkening strip -----------------------------------------------

void OpeningFluidScene::drawTitle(AssetBank* bank) {
    const double L = revealTime, g = frame.g, l = frame.l;
    glPushMatrix();
    glScaled(0.034 * L + 0.23, 0.0575, 0.0);
    // The title, then five ever larger cyan copies trailing round it; in the fade-out
    // every pass stretches wider.
    const int passes = 0.14 * L < 1.4 ? 6 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        glScaled(6.18 - 5.0 * l * l, 2.23 - l * l, 1.13);
        // Passes that would add black are skipped: before the reveal that is all six.
        if (pass == 0) {
            bind(bank, kTitleTexture);
            // Lit from the right first: the right corners come up as L passes 1, the left ones past sqrt 5.
            const double left = g * clamp01(L * L - 5.0), right = g * clamp01(L * L - 1.0);
            if (left > 0.0 || right > 0.0) unitQuadShaded(left, right);
        } else {
            const double j = (1.0 - 0.14 * L) * g;
            glColor3d(0.0, 0.66 * j, j);
            bind(bank, kTrailTexture);
            if (j > 0.0) drawUnitQuad();
        }
    }

    const double caption = clamp01(0.3 * L - 0.3);
    grey(caption);
    glLoadIdentity();
    glTranslated(0.05 * L - 0.3, -0.1, -0.9);
    glScaled(0.01 * L + 0.28, 0.045, 0.0);
    bind(bank, kCaptionTexture);
    if (caption > 0.0) drawUnitQuad();

    // A strip sliding in from the right darkens what it crosses.
    grey(0.7);
    glLoadIdentity();
    glTranslated(1.0 - 0.15 * L, -0.046, -0.9);
    glScaled(0.84, 0.21, 0.0);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    bind(bank, kTitleTexture);
    drawUnitQuad();
    glPopMatrix();
}

// --- window: zoom layers -------------------------------------------------------------------

// Ten copies of the captures, each a little larger: the five inner ones (the blurred
// capture, then the smeared one) darken, the outer ones add the smear in blue, stronger
// outwards and with the sync envelope.
void OpeningFluidScene::drawZoomLayers(AssetBank* bank, const FrameInfo* info) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    StackedLayer layers[kZoomLayers];
    describeZoomLayers(bank->textureName(kBlurTexture), bank->textureName(kSmearTexture), info->aux, layers);
    for (int o = 0; o < kZoomLayers; ++o) random01();  // one draw per layer, unused
    // In one pass the largest layer that adds something (n = 1) is drawn; n = 0 adds black.
    zoomLayers.draw(layers, kZoomLayers, kZoomLayers - 2);
}

// --- window: starburst ---------------------------------------------------------------------

void OpeningFluidScene::drawStarburst(AssetBank* bank) {
    const double T = sceneTime;
    glTranslated(1.0, 0.0, 0.0);
    glDisable(GL_LIGHTING);
    bind(bank, kStarburstTexture);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glColor3d(0.43 * 1.7, 0.43 * 1.7, 0.33 * 1.7);
    // Each quad replaces the rotation the previous one left: four turning rays, not compounded.
    drawFacingQuad(60.0 * T, 1.05, 1.05);
    drawFacingQuad(36.0 * T, 0.9 * 1.05, 0.9 * 1.05);
    drawFacingQuad(-36.0 * T, 0.93 * 1.05, 1.05);
    drawFacingQuad(-39.0 * T, 0.95 * 1.05, 0.9 * 1.05);
}

// --- window: second glows ------------------------------------------------------------------

// Orange glows behind everything, drifting left, fading as the title comes in.
void OpeningFluidScene::drawSecondGlows(AssetBank* bank) {
    const double s = frame.s, T = sceneTime;
    loadPerspective(80.0, 1.0, 0.1, 60.0);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    bind(bank, kGlowTexture);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    const double k = 1.0 - 0.5 * frame.g;
    for (int i = 0; i < kSecondGlowsDrawn; ++i) {
        const Vec3& P = glowParam2[i];
        Vec3& Q = glowPos2[i];
        const double d = clamp01(std::sin(4.0 * T + kTwoPi * P.z));
        const double e = k * std::fmin(d * d * d * d, 1.0);
        glColor3d(0.9 * e + 0.05, 0.2 * e + 0.05, 0.1 * e);
        Q.x -= s * P.x * 0.39;
        glPushMatrix();
        glTranslated(1.5 * Q.x, 2.0 * Q.y, 5.1 * Q.z);
        drawFacingQuadScaled(0.35, 0.35);
        glPopMatrix();
    }
}

// --- window: logo fade ---------------------------------------------------------------------

// The group logo dark over the picture until the reveal is nearly done.
void OpeningFluidScene::drawLogoFade(AssetBank* bank) {
    const double g = frame.g;
    if (g >= 0.95) return;
    grey(1.0 - g);
    glLoadIdentity();
    glTranslated(0.15 - 0.075 * sceneTime - 0.17, -0.036, -0.9);
    glScaled(0.63, 0.0675, 0.0);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    bind(bank, kLogoTexture);
    drawUnitQuad();
}

// --- window: black fade --------------------------------------------------------------------

// Black over everything for the first quarter scene second and through the fade-out.
void OpeningFluidScene::drawBlackFade() {
    const double T = sceneTime, l = frame.l;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.0, 0.0, 0.0, std::fmax(0.0, 1.0 - 4.0 * T) + std::fmax(0.0, 1.0 - 1.1 * l * l * l));
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    if (T < 0.25 || l < 0.95) drawFacingQuad(0.0, 10.0, 10.0);
}

// --- window: grain and letterbox -----------------------------------------------------------

// Looking down at the origin with z up on screen, so the bars at z = +-b are the top
// and bottom of the picture. They start outside it (b = 1.6) and settle at b = 0.6.
void OpeningFluidScene::drawGrainAndLetterbox(AssetBank* bank) {
    const double T = sceneTime;
    glLoadIdentity();
    gluLookAt(0.0, 1.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    loadPerspective(45.0, 1.0, 0.1, 120.0);
    const double opacity = 0.7 * (0.4 - 0.4 / (2.0 * T + 1.0) - clamp01((4.0 * T - 18.0) * 0.3));
    drawFilmGrain(frame.s, &opacity, bank);

    glBlendFunc(GL_ZERO, GL_ZERO);  // black whatever the source: no texture needed
    glDisable(GL_TEXTURE_2D);
    glColor4d(1.0, 1.0, 1.0, 0.64);
    const double b = 1.0 / (64.0 * T * T * T + 1.0) + 0.6;
    for (double z : {b, -b}) {
        glPushMatrix();
        glTranslated(0.0, 0.0, z);
        drawFacingQuad(0.0, 5.0, 0.3);
        glPopMatrix();
    }
}

// --- window: ribbons -----------------------------------------------------------------------

// Sixteen ribbons waving up through the picture, seen from a camera circling above;
// they lift off and fade at the end.
void OpeningFluidScene::drawRibbons(AssetBank* bank) {
    const double T = sceneTime;
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    bind(bank, kGlowTexture);
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    const double rise = std::fmax(0.0, (4.0 * T - 18.0) * 0.3);
    const double n = rise * rise;
    const Vec3 eye{2.0 * std::sin(0.4488 * T), 2.5, 2.0 * std::cos(0.4488 * T), 1};
    gluLookAt(eye.x, eye.y, eye.z, 0.4 * std::sin(0.33 * T) - 0.18 * n,
              0.25 * std::cos(0.06 * T) - (0.1 * n + 0.5) + 2.3, 0.4 * std::cos(0.33 * T), 0.0,
              0.25 * std::cos(0.0644 * T) + 0.7, std::sin(0.1204 * T));
    glDisable(GL_FOG);

    const double lift = 0.3 * clamp01(4.0 * T - 35.0);
    const double e = std::fmin(1.6 * T, 1.0) - clamp01((4.0 * T - 28.0) * 0.3);
    const double halfWidth = 0.008;
    for (int ribbon = 0; ribbon < kRibbonCount; ++ribbon) {
        ribbonPath.clear();
        ribbonPath.trackCount = 1;
        const double a = 0.11 * ribbon + 1.2;
        const double b = 0.12 * ribbon + 1.2;
        for (int i = 0; i < kRibbonKeys; ++i) {
            ribbonPath.appendKey(0, Vec3{1.5 * std::sin(4.0 * a * 0.085 * (n + T) + 0.132 * b * i + 0.68 * ribbon),
                                         0.145 * i - 1.0 + lift + 0.7,
                                         0.5 * std::cos(4.0 * T * 0.0714 * b + 0.174 * a * i + 0.54 * ribbon), 1});
            ribbonPath.appendKey(1, Vec3{4.0, 6.0, 3.0, 1});  // unused tracks, filled all the same
            ribbonPath.appendKey(2, Vec3{0.0, 1.0, 0.0, 1});
        }
        ribbonPath.keyCount = 20;
        glColor3d(0.4 * e, 0.5 * e, e);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ONE);
        drawSplineRibbon(eye, ribbonPath, 60, &halfWidth, bank->textureName(kGlowTexture));
    }
}

// --- render --------------------------------------------------------------------------------

void OpeningFluidScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    if (info->masterLevel < 0.001) return;
    advanceClocks(step);

    // Offscreen half.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beginOffscreen(offscreen);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(0, 0, kImageSize, kImageSize);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sheetCamera();
    // The sheet's arrays stay enabled in the offscreen context after the frame; scenes
    // drawing arrays there set their own.
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, sheetVertices);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, sheetTexCoords);

    writeForces();
    stepFluid();
    writeGust();
    updateSheet();
    drawOffscreen(bank);
    captureAndFilter(bank);
    glPopMatrix();
    endOffscreen(offscreen);

    // Window half.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    sheetCamera();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    blackBackdrop(frame.m);
    // From the next frame on, coordinates the fluid pushes off the marble fade into the
    // border instead of repeating it.
    bind(bank, kSheetTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glDisable(GL_DEPTH_TEST);

    drawWindowGlows(bank);
    drawTitle(bank);
    drawZoomLayers(bank, info);
    drawStarburst(bank);
    drawSecondGlows(bank);
    drawLogoFade(bank);
    drawBlackFade();
    drawGrainAndLetterbox(bank);
    drawRibbons(bank);
    glPopMatrix();
    glFlush();
}
