/*
 * Loads a picture under a fixed id, then draws it by that id over a cleared frame, so load has to
 * come before render.
 */
#include "scenes/loading_screen.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"

namespace {
constexpr int kLoadingPicture = 900;
}

void LoadingScreen::setClock(double* value) { clock = *value; }

void LoadingScreen::load(AssetBank* bank) {
    frameCounter = 0;
    clock = 0.0;
    bank->loadTexture("textures/loading.jpg", kLoadingPicture);
}

void LoadingScreen::render(double* step, OffscreenTarget*, AssetBank* bank, FrameInfo*) {
    *step *= 0.25;
    // The caller's variable stays scaled: 0.04 comes back as 0.01.
    clock += *step;
    frameCounter += 1;

    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    loadPerspective(80.0, 1.0, 0.1, 60.0);  // still the identity here
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPushMatrix();
    // The view runs straight down y, so up must be another axis, here z.
    gluLookAt(0.0, 1.4, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kLoadingPicture));
    drawFacingQuad(0.0, 1.0, 1.0);
    glPopMatrix();
    glFlush();
}
