// Scene 5's first three segments: the ring garden (soft rings with discs and tendrils
// round a chrome knot), the chrome knot (four nested meshes) and the wire ball (two
// sphere-mapped balls, glowing rings, spark clusters and rising flakes), with the mesh
// sparks and flakes only they use. The arithmetic is in ring_garden_frame.cpp.
// Sections: ring garden | chrome knot | wire ball | mesh sparks | flakes
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


void quad(double y) {
    glBegin(GL_QUADS);
    glVertex3d(-1.0, y, -1.0);
    glVertex3d(1.0, y, -1.0);
    glVertex3d(1.0, y, 1.0);
    glVertex3d(-1.0, y, 1.0);
    glEnd();
}

}  // namespace

// --- ring garden ---------------------------------------------------------------------------

void GlowReefScene::drawRingGarden(double t, AssetBank* bank, int pass, double step) {
    if (pass == 1) moveRings(t, step);
    const double away = std::pow(std::fmax(t - 13.0, 0.0), 4.0);
    const Vec3 eye{std::sin(0.2 * t), std::cos(0.2 * t), 5.0, 1};
    gluLookAt(eye.x, eye.y, eye.z, 0.0, away, 0.0, 0.0, 0.0, 1.0);  // onto the current matrix

    // The knot, in the glow only.
    sphereMapOn(bank->textureName(kBlobTexture));
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    glRotated(40.0 * t, 1.0, 1.0, 0.3);
    glColor3d(0.0, 1.0, 0.4);
    glScaled(2.0, 2.0, 2.0);
    if (pass == 1) glCallList(kKnotList);
    glPopMatrix();
    glDisable(GL_DEPTH_TEST);
    sphereMapOff();
    glEnable(GL_BLEND);

    // Every ring but the last: a sprite, a disc through its points and a tendril.
    const double tendrilWidth = 0.09;
    for (int j = 0; j < kRingCount - 1; ++j) {
        const Ring& ring = rings[j];
        glPushMatrix();
        glTranslated(ring.centre.x, ring.centre.y, ring.centre.z);
        glColor3d(0.1, 0.3, 0.6);
        if (pass == 1) drawFacingQuadScaled(5.0 * ring.size, 5.0 * ring.size);
        glPopMatrix();

        Vec3 mean;
        buildRingDisc(j, &mean);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        if (pass == 1) {
            glColor3d(0.0, 0.0, 0.0);
        } else {
            glColor3d(0.0, 0.2, 0.3);
        }
        glBegin(GL_TRIANGLE_FAN);
        glVertex3d(mean.x, mean.y, mean.z);
        Vec3 p, unused1, unused2;
        for (int n = 0; n < 20; ++n) {
            segmentPath.evaluate(1.0 + 0.55 * n, p, unused1, unused2);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();

        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
        buildRingTendril(j, t);
        glColor3d(0.05, 1.15, 0.45);
        if (pass == 1) drawSplineRibbon(eye, segmentPath, 10, &tendrilWidth, bank->textureName(kBlobTexture));
    }

    // A red star creature turning below.
    glDisable(GL_LIGHTING);
    glColor4d(1.0, 1.0, 1.0, 1.0);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.8, 0.0, 2.0 * away, 0.0, std::cos(0.03 * t), std::sin(0.03 * t), 0.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glPushMatrix();
    glRotated(90.0, 0.0, 0.0, 1.0);
    glColor3d(1.0, 0.0, 0.0);
    glRotated(-3.0 * t, 0.0, 0.0, 1.0);
    drawStarCreature(bank, 5.58 * t, 0.0, -5.0, 0.0, 0.21, 0.3, 0.0, 1);
    glPopMatrix();
    glPopMatrix();
}

// --- chrome knot ---------------------------------------------------------------------------

// Four nested chrome meshes sinking past the camera; only in the glow.
void GlowReefScene::drawChromeKnot(double t, AssetBank* bank, int pass, double /*step*/) {
    const double y0 = 2.0 - 0.2 * t;
    const double b = std::fmin(t, 1.0);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.4 * std::sin(t), y0 + 0.7, 0.4 * std::cos(t), 0.0, y0, 0.0, 0.0, 1.0, 0.0);
    sphereMapOn(bank->textureName(kEnvironmentTexture));
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor3d(0.4 * b, 0.4 * b, 0.4 * b);
    if (pass == 1) {
        glPushMatrix();
        bank->drawMesh(kChromeMesh);
        glPopMatrix();
        glPushMatrix();
        glScaled(0.8, 0.8, 0.8);
        glRotated(40.0 * t, 1.0, 1.0, 0.0);
        bank->drawMesh(kChromeMesh);
        glPopMatrix();
        glPushMatrix();
        glRotated(64.0 * t, 1.0, 0.0, 1.0);
        glScaled(0.64, 0.64, 0.64);
        bank->drawMesh(kChromeMesh);
        glPopMatrix();
        glPushMatrix();
        glRotated(54.0 * t, -1.0, 0.0, 1.0);
        glScaled(0.48, 0.48, 0.48);
        bank->drawMesh(kChromeMesh);
        glPopMatrix();
    }
    sphereMapOff();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
}

// --- wire ball -----------------------------------------------------------------------------

void GlowReefScene::drawWireBall(double t, AssetBank* bank, int pass, double /*step*/) {
    const double rho = 6.0 - 6.0 / (0.3 * t + 1.0);
    const double rise = 8.1 - 8.1 / std::fmax(0.14 * (t - 15.0), 1.0);
    const double grow = 4.0 - 4.0 * clampTo(t - 4.0, 0.0, 1.0);
    const double lift = 6.0 / (0.7 * t + 1.0);
    const Vec3 E{rho * std::sin(0.8 * t), std::sin(0.3 * t) + rise + 6.2 - rho, rho * std::cos(0.8 * t), 1};
    glPushMatrix();
    glLoadIdentity();
    lookAt(E, Vec3{2.0 * std::cos(1.02 * t), -1.0, 2.0 * std::sin(0.48 * t), 1},
           Vec3{0.0, 1.0, 0.5 * std::cos(0.12 * t), 1});

    sphereMapOn(bank->textureName(kBlobTexture));
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    // The outer ball, shrinking to its size at t = 5; the inner one only glows.
    glPushMatrix();
    glScaled(grow + 7.5, grow + 7.5, grow + 7.5);
    glRotated(45.0 * t, 1.0, 0.4, 0.0);
    if (pass == 1) {
        glColor3d(1.0, 1.0, 1.0);
    } else {
        glColor3d(0.4, 0.4, 0.4);
    }
    glCallList(kWireBallList);
    glPopMatrix();
    glPushMatrix();
    glScaled(2.0, 2.0, 2.0);
    glTranslated(0.0, lift, 0.0);
    glRotated(15.0 * t, -1.0, -0.4, 0.3);
    if (pass == 1) {
        glColor3d(1.0, 1.0, 1.0);
        glCallList(kWireBallList);
    }
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    sphereMapOff();

    if (pass == 1) {
        // Two glowing rings round the balls, and five clusters of mesh sparks.
        const double ringWidth = 0.15;
        for (int j = 0; j < 2; ++j) {
            buildWireRing(j, t);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glColor3d(1.0, 1.0, 1.0);
            drawSplineRibbon(E, segmentPath, 80, &ringWidth, bank->textureName(kEnvironmentTexture));
        }
        for (int m = 0; m < 5; ++m) {
            const double ramp = clampTo(t - 1.4 * m - 18.0, 0.0, 3.0);
            const double radius = 3.0 - ramp;
            const double phi = 1.2566370614359172 * m;
            glPushMatrix();
            glTranslated(radius * std::sin(0.4 * t + phi), 0.0, radius * std::cos(0.4 * t + phi));
            drawMeshSparks(bank, 1.0, t + m);
            glPopMatrix();
        }
    }

    // The glow faded in over the picture at first; the pop closing it comes after the
    // creatures. "Blending (source alpha, one minus source alpha)" is read as blending
    // on: the quad's alpha is its fade, and drawn opaque it would hide the balls.
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glColor4d(1.0, 0.7, 1.0, std::fmax(1.0 - 0.3 * t, 0.0));
    drawFacingQuadScaled(1.177, 1.177);
    glPushMatrix();
    glRotated(90.0, 0.0, 0.0, 1.0);
    if (t > 20.0) drawStarCreature(bank, 13.0 * t, 0.0, 23.0 - t, 0.0, 0.2, 0.3, 0.5, 1);
    glPopMatrix();
    glPushMatrix();
    glRotated(90.0, 0.0, 0.0, 1.0);
    drawStarCreature(bank, 9.0 * t, 0.0, -5.0, 0.0, 0.11, 4.5, 0.0, 0);
    glPopMatrix();
    glPopMatrix();

    // A burst of mesh sparks from the camera at first.
    if (t < 9.0) {
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0.0, 0.0, 0.4 * t, std::sin(t) + 0.06 * t * t, std::cos(0.3 * t), 0.0, 1.0, 0.0, 0.0);
        if (pass == 1) drawMeshSparks(bank, std::fmin(2.0 * t, 1.0) - 1.2 * t, t);
        glPopMatrix();
    }
    glPopMatrix();

    if (t < 4.0) drawFlakes(14.5 + 1.2 * t);
    if (t > 27.0) drawFlakes(t - 20.0);
}

// --- mesh sparks ---------------------------------------------------------------------------

// A sprite on every triangle of a small mesh, pulsing, then the mesh twice, larger,
// darkening what lies behind it.
void GlowReefScene::drawMeshSparks(AssetBank* bank, double x, double tau) {
    const Mesh& mesh = bank->meshes[kSparkMesh];
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    sphereMapOff();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    glRotated(40.0 * tau, 1.0, 1.0, 0.3);
    glColor3d(0.0, 1.0, 0.4);
    glScaled(0.4, 0.4, 0.4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    // Added sprites of one texture: one vertex array, without those whose colour clamps to black.
    quads.begin();
    for (int n = 0; n < mesh.triangleCount; ++n) {
        const double a = std::pow(std::sin((0.01 * n + 1.0) * tau + 0.5 * n), 9.0) + 0.25;
        if (a * x <= 0.0) continue;
        const unsigned* corners = mesh.indices + 3 * n;
        double centre[3] = {0.0, 0.0, 0.0};
        for (int c = 0; c < 3; ++c) {
            for (int axis = 0; axis < 3; ++axis) centre[axis] += mesh.vertices[3 * corners[c] + axis];
        }
        const double h = 0.95 * std::pow(std::sin((0.03 * n + 1.0) * 0.2 * tau + 0.43 * n), 81.0) + 0.48;
        quads.addFacing(1.2 * centre[0], 1.2 * centre[1], 1.2 * centre[2], h, h,
                        {0.2 * a * x, 0.55 * a * x, 0.65 * a * x});
    }
    quads.draw();
    glPopMatrix();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3d(0.27 * x, 0.27 * x, 0.27 * x);
    // A black colour darkens nothing.
    for (double scale : {1.35, 1.55}) {
        if (x <= 0.0) break;
        glPushMatrix();
        glScaled(scale, scale, scale);
        bank->drawMesh(kSparkMesh);
        glPopMatrix();
    }
    glDisable(GL_DEPTH_TEST);
    sphereMapOff();
}

// --- flakes --------------------------------------------------------------------------------

// A hundred flakes seen from above, punching black squares into the picture.
void GlowReefScene::drawFlakes(double tau) {
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 1.6, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3d(1.0, 1.0, 1.0);
    for (int n = 0; n < kFlakePaths; ++n) {
        Vec3 p, g;
        flakeAt(n, tau, &p, &g);
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        glScaled(0.12, 0.12, 0.12);
        glRotated(3.0 * g.x, 1.0, g.z, g.y);
        quad(0.0);
        glPopMatrix();
    }
    glPopMatrix();
}
