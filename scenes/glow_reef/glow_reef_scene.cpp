// Scene 5, the glow reef: load, the frame's two passes, the glow overlay, the segment
// dispatch and the star creature four segments share. The segments are in
// ring_garden.cpp (ring garden, chrome knot, wire ball) and sprite_floor.cpp,
// tentacle_trio.cpp, bubble_fountain.cpp, tendril_fish.cpp; the arithmetic in the
// *_frame.cpp files. Sections, in the order a frame runs:
//   textures | load | render | glow pass | window pass | overlay | dispatch | star creature
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asc_reader.h"
#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/filters.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

// --- textures ------------------------------------------------------------------------------

namespace {

constexpr int kBlobTexture = 100;
constexpr int kReadbackTexture = 200;
constexpr int kGlowTexture = 201;
constexpr int kStarburstTexture = 500;

struct TextureFile {
    int id;
    const char* path;
};

// Load order fixes the GL names.
constexpr TextureFile kTextureFiles[] = {
    {kBlobTexture, "textures/blob41.jpg"}, {kReadbackTexture, "textures/256c.jpg"},
    {kGlowTexture, "textures/256c.jpg"},   {202, "textures/envmap5a.jpg"},
    {203, "textures/envmap5ad.jpg"},       {kStarburstTexture, "textures/starburst2.jpg"},
    {501, "textures/circle2.jpg"},         {502, "textures/corona.jpg"},
    {205, "textures/blob2bb.jpg"},         {600, "textures/gradient3b.jpg"},
    {601, "textures/blob41c.jpg"},         {602, "textures/lumen2.jpg"},
    {603, "textures/lumen3.jpg"},
};

struct MeshFile {
    int slot;
    const char* path;
};

constexpr MeshFile kMeshFiles[] = {
    {2, "meshes/geo5.3dc"}, {4, "meshes/face_child2.3dc"}, {5, "meshes/round4.3dc"},
    {6, "meshes/torus4.3dc"}, {7, "meshes/torus5.3dc"},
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
    glNewList(1001, GL_COMPILE);
    drawAscFile(2.0, "meshes/extrat1.asc");
    glEndList();
    glNewList(1003, GL_COMPILE);
    drawAscFile(1.0, "meshes/empty.asc");
    glEndList();
    clock = 0.0;
    for (const TextureFile& file : kTextureFiles) bank->loadTexture(file.path, file.id);
    for (const MeshFile& file : kMeshFiles) bank->loadMesh(file.slot, file.path);
    onePassOverlay = layerUnitsAvailable(kOverlayLayers);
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

// --- overlay -------------------------------------------------------------------------------

// Three stretched additive layers of the glow texture, repeated e + 1 times across and
// down; their left edge flickers while T is small. Then grain, and a black veil at first.
void GlowReefScene::drawOverlay(AssetBank* bank) {
    const double T = sceneTime;
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glScaled(1.0, 1.04, 1.0);
    const double q = T * T * T;
    const double fade = 0.5 / (15.0 * q + 1.0);
    const double jitter = 0.5 / (8.0 * q + 1.0) + 0.03;
    const double e = eventNumber;
    const double lowerColour[3] = {0.18, 0.432, std::fmin(0.2 * T, 1.0)};
    // Under fog (T 39-79) each layer is fogged before it is added and clamped: summed
    // first, the bright parts would come out darker. Then the layers stay three passes.
    const bool onePass = onePassOverlay && !glIsEnabled(GL_FOG);
    if (onePass) drawOverlayInOnePass(bank->textureName(kGlowTexture), jitter, e, lowerColour);
    for (int L = 0; L < kOverlayLayers && !onePass; ++L) {
        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
        if (L == 0) {
            glColor3d(0.2, 0.54, 1.0);
        } else {
            glColor3d(lowerColour[0], lowerColour[1], lowerColour[2]);
        }
        glScaled(1.135 + 0.0415 * L, 0.83, 1.0);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBegin(GL_QUADS);
        for (int n = 0; n < kOverlayRows; ++n) {
            const double y0 = 2.0 * n / 255.0 - 1.0, y1 = 2.0 * (n + 1) / 255.0 - 1.0;
            const double t0 = (e + 1.0) * n / 255.0, t1 = (e + 1.0) * (n + 1) / 255.0;
            glTexCoord2d(random01() * jitter, t0);
            glVertex3d(-1.0, y0, 0.0);
            glTexCoord2d(e + 1.0, t0);
            glVertex3d(1.0, y0, 0.0);
            glTexCoord2d(e + 1.0, t1);
            glVertex3d(1.0, y1, 0.0);
            glTexCoord2d(random01() * jitter, t1);
            glVertex3d(-1.0, y1, 0.0);
        }
        glEnd();
        glPopMatrix();
    }
    glColor3d(1.0, 1.0, 1.0);
    const double grain = 0.6 * fade + 0.23;
    drawFilmGrain(frameStep, &grain, bank);
    if (T < 5.0) {
        glPushMatrix();
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4d(0.0, 0.0, 0.0, fade);
        drawFacingQuad(0.0, 10.0, 10.0);
        glPopMatrix();
    }
}

// The three layers in one pass. Layer L's rows are quads from x = -k to k (k its width
// over the widest's) whose texture coordinate runs from the row's jitter on the left to
// e + 1 on the right, linear on either side of the diagonal GL cuts the quad along
// (bottom-right to top-left corner). All three diagonals cross at the row's centre, so
// a fan about the centre through their ends cuts the row into triangles on which every
// layer is linear; each corner takes each layer's value there (beyond a narrower layer's edge,
// off the screen, its planes extended). Unit 0 is the first layer, units 1 and 2 add
// the others in the lower colour. What the stacked quads leave behind is left too.
void GlowReefScene::drawOverlayInOnePass(unsigned int glow, double jitter, double e, const double lowerColour[3]) {
    for (int L = 0; L < kOverlayLayers; ++L)
        for (int n = 0; n < kOverlayRows; ++n) {
            overlayLeft[L][n][0] = random01() * jitter;  // bottom-left, then top-left
            overlayLeft[L][n][1] = random01() * jitter;
        }
    auto width = [](int L) { return 1.135 + 0.0415 * L; };
    const double E = e + 1.0;
    int v = 0;
    for (int n = 0; n < kOverlayRows; ++n) {
        const double y0 = 2.0 * n / 255.0 - 1.0, y1 = 2.0 * (n + 1) / 255.0 - 1.0;
        const double t0 = E * n / 255.0, t1 = E * (n + 1) / 255.0;
        const double k0 = width(0) / width(2), k1 = width(1) / width(2);
        const double rim[8][2] = {{-1.0, y0}, {k0, y0}, {k1, y0}, {1.0, y0},
                                  {1.0, y1},  {-k0, y1},  {-k1, y1},  {-1.0, y1}};
        const double centre[2] = {0.0, 0.5 * (y0 + y1)};
        auto corner = [&](const double* p) {
            overlayCorners[2 * v] = static_cast<float>(p[0]);
            overlayCorners[2 * v + 1] = static_cast<float>(p[1]);
            const double t = t0 + (t1 - t0) * (p[1] - y0) / (y1 - y0);
            for (int L = 0; L < kOverlayLayers; ++L) {
                const double k = width(L) / width(2);
                const double a0 = overlayLeft[L][n][0], a3 = overlayLeft[L][n][1];
                const double across = (p[0] + k) / (2.0 * k);
                const bool belowDiagonal = (p[1] - y0) * 2.0 * k < (k - p[0]) * (y1 - y0);
                const double s = belowDiagonal ? a0 + (E - a0) * across + (a3 - a0) * (p[1] - y0) / (y1 - y0)
                                               : a3 + (E - a3) * across;
                overlayCoords[L][2 * v] = static_cast<float>(s);
                overlayCoords[L][2 * v + 1] = static_cast<float>(t);
            }
            ++v;
        };
        for (int i = 0; i < 8; ++i) {
            corner(centre);
            corner(rim[i]);
            corner(rim[(i + 1) % 8]);
        }
    }

    const float lower[3] = {static_cast<float>(lowerColour[0]), static_cast<float>(lowerColour[1]),
                            static_cast<float>(lowerColour[2])};
    glPushAttrib(GL_TEXTURE_BIT | GL_CURRENT_BIT);
    for (int L = 1; L < kOverlayLayers; ++L) addLayerOnUnit(L, glow, lower);
    glColor3d(0.2, 0.54, 1.0);
    glPushMatrix();
    glScaled(width(2), 0.83, 1.0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, overlayCorners);
    for (int L = 0; L < kOverlayLayers; ++L) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB + L);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, overlayCoords[L]);
    }
    glDrawArrays(GL_TRIANGLES, 0, v);
    glPopClientAttrib();
    glPopMatrix();
    glPopAttrib();
    glColor3d(lowerColour[0], lowerColour[1], lowerColour[2]);
    const double& lastLeft = overlayLeft[kOverlayLayers - 1][kOverlayRows - 1][1];
    glTexCoord2d(lastLeft, E * kOverlayRows / 255.0);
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
