// Scene 7's mote rings and tentacle creatures: an orbiting ring of motes with six
// halos (in the feedback picture and the window), a still ring with seven halos and
// short arcs (window only), and a tentacle of turning sprites with beams reaching to
// the camera. The rings' motes and arcs go to GL as one vertex array each (QuadBatch).
// Sections: orbiting ring | still ring | tentacle creature
#include "scenes/ripple_pool/ripple_pool_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


// Squaring twice keeps the result at zero or above and turns a sine into short pulses: 0.5 becomes
// 0.0625 while 1 stays 1.
double fourth(double x) {
    const double x2 = x * x;
    return x2 * x2;
}

}  // namespace

// --- orbiting ring -------------------------------------------------------------------------

void RipplePoolScene::drawMotes(double step, AssetBank* bank, double mode) {
    const double T = clock;
    const bool window = mode <= 5.0;
    // The ring holds full brightness until T = 22 and then loses 0.3 per unit of time, so at T =
    // 24 a is 0.6 and fade 0.4. From about 25.3 the early return also skips the angle advance and
    // the random draws, not just the drawing.
    const double a = clampTo(0.3 * (T - 22.0), 0.0, 10.0);
    const double fade = std::fmax(1.0 - a, 0.0);
    if (fade < 0.001) return;
    blackFog(0.42, 6.0);  // set, and left off

    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 2.0 - 0.3 * a * a, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    if (window) {
        glRotated(3.0 * T, 0.0, 0.0, 1.0);
    } else {
        glRotated(-2.0 * T, 0.0, 0.1, 1.0);
    }
    glColor3d(0.4, 0.3, 0.2);

    // Six halos; the fade compounds from one to the next.
    glPushMatrix();
    // The halos look down from above in a view of their own, without the ring's rotation; the
    // enclosing push and pop bring the ring's matrix back for the motes.
    glLoadIdentity();
    gluLookAt(0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    double h = orbitHalo(T);
    for (int i = 0; i < 6; ++i) {
        const Vec3& orbit = moteOrbits[i];
        glPushMatrix();
        glTranslated(1.1 * orbit.y * std::sin(orbit.x), 0.0, 1.1 * orbit.y * std::cos(orbit.x));
        h *= fade;
        const double o = 0.6 * h * (fourth(std::sin((0.2 * i + 1.0) * T + 0.1 * i)) + 0.2);
        glColor3d(o, 0.8 * o, 0.8 * o);
        if (window) {
            drawFacingQuad(0.0, 0.95, 0.95);
        } else {
            glColor3d(0.1 * h, 0.2 * h, 0.2 * h);
            drawFacingQuad(20.0 * i + 44.0 * T, 0.25, 0.25);
        }
        glPopMatrix();
    }
    glPopMatrix();

    if (window) {
        glEnable(GL_BLEND);
    } else {
        // Without blending the motes overwrite the feedback picture where they fall. Blending
        // stays off on return, so feedbackPass enables it again before it lays the last picture
        // over them.
        glDisable(GL_BLEND);
    }
    // Each call moves the angles, so while the feedback pass still draws, a frame advances them
    // twice. The halos above used the angles from before this move.
    advanceMotes(step);
    quads.begin();
    for (int m = 0; m < kOrbitingMotes; ++m) {
        const Vec3& orbit = moteOrbits[m];
        // The pulse runs from 1.04 to 5.04 times fade, each mote a little out of phase. The draw
        // that may double it is taken once per mote in every call, so changing the loop count
        // shifts later values of the shared generator.
        double f = 4.0 * fade * (fourth(std::sin(0.1 * m + 4.4 * T)) + 0.26);
        if (random01() < 0.05) f *= 2.0;
        const double r = window ? f : 2.0 * f, g = 0.6 * f, b = 0.3 * f;
        const double rho = 1.3 * orbit.y;
        quads.addFacing(rho * std::sin(orbit.x), orbit.z, rho * std::cos(orbit.x), 0.02, 0.02, {r, g, b});
        // Each mote appears twice: on a level circle at height orbit.z, and half as large on an
        // upright circle set off sideways by 0.3 of that height.
        quads.addFacing(0.3 * orbit.z, rho * std::sin(orbit.x), rho * std::cos(orbit.x), 0.01, 0.01, {r, g, b});
    }
    quads.draw();
    glDisable(GL_FOG);
    glPopMatrix();
}

// --- still ring ----------------------------------------------------------------------------

void RipplePoolScene::drawStillMotes(AssetBank* bank, double mode) {
    const double T = clock;
    const bool window = mode <= 5.0;
    // This ring goes earlier than the orbiting one: at T = 19 d is 0.5, so fade is 0.5, the fog
    // value 2.42 and the eye at 2.25; by T = 20 it is gone.
    const double d = clampTo(0.5 * (T - 18.0), 0.0, 10.0);
    const double fade = std::fmax(1.0 - d, 0.0);
    if (fade < 0.01) return;
    blackFog(4.0 * d + 0.42, 6.0);  // set, and left off

    glPushMatrix();
    const double sx = std::fmin(0.07 * T + 0.1, 1.2), sy = std::fmin(0.03 * T, 0.7);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    const Vec3 eye{0.0, 0.0, d * d + 2.0, 1};
    gluLookAt(eye.x, eye.y, eye.z, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glScaled(sx, sy, sx);
    if (window) {
        glRotated(3.0 * T, 0.0, 0.0, 1.0);
    } else {
        glRotated(-2.0 * T, 0.0, 0.1, 1.0);
    }
    glColor3d(0.4, 0.3, 0.2);

    double h = stillHalo(T);
    if (T < 18.0) {
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
        // Loading the identity dropped the scale set above, so it is applied again to let the
        // halos grow with the ring.
        glScaled(sx, sy, sx);
        for (int i = 0; i < 7; ++i) {
            const Vec3& orbit = moteOrbits[i];
            glPushMatrix();
            glTranslated(1.5 * orbit.y * std::sin(orbit.x), 0.0, 1.5 * orbit.y * std::cos(orbit.x));
            h *= fade;
            const double o = 0.6 * h * (fourth(std::sin((0.2 * i + 1.0) * T + 0.1 * i)) + 0.2);
            glColor3d(0.2 * o, 0.6 * o, 1.4 * o);
            drawFacingQuad(0.0, 0.95, 0.95);
            glPopMatrix();
        }
        glPopMatrix();
    }

    if (window) glEnable(GL_BLEND);
    const double arcWidth = 0.01;
    quads.begin();
    for (int m = 0; m < kStillMotes; ++m) {
        const Vec3& orbit = moteOrbits[m];
        const double rho = 1.3 * orbit.y;
        double s = 4.0 * fade * (fourth(std::sin(0.1 * m + 4.4 * T)) + 0.26);
        if (random01() < 0.05) s *= 2.0;
        const double r = s, g = 0.8 * s, b = 0.3 * s;
        quads.addFacing(rho * std::sin(orbit.x), orbit.z, rho * std::cos(orbit.x), 0.02, 0.02, {r, g, b});
        quads.addFacing(0.3 * orbit.z, rho * std::sin(orbit.x), rho * std::cos(orbit.x), 0.01, 0.01, {r, g, b});
        if (m % 2 == 1) {
            quads.addBeam(eye, Vec3{rho * std::sin(orbit.x - 0.1), orbit.z, rho * std::cos(orbit.x - 0.1), 1},
                          Vec3{rho * std::sin(orbit.x + 0.08), orbit.z, rho * std::cos(orbit.x + 0.08), 1}, arcWidth,
                          {r, g, b});
        }
    }
    quads.draw();
    glDisable(GL_FOG);
    glPopMatrix();
}

// --- tentacle creature ---------------------------------------------------------------------

// Twenty-two turning sprites along the path, then light beams from its tip to the eye.
void RipplePoolScene::drawTentacleCreature(int n, const Vec3& eye, double x, AssetBank* bank) {
    const Vec3& seed = creatureSeeds[n];
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kTentacleTexture));
    Vec3 p, unused1, unused2;
    for (int m = 0; m < kCreatureSprites; ++m) {
        // Of the three results the position alone is used. x slides the whole row of sprites along
        // the path: the caller keeps x below 11, so the last sprite (m = 21) stays under 2.352 +
        // 22 + 1 = 25.35, inside the thirty keys.
        creaturePath.evaluate(0.11199999999999999 * m + 2.0 * x + 1.0, p, unused1, unused2);
        // w grows along the row with a random flicker of up to half: m = 0 gives black, which adds
        // nothing, and m = 21 with a draw of 0 gives 0.84 and a size of 0.079.
        const double w = (0.5 * random01() + 1.0) * 0.04 * m;
        glColor3d(0.3 * w, 1.2 * w, w);
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        const double size = 0.15 - 0.1 * w * w;
        drawFacingQuad(50.0 * std::sin(3.0 * x + seed.x) + 7.3 * m + 272.0 * x, size, size);
        glPopMatrix();
    }
    const Vec3 P = p;

    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glColor3d(0.7, 0.7, 0.7);
    const double wide = 0.3, thin = 0.1;
    drawBeamQuad(1, eye, Vec3{P.x - 0.4, P.y, P.z, 1}, Vec3{eye.x + 0.4, eye.y, eye.z, 1}, &wide);
    // Four beams end a quarter turn apart on a circle of radius 0.1 around the eye, and x turns
    // them; the seed gives each creature its own starting angle.
    const double theta = kTwoPi * seed.x + 4.0 * x;
    const double beams[4][2] = {{theta, 3.3}, {theta + 1.5707963267948966, 2.5}, {theta + 4.71238898038469, 2.8},
                                {theta + 3.141592653589793, 3.6}};
    for (const auto& beam : beams) {
        const double s = std::fabs(std::sin(22.0 + beam[1] * x));
        const double b = 2.0 * (s * s * s * s * s * s + 0.2);
        glColor3d(b, b, b);
        drawBeamQuad(1, eye, P, Vec3{eye.x + 0.1 * std::sin(beam[0]), eye.y, eye.z + 0.1 * std::cos(beam[0]), 1}, &thin);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
}
