// Scene 5's tendril fish (scene clock 60-79 s), the GL half, window pass only: twenty
// glowing fish swim along their own tendril curves towards the camera and out of black
// fog, each a spine of small sprites, a head, a large body sprite (blue, red or yellow),
// two side sprites and two beating fins.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"

#include <cmath>

namespace {


}  // namespace

void GlowReefScene::drawTendrilFish(double t, AssetBank* bank, int pass, double /*step*/) {
    if (pass != 0) return;
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(10.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    fogOn(0.08);
    const double speed = static_cast<double>(0.7f);  // single precision, as designed
    // Additive sprites of one texture with depth testing off: the fish's sprites go as one
    // vertex array, then all their fins as one begin/end.
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFishTexture));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    quads.begin();
    for (int s = 0; s < kTendrilPaths; ++s) {
        const double u = speed * t + s / 30.0 + 1.0;
        const Vec3 A = positionAt(tendrilPaths[s], u);
        const Vec3 B = positionAt(tendrilPaths[s], u + 0.5);
        shapeFish(9.5 * t + s, A, B, &fishShapes[s]);
        addFishSprites(s, fishShapes[s]);
    }
    quads.draw();
    glBegin(GL_QUADS);
    for (const FishShape& fish : fishShapes) drawFins(fish);
    glEnd();
    glPopMatrix();
}

// Additive sprites: blending on (they are glow on black; the segments before leave it on).
void GlowReefScene::addFishSprites(int s, const FishShape& fish) {
    auto sprite = [this](const Vec3& p, double a, double r, double g, double b) {
        quads.addFacing(p.x, p.y, p.z, a, a, {r, g, b});
    };
    for (int m = 0; m < kFishSpine; ++m) sprite(fish.spine[m], m == 7 ? 0.3 : 0.01 * m + 0.1, 0.2, 0.3, 0.9);
    sprite(fish.head, 0.64, 0.4, 0.8, 1.0);
    double body[3];
    fishBodyColour(s, body);
    sprite(fish.head, 1.53, body[0], body[1], body[2]);
    for (const Vec3& flank : fish.flanks) sprite(flank, 1.5, 0.12, 0.22, 0.6);
}

// Inside the caller's begin/end of quads.
void GlowReefScene::drawFins(const FishShape& fish) {
    const double h = 0.2 * fish.w;
    glColor3d(h + 0.4, h + 0.7, h + 1.0);
    static const float kCornerCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& fin : fish.fins) {
        for (int c = 0; c < 4; ++c) {
            glTexCoord2f(kCornerCoords[c][0], kCornerCoords[c][1]);
            glVertex3f(static_cast<float>(fin[c].x), static_cast<float>(fin[c].y), static_cast<float>(fin[c].z));
        }
    }
}
