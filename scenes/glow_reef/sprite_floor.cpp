// Scene 5's sprite floor (scene clock 45-69 s), the GL half: seen from above, a grey
// floor into which drifting strip sprites punch dark tiles (glow pass), a turning grid
// of strip sprites that empties from the middle (dark in the glow, gold in the window),
// three star creatures under a rolling camera, a chrome pair sliding in, and from
// t = 6.5 a cluster of chrome tori behind a halo.
// Sections: steps | floor and tiles | grid | creatures | chrome pair | torus cluster
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


// The unit tile in the xz plane showing frame `frame` of an 8-frame strip: each corner's
// texture coordinate, then corner(x, z) to send its vertex; inside a begin/end of quads.
template <typename Corner>
void stripCorners(int frame, Corner corner) {
    const float u0 = static_cast<float>(0.125 * frame), u1 = static_cast<float>(0.125 * frame + 0.125);
    glTexCoord2f(u0, 0.0f);
    corner(-1.0, -1.0);
    glTexCoord2f(u1, 0.0f);
    corner(1.0, -1.0);
    glTexCoord2f(u1, 1.0f);
    corner(1.0, 1.0);
    glTexCoord2f(u0, 1.0f);
    corner(-1.0, 1.0);
}

}  // namespace

// --- steps ---------------------------------------------------------------------------------

// Seen from above; the chrome pair and the tori have cameras of their own.
void GlowReefScene::drawSpriteFloor(double t, AssetBank* bank, int pass, double /*step*/) {
    const bool glow = pass == 1;
    const double s = std::fmin(0.5 * std::fmax(t - 20.0, 0.0), 1.0);  // the tiles and camera change late
    glPushMatrix();
    gluLookAt(0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    drawFloorAndTiles(t, bank, glow, s);
    drawTileGrid(t, bank, pass);
    drawFloorCreatures(t, bank, glow, s);
    glPopMatrix();
    drawChromePair(t, bank, glow);
    if (t > 6.5) drawTorusCluster(t, bank, glow);
}

// --- floor and tiles -----------------------------------------------------------------------

void GlowReefScene::drawFloorAndTiles(double t, AssetBank* bank, bool glow, double s) {
    const double fadeIn = std::fmin(t, 1.0);
    // Blending on: the tiles below darken the floor, and the glow pass starts with
    // whatever blending the offscreen context was left with.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glColor3d(0.24 * fadeIn, 0.24 * fadeIn, 0.24 * fadeIn);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kWindowStrip));
    if (glow) {
        glBegin(GL_QUADS);
        glVertex3f(-10.0f, 0.0f, -10.0f);
        glVertex3f(10.0f, 0.0f, -10.0f);
        glVertex3f(10.0f, 0.0f, 10.0f);
        glVertex3f(-10.0f, 0.0f, 10.0f);
        glEnd();
    }
    if (glow) {
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    } else {
        glBlendFunc(GL_ONE, GL_ONE);
    }
    glEnable(GL_TEXTURE_2D);
    const double e = glow ? 1.0 : 0.2 * std::sin(50.0 - 2.0 * t) + 0.3;
    glColor3d(e * fadeIn, e * fadeIn, e * fadeIn);  // the window pass sets it and draws no tile
    // The tiles as one begin/end, their corners worked out here, in the same order.
    if (glow) {
        glBegin(GL_QUADS);
        for (int n = 0; n < kTilePaths; ++n) {
            const Vec3 p = tilePosition(n, t);
            const double sx = 0.5 * (0.355 - 0.355 * s), sz = 0.5 * (0.225 - 0.255 * s);  // negative once s > 0.88
            const double angle = (120.0 * t + 3.0 * n) * (kPi / 180.0);
            const double c = std::cos(angle), sn = std::sin(angle);
            stripCorners(n % 7, [&](double x, double z) {
                glVertex3d(p.x + sx * (c * x + sn * z), p.y, p.z + sz * (c * z - sn * x));
            });
        }
        glEnd();
    }
}

// --- grid ----------------------------------------------------------------------------------

void GlowReefScene::drawTileGrid(double t, AssetBank* bank, int pass) {
    const bool glow = pass == 1;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    if (glow) {
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    } else {
        glBlendFunc(GL_ONE, GL_ONE);
    }
    glColor3d(1.0, 1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(glow ? kGlowStrip : kWindowStrip));
    const double gridFade = clamp01(0.1 * t);
    // One begin/end, corners worked out here, in the same order; a black tile adds nothing
    // to the window and darkens nothing in the glow.
    const double turn = 20.0 * t * (kPi / 180.0);
    const double ct = std::cos(turn), st = std::sin(turn);
    double last[3] = {1.0, 1.0, 1.0};
    float lastU = 0.0f;
    glBegin(GL_QUADS);
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            const double v = tileGridLevel(a, b, t);
            const double F = v * gridFade;
            if (glow) {
                last[0] = last[1] = last[2] = v;
            } else {
                last[0] = 0.37 * F;
                last[1] = 0.28 * F;
                last[2] = 0.02 * F;
            }
            const int frame = tileGridFrame(a, b, t, pass);
            lastU = static_cast<float>(0.125 * frame);
            if (last[0] <= 0.0) continue;
            glColor3d(last[0], last[1], last[2]);
            const double cx = 0.3 * (b - 5), cz = 0.3 * (a - 5);
            stripCorners(frame, [&](double x, double z) {
                // The window's tiles are smaller and turned a quarter about y.
                if (!glow) {
                    const double x1 = 0.6 * z, z1 = -0.6 * x;
                    x = x1;
                    z = z1;
                }
                const double px = cx + 0.15 * x, pz = cz + 0.15 * z;
                glVertex3d(ct * px + st * pz, 0.0, ct * pz - st * px);
            });
        }
    }
    glEnd();
    // What the last tile drawn one by one leaves.
    glColor3d(last[0], last[1], last[2]);
    glTexCoord2f(lastU, 1.0f);
}

// --- creatures -----------------------------------------------------------------------------

void GlowReefScene::drawFloorCreatures(double t, AssetBank* bank, bool glow, double s) {
    // Three darkening creatures in the glow, turning at different rates; one large additive
    // one in the window, which fades out as the camera turns round (s).
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.5, 0.0, 0.0, 4.0 * s, std::cos(0.3 * t), std::sin(0.3 * t), 0.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glPushMatrix();
    glRotated(90.0, 0.0, 0.0, 1.0);
    if (glow) drawStarCreature(bank, 6.0 * t, 0.0, -5.0, 0.0, 0.11, 4.5, 0.0, 0);
    glPopMatrix();
    glPushMatrix();
    glRotated(-5.0 * t, 0.0, 0.0, 1.0);
    if (glow) {
        drawStarCreature(bank, 4.0 * t, 0.0, -5.0, 0.0, 0.11, 4.5, 0.0, 0);
    } else {
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0.0, 0.0, 0.5, 0.0, 0.0, 4.0 * s, 1.0, 0.0, 0.0);
        glColor4d(0.0, 0.0, 1.0, 0.0);
        drawStarCreature(bank, 8.0 * t, 1.0, -7.0, -7.0, 2.41, std::fmin(t, 0.2) - 3.0 * s, 0.0, 1);
        glPopMatrix();
    }
    glPopMatrix();
    glPushMatrix();
    glRotated(-13.0 * t, 0.0, 0.0, 1.0);
    if (glow) drawStarCreature(bank, 2.0 * t, 0.0, -5.0, 0.0, 0.11, 2.5, 0.0, 0);
    glPopMatrix();
    glPopMatrix();
}

// --- chrome pair ---------------------------------------------------------------------------

void GlowReefScene::drawChromePair(double t, AssetBank* bank, bool glow) {
    // From t = 10 the pair slides in from behind the eye over ten seconds.
    const double F = clamp01(0.1 * (t - 10.0));
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    sphereMapOn(bank->textureName(kEnvironmentTexture));
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glTranslated(4.0 * (1.0 - F), 0.0, 0.0);
    glRotated(30.0 * t, 0.0, 0.6, 1.0);
    glRotated(14.0 * t, -0.4, 0.1, 0.0);
    glScaled(2.0, 2.0, 2.0);
    glColor3d(F, F, F);
    if (glow && F > 0.01) bank->drawMesh(kChromeMesh);
    glRotated(33.0 * t, 2.0, 0.2, 0.4);
    glRotated(-14.0 * t, -0.4, 0.1, 0.0);
    glScaled(1.4, 1.4, 1.4);
    if (glow && F > 0.01) bank->drawMesh(kChromeMesh);
    sphereMapOff();
    glPopMatrix();
}

// --- torus cluster -------------------------------------------------------------------------

// Seen from a wandering direction; the halo is a glowing sprite (blending on: the chrome
// pair just switched it off), the tori are drawn in the glow pass only.
void GlowReefScene::drawTorusCluster(double t, AssetBank* bank, bool glow) {
    glPushMatrix();
    glLoadIdentity();
    Vec3 V{std::sin(0.92 * t), std::sin(0.28 * t), std::cos(0.8 * t), 1};
    normalise(V);
    gluLookAt(V.x, V.y, V.z, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    sphereMapOn(bank->textureName(kEnvironmentTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    const double J = std::sin(std::fmin(0.2 * std::fmax(t - 6.0, 0.0), kPi));
    glTranslated(0.03 * t, 0.0, 0.94 - 0.3 * J);
    glRotated(30.0 * t, 0.0, 0.6, 1.0);
    glRotated(14.0 * t, -0.4, 0.1, 0.0);
    glDisable(GL_LIGHTING);
    sphereMapOff();

    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSoftBlobTexture));
    if (glow) {
        glColor3d(1.0, 1.0, 1.0);
    } else {
        glColor3d(0.7, 0.2, 0.2);
    }
    const double halo = glow ? 0.98 : 0.5;
    drawFacingQuad(0.0, halo, halo);
    glPopMatrix();

    sphereMapOn(bank->textureName(kEnvironmentTexture));
    glEnable(GL_TEXTURE_2D);
    glScaled(7.0, 7.0, 7.0);
    glColor3d(0.04 * J, 0.44 * J, 0.7 * J);
    if (glow) {
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glPushMatrix();
        glScaled(0.25, 0.25, 0.25);
        bank->drawMesh(kTorusMesh);
        struct Ring {
            double scale, angle, axisZ;
        };
        const Ring rings[3] = {{0.8, 50.0 * t, 0.0}, {0.64, 60.0 * t, 0.2}, {0.512, -60.0 * t, 0.3}};
        for (const Ring& ring : rings) {
            glPushMatrix();
            glScaled(ring.scale, ring.scale, ring.scale);
            glRotated(ring.angle, 0.0, 1.0, ring.axisZ);
            bank->drawMesh(kRingMesh);
            glPopMatrix();
        }
        glPopMatrix();
    }
    sphereMapOff();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
}
