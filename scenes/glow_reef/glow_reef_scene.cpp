// Scene 5, the glow reef: load, the frame's two passes, the segment dispatch and the
// star creature four segments share. The segments are in ring_garden.cpp (ring garden,
// chrome knot, wire ball) and sprite_floor.cpp, tentacle_trio.cpp, bubble_fountain.cpp,
// tendril_fish.cpp, the overlay over the window pass in overlay.cpp; the arithmetic in
// the *_frame.cpp files. Sections, in the order a frame runs:
//   files | load | render | glow pass | window pass | dispatch | star creature
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asc_reader.h"
#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/filters.h"
#include "toolkit/offscreen.h"
#include "toolkit/scalar.h"

#include <algorithm>
#include <cmath>

// --- files ---------------------------------------------------------------------------------

namespace {

using S = GlowReefScene;

struct TextureFile {
    int id;
    const char* path;
};

// Load order fixes the GL names.
constexpr TextureFile kTextureFiles[] = {
    {S::kBlobTexture, "textures/blob41.jpg"},
    {S::kReadbackTexture, "textures/256c.jpg"},
    {S::kGlowTexture, "textures/256c.jpg"},
    {S::kEnvironmentTexture, "textures/envmap5a.jpg"},
    {S::kSecondEnvironmentTexture, "textures/envmap5ad.jpg"},
    {S::kStarburstTexture, "textures/starburst2.jpg"},
    {S::kDiscTexture, "textures/circle2.jpg"},
    {S::kCoronaTexture, "textures/corona.jpg"},
    {S::kFishTexture, "textures/blob2bb.jpg"},
    {S::kGradientTexture, "textures/gradient3b.jpg"},
    {S::kSoftBlobTexture, "textures/blob41c.jpg"},
    {S::kGlowStrip, "textures/lumen2.jpg"},
    {S::kWindowStrip, "textures/lumen3.jpg"},
};

struct MeshFile {
    int slot;
    const char* path;
};

constexpr MeshFile kMeshFiles[] = {
    {S::kSparkMesh, "meshes/geo5.3dc"},  {S::kFaceMesh, "meshes/face_child2.3dc"},
    {S::kChromeMesh, "meshes/round4.3dc"}, {S::kTorusMesh, "meshes/torus4.3dc"},
    {S::kRingMesh, "meshes/torus5.3dc"},
};

}  // namespace

// The segments in the order they are called, with their windows on the scene clock.
const GlowReefScene::SegmentWindow GlowReefScene::kSegments[7] = {
    {"ring garden", 0.0, true, 15.0, &GlowReefScene::drawRingGarden},
    {"wire ball", 15.0, true, 45.0, &GlowReefScene::drawWireBall},
    {"sprite floor", 45.0, true, 69.0, &GlowReefScene::drawSpriteFloor},
    {"tentacle trio", 39.0, true, 54.0, &GlowReefScene::drawTentacleTrio},
    {"bubble fountain", 69.0, true, 97.0, &GlowReefScene::drawBubbleFountain},
    {"chrome knot", 7.0, false, 22.0, &GlowReefScene::drawChromeKnot},
    {"tendril fish", 60.0, false, 79.0, &GlowReefScene::drawTendrilFish},
};

// --- load ----------------------------------------------------------------------------------

void GlowReefScene::setClock(double* value) { clock = *value; }

void GlowReefScene::load(AssetBank* bank) {
    frameCount = 0;
    glNewList(kKnotList, GL_COMPILE);
    drawAscFile(2.0, "meshes/extrat1.asc");
    glEndList();
    glNewList(kWireBallList, GL_COMPILE);
    drawAscFile(1.0, "meshes/empty.asc");
    glEndList();
    clock = 0.0;
    for (const TextureFile& file : kTextureFiles) bank->loadTexture(file.path, file.id);
    for (const MeshFile& file : kMeshFiles) bank->loadMesh(file.slot, file.path);
    const int streaks = bank->meshes[kFaceMesh].vertexCount / kStreakStride + 1;
    const int tentacleSprites = kTentacleArms * (10 + kTentacleSparks + 1);  // beads, sparks, head
    const int fishSprites = kTendrilPaths * (kFishSpine + 4);
    quads.reserve(std::max({kBubbleCount + streaks, bank->meshes[kSparkMesh].triangleCount, tentacleSprites,
                            fishSprites}));
    overlayStack.prepare(kOverlayLayers, kOverlayRows);
    loadOverlayProgram();
    for (int j = 0; j < 50; ++j) {
        rings[j].pull = 1.0;
        rings[j].pathParam = 1.0;
        for (int k = 0; k < 30; ++k) {
            ringPoints[k][j].position = Vec3{0.0, 0.0, 0.0, 1};
            ringPoints[k][j].velocity = Vec3{0.0, 0.0, 0.0, 1};
        }
    }
    for (std::uint8_t& b : glowPixels) b = 0;
    for (std::uint8_t& b : readbackPixels) b = 0;
    clock = 0.0;
    bubbleTimer.interval = static_cast<double>(0.015f);  // a single-precision constant, widened
    bubbles = ParticlePool(kBubbleCount);
    makeTendrilPaths();
    makeFlakePaths();
    makeTilePaths();
    makeRingPaths();
    for (auto& track : segmentPath.tracks) track.reserve(30);
    for (auto& track : creaturePath.tracks) track.reserve(15);
}

// --- render --------------------------------------------------------------------------------

void GlowReefScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    if (info->masterLevel < 0.001) return;
    advanceClock(*step);
    eventNumber = info->eventNumber;
    glowPass(offscreen, bank);
    windowPass(offscreen, bank);
}

// --- glow pass -----------------------------------------------------------------------------

// The active segments at 256x256 offscreen, with last frame's glow fed back on top; read
// back, blurred, its green smeared, and uploaded as the new glow texture.
void GlowReefScene::glowPass(OffscreenTarget* offscreen, AssetBank* bank) {
    const double T = sceneTime;
    beginOffscreen(offscreen);
    glViewport(0, 0, kGlowSize, kGlowSize);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(45.0, 4.0 / 3.0, 0.04, 30.0);
    glPushMatrix();
    glLoadIdentity();  // the offscreen context keeps the last scene's camera
    glDisable(GL_LIGHTING);
    dispatchSegments(bank, 1, frameStep);

    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0.0, 0.0, -1.0);  // a look-at from (0, 0, 1) with no up: its translation
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The echo is a picture: the wire ball's sparks and flakes leave texturing off, and
    // without it the quad would add a flat colour over the whole glow.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glColor4d(1.0, 0.7, 1.0, 0.75);
    drawFacingQuadScaled(1.177, 1.177);
    glPopMatrix();
    if (T > 67.0 && T < 71.0) {
        const double s = std::sin(kPi * (T - 67.0) / 4.0);
        const double v = s * s;
        drawFilmGrain(frameStep, &v, bank);
    }
    if (T > 57.0 && T < 61.0) {
        const double s = std::sin(kPi * (T - 57.0) / 4.0);
        const double v = s * s;
        drawFilmGrain(frameStep, &v, bank);
    }
    glPopMatrix();

    readPixelsRGB(bank->textureName(kReadbackTexture), kGlowSize, kGlowSize, readbackPixels);
    starBlur256(readbackPixels, glowPixels, 1);
    smearGreen(glowPixels);
    uploadTextureRGB(bank->textureName(kGlowTexture), kGlowSize, kGlowSize, glowPixels);
}

// --- window pass ---------------------------------------------------------------------------

void GlowReefScene::windowPass(OffscreenTarget* offscreen, AssetBank* bank) {
    endOffscreen(offscreen);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(45.0, 4.0 / 3.0, 0.04, 30.0);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glPushMatrix();
    glLoadIdentity();
    dispatchSegments(bank, 0, frameStep);
    glPopMatrix();
    drawOverlay(bank);
    glPopMatrix();
    glPopMatrix();
    glFlush();
}

// --- dispatch ------------------------------------------------------------------------------

void GlowReefScene::dispatchSegments(AssetBank* bank, int pass, double step) {
    for (int i = 0; i < 7; ++i) {
        double t = 0.0;
        if (!segmentActive(i, sceneTime, &t)) continue;
        // Taken out of the table first: GCC 12's bounds sanitizer misreads the index
        // inside a member-pointer call expression.
        const auto draw = kSegments[i].draw;
        (this->*draw)(t, bank, pass, step);
    }
}

// --- star creature -------------------------------------------------------------------------

// Five waving arms in two layers (darkening, or adding in mode 1) and two turning
// starbursts over them.
void GlowReefScene::drawStarCreature(AssetBank* bank, double a, double x, double y, double z, double size,
                                     double intensity, double brightness, int mode) {
    const double P = x + y + z + a;
    glPushMatrix();
    glScaled(size, size, size);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glTranslated(x, y, z);
    glScaled(3.0, 3.0, 3.0);
    glColor3d(1.0, 1.0, 1.0);
    glDisable(GL_TEXTURE_2D);
    if (mode == 1) {
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    }
    glDisable(GL_LIGHTING);
    glRotated(P, 0.0, 1.0, 0.0);
    if (intensity > 0.005) {
        for (int l = 0; l < 2; ++l) {
            const double d = P - 0.4 * l;
            for (int j = 0; j < 5; ++j) {
                buildCreatureArm(d, j);
                const double theta = 1.25663704 * j;
                glBegin(GL_QUAD_STRIP);
                Vec3 point, unused1, unused2;
                for (int k = 0; k < 50; ++k) {
                    glColor3d(0.0, 0.002 * (50 - k) * intensity, 0.003 * (50 - k) * intensity);
                    creaturePath.evaluate(0.2 * k + 2.0, point, unused1, unused2);
                    const double r = point.x;
                    glVertex3d(r * std::sin(theta), 0.1 * k, r * std::cos(theta));
                    glVertex3d(r * std::sin(theta + 0.1), 0.1 * k, r * std::cos(theta) + 0.15);
                }
                glEnd();
            }
        }
    }
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kStarburstTexture));
    glColor4d(0.9 * brightness, 0.9 * brightness, 0.9 * brightness, 1.0);
    for (int b = 1; b <= 2; ++b) {
        glPushMatrix();
        drawFacingQuad(3.5 * P * std::sin(2.0 * b), 3.5 * size, 3.5 * size);
        glPopMatrix();
    }
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
}
