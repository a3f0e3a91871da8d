#include "scenes/film_grain.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"

void loadFilmGrain(AssetBank* bank) {
    bank->loadTexture("textures/superfilm3.jpg", kFilmGrainTexture);
}

void drawFilmGrain(double /*step*/, const double* opacity, AssetBank* bank) {
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // Absolute id: the grain does not move with the calling scene's texture base.
    glBindTexture(GL_TEXTURE_2D, bank->textures[kFilmGrainTexture]);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    double alpha = *opacity;
    if (alpha < 0.0) alpha = 0.0;
    if (alpha > 1.0) alpha = 1.0;
    glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(alpha));

    glLoadIdentity();
    const double dx = (random01() - 0.5) * 0.1;
    const double dy = (random01() - 0.5) * 0.1;
    gluLookAt(dx, dy, 3.2, dx, dy, 0.0, 0.0, 1.0, 0.0);
    // 4.6 units wide at distance 3.2: covers a 45-degree 4:3 view at any turn.
    drawFacingQuad(random01() * 360.0, 2.3, 2.3);
    glPopMatrix();
}
