// Scene 8's flake layer: up to 400 atlas flakes starting along one edge of a very
// wide, breathing perspective and flying across it. The atlas row follows a flake's
// distance from the view axis, the column is drawn when it starts.
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"

#include <cmath>

namespace {


}  // namespace

// The projection is left as set here. Past 180 degrees GLU's perspective turns the
// picture over, which the show keeps.
void BranchingCreatureScene::drawFlakeLayer(const double* sceneClock, double q, AssetBank* bank) {
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kAtlasTexture));
    loadPerspective(10.0 * std::sin(2.0 * *sceneClock) + 0.7 * drift + 100.0, 1.0, 0.01, 60.0);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.4, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0);

    emitFlakes(q);

    glBlendFunc(GL_ONE, GL_ONE);
    const Vec3 target{0.0, 0.0, 2.0, 1};
    const Vec3 up{0.0, 1.0, 0.0, 1};
    glBegin(GL_QUADS);
    for (int i = 0; i < kFlakeCapacity; ++i) drawFlake(flakes, target, up, &q, i);
    glEnd();
    glPopMatrix();
}

void BranchingCreatureScene::drawFlake(ParticlePool& pool, const Vec3& target, const Vec3& up, const double* q,
                                       int i) {
    if (!pool.isAlive(i)) return;  // frees an expired slot
    Particle& flake = pool.slots[i];
    double f = 0.0;
    int row = 0;
    Vec3 side;
    advanceFlake(flake, *q, target, up, &f, &row, &side);
    glColor3d(static_cast<double>(0.3f) * f, static_cast<double>(0.6f) * f, static_cast<double>(1.4f) * f);
    drawAtlasQuad(flake.tag, row, 0.076, 0.076, flake.vectors[1], side, up);
}
