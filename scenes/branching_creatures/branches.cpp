// Scene 8's creatures: the recursive branch (level 3 along the creature's axis, four
// level-2 branches off it, four level-1 branches off each), its glows, beams and
// stars, and the plume of glow particles the level-3 call emits; the outermost call draws
// what the tree gathered, one vertex array per kind of quad.
// Sections: branch | glow particles
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"

namespace {


Vec3 offset(const Vec3& p, double x, double y, double z) { return Vec3{p.x + x, p.y + y, p.z + z, 1}; }

}  // namespace

// --- branch --------------------------------------------------------------------------------

// Children are gathered before the segment's own glows and beams; level 1 adds only
// its axis beam and level 0 nothing, but leaves the glow texture bound and depth
// writes off. The outermost call draws what the tree gathered (drawBranchQuads).
void BranchingCreatureScene::drawBranch(const double* q, int k, AssetBank* bank, const Vec3& eye, const double* tau,
                                        const Vec3& base, const Vec3& axis, int n) {
    const bool outermost = branchDepth++ == 0;
    if (outermost) {
        for (QuadBatch* batch : {&branchQuads.stars, &branchQuads.plume, &branchQuads.dimGlows, &branchQuads.rays,
                                 &branchQuads.brightGlows, &branchQuads.axes})
            batch->begin();
        glGetIntegerv(GL_BLEND_SRC, &plumeBlend[0]);
        glGetIntegerv(GL_BLEND_DST, &plumeBlend[1]);
    }
    gatherBranch(q, k, bank, eye, tau, base, axis, n);
    --branchDepth;
    if (outermost) drawBranchQuads(bank);
}

void BranchingCreatureScene::gatherBranch(const double* q, int k, AssetBank* bank, const Vec3& eye,
                                          const double* tau, const Vec3& base, const Vec3& axis, int n) {
    const double T = *tau;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kStarTexture));
    if (n == 2) {
        branchQuads.stars.addFacingTurned(base.x + 0.4 * axis.x, base.y + 0.4 * axis.y, base.z + 0.4 * axis.z,
                                          120.0 * T, 0.25, 0.25);
    }
    if (n == 3) {
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        emitGlow(k, base, axis, *q);
        ParticlePool& pool = glowPools[k];
        for (int i = 0; i < pool.capacity; ++i) addGlowParticle(pool, q, i);
    }
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    if (n < 1) return;

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    const int count = 20 / (4 - n);
    const BranchClock timing = branchClock(T);
    for (int i = 0; i < count; ++i) {
        const Segment s = branchSegment(n, i, base, axis, timing);
        if (growsChild(n, i)) gatherBranch(q, k, bank, eye, tau, s.point, s.childAxis, n - 1);
        if (n <= 1) continue;
        const double e = 0.08 * n;
        const Vec3& P = s.wobbled;
        if (i % 3 == 0) branchQuads.dimGlows.addFacing(P.x, P.y, P.z, e, e);
        if (i % 6 == 0) {
            branchQuads.rays.addBeam(eye, offset(P, 0.0, -0.8, 0.0), offset(P, 0.0, 6.0, 0.0), 0.01);
        }
        const double blue = 1.5 * random01() + 2.1;
        if (i % 3 == 0) branchQuads.brightGlows.addFacing(P.x, P.y, P.z, 0.7 * e, 0.7 * e, {0.3, 1.5, blue});
    }

    // The branch's own axis, a thin untextured beam.
    const double width = 0.006 * n;
    branchQuads.axes.addBeam(eye, base, offset(base, axis.x * n * 0.35, axis.y * n * 0.35, axis.z * n * 0.35), width);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// What the quads drawn one at a time used: the plume with the blending the caller
// left (the level-3 call's), everything else one-one; the dim glows and rays without
// the depth test; the axes untextured. Colours shared by a kind stay the current
// colour, so they reach the fragments exactly as before. Leaves what the last quad
// drawn one at a time left: the axis colour, one-one blending, depth writes on.
void BranchingCreatureScene::drawBranchQuads(AssetBank* bank) {
    BranchQuads& b = branchQuads;
    if (b.stars.size() + b.plume.size() + b.dimGlows.size() + b.rays.size() + b.brightGlows.size() + b.axes.size() ==
        0)
        return;
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    if (b.plume.size() > 0) {
        glBlendFunc(static_cast<GLenum>(plumeBlend[0]), static_cast<GLenum>(plumeBlend[1]));
        b.plume.draw();
    }
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    if (b.stars.size() > 0) {
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kStarTexture));
        glColor3d(0.45, 0.45, 0.45);
        b.stars.drawInCurrentColour();
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    }
    glColor3d(0.04, 0.12, 0.24);
    b.dimGlows.drawInCurrentColour();
    glColor3d(0.3, 0.9, 1.0);
    b.rays.drawInCurrentColour();
    glEnable(GL_DEPTH_TEST);
    b.brightGlows.draw();
    glDisable(GL_TEXTURE_2D);
    glColor3d(0.0, 0.13, 0.45);
    b.axes.drawInCurrentColour();
    glEnable(GL_TEXTURE_2D);
    glDepthMask(writes);
}

// --- glow particles ------------------------------------------------------------------------

void BranchingCreatureScene::addGlowParticle(ParticlePool& pool, const double* q, int i) {
    if (!pool.isAlive(i)) return;  // frees an expired slot
    Particle& particle = pool.slots[i];
    double colour[3], size = 0.0;
    advanceGlowParticle(particle, *q, colour, &size);
    const Vec3& p = particle.vectors[1];
    branchQuads.plume.addFacing(p.x, p.y, p.z, size, size, {colour[0], colour[1], colour[2]});
}
