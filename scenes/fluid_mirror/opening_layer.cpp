// Scene 2's opening layer (its first 17 scaled seconds): a wire model drawn as glowing
// beams along every third triangle under a camera that jumps with each sync event,
// sparks along its edges and sprites on its vertices (offscreen only); thirty rising
// dust sprites with square frames and long beams (the window only; the dust moves in
// both passes); the title pulsing in with a white flash (offscreen only).
// Sections: layer | wire model | dust | title and flash
#include "scenes/fluid_mirror/fluid_mirror_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


Vec3 meshVertex(const Mesh& mesh, unsigned index, double scale) {
    const float* v = mesh.vertices + 3 * index;
    return Vec3{v[0] * scale, v[1] * scale, v[2] * scale, 1};
}

Vec3 lerp(const Vec3& a, const Vec3& b, double t) {
    return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1};
}

// drawBeamQuad(1, eye, from, to, &halfWidth) cut to the sprite's lit outline: the
// same plane and the same texture coordinates at every point, without the black
// that would be added around it (the long dust beams pass by the eye, where their
// black part fills the window).
void drawLitBeam(const Vec3& eye, const Vec3& from, const Vec3& to, double halfWidth,
                 const FluidMirrorScene::LitOutline& outline) {
    Vec3 toFrom, toTo, n, offset;
    subtract(eye, from, toFrom);
    subtract(eye, to, toTo);
    normalise(cross(toFrom, toTo, n));
    scale(n, &halfWidth, offset);
    // (s, t) lies at from + t (to - from) + (1 - 2 s) offset.
    glBegin(GL_POLYGON);
    for (int c = 0; c < outline.corners; ++c) {
        const double s = outline.s[c], t = outline.t[c], across = 1.0 - 2.0 * s;
        glTexCoord2f(outline.s[c], outline.t[c]);
        glVertex3f(static_cast<float>(from.x + t * (to.x - from.x) + across * offset.x),
                   static_cast<float>(from.y + t * (to.y - from.y) + across * offset.y),
                   static_cast<float>(from.z + t * (to.z - from.z) + across * offset.z));
    }
    glEnd();
    glTexCoord2f(0.0f, 1.0f);  // as the whole quad leaves it
}

}  // namespace

// --- layer ---------------------------------------------------------------------------------

void FluidMirrorScene::drawOpeningLayer(int pass, AssetBank* bank) {
    const double T = frame.T;
    if (T > 17.0) return;
    const OpeningFades fades = openingFades(T);
    if (pass == 1 && fades.wire > 0.01) drawWireModel(bank, fades);
    drawOpeningDust(pass, bank, fades);
    if (pass == 0) return;
    drawTitleAndFlash(bank);
}

// --- wire model ----------------------------------------------------------------------------

void FluidMirrorScene::drawWireModel(AssetBank* bank, const OpeningFades& fades) {
    const double T = frame.T;
    const Mesh& mesh = bank->meshes[kWireMesh];
    glPushMatrix();
    glLoadIdentity();
    const Camera camera = wireCamera(clock, frame.sceneEvent);
    gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.centre.x, camera.centre.y, camera.centre.z,
              camera.up.x, camera.up.y, camera.up.z);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);

    // One batch for all the edges.
    const double w = std::fmin(fades.wire, 1.0);
    const double halfWidth = 0.008;
    glBegin(GL_QUADS);
    for (int f = 0; f < mesh.triangleCount; f += 3) {
        const unsigned* corners = mesh.indices + 3 * f;
        const Vec3 a = meshVertex(mesh, corners[0], 7.0), b = meshVertex(mesh, corners[1], 7.0),
                   c = meshVertex(mesh, corners[2], 7.0);
        glColor3d(0.1 * w, 0.1 * w, 0.2 * w);
        drawBeamQuad(0, camera.eye, a, b, &halfWidth);
        drawBeamQuad(0, camera.eye, b, c, &halfWidth);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);

    // Sparks running along the edges, then blue sprites on every second vertex from
    // 67 on: a run of blob sprites each, in its one colour.
    if (fades.spark > 0.01) {
        quads.begin();
        const double s = std::fmin(fades.spark, 1.0);
        for (int f = 0; f < mesh.triangleCount; f += 3) {
            const unsigned* corners = mesh.indices + 3 * f;
            const Vec3 a = meshVertex(mesh, corners[0], 7.0), b = meshVertex(mesh, corners[1], 7.0),
                       c = meshVertex(mesh, corners[2], 7.0);
            const double x = 0.07 * (f + 2) + T;
            const double phi = x - std::trunc(x);
            const Vec3 p = lerp(a, b, phi), q = lerp(b, c, phi);
            quads.addFacing(p.x, p.y, p.z, 0.05, 0.05);
            quads.addFacing(q.x, q.y, q.z, 0.05, 0.05);
        }
        glColor3d(s, s, s);
        quads.drawInCurrentColour();
    }
    if (fades.corner > 0.01 && mesh.vertexCount > 67) {
        const double h = std::fmin(fades.corner, 1.0);
        const LitOutline& o = blobOutline;
        quads.begin();
        for (int v = 67; 3 * v < 3 * mesh.vertexCount; v += 2) {
            const Vec3 p = meshVertex(mesh, static_cast<unsigned>(v), 6.9);
            quads.addFacingWithin(p.x, p.y, p.z, 0.15, 0.15, o.batchOutline());
        }
        glColor3d(0.3 * h, 0.4 * h, 1.9 * h);
        quads.drawInCurrentColour();
    }
    glPopMatrix();
}

// --- dust ----------------------------------------------------------------------------------

void FluidMirrorScene::drawOpeningDust(int pass, AssetBank* bank, const OpeningFades& fades) {
    const double T = frame.T;
    const Vec3 E{0.0, 0.0, 2.0, 1};
    glDisable(GL_FOG);
    glPushMatrix();
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    gluLookAt(E.x, E.y, E.z, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    const double frameWidth = 0.02;
    const double beamWidth = 0.1;
    const Vec3 square[4] = {{-1.0, -1.0, 0.0, 1}, {1.0, -1.0, 0.0, 1}, {1.0, 1.0, 0.0, 1}, {-1.0, 1.0, 0.0, 1}};
    for (int i = kOpeningDustFirst; i < kOpeningDustFirst + kOpeningDustCount; ++i) {
        moveDust(i, 1.4);
        const Vec3& P = dustPositions[i];
        const double h = clamp01(2.0 * std::sin(kPi * (P.y + 1.0) / 2.0));
        const double wave = std::sin(0.08 * i + 8.0 * clock);
        const double g = (wave * wave * wave * wave * wave * wave + 0.4) * h;
        const double G = 1.0 / (2.0 * (P.x * P.x + P.z * P.z) + 1.0);
        const double S = std::fmax(0.0, T - 2.5);
        const double level = fades.dust * g * G * std::fmin(S, 0.7);

        glBindTexture(GL_TEXTURE_2D, bank->textureName(kDustTexture));
        glPushMatrix();
        glTranslated(2.0 * P.x + (1.0 - fades.dust), 1.2 * P.y, P.z);
        glRotated(90.0 * P.x + 97.0 * clock, 0.0, 1.0, 0.2);
        glScaled(0.37, 0.37, 0.37);
        glColor3d(0.4 * level, 0.4 * level, 0.5 * level);
        if (fades.dust > 0.01 && pass == 0 && S > 0.0) {
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(-1.0f, -1.0f, 0.0f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(1.0f, -1.0f, 0.0f);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(1.0f, 1.0f, 0.0f);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(-1.0f, 1.0f, 0.0f);
            glEnd();
        }
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
        glDisable(GL_TEXTURE_2D);
        // A square frame in the sprite's own frame, its beams facing E taken as local.
        if (pass == 0) {
            for (int side = 0; side < 4; ++side) drawBeamQuad(1, E, square[side], square[(side + 1) % 4], &frameWidth);
        }
        glPopMatrix();
        glEnable(GL_TEXTURE_2D);

        // A long beam from the particle towards the eye, flickering on about one in ten.
        const Vec3 A{(2.0 - fades.beam) * P.x, (2.0 - fades.beam) * P.y, (2.0 - fades.beam) * P.z, 1};
        const Vec3 M{1.5 * A.x, 1.5 * A.y, 1.5 * A.z, 1};
        const double s = 4.0 / (48.0 * clock * clock + 1.0) + 0.25;
        const Vec3 P1{E.x - 1.315 * 0.05 * (M.x - E.x), E.y - 1.315 * 0.05 * (M.y - E.y),
                      E.z - 1.315 * 0.05 * (M.z - E.z), 1};
        const Vec3 Q{E.x + 2.0 * s * (P1.x - E.x), E.y + 2.0 * s * (P1.y - E.y), E.z + 2.0 * s * (P1.z - E.z), 1};
        const double r = random01();
        const double e = r < 0.1 ? 2.0 * fades.beam : fades.beam;
        const double L = 0.4 / (0.7 * clock + 1.0);
        glColor3d(0.9 * e * h, (L + 0.2) * e * h, (L + 0.2) * e * h);
        if (fades.beam > 0.01 && pass == 0) drawLitBeam(E, A, Q, beamWidth, blobOutline);
    }
    glPopMatrix();
}

// --- title and flash -----------------------------------------------------------------------

void FluidMirrorScene::drawTitleAndFlash(AssetBank* bank) {
    const double T = frame.T;
    if (clock < 1.0) {
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0.0, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
        const double e1 = 0.6 * dampedCosine(startEnvelope, T, 14.05, 22.0);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kTitleTexture));
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4d(1.0, 1.0, 1.0 - e1, 1.0 - clock * clock);
        drawFacingQuad(30.0 * clock, e1 + 0.4, e1 + 0.4);
        const double e2 = 0.6 * dampedCosine(startEnvelope, T, 17.05, 17.0);
        glColor4d(1.0, 1.0, 1.0 - e2, 0.14 * (1.0 - clock * clock));
        drawFacingQuad(-36.0 * clock, e2 + 1.1, e2 + 1.1);
        glPopMatrix();
    }
    // White at the very start, gone by clock 0.125.
    if (clock < 0.15) {
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0.0, 0.7, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glColor4d(1.0, 1.0, 1.0, 1.0 - 64.0 * clock * clock);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawFacingQuad(0.0, 1.6, 1.6);
        glPopMatrix();
    }
}
