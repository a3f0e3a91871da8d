// Scene 1's objects besides the water, the GL half: the crystal and the chrome face
// (both passes), and the strand layer under the mirror scale (window pass only):
// sparks, lightning, strands and the wire model's beams and sprites.
// Sections: sculpture | strand layer | sparks | strands
#include "scenes/lake/lake_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"

#include <cmath>

// --- sculpture -----------------------------------------------------------------------------

void LakeScene::drawSculpture(int /*pass*/, AssetBank* bank) {
    const double c = clock;
    // The crystal, turning in two rotations.
    glDisable(GL_BLEND);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glTranslated(0.0, 0.0, 0.65);
    trackMaterial(GL_FRONT, 0.35, 0.25, 0.25, 0.2, 0.9, 1.9);
    glScaled(4.8, 4.8, 4.8);
    glRotated(160.0 * c, 1.0, 1.0, 0.0);
    glRotated(75.0 * c, -0.2, 0.3, -1.0);
    bank->drawMesh(kCrystalMesh);
    glPopMatrix();

    trackMaterial(GL_FRONT, 1.6, 0.6, 0.6, 1.5, 1.5, 1.5);

    // The chrome face, sphere-mapped; it has no size until T = 16, then grows and rises.
    glDisable(GL_TEXTURE_2D);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFaceTexture));
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslated(0.0, 0.0, 4.0 * (0.20249999999999996 * frame.faceRise - 0.4725));
    glRotated(-81.0, 1.0, 0.0, 0.0);
    glRotated(180.0, 0.0, 1.0, 0.0);
    const double size = 3.0 * frame.faceScale;
    glScaled(size, size, size);
    bank->drawMesh(kFaceMesh);
    glPopMatrix();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);

    // What is drawn next finds additive sprites ready.
    trackMaterial(GL_FRONT, 0.2, 0.2, 0.2, 1.2, 1.2, 1.6);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSpriteTexture));
    glColor3d(0.03, 0.1, 0.2);
    glEnable(GL_DEPTH_TEST);
}

// --- strand layer --------------------------------------------------------------------------

void LakeScene::drawStrandLayer(int pass, AssetBank* bank) {
    glDisable(GL_BLEND);
    if (pass != 0) return;
    const double c = clock;
    const Vec3& eye = frame.eye;
    const Vec3 mirroredEye{eye.x, eye.y, -eye.z, 1};  // the eye in the mirrored frame

    glDepthMask(GL_FALSE);
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    // Additive from here on: sparks and strands glow on black (read as blending on, or
    // the sparks would be black squares and the strands turn from opaque to glowing
    // when the lightning first enables blending).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3d(1.0, 1.0, 1.0);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSparkTexture));
    glEnable(GL_DEPTH_TEST);

    // Additive with depth writes off, so the order of the quads changes nothing: one draw.
    quads.begin();
    for (int k = 0; k < kSparkCount; ++k) addSpark(20.0 * k + 300.0 * c, 0.4, k);
    quads.draw();

    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSpriteTexture));
    strandLayerDraws(bank->meshes[kFaceMesh].triangleCount);
    emitterOffset = Vec3{-0.37, -0.17, -0.5, 1};

    // Lightning: two fans of five beams, bent most of the way towards the eye.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSparkTexture));
    const double L = frame.lightningLevel;
    if (L > 0.01) {
        const Vec3 bases[2] = {
            {0.0 + emitterOffset.x, 0.2 + emitterOffset.y, 0.0 + emitterOffset.z + 1.2, 1},
            {0.8 + emitterOffset.x, 0.2 + emitterOffset.y, 0.0 + emitterOffset.z + 1.2, 1},
        };
        const double halfWidth = 0.43;
        for (const Vec3& Q : bases) {
            for (int s = 0; s < kLightningBeams; ++s) {
                const double phi = s * 1.0471975511965976;
                Vec3 tip{Q.x + 0.4 * std::sin(7.0 * c + phi), Q.y + 0.4 * std::cos(7.0 * c + phi), Q.z - 5.0, 1};
                tip = Vec3{tip.x + 0.9 * (mirroredEye.x - tip.x), tip.y + 0.9 * (mirroredEye.y - tip.y),
                           tip.z + 0.9 * (mirroredEye.z - tip.z), 1};
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                glColor3d(0.8 * L, 0.4 * L, 0.3 * L);
                drawBeamQuad(1, mirroredEye, Q, tip, &halfWidth);
            }
        }
    }

    // Strands: group A for rings 0 and 1, group B for rings 0 to 2, three strands each.
    const int rings[2] = {2, 3};
    const double brightness[2] = {1.0, 0.5};
    for (int group = 0; group < 2; ++group) {
        for (int R = 0; R < rings[group]; ++R) {
            for (int which = 0; which < 3; ++which) {
                buildStrand(group, which, R);
                drawStrand(eye, brightness[group], bank);
            }
        }
    }

    // The wire model: two beam outlines of its edges and sprites travelling along them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3d(0.05, 0.1, 0.2);
    glDisable(GL_TEXTURE_2D);
    // Each set of quads in one draw (additive, depth writes off: order changes nothing).
    const double beamWidth = 0.06;
    quads.begin();
    for (const WireEdge& edge : wireEdges) quads.addBeam(eye, edge.a1, edge.b1, beamWidth);
    quads.drawInCurrentColour();
    quads.begin();
    for (const WireEdge& edge : wireEdges) quads.addBeam(eye, edge.a2, edge.b2, beamWidth);
    quads.drawInCurrentColour();
    glColor3d(0.05, 0.2, 0.6);
    glEnable(GL_TEXTURE_2D);
    quads.begin();
    for (const WireEdge& edge : wireEdges) {
        const Vec3 p = wireSpriteAt(edge, c);
        quads.addFacing(p.x, p.y, p.z, 0.3, 0.3);
    }
    quads.drawInCurrentColour();

    glPopMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// --- sparks --------------------------------------------------------------------------------

void LakeScene::addSpark(double angle, double size, int index) {
    const double f = advanceSpark(index);
    if (f < 0.0) return;
    const Vec3& position = sparks.slots[index].vectors[1];
    const double h = 0.59 * f * size;
    quads.addFacingTurned(position.x, position.y, position.z - 1.9, angle, 0.04, 0.04, {h, 2.0 * h, 1.6 * h});
}

// --- strands -------------------------------------------------------------------------------

// A strip along the strand, widened across the view; the texture's alpha cuts it.
void LakeScene::drawStrand(const Vec3& eye, double b, AssetBank* bank) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kStrandTexture));
    glEnable(GL_TEXTURE_2D);
    glColor3d(0.8 * b, 0.8 * b, b);
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_ALPHA_TEST);
    glBegin(GL_QUAD_STRIP);
    strand.trackCount = 1;
    const Vec3 zAxis{0.0, 0.0, 1.0, 1};
    Vec3 P0, P1, unused1, unused2, q, n, across, s, corner, offset;
    const double halfWidth = 0.22;
    for (int i = 0; i < kStrandSegments; ++i) {
        const double d = 0.01 * i * (strand.keyCount - 6);
        strand.evaluate(d + 4.0, P0, unused1, unused2);
        strand.evaluate(d + 4.1, P1, unused1, unused2);
        normalise(subtract(P1, P0, q));
        normalise(add(cross(eye, q, across), zAxis, n));
        cross(cross(q, n, across), q, s);
        scale(s, &halfWidth, offset);
        glTexCoord2d(0.07 * i, 1.0);
        const Vec3& top = add(P0, offset, corner);
        glVertex3f(static_cast<float>(top.x), static_cast<float>(top.y), static_cast<float>(top.z));
        glTexCoord2d(0.07 * i, 0.0);
        const Vec3& bottom = subtract(P0, offset, corner);
        glVertex3f(static_cast<float>(bottom.x), static_cast<float>(bottom.y), static_cast<float>(bottom.z));
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSpriteTexture));
    glDisable(GL_ALPHA_TEST);
}
