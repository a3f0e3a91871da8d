// Scene 5's bubble fountain (scene clock 69-97 s), the GL half: seen from above, a
// chrome face sinks and turns in thinning fog while bubbles rise round it as short
// beams and streaks run up from its vertices; a darkening star creature turns over
// it. From t = 10 a starburst glows behind, and a dark disc slides over it until, at
// t = 22.5, only a corona is left round the disc (the eclipse).
// Sections: corona | fountain | bubbles
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"

#include <cmath>

namespace {

// The bubbles and streaks face this eye in the face's turning frame, not the camera's.
const Vec3 kBeamEye{0.0, 1.82, 0.0, 1};

}  // namespace

// --- corona --------------------------------------------------------------------------------

namespace {

void drawCorona(double t, const GlowReefScene::FountainLevels& L, AssetBank* bank, bool glow) {
    glPushMatrix();
    gluLookAt(0.0, 1.72, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(GlowReefScene::kStarburstTexture));
    glEnable(GL_TEXTURE_2D);
    glColor3d(0.3 * L.q, 0.3 * L.q, 0.3 * L.q);
    glEnable(GL_BLEND);
    glPushMatrix();
    if (glow) {
        drawFacingQuad(3.0 * t, 1.0, 1.0);
        drawFacingQuad(-3.5999999999999996 * t, 1.0, 1.0);
        drawFacingQuad(-4.2 * t, 1.5, 1.5);
    } else {
        glColor3d(0.65 * L.q, 0.55 * L.q, 0.55 * L.q);
        drawFacingQuad(-4.8999999999999995 * t, 1.2, 1.0);
        drawFacingQuad(6.3 * t, 1.2, 1.0);
    }
    glPopMatrix();

    // The dark disc.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(GlowReefScene::kDiscTexture));
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3d(1.0, 1.0, 1.0);
    glPushMatrix();
    glTranslated(L.k, 0.0, 0.0);
    drawFacingQuad(0.0, 0.19, 0.19);
    glPopMatrix();

    // The corona, lit only while the disc is within 0.04 of the middle.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(GlowReefScene::kCoronaTexture));
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3d(1.0, 1.0, 1.0);
    glPushMatrix();
    glTranslated(-0.002, 0.0, 0.005);
    double a = 0.335592, b = 0.3;
    if (glow) {
        glColor3d(0.1 * L.s, 0.1 * L.s, 0.7 * L.s);
        a = 0.2908464;
        b = 0.26;
    } else {
        glColor3d(0.1 * L.s, 0.1 * L.s, 0.1 * L.s);
    }
    for (double angle : {7.0 * t, -11.0 * t, 15.0 * t, -6.0 * t}) drawFacingQuad(angle, a, b);
    glPopMatrix();
    glPopMatrix();
}

}  // namespace

// --- fountain ------------------------------------------------------------------------------

// Bubbles spawn and age in both passes, so a bubble's 4 s of age pass in 2 s of clock.
void GlowReefScene::drawBubbleFountain(double t, AssetBank* bank, int pass, double step) {
    const bool glow = pass == 1;
    const FountainLevels L = fountainLevels(t);
    if (t > 10.0) drawCorona(t, L, bank, glow);

    glPushMatrix();
    gluLookAt(0.0, 1.82, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glDisable(GL_BLEND);
    sphereMapOn(bank->textureName(kEnvironmentTexture));
    glColor3d(0.25, 0.25, 0.25);
    glDisable(GL_LIGHTING);
    const double fogDensity = std::fmax(0.4 - 0.1 * t, 0.0) + 0.33;
    fogOn(fogDensity);

    // The face sinks 0.09 a second, turning; in the window it comes up from black from
    // t = 4.5.
    glPushMatrix();
    glPushMatrix();
    glTranslated(0.0, 0.0, 0.6 - 0.09 * t);
    glRotated(4.0 * t + 160.0, 0.0, 0.0, 1.0);
    glScaled(1.6, 1.6, 1.6);
    if (!glow) {
        const double g = std::fmin(0.3 * std::fmax(t - 4.5, 0.0), 1.0);
        glColor3d(0.57 * g, 0.57 * g, 0.57 * g);
        if (g > 0.001) glScaled(0.985, 0.985, 0.985);
    }
    bank->drawMesh(kFaceMesh);
    glPopMatrix();
    glRotated(8.0 * t + 160.0, 0.0, 0.0, 1.0);
    glScaled(1.6, 1.6, 1.6);
    sphereMapOff();
    glEnable(GL_TEXTURE_2D);

    // Bubbles: spawned, then each slot aged, moved and drawn. Bubbles and streaks add the
    // same texture, so they go as one vertex array, without those the fog turns black.
    emitBubbles(step);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    const FogBlackout fog(fogDensity);
    quads.begin();
    for (int n = 0; n < kBubbleCount; ++n) drawBubble(n, step, fog);

    // Streaks up through the face's vertices, every fifth of them coloured.
    const double m1 = std::fmin(0.3 * t, 1.0);
    const Mesh& face = bank->meshes[kFaceMesh];
    const double streakWidth = 0.009;
    for (int i = 0; i < face.vertexCount; i += kStreakStride) {
        const float* v = face.vertices + 3 * i;
        const Vec3 from{v[0], v[1], v[2] - 1.0, 1}, to{v[0], v[1], v[2] + 2.0, 1};
        if (fog.hidesBeam(from, to, streakWidth)) continue;
        if (i % 5 == 0) {
            const double r = 1.43 * m1 * L.fadeA, g = 1.43 * m1 * L.fadeB;
            quads.addBeam(kBeamEye, from, to, streakWidth, {r, g, r});
        } else {
            const double grey = 0.43 * m1 * L.fadeB;
            quads.addBeam(kBeamEye, from, to, streakWidth, {grey, grey, grey});
        }
    }
    quads.draw();
    glDisable(GL_FOG);
    glPopMatrix();

    // The creature turns over it all and fades from t = 10.
    glDisable(GL_LIGHTING);
    glColor4d(1.0, 1.0, 1.0, 1.0);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.8, 0.0, 0.0, 0.0, std::cos(0.03 * t), std::sin(0.03 * t), 0.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glPushMatrix();
    glRotated(90.0, 0.0, 0.0, 1.0);
    if (L.fadeA > 0.01) drawStarCreature(bank, 5.58 * t, 0.0, -5.0, 0.0, 0.11, 4.5 * L.fadeA, 0.0, 0);
    glPopMatrix();
    glPopMatrix();
    glPopMatrix();
}

// --- bubbles -------------------------------------------------------------------------------

// A short beam from the bubble along its heading, into the batch unless fogged black.
void GlowReefScene::drawBubble(int n, double step, const FogBlackout& fog) {
    const double brightness = advanceBubble(n, step);
    if (brightness < 0.0) return;
    const Particle& bubble = bubbles.slots[n];
    const Vec3& position = bubble.vectors[1];
    Vec3 heading = bubble.vectors[0], tail;
    const double length = 0.4;
    heading.kind = 1;
    normalise(heading);
    scale(heading, &length, heading);
    add(position, heading, tail);
    const double halfWidth = 0.01;
    if (fog.hidesBeam(position, tail, halfWidth)) return;
    quads.addBeam(kBeamEye, position, tail, halfWidth, {brightness, brightness, brightness});
}
