#include "scenes/film_grain.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"

void loadFilmGrain(AssetBank* bank) {
    bank->loadTexture("textures/superfilm3.jpg", kFilmGrainTexture);
}

namespace {

void drawGrainAt(const double* opacity, AssetBank* bank, const GrainPlacement& placement) {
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
    gluLookAt(placement.dx, placement.dy, 3.2, placement.dx, placement.dy, 0.0, 0.0, 1.0, 0.0);
    // 4.6 units wide at distance 3.2: covers a 45-degree 4:3 view at any turn. At
    // opacity 0 it would change no pixel: a whole screen of fragments for nothing.
    if (alpha > 0.0) drawFacingQuad(placement.angle, 2.3, 2.3);
    else placeFacingQuad(placement.angle, 2.3, 2.3);
    glPopMatrix();
}

}  // namespace

void drawFilmGrain(double /*step*/, const double* opacity, AssetBank* bank, GrainPlacement* placed) {
    GrainPlacement placement;
    placement.dx = (random01() - 0.5) * 0.1;
    placement.dy = (random01() - 0.5) * 0.1;
    placement.angle = random01() * 360.0;
    drawGrainAt(opacity, bank, placement);
    if (placed) *placed = placement;
}

void redrawFilmGrain(const double* opacity, AssetBank* bank, const GrainPlacement& placement) {
    drawGrainAt(opacity, bank, placement);
}
