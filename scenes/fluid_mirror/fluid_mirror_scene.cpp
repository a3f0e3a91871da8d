// Scene 2, the fluid mirror: load and the frame. The two offscreen layers are in
// opening_layer.cpp and garden_layer.cpp, the arithmetic in the *_frame.cpp files.
// Sections, in the order a frame runs:
//   textures and small pieces | load | render | offscreen pass | photographs | grid
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/scalar.h"

#include <cmath>
#include <vector>

// --- textures and small pieces -----------------------------------------------------------

namespace {


// The lit outline of a texture as GL holds it (the decoded texels, not what the
// picture was meant to be); the binding and pack alignment are put back.
FluidMirrorScene::LitOutline outlineOfTexture(GLuint name) {
    GLint bound = 0, alignment = 4, width = 0, height = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(3 * width * height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!rgb.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return FluidMirrorScene::litOutline(rgb.data(), width, height);
}

}  // namespace

// --- load ----------------------------------------------------------------------------------

FluidMirrorScene::FluidMirrorScene() = default;

void FluidMirrorScene::setClock(double* value) { clock = *value; }

void FluidMirrorScene::load(AssetBank* bank) {
    frameCount = 0;
    // Load order fixes the GL names.
    bank->loadTexture("textures/blob41c.jpg", kBlobTexture);
    bank->loadTexture("textures/512c.jpg", kPictureTexture);
    bank->loadTexture("textures/lumen1.jpg", kLeafTexture);
    bank->loadTexture("textures/blob41c.jpg", kSpareBlobTexture);
    bank->loadTexture("textures/girl.jpg", kPhotoTexture);
    bank->loadTexture("textures/flower.jpg", kTitleTexture);
    bank->loadTexture("textures/d.jpg", kDustTexture);
    bank->loadMesh(kPillarMesh, "meshes/round3.3dc");
    bank->loadMesh(kFlowerMesh, "meshes/flowers3.3dc");
    bank->loadMesh(kWireMesh, "meshes/mesh1.3dc");
    blobOutline = outlineOfTexture(bank->textureName(kBlobTexture));
    // An outlined sprite takes up to three quads of a batch. The largest runs: the
    // wire model's sparks and corners, a pillar set, the flower's sprites, the leaves
    // (their glows and trails in the second batch), the opening dust.
    const int outlined = 3;
    const Mesh& wire = bank->meshes[kWireMesh];
    const int runs[] = {
        outlined * (2 * (wire.triangleCount / 3 + 1) + wire.vertexCount / 2),
        outlined * (bank->meshes[kPillarMesh].vertexCount / 19 + 1),
        outlined * (bank->meshes[kFlowerMesh].vertexCount / 9 + 1),
        kLeafCount,
        kOpeningDustCount * (2 + 4 + outlined),
    };
    int most = 0;
    for (int run : runs) most = run > most ? run : most;
    quads.reserve(most);
    glows.reserve(outlined * (kLeafCount + kLeafCount / 3 + 1));
    clock = 0.0;
    frame = FrameValues();
    fluid.allocate(kGrid);
    layOutGridAndDust();
    gatherVisibleTriangles();
}

// --- render --------------------------------------------------------------------------------

void FluidMirrorScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    if (info->masterLevel < 0.001) return;
    advanceClock(step, info->eventNumber);
    const double T = frame.T;
    if (T > 35.5) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    offscreenPass(offscreen, bank, info);

    // Window pass. Until T = 10 the scene draws over whatever the frame already shows.
    endOffscreen(offscreen);
    if (T > 10.0) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kNoTexture));

    // Mid blue until T = 13, black from about T = 20; seen at the next frame's clear.
    const double g = std::fmin(1.0, 0.14 * std::fmax(0.0, T - 13.0));
    glClearColor(0.0f, 0.0f, static_cast<GLfloat>(0.5 * (1.0 - g)), 0.0f);

    loadPerspective(80.0, 1.0, 0.001, 60.0);
    gluLookAt(0.0, 0.0, 0.56, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    if (frame.lateStage) drawLatePhotograph(bank);
    if (T > 14.0 && T < 19.0) drawPhotographFlash(bank);
    if (T > 12.0 && T < 32.9 && !frame.lateStage) drawGardenLayer(false, bank);

    writeForces();
    updateDisplacement();
    stepFluid();
    if (T < 32.5) {
        rebuildGrid();
        gatherVisibleTriangles();
    }
    drawGrid(bank);

    if (!frame.lateStage) {
        drawOpeningLayer(0, bank);
    } else {
        drawGardenLayer(true, bank);
    }
    glPopMatrix();

    // Left set: the next frame's grid and photographs are drawn in this fog.
    if (clock > 0.0 && clock < 17.0) {
        blackFog(0.52, 6.0);
        glEnable(GL_FOG);
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glFlush();
}

// --- offscreen pass ------------------------------------------------------------------------

void FluidMirrorScene::offscreenPass(OffscreenTarget* offscreen, AssetBank* bank, const FrameInfo* info) {
    beginOffscreen(offscreen);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(0, 0, kOffscreenSize, kOffscreenSize);
    glEnable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    loadPerspective(80.0, 1.0, 0.001, 60.0);
    setGridArrays();
    glLoadIdentity();
    gluLookAt(0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);

    drawOpeningLayer(1, bank);
    frame.lateStage = frame.T > 21.0;
    if (frame.T < 32.9 && frame.lateStage) drawGardenLayer(false, bank);

    // Fog is set up but stays off here; a negative density (cursor in the upper half)
    // would be an invalid value, so it stops at 0.
    blackFog(std::fmax(0.0, 0.8 * info->mouseY), 6.0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    copyToTexture(bank->textureName(kPictureTexture), kOffscreenSize, kOffscreenSize);
    glPopMatrix();
}

// The grid's arrays in the current context. The coordinates go to client unit 0, the
// unit the grid is drawn with (the unit left selected may be 1).
void FluidMirrorScene::setGridArrays() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, gridVertices);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, gridTexCoords);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, gridColours);
}

// --- photographs ---------------------------------------------------------------------------

// Late stage: the photograph drifts right, added to the picture, with film grain over it.
void FluidMirrorScene::drawLatePhotograph(AssetBank* bank) {
    const double T = frame.T;
    const double x = 0.012 * (T - 21.0) - 0.05;
    const double c = 1.0 - clamp01(0.5 * (T - 33.0));
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glColor3d(c, c, c);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPhotoTexture));
    glTranslated(x, 0.0, 0.0);
    drawFacingQuad(0.0, 0.65, 0.6);
    glPushMatrix();
    loadPerspective(45.0, 1.0, 0.01, 60.0);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    const double opacity = (1.0 - clamp01(T - 22.0)) + 0.3 * c;
    drawFilmGrain(frame.step, &opacity, bank);
    loadPerspective(80.0, 1.0, 0.001, 60.0);
    glPopMatrix();
    glPopMatrix();
}

// A faint photograph sliding left between T = 14 and 19.
void FluidMirrorScene::drawPhotographFlash(AssetBank* bank) {
    const double T = frame.T;
    const double x = -0.03 * (T - 14.0);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4d(1.0, 1.0, 1.0, 0.3 * std::sin(kPi * clamp01(0.2 * (T - 14.0))));
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPhotoTexture));
    glTranslated(x, 0.0, 0.0);
    drawFacingQuad(0.0, 0.845, 0.78);
    glPopMatrix();
}

// --- grid ----------------------------------------------------------------------------------

// The offscreen picture on the warped grid: unit 0 modulates it by the grid's colour
// (its alpha fades the grid); unit 1 is set to add but left off.
void FluidMirrorScene::drawGrid(AssetBank* bank) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kNoTexture));
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    setGridArrays();
    // Texture 800's own parameters: unit 0 sees them too.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

    const double scale = frame.lateStage ? lateGrowth() + 0.974 : gridGrowth() + 1.0;
    glScaled(scale, scale, scale);
    glEnableClientState(GL_VERTEX_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (frame.T < 32.9 && visibleIndexCount > 0)
        glDrawElements(GL_TRIANGLES, visibleIndexCount, GL_UNSIGNED_INT, visibleIndices);
    glPopMatrix();

    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}
