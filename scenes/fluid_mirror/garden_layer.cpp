// Scene 2's garden layer (its second half): three sets of light pillars on the points
// of a round model streaming past a rising camera, falling leaves cut from an
// eight-frame strip with faint light trails, and a lit flower model with warm
// sprites on its vertices under a camera that circles it and then pulls back.
// Sections: layer | pillars | leaves | flower
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


struct PillarSet {
    double phase;  // d
    int step;      // k: every k-th vertex
    double radius; // rho0
    double halfWidth;
    double red, green, blue;  // times min(glow, 1)
};

constexpr PillarSet kPillarSets[3] = {
    {0.0, 23, 3.4, 0.13, 0.15, 0.25, 0.55},
    {0.5, 19, 3.4, 0.13, 0.25, 0.35, 0.45},
    {0.3, 39, 4.1, 0.3, 0.5, 0.45, 0.45},
};

double sixth(double x) {
    const double x2 = x * x;
    return x2 * x2 * x2;
}

}  // namespace

// --- layer ---------------------------------------------------------------------------------

void FluidMirrorScene::drawGardenLayer(bool meshOnly, AssetBank* bank) {
    const double u = (clock - 3.0) * 1.6;
    glDisable(GL_FOG);
    const GardenFades fades = gardenFades(u);
    if (!meshOnly) {
        drawPillars(bank, u, fades.glow);
        if (fades.leaf > 0.01) drawLeaves(bank, u, fades);
    }
    drawFlower(bank, u);
}

// --- pillars -------------------------------------------------------------------------------

// Each set's camera rises from y = -7 to 5 and jumps back once per unit of u, so the
// pillars stream downwards past the view.
void FluidMirrorScene::drawPillars(AssetBank* bank, double u, double glow) {
    const Mesh& mesh = bank->meshes[kPillarMesh];
    const double g = std::fmin(glow, 1.0);
    for (const PillarSet& set : kPillarSets) {
        glPushMatrix();
        glLoadIdentity();
        const double phase = u + set.phase;
        const double w = (phase - std::trunc(phase)) * 12.0 - 7.0;
        const Vec3 eye{0.0, w, 0.0, 1};
        gluLookAt(0.0, w, 0.0, std::cos(u), w + 0.4, std::sin(u), 1.0, 0.0, 0.0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor3d(set.red * g, set.green * g, set.blue * g);
        const int k = set.step;
        const LitOutline& o = blobOutline;
        quads.begin();
        for (int n = 0; n < 3 * mesh.vertexCount; n += 3 * k) {
            const float* P = mesh.vertices + n;
            const double rho = 1.05 * std::sin(17.4 * u + 0.07 * (n + 3 * k - 1)) + set.radius;
            const Vec3 bottom{rho * P[0], rho * P[1] - 4.0, rho * P[2], 1};
            const Vec3 top{rho * P[0], rho * P[1] + 4.0, rho * P[2], 1};
            quads.addBeamWithin(eye, bottom, top, set.halfWidth, o.batchOutline());
        }
        quads.drawInCurrentColour();  // the set's one colour, as set above
        glPopMatrix();
    }
}

// --- leaves --------------------------------------------------------------------------------

void FluidMirrorScene::drawLeaves(AssetBank* bank, double u, const GardenFades& fades) {
    const Vec3 E{0.0, -0.4, 0.0, 1};
    const Vec3 trailEnd{E.x, E.y, E.z + 4.6, 1};
    const double trailWidth = 0.015;
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(E.x, E.y, E.z, 2.0 * std::cos(u), 0.4, 2.0 * std::sin(u), 1.0, 0.0, 0.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // The leaves (strip texture) and their glows and trails (blob) add: two runs.
    const LitOutline& o = blobOutline;
    static const Vec3 kLeafCorners[4] = {{-1.0, 0.0, -1.0, 1}, {1.0, 0.0, -1.0, 1}, {1.0, 0.0, 1.0, 1}, {-1.0, 0.0, 1.0, 1}};
    quads.begin();
    glows.begin();
    for (int j = 0; j < kLeafCount; ++j) {
        moveDust(j, 0.8);
        const Vec3& P = dustPositions[j];
        double h = clamp01(2.0 * std::sin(kPi * (P.y + 1.0) / 2.0));
        h = (sixth(std::sin(0.04 * j + 16.0 * u)) + 0.3) * h;
        const double a = h * fades.leaf;

        // One of the strip's eight frames, turned about the leaf's own axis.
        const Vec3 at{P.x, 1.3 * P.y, P.z, 1};
        const double degrees = 470.0 * u + 90.0 * P.x + 200.0;
        const float s0 = static_cast<float>(0.125 * (j % 8)), s1 = static_cast<float>(0.125 * (j % 8 + 1));
        const float coords[4][2] = {{s0, 0.0f}, {s0, 1.0f}, {s1, 1.0f}, {s1, 0.0f}};
        Vec3 corners[4];
        for (int c = 0; c < 4; ++c) corners[c] = placed(kLeafCorners[c], at, degrees, dustAxes[j], 0.02);
        quads.addQuad(corners, coords, {0.3 * a, 0.5 * a, 0.5 * a});
        glows.addFacingWithin(at.x, at.y, at.z, 0.15, 0.15, o.batchOutline(), {0.3 * a, 0.5 * a, 0.5 * a});

        if (fades.trail > 0.01 && j % 3 == 0) {
            const double t = h * fades.trail;
            glows.addBeamWithin(E, P, trailEnd, trailWidth, o.batchOutline(), {0.7 * t, 0.5 * t, 0.5 * t});
        }
    }
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kLeafTexture));
    quads.draw();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glows.draw();
    glPopMatrix();
}

// --- flower --------------------------------------------------------------------------------

void FluidMirrorScene::drawFlower(AssetBank* bank, double u) {
    const Camera camera = flowerCamera(u);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.centre.x, camera.centre.y, camera.centre.z,
              camera.up.x, camera.up.y, camera.up.z);

    glDisable(GL_TEXTURE_2D);
    const GLfloat position[4] = {1.0f, 0.6f, 0.0f, 0.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    trackMaterial(GL_FRONT_AND_BACK, 0.25, 0.15, 0.15, 0.4, 0.6, 0.2);
    bank->drawMesh(kFlowerMesh);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);

    // Warm sprites on every ninth vertex, pulsing.
    const Mesh& mesh = bank->meshes[kFlowerMesh];
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    const LitOutline& o = blobOutline;
    quads.begin();
    for (int n = 0; n < 3 * mesh.vertexCount; n += 27) {
        const float* p = mesh.vertices + n;
        const double R = sixth(std::sin(12.0 * u + 0.04 * (n + 26))) + 0.3;
        quads.addFacingWithin(p[0], p[1], p[2] + 0.03 * R, 0.098, 0.098, o.batchOutline(), {0.6 * R, 0.4 * R, 0.2 * R});
    }
    quads.draw();
    glPopMatrix();
}
