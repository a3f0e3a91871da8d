// Scene 5's tentacle trio (scene clock 39-54 s), the GL half, window pass only: three
// groups of seven waving tentacles sweep past a camera that sinks and circles, in black
// fog. A tentacle is a tube of ten pieces that narrows towards its tip, glowing beads
// along its first third, ten random sparks and a large head sprite that flickers.
// Sections: trio | tentacle
#include "scenes/glow_reef/glow_reef_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"

#include <cmath>

namespace {

constexpr int kTubePieces = 10;
constexpr int kTubeSides = 5;  // six steps round, the last closing on the first
constexpr int kBeads = 10;

}  // namespace

// --- trio ----------------------------------------------------------------------------------

void GlowReefScene::drawTentacleTrio(double t, AssetBank* bank, int pass, double /*step*/) {
    if (pass != 0) return;
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(6.0 * std::sin(0.04 * t + 1.0), -0.23 * t, 6.0 * std::cos(0.04 * t + 1.0), 0.0, -0.23 * t, 0.0, 0.0, 1.0,
              0.0);
    fogOn(0.08);
    // The groups march along x at 3.2 a second, passing the middle at t = 10.
    const double base = 8.0 * (0.4 * t - 4.0);
    const double offsets[kTentacleGroups][3] = {{0.0, 0.0, -5.0}, {6.0, 0.0, 4.0}, {-7.0, 0.0, 0.0}};
    // Tubes and sprites add with depth testing off, so a group's tubes go as one begin/end
    // and its sprites (one texture) as one vertex array.
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int g = 0; g < kTentacleGroups; ++g) {
        glPushMatrix();
        glTranslated(base + offsets[g][0], offsets[g][1], offsets[g][2]);
        quads.begin();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_TRIANGLES);
        for (int q = 0; q < kTentacleArms; ++q) {
            buildTentacle(t, g, q);
            drawTentacle();
        }
        glEnd();
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kSoftBlobTexture));
        glEnable(GL_TEXTURE_2D);
        quads.draw();
        glPopMatrix();
    }
    glPopMatrix();
}

// --- tentacle ------------------------------------------------------------------------------

// The path in segmentPath, as buildTentacle left it: its tube into the caller's begin/end
// of triangles, its beads, sparks and head into the batch.
void GlowReefScene::drawTentacle() {
    const int n = segmentPath.keyCount - 4;

    // The tube: pieces alternate in width while they narrow, so it looks segmented.
    for (int p = 0; p < kTubePieces; ++p) {
        Vec3 P[2], N[2], B[2];
        tentacleSection(0.1 * p * n + 1.0, &P[0], &N[0], &B[0]);
        tentacleSection(0.1 * (p + 1) * n + 1.0, &P[1], &N[1], &B[1]);
        const double w = 0.3 - 0.020000000000000004 * (p + 3 * (p % 2));
        float ring[kTubeSides + 1][2][3];
        float colour[kTubeSides + 1][3];
        for (int j = 0; j <= kTubeSides; ++j) {
            const double theta = 1.2566370614359172 * j;
            const double s = std::sin(theta), c = std::cos(theta);
            colour[j][0] = 0.05f;
            colour[j][1] = static_cast<float>(0.2 * s * s + 0.1);
            colour[j][2] = static_cast<float>(0.4 * s * s + 0.12);
            for (int end = 0; end < 2; ++end) {
                ring[j][end][0] = static_cast<float>(P[end].x + w * (N[end].x * s + B[end].x * c));
                ring[j][end][1] = static_cast<float>(P[end].y + w * (N[end].y * s + B[end].y * c));
                ring[j][end][2] = static_cast<float>(P[end].z + w * (N[end].z * s + B[end].z * c));
            }
        }
        // The strip's quads as the two triangles GL cuts each into, corners in its order.
        for (int j = 0; j < kTubeSides; ++j) {
            static const int kCorners[6][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 1}};
            for (const auto& corner : kCorners) {
                glColor3fv(colour[j + corner[0]]);
                glVertex3fv(ring[j + corner[0]][corner[1]]);
            }
        }
    }

    // Beads, brightest and smallest at the root.
    for (int k = 0; k < kBeads; ++k) {
        const double h = 1.0 - 0.1 * k;
        const Vec3 p = positionAt(segmentPath, k * n / 30.0 + 1.0);
        const double a = 0.26 * h + 0.35;
        quads.addFacing(p.x, p.y, p.z, a, a, {0.3 * h, h, 1.4 * h});
    }

    double sparks[kTentacleSparks];
    const bool brightHead = tentacleSparks(sparks);
    for (double u : sparks) {
        const Vec3 p = positionAt(segmentPath, u);
        quads.addFacing(p.x, p.y, p.z, 0.39, 0.39, {0.5, 0.5, 0.5});
    }
    const Vec3 head = positionAt(segmentPath, 1.0);
    if (brightHead) {
        quads.addFacing(head.x, head.y, head.z, 2.39, 2.39, {0.1, 0.1, 0.6});
    } else {
        quads.addFacing(head.x, head.y, head.z, 2.39, 2.39, {0.1, 0.1, 0.15});
    }
}
