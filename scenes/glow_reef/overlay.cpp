// Scene 5's overlay, the GL half: three stretched additive layers of the glow texture
// over the window pass, then grain, and a black veil at first. The layers go to the
// layer stack (one multitextured pass, or the designed passes), or, where the driver has
// fragment programs and float textures, as one quad whose program finds each pixel's
// row. The arithmetic is in overlay_frame.cpp.
// Sections: overlay | program
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/project.h"
#include "toolkit/scalar.h"

#include <cmath>
#include <string>

// --- overlay -------------------------------------------------------------------------------

// The layers repeat e + 1 times across and down; their left edge flickers while T is
// small. Under fog (T 39-79) each layer is fogged before it is added and clamped: summed
// first, the bright parts would come out darker. The layer stack then draws the passes,
// unless the fragment program fogs each layer itself.
void GlowReefScene::drawOverlay(AssetBank* bank) {
    const double T = sceneTime;
    const unsigned int glow = bank->textureName(kGlowTexture);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, glow);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glScaled(1.0, 1.04, 1.0);
    const double q = T * T * T;
    const double fade = 0.5 / (15.0 * q + 1.0);
    const double jitter = 0.5 / (8.0 * q + 1.0) + 0.03;
    jitterOverlay(jitter);
    describeOverlay(glow, T, eventNumber);
    glDisable(GL_DEPTH_TEST);
    if (drawOverlayByProgram()) {
        countFusedLayers(overlayLayers, kOverlayLayers, kOverlayLayers - 1, overlayRows);  // one quad for three layers
    } else {
        overlayStack.draw(overlayLayers, kOverlayLayers, kOverlayLayers - 1, overlayRows);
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

// --- program -------------------------------------------------------------------------------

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
    if (!compiled || glGetError() != GL_NO_ERROR) return;  // the layer stack draws the overlay
    overlayPrograms[0] = programs[0];
    overlayPrograms[1] = programs[1];
    overlayTable = table;
}

bool GlowReefScene::drawOverlayByProgram() {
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
    const StackedLayer& widest = overlayLayers[kOverlayLayers - 1];
    glPushMatrix();
    glScaled(widest.scale[0], widest.scale[1], widest.scale[2]);
    GLint viewport[4];
    double mv[16], pr[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    double boundary[kOverlayRows + 1];
    double x = 0.0, z = 0.0;
    bool projected = true;
    for (int n = 0; n <= kOverlayRows; ++n)
        projected &= projectToWindow(0.0, static_cast<float>(overlayEdges[n]), 0.0, mv, pr, viewport, &x, &boundary[n],
                                     &z);
    const int height = viewport[1] + viewport[3];
    if (!projected || height > kOverlayTableHeight || viewport[1] < 0 || !(boundary[kOverlayRows] > boundary[0])) {
        glPopMatrix();
        return false;
    }
    const double E = overlayRepeats;
    fillOverlayRowTable(boundary, height, E, overlayLeft, overlayTableTexels);
    double scale[3], offset[3], y = 0.0;
    for (int L = 0; L < kOverlayLayers; ++L) {
        const double k = overlayLayers[L].size[0] / widest.size[0];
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
    glBindTexture(GL_TEXTURE_2D, widest.texture);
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
    const double* top = overlayLayers[0].colour;
    const double* lower = overlayLayers[1].colour;
    programCalls.local(target, 3, f * static_cast<float>(top[0]), f * static_cast<float>(top[1]),
                       f * static_cast<float>(top[2]), 1.0);
    programCalls.local(target, 4, f * static_cast<float>(lower[0]), f * static_cast<float>(lower[1]),
                       f * static_cast<float>(lower[2]), 0.0);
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
    glColor3d(widest.colour[0], widest.colour[1], widest.colour[2]);
    const double* lastCorner = widest.corners[kOverlayRows - 1][3];
    glTexCoord2d(lastCorner[0], lastCorner[1]);
    return true;
}
