// Scene 6, the contour tunnel: load with its 152 baked bands, and the tunnel pass of a
// frame. The overlay layers, glow feedback and window composite are in overlays.cpp,
// the arithmetic in contour_tunnel_frame.cpp. Sections: load | render | tunnel pass
#include "scenes/contour_tunnel/contour_tunnel_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


}  // namespace

// --- load ----------------------------------------------------------------------------------

ContourTunnelScene::ContourTunnelScene() = default;

void ContourTunnelScene::setClock(double* value) { clock = *value; }

void ContourTunnelScene::load(AssetBank* bank) {
    stepCounter = 0;
    bank->loadTexture("textures/512c.jpg", kTunnelCapture);
    bank->loadTexture("textures/512c.jpg", kOverlayCapture);
    bank->loadTextureWithAlpha("textures/alphablob.jpg", "textures/alphatest.jpg", kSpriteTexture);
    bank->loadTexture("textures/envmap5ac.jpg", kBandTexture);
    bank->loadTexture("textures/blob2bb.jpg", kSpareTexture);
    bank->loadTexture("textures/lumen1.jpg", kSheetTexture);
    for (std::uint8_t& b : glowBufferA) b = 0;
    for (std::uint8_t& b : glowBufferB) b = 0;
    bank->loadTexture("textures/gradient12.jpg", kGlowTexture);
    bank->loadTextureWithAlpha("textures/32ca.jpg", "textures/blobalpha32.jpg", kWireTexture);
    bank->loadTexture("textures/sunflare.jpg", kFlareTexture);
    sceneTime = 0.0;

    contourGrid.setup(34, 34, 4, -4.0f, 4.0f, -4.0f, 4.0f, -4.0f, 4.0f, 1.0f);
    for (Vec3& point : trail) point = Vec3{0.0, 0.0, 0.0, 1};
    bank->loadMesh(kPolyhedronMesh, "meshes/hedra1.3dc");

    // The tunnel is complete from the first frame: 152 bands baked now, each also into
    // its reversed list.
    listBase = glGenLists(2 * kListCount);
    stepCounter = 30;
    bakedTriangles = 0;
    for (int i = 0; i < kBakedBands; ++i) {
        const int slot = stepCounter;
        glNewList(listFor(slot), GL_COMPILE);
        stepCounter += 1;
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kBandTexture));
        evaluateField();
        trail[stepCounter % kListCount] = centreB;
        centreA = trail[(stepCounter + 4) % kListCount];
        bakedTriangles += selectBand(kLoadBand);
        bandBoxes[slotFor(slot)] = boundBand();
        emitBand(false);
        glEndList();
        glNewList(reversedListFor(slot), GL_COMPILE);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kBandTexture));
        emitBand(true);
        glEndList();
    }
    stepCounter -= 1;

    layOutFloaters();
    sceneTime = 0.0;
    compositeLayers.prepare(kCompositeLayers, 1);
}

void ContourTunnelScene::emitBand(bool reversed) {
    glBegin(GL_TRIANGLES);
    for (int n = 0; n < bandSize; ++n) {
        const BandTriangle& triangle = band[reversed ? bandSize - 1 - n : n];
        for (int k = 0; k < 3; ++k) {
            glNormal3fv(triangle.normals[k]);
            glVertex3fv(triangle.vertices[k]);
        }
    }
    glEnd();
}

// --- render --------------------------------------------------------------------------------

void ContourTunnelScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    // Returning before the sums below freezes both scene time and step budget while the level is
    // near zero.
    if (info->masterLevel < 0.001) return;
    const double s = *step;
    stepBudget += s;
    sceneTime += s;
    // With steps of 0.012 the budget runs 0.012, 0.004, -0.004: two frames step and the third
    // repeats. Time left over from slow frames stays in the budget for later ones.
    if (stepBudget <= 0.0) {
        // No step this frame: the last picture again, from the textures that made it (the
        // show's framebuffer keeps it anyway; a shell that clears every frame does not).
        if (composited) composite(bank, true);
        return;
    }
    stepBudget -= static_cast<double>(0.02f);
    stepCounter += 1;
    frameStep = s;
    aux = info->aux;
    masterLevel = info->masterLevel;
    // sceneTime also advances on frames without a step; this copy does not, so a repeated picture
    // keeps its flashes.
    compositeTime = sceneTime;

    beginOffscreen(offscreen);
    tunnelPass(bank);
    drawOverlayLayer(bank);
    glowFeedback(bank);
    endOffscreen(offscreen);
    composite(bank, false);
    composited = true;
}

// --- tunnel pass ---------------------------------------------------------------------------

// Ninety-four old bands, each 0.3 further along, sphere-mapped and fogged; each drawn
// with the light at its own height.
void ContourTunnelScene::tunnelPass(AssetBank* bank) {
    const double T = sceneTime;
    glViewport(0, 0, 512, 512);
    glClearColor(0.35f, 0.5f, 0.9f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(67.0 + 110.0 * clamp01((T - 25.0) * 0.22), 4.0 / 3.0, 0.01, 30.0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const GLfloat diffuse[4] = {1.4f, 1.5f, 1.5f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    evaluateField();

    Vec3 eye, centre, up;
    pathAndCamera(aux, &eye, &centre, &up);
    glLoadIdentity();
    lookAt(eye, centre, up);

    const GLfloat lightAt[4] = {-1.2f, 0.3f, static_cast<GLfloat>(std::sin(12.0 * T)), 0.0f};
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT0, GL_POSITION, lightAt);
    glEnable(GL_DEPTH_TEST);
    const GLfloat fogColour[4] = {0.35f, 0.5f, 0.9f, 0.0f};
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_DENSITY, 0.074f);
    glEnable(GL_FOG);
    glDisable(GL_BLEND);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBandTexture));
    glEnable(GL_TEXTURE_2D);

    glNewList(listFor(stepCounter), GL_COMPILE);
    selectBand(kRenderBand);
    bandBoxes[slotFor(stepCounter)] = boundBand();
    emitBand(false);
    glEndList();
    glNewList(reversedListFor(stepCounter), GL_COMPILE);
    emitBand(true);
    glEndList();

    // The bands lie one behind the other along z, the older the lower. Looking down z the
    // designed order (oldest first) is back to front: every hidden fragment is shaded and
    // then covered. Drawn the other way round, nearest first, the depth test drops those
    // before they are textured and fogged, and the picture stays the same to the bit: the
    // whole sequence of triangles is reversed (each band's own too) and ties at one depth
    // go to the later fragment (less-or-equal), which is the one the designed order drew
    // first; the depth cleared to the value just below the far one keeps out, as before,
    // fragments at the far plane itself.
    const bool nearestFirst = frontToBack && centre.z < eye.z;
    if (nearestFirst) {
        glPushAttrib(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0 - 1.0 / 16777216.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthFunc(GL_LEQUAL);
    }
    double projection[16], view[16], clip[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, view);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i) sum += projection[4 * i + row] * view[4 * column + i];
            clip[4 * column + row] = sum;
        }
    }
    const GLfloat modelAmbient[4] = {1.0f, 1.0f, 1.0f, 0.16f};
    for (int n = kTunnelFirst; n <= kTunnelLast; ++n) {
        const int k = nearestFirst ? kTunnelFirst + kTunnelLast - n : n;
        const GLfloat bandLight[4] = {-1.2f, static_cast<GLfloat>(3.0 * std::sin(0.03 * k + T)),
                                      static_cast<GLfloat>(std::sin(12.0 * T)), 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, bandLight);
        random01();  // spent on an ambient that is replaced at once
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
        const double along = 0.3 * (k - 75);
        if (cullOutside && outsideView(clip, bandBoxes[slotFor(stepCounter - k)], along)) continue;
        glPushMatrix();
        glTranslated(0.0, 0.0, along);
        glCallList(nearestFirst ? reversedListFor(stepCounter - k) : listFor(stepCounter - k));
        glPopMatrix();
    }
    if (nearestFirst) glPopAttrib();

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    copyToTexture(bank->textureName(kTunnelCapture), 512, 512);
    glDisable(GL_FOG);
}
