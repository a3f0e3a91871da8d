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
#include "toolkit/project.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// --- textures ------------------------------------------------------------------------------

namespace {

constexpr int kBlobTexture = 100;
constexpr int kReadbackTexture = 200;
constexpr int kGlowTexture = 201;
constexpr int kStarburstTexture = 500;
constexpr int kSparkMesh = 2;
constexpr int kFaceMesh = 4;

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
    const int streaks = bank->meshes[kFaceMesh].vertexCount / kStreakStride + 1;
    const int tentacleSprites = kTentacleArms * (10 + kTentacleSparks + 1);  // beads, sparks, head
    const int fishSprites = kTendrilPaths * (kFishSpine + 4);
    quads.reserve(std::max({kBubbleCount + streaks, bank->meshes[kSparkMesh].triangleCount, tentacleSprites,
                            fishSprites}));
    onePassOverlay = layerUnitsAvailable(kOverlayLayers);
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
    // first, the bright parts would come out darker. Then the layers stay three passes,
    // unless the fragment program fogs each layer itself.
    drawOverlayJitter(jitter);
    const unsigned int glow = bank->textureName(kGlowTexture);
    const bool byProgram = drawOverlayByProgram(glow, e, lowerColour);
    const bool onePass = byProgram || (onePassOverlay && !glIsEnabled(GL_FOG));
    if (onePass && !byProgram) drawOverlayInOnePass(glow, e, lowerColour);
    for (int L = 0; L < kOverlayLayers && !onePass; ++L) {
        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, glow);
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
            glTexCoord2d(overlayLeft[L][n][0], t0);
            glVertex3d(-1.0, y0, 0.0);
            glTexCoord2d(e + 1.0, t0);
            glVertex3d(1.0, y0, 0.0);
            glTexCoord2d(e + 1.0, t1);
            glVertex3d(1.0, y1, 0.0);
            glTexCoord2d(overlayLeft[L][n][1], t1);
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

// Each row's left-edge jitter, per layer (the draws the layers take, in their order).
void GlowReefScene::drawOverlayJitter(double jitter) {
    for (int L = 0; L < kOverlayLayers; ++L)
        for (int n = 0; n < kOverlayRows; ++n) {
            overlayLeft[L][n][0] = random01() * jitter;  // bottom-left, then top-left
            overlayLeft[L][n][1] = random01() * jitter;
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
void GlowReefScene::drawOverlayInOnePass(unsigned int glow, double e, const double lowerColour[3]) {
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

// The three layers as one quad: a fragment program looks up its window row in a table
// (the overlay row GL would give that pixel, the place up that row, the row's t and each
// layer's jitter at its bottom and top) and works out each layer's s as the row quad's two
// triangles interpolate it (split along the bottom-right to top-left diagonal). Fog, black
// and at the layers' one eye depth, is a factor on each layer before the sum is clamped.
namespace {

const char kOverlayProgramHead[] =
    "!!ARBfp1.0\n"
    "PARAM scale = program.local[0];\n"    // layer L's place across: x * scale + offset
    "PARAM offset = program.local[1];\n"
    "PARAM lookup = program.local[2];\n"   // (first texel, second texel, 1 / table height, E)
    "PARAM top = program.local[3];\n"      // the first layer's colour, fogged
    "PARAM lower = program.local[4];\n"    // the other two's, fogged
    "PARAM one = {1.0, 1.0, 1.0, 1.0};\n"
    "TEMP coord, row, jitter, a0, a3, across, d, below, above, g0, g1, g2;\n"
    "MUL coord.y, fragment.position.y, lookup.z;\n"
    "MOV coord.x, lookup.x;\n"
    "TEX row, coord, texture[1], 2D;\n"    // fy, t, layer 0's (bottom, top)
    "KIL row.xxxx;\n"
    "MOV coord.x, lookup.y;\n"
    "TEX jitter, coord, texture[1], 2D;\n"  // layers 1 and 2's (bottom, top)
    "MOV a0.x, row.z;\n"
    "MOV a0.yz, jitter.xxzz;\n"
    "MOV a3.x, row.w;\n"
    "MOV a3.yz, jitter.yyww;\n"
    "MAD across, fragment.position.xxxx, scale, offset;\n"
    "ADD d, across, row.xxxx;\n"
    "SUB d, d, one;\n"                       // < 0 below the diagonal
    "SUB below, lookup.wwww, a0;\n"
    "MAD below, below, across, a0;\n"
    "SUB g0, a3, a0;\n"
    "MAD below, g0, row.xxxx, below;\n"
    "SUB above, lookup.wwww, a3;\n"
    "MAD above, above, across, a3;\n"
    "CMP across, d, below, above;\n"
    "MOV coord.y, row.y;\n"
    "MOV coord.x, across.x;\n"
    "TEX g0, coord, texture[0], 2D;\n"
    "MOV coord.x, across.y;\n"
    "TEX g1, coord, texture[0], 2D;\n"
    "MOV coord.x, across.z;\n"
    "TEX g2, coord, texture[0], 2D;\n"
    "MOV result.color.w, top.w;\n";
// Unfogged, the layers are summed as the one-pass combiner sums them.
const char kOverlaySum[] =
    "MUL g0, g0, top;\n"
    "MAD g0, g1, lower, g0;\n"
    "MAD result.color.xyz, g2, lower, g0;\n"
    "END\n";
// Fogged, each layer is rounded to 8 bits before the sum, as three blended passes add them.
const char kOverlayRoundedSum[] =
    "PARAM levels = {255.0, 0.5, 0.003921568627, 0.0};\n"
    "MUL g0, g0, top;\n"
    "MUL g1, g1, lower;\n"
    "MUL g2, g2, lower;\n"
    "MAD g0, g0, levels.xxxx, levels.yyyy;\n"
    "MAD g1, g1, levels.xxxx, levels.yyyy;\n"
    "MAD g2, g2, levels.xxxx, levels.yyyy;\n"
    "FLR g0, g0;\n"
    "FLR g1, g1;\n"
    "FLR g2, g2;\n"
    "ADD g0, g0, g1;\n"
    "ADD g0, g0, g2;\n"
    "MUL result.color.xyz, g0, levels.zzzz;\n"
    "END\n";

struct ProgramCalls {
    PFNGLGENPROGRAMSARBPROC gen = nullptr;
    PFNGLBINDPROGRAMARBPROC bind = nullptr;
    PFNGLPROGRAMSTRINGARBPROC string = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4DARBPROC local = nullptr;
};
ProgramCalls programCalls;



}  // namespace

void GlowReefScene::loadOverlayProgram() {
    if (overlayPrograms[0]) return;
    if (!hasExtension("GL_ARB_fragment_program") || !hasExtension("GL_ARB_texture_float")) return;
    programCalls.gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(platform::glext::resolve("glGenProgramsARB"));
    programCalls.bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(platform::glext::resolve("glBindProgramARB"));
    programCalls.string = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(platform::glext::resolve("glProgramStringARB"));
    programCalls.local = reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4DARBPROC>(
        platform::glext::resolve("glProgramLocalParameter4dARB"));
    if (!programCalls.gen || !programCalls.bind || !programCalls.string || !programCalls.local) return;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint programs[2] = {};
    programCalls.gen(2, programs);
    bool compiled = true;
    for (int fogged = 0; fogged < 2; ++fogged) {
        const std::string text = std::string(kOverlayProgramHead) + (fogged ? kOverlayRoundedSum : kOverlaySum);
        programCalls.bind(GL_FRAGMENT_PROGRAM_ARB, programs[fogged]);
        programCalls.string(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                            text.c_str());
        GLint errorAt = 0;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
        compiled = compiled && errorAt == -1;
    }
    programCalls.bind(GL_FRAGMENT_PROGRAM_ARB, 0);
    GLuint table = 0;
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &table);
    glBindTexture(GL_TEXTURE_2D, table);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, kOverlayTableFloats / 4, kOverlayTableHeight, 0, GL_RGBA,
                 GL_FLOAT, overlayTableTexels);
    glPopAttrib();
    if (!compiled || glGetError() != GL_NO_ERROR) return;  // today's passes stay
    overlayPrograms[0] = programs[0];
    overlayPrograms[1] = programs[1];
    overlayTable = table;
}

bool GlowReefScene::drawOverlayByProgram(unsigned int glow, double e, const double lowerColour[3]) {
    if (!overlayPrograms[0]) return false;
    double fog = 1.0;
    const bool fogged = glIsEnabled(GL_FOG);
    if (fogged) {
        GLint mode = 0;
        GLfloat density = 0.0f, start = 0.0f, end = 0.0f, colour[4] = {};
        glGetIntegerv(GL_FOG_MODE, &mode);
        glGetFloatv(GL_FOG_DENSITY, &density);
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        glGetFloatv(GL_FOG_COLOR, colour);
        if (colour[0] != 0.0f || colour[1] != 0.0f || colour[2] != 0.0f) return false;
        const double z = 2.0;  // the look-at's distance: every layer point is this deep
        if (mode == GL_EXP2) {
            fog = std::exp(-(density * z) * (density * z));
        } else if (mode == GL_EXP) {
            fog = std::exp(-density * z);
        } else {
            fog = end == start ? 1.0 : (end - z) / (end - start);
        }
        fog = clamp01(fog);
    }
    auto width = [](int L) { return 1.135 + 0.0415 * L; };
    glPushMatrix();
    glScaled(width(2), 0.83, 1.0);
    GLint viewport[4];
    double mv[16], pr[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    double boundary[kOverlayRows + 1];
    double x = 0.0, z = 0.0;
    bool projected = true;
    for (int n = 0; n <= kOverlayRows; ++n)
        projected &= projectToWindow(0.0, static_cast<float>(2.0 * n / 255.0 - 1.0), 0.0, mv, pr, viewport, &x,
                                     &boundary[n], &z);
    const int height = viewport[1] + viewport[3];
    if (!projected || height > kOverlayTableHeight || viewport[1] < 0 || !(boundary[kOverlayRows] > boundary[0])) {
        glPopMatrix();
        return false;
    }
    const double E = e + 1.0;
    fillOverlayRowTable(boundary, height, E, overlayLeft, overlayTableTexels);
    double scale[3], offset[3], y = 0.0;
    for (int L = 0; L < kOverlayLayers; ++L) {
        const double k = width(L) / width(2);
        double left = 0.0, right = 0.0;
        projectToWindow(-k, 0.0, 0.0, mv, pr, viewport, &left, &y, &z);
        projectToWindow(k, 0.0, 0.0, mv, pr, viewport, &right, &y, &z);
        scale[L] = 1.0 / (right - left);
        offset[L] = -left * scale[L];
    }

    glPushAttrib(GL_TEXTURE_BIT);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, overlayTable);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kOverlayTableFloats / 4, height, GL_RGBA, GL_FLOAT, overlayTableTexels);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, glow);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    programCalls.bind(GL_FRAGMENT_PROGRAM_ARB, overlayPrograms[fogged ? 1 : 0]);
    const GLenum target = GL_FRAGMENT_PROGRAM_ARB;
    programCalls.local(target, 0, scale[0], scale[1], scale[2], 0.0);
    programCalls.local(target, 1, offset[0], offset[1], offset[2], 0.0);
    programCalls.local(target, 2, 0.25, 0.75, 1.0 / kOverlayTableHeight, E);
    // The colours as GL keeps them (single precision), then fogged.
    const double f = fog;
    programCalls.local(target, 3, f * 0.2f, f * 0.54f, f * 1.0f, 1.0);
    programCalls.local(target, 4, f * static_cast<float>(lowerColour[0]), f * static_cast<float>(lowerColour[1]),
                       f * static_cast<float>(lowerColour[2]), 0.0);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    programCalls.bind(GL_FRAGMENT_PROGRAM_ARB, 0);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glPopAttrib();
    glPopMatrix();
    // What the stacked quads leave behind.
    glColor3d(lowerColour[0], lowerColour[1], lowerColour[2]);
    glTexCoord2d(overlayLeft[kOverlayLayers - 1][kOverlayRows - 1][1], E * kOverlayRows / 255.0);
    return true;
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
