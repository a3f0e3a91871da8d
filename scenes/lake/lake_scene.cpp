// Scene 1, the lake: load and the frame, with the overlays that close it. The water
// is in water.cpp, the sculpture and the strand layer in sculpture.cpp, and the
// arithmetic of all three in the *_frame.cpp files. Sections, in the order a frame runs:
//   small pieces | load | render | offscreen pass | Julia overlay |
//   negative overlay | title grid
#include "scenes/lake/lake_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <algorithm>
#include <cmath>

// --- small pieces -------------------------------------------------------------------------

namespace {

void lookFromAbove(double height, double upX) {
    glLoadIdentity();
    gluLookAt(0.0, height, 0.0, 0.0, 0.0, 0.0, upX, 0.0, 0.0);
}

}  // namespace

// --- load ----------------------------------------------------------------------------------

LakeScene::LakeScene() {
    rippleTimer.accumulated = 0.0;
    sparkTimer.accumulated = 0.0;
}

void LakeScene::setClock(double* value) { clock = *value; }

void LakeScene::load(AssetBank* bank) {
    frameCount = 0;
    // Load order fixes the GL names.
    bank->loadTexture("textures/512c.jpg", kPictureTexture);
    bank->loadTextureWithAlpha("textures/seamless2b.jpg", "textures/seamless2balpha.jpg", kPatternTexture);
    bank->loadTexture("textures/blobor2.jpg", kSpriteTexture);
    bank->loadTexture("textures/blobor2a.jpg", kSparkTexture);
    bank->loadTexture("textures/envmap5ac.jpg", kFaceTexture);
    bank->loadTextureWithAlpha("textures/thestrips.jpg", "textures/thestripsalpha.jpg", kStrandTexture);
    bank->loadTexture("textures/256c.jpg", kJuliaTexture);
    bank->loadMesh(kFaceMesh, "meshes/face_child2.3dc");
    bank->loadMesh(kWireMesh, "meshes/mesh1.3dc");
    bank->loadMesh(kCrystalMesh, "meshes/geo6.3dc");

    // Five for each of a thousand entries nothing shows; the scenes loaded after this
    // one start further along the shared sequence.
    for (int i = 0; i < kUnusedLoadDraws; ++i) random01();

    resetWater();
    for (std::uint8_t& byte : juliaPixels) byte = 0;
    clock = 0.0;
    frame = FrameValues();
    rippleTimer.interval = static_cast<double>(0.01f);
    sparkTimer.interval = static_cast<double>(0.005f);
    sparks = ParticlePool(kSparkCount);
    // The strands are rebuilt every frame in the same storage.
    for (auto& track : strand.tracks) track.reserve(kStrandKeys);
    const Mesh& wire = bank->meshes[kWireMesh];
    layOutWireModel(wire.vertices, wire.indices, wire.triangleCount);
    quads.reserve(std::max(kSparkCount, static_cast<int>(wireEdges.size())));
}

void LakeScene::setSceneLight() {
    const GLfloat position[4] = {-0.1765f, 0.0f, -0.5f, 0.0f};
    const GLfloat ambient[4] = {0.03f, 0.03f, 0.04f, 0.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

// --- render --------------------------------------------------------------------------------

void LakeScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    frameCount += 1;
    if (info->masterLevel < 0.001) return;
    advanceClock(step, info->eventNumber);
    const Vec3& eye = frame.eye;
    const Vec3& centre = frame.centre;
    const Vec3& up = frame.up;

    offscreenPass(offscreen, bank);

    // Window pass. The water moves before the frame is cleared.
    endOffscreen(offscreen);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    rippleTimer.accumulated += frame.step;
    rippleTimer.guard = 5000;
    updateWaterHeights();
    enableWaterArrays();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(70.0, 1.0, 0.01, 120.0);
    glPushMatrix();
    lookAt(eye, centre, up);

    // The water is drawn additively over the cleared frame.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);

    emitSparks();

    drawWater(bank);
    glDisable(GL_TEXTURE_2D);
    setSceneLight();
    drawSculpture(0, bank);
    glDisable(GL_TEXTURE_2D);
    setSceneLight();
    glScaled(1.0, 1.0, -1.0);  // everything after this is mirrored in z
    drawStrandLayer(0, bank);
    glPopMatrix();

    const double N = clock - 5.1;
    if (N > 0.01) drawJuliaOverlay(bank);
    drawNegativeOverlay(bank);
    glFlush();
}

// --- offscreen pass ------------------------------------------------------------------------

// The sculpture alone, seen from the eye but always towards the origin; its matrices
// are kept for projecting the picture onto the water.
void LakeScene::offscreenPass(OffscreenTarget* offscreen, AssetBank* bank) {
    const Vec3& eye = frame.eye;
    const Vec3& up = frame.up;
    beginOffscreen(offscreen);
    glViewport(0, 0, kOffscreenSize, kOffscreenSize);
    glClearColor(0.0f, 0.1f, 0.37f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(70.0, 1.0, 0.01, 120.0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glPushMatrix();
    gluLookAt(eye.x, eye.y, eye.z, 0.0, 0.0, 0.0, up.x, up.y, up.z);
    setSceneLight();
    glGetDoublev(GL_MODELVIEW_MATRIX, viewMatrix);
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix);
    drawSculpture(1, bank);
    setSceneLight();
    glPopMatrix();
    copyToTexture(bank->textureName(kPictureTexture), kOffscreenSize, kOffscreenSize);
    glFlush();
    glEnable(GL_TEXTURE_2D);
}

// --- Julia overlay -------------------------------------------------------------------------

void LakeScene::drawJuliaOverlay(AssetBank* bank) {
    const double N = clock - 5.1;
    computeJulia(N);
    uploadTextureRGB(bank->textureName(kJuliaTexture), kJuliaSize, kJuliaSize, juliaPixels);
    glPushMatrix();
    lookFromAbove(1.2, -1.0);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kJuliaTexture));
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    const double u = std::fmin(1.0, 2.0 * N + 0.1);
    glColor4d(u, u, 1.3 * u, u);
    drawFacingQuad(0.0, 1.0, 1.0);
    // A white veil growing with the cube of N.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4d(1.0, 1.0, 1.0, 0.2 * N * N * N);
    drawFacingQuad(0.0, 2.0, 2.0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glPopMatrix();
}

// --- negative overlay ----------------------------------------------------------------------

// The offscreen picture inverting what lies beneath, pulsing with a period of 14 in T:
// it shows while the sine is positive, T 5-12 and 19-26.
void LakeScene::drawNegativeOverlay(AssetBank* bank) {
    const double a = std::fmax(0.0, frame.T - 5.0);
    double w = 0.9 * std::sin(0.4487989505128276 * a);
    if (clock > 12.0) w = 0.0;
    glPushMatrix();
    lookFromAbove(1.4, -1.0);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4d(0.6 * w, 0.6 * w, 0.3 * w, 1.0);
    if (w > 0.01) drawFacingQuad(0.0, 1.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    drawTitleGrid();
    glPopMatrix();
}

// --- title grid ----------------------------------------------------------------------------

// Nine by nine squares cover the view at first, black, and clear cell by cell in a
// (i + j) mod 7 pattern, turning and tinted blue as they go, before T = 8.5.
void LakeScene::drawTitleGrid() {
    if (frame.T > 8.5) return;
    const double c = clock;
    glPushMatrix();
    lookFromAbove(1.5, 1.0);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < kTitleCells; ++i) {
        for (int j = 0; j < kTitleCells; ++j) {
            const double e = clamp01(0.3 * ((i + j) % 7) + 0.2 * j + 1.0 - 4.0 * c);
            glColor4d(0.0, 0.0, 1.0 - e, e);
            if (e > 0.01) {
                glPushMatrix();
                glTranslated(0.25 * j - 1.0, 0.3 * e, 0.25 * i - 1.0);
                drawFacingQuad(100.0 - 100.0 * e, 0.125, 0.125);
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
}
