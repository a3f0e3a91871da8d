// Scene 8's creatures: the recursive branch (level 3 along the creature's axis, four
// level-2 branches off it, four level-1 branches off each), its glows, beams and
// stars, and the plume of glow particles the level-3 call emits and draws.
// Sections: branch | glow particles
#include "scenes/branching_creatures/branching_creature_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"

namespace {

constexpr int kStarTexture = 200;
constexpr int kGlowTexture = 204;

Vec3 offset(const Vec3& p, double x, double y, double z) { return Vec3{p.x + x, p.y + y, p.z + z, 1}; }

}  // namespace

// --- branch --------------------------------------------------------------------------------

// Children are drawn before the segment's own glows and beams; level 1 draws only
// its axis beam and level 0 nothing, but leaves the glow texture bound and depth
// writes off.
void BranchingCreatureScene::drawBranch(const double* q, int k, AssetBank* bank, const Vec3& eye, const double* tau,
                                        const Vec3& base, const Vec3& axis, int n) {
    const double T = *tau;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kStarTexture));
    if (n == 2) {
        glColor3d(0.45, 0.45, 0.45);
        glPushMatrix();
        glTranslated(base.x + 0.4 * axis.x, base.y + 0.4 * axis.y, base.z + 0.4 * axis.z);
        glDisable(GL_DEPTH_TEST);
        drawFacingQuad(120.0 * T, 0.25, 0.25);
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
    }
    if (n == 3) {
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
        glDepthMask(GL_FALSE);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        emitGlow(k, base, axis, *q);
        ParticlePool& pool = glowPools[k];
        for (int i = 0; i < pool.capacity; ++i) drawGlowParticle(pool, q, i);
    }
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    if (n < 1) return;

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    const int count = 20 / (4 - n);
    const BranchClock timing = branchClock(T);
    for (int i = 0; i < count; ++i) {
        const Segment s = branchSegment(n, i, base, axis, timing);
        if (growsChild(n, i)) drawBranch(q, k, bank, eye, tau, s.point, s.childAxis, n - 1);
        if (n <= 1) continue;
        const double e = 0.08 * n;
        const Vec3& P = s.wobbled;
        glEnable(GL_TEXTURE_2D);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glPushMatrix();
        glPushMatrix();
        glTranslated(P.x, P.y, P.z);
        glColor3d(0.04, 0.12, 0.24);
        glBlendFunc(GL_ONE, GL_ONE);
        if (i % 3 == 0) drawFacingQuadScaled(e, e);
        glPopMatrix();
        if (i % 6 == 0) {
            glColor3d(0.3, 0.9, 1.0);
            const double width = 0.01;
            drawBeamQuad(1, eye, offset(P, 0.0, -0.8, 0.0), offset(P, 0.0, 6.0, 0.0), &width);
        }
        glColor3d(0.3, 1.5, 1.5 * random01() + 2.1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        glPushMatrix();
        glTranslated(P.x, P.y, P.z);
        if (i % 3 == 0) drawFacingQuadScaled(0.7 * e, 0.7 * e);
        glPopMatrix();
        glPopMatrix();
        glEnable(GL_DEPTH_TEST);
    }

    // The branch's own axis, a thin untextured beam.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3d(0.0, 0.13, 0.45);
    const double width = 0.006 * n;
    drawBeamQuad(1, eye, base, offset(base, axis.x * n * 0.35, axis.y * n * 0.35, axis.z * n * 0.35), &width);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
}

// --- glow particles ------------------------------------------------------------------------

void BranchingCreatureScene::drawGlowParticle(ParticlePool& pool, const double* q, int i) {
    if (!pool.isAlive(i)) return;  // frees an expired slot
    Particle& particle = pool.slots[i];
    double colour[3], size = 0.0;
    advanceGlowParticle(particle, *q, colour, &size);
    glColor3d(colour[0], colour[1], colour[2]);
    glPushMatrix();
    const Vec3& p = particle.vectors[1];
    glTranslated(p.x, p.y, p.z);
    drawFacingQuadScaled(size, size);
    glPopMatrix();
}
