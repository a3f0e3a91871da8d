// Scene 8, the branching creatures: load and the frame. The creatures are in
// branches.cpp, the flakes in flakes.cpp, the arithmetic in branching_creatures_frame.cpp.
// Sections, in the order a frame runs:
//   load | render | ground and figure | overlay | strip grid | flash | fade
#include "scenes/branching_creatures/branching_creatures_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


// A quad in the plane y = 0 from (-1, 0, -1) to (1, 0, 1), texture coordinates from
// (s, t) to (s + 1, t + 1) along x and z.
void groundQuad(double s, double t) {
    glBegin(GL_QUADS);
    glTexCoord2d(s, t);
    glVertex3d(-1.0, 0.0, -1.0);
    glTexCoord2d(s + 1.0, t);
    glVertex3d(1.0, 0.0, -1.0);
    glTexCoord2d(s + 1.0, t + 1.0);
    glVertex3d(1.0, 0.0, 1.0);
    glTexCoord2d(s, t + 1.0);
    glVertex3d(-1.0, 0.0, 1.0);
    glEnd();
}

void lookDownFrom(double height) {
    // Replaces the current matrix, so the scene's camera has no effect and each caller wraps this
    // in a push and pop. Up is +z because the line of sight runs along y.
    glLoadIdentity();
    gluLookAt(0.0, height, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
}

}  // namespace

// --- load ----------------------------------------------------------------------------------

void BranchingCreatureScene::setClock(double* value) { clock = *value; }

void BranchingCreatureScene::load(AssetBank* bank) {
    frameCount = 0;
    // files and ids are matched by position, so an entry added to or moved in one needs the same
    // change in the other, and the loop's count of 7 must follow.
    const char* const files[] = {"textures/starburst3.jpg", "textures/lumen.jpg", "textures/blobor2.jpg",
                                 "textures/blobor3.jpg",    "textures/blasphb1.jpg", "textures/s5b.jpg",
                                 "textures/ked1.jpg"};
    const int ids[] = {kStarTexture,    kAtlasTexture,  kGlowTexture,   kBeamTexture,
                       kOverlayTexture, kGroundTexture, kPictureTexture};
    for (int i = 0; i < 7; ++i) bank->loadTexture(files[i], ids[i]);
    bank->loadTextureWithAlpha("textures/man_regular.jpg", "textures/man_alpha.jpg", kFigureTexture);
    clock = 0.0;
    flakeTimer.interval = kFlakeInterval;
    flakes = ParticlePool(kFlakeCapacity);
    // Must come directly before placeCreatures: a random draw in between would move every
    // creature.
    seedRandom(4);  // the creatures stand where they stood in every run
    placeCreatures();
    // The most a tree can gather if every segment grew a child: level 3 has 20
    // segments, level 2 ten, level 1 six; glows at every third, beams at every sixth.
    branchQuads.stars.reserve(20);
    branchQuads.plume.reserve(kGlowCapacity);
    // A level-3 branch has glows at segments 0, 3 to 18, seven in all, and each level-2 branch at
    // 0, 3, 6 and 9. The room is for one tree, since every outermost drawBranch begins the batches
    // afresh.
    branchQuads.dimGlows.reserve(7 + 20 * 4);
    branchQuads.brightGlows.reserve(7 + 20 * 4);
    branchQuads.rays.reserve(4 + 20 * 2);
    branchQuads.axes.reserve(1 + 20 + 20 * 10);
    fluid.allocate(kGrid);
}

// --- render --------------------------------------------------------------------------------

void BranchingCreatureScene::render(double* step, OffscreenTarget*, AssetBank* bank, FrameInfo* info) {
    // Stays 0 until clock 6.25. It is taken before the clock advances, and drift, its square, is
    // what emitFlakes tests later in the frame.
    const double t = std::fmax(0.0, 4.0 * clock - 25.0);
    drift = t * t;
    // While the master level is this low the frame ends here, so the scene's clock, creatures and
    // particles all stand still.
    if (info->masterLevel < static_cast<double>(0.001f)) return;
    frameCount += 1;
    // The scene runs at a quarter of the incoming step; q is the time step for everything that
    // moves below.
    const double q = *step * 0.25;
    clock += q;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    loadPerspective(80.0, 1.0, 0.1, 60.0);
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    const GLfloat lightPosition[4] = {1.0f, 0.6f, -0.4f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // A fourth component of 0 makes this a direction. OpenGL transforms it by the matrix current
    // at this call, so setting it before gluLookAt keeps the camera from turning the light.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    trackMaterial(GL_FRONT_AND_BACK, 0.1, 0.05, 0.1, 1.1, 1.1, 1.1);

    blackFog(0.38, 6.0);
    glEnable(GL_FOG);

    const Vec3 eye{3.3, 1.2, 0.0, 1};
    // The target sinks quickly at first: its height is about 2.62 at clock 0 and 0.62 at clock 1,
    // tending to -0.38. After clock 6.25 the t * t terms swing it up and toward +x.
    gluLookAt(eye.x, eye.y, eye.z, t * t, t * t + 3.0 / (2.0 * clock + 1.0) - 0.38, 0.0, 0.0, 1.0, 0.0);

    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    drawGround(bank);
    drawFigure(bank);
    // The first creature's drawBranch reads this blending back for its plume. Each tree leaves
    // one-one blending behind, so the plumes of the later creatures use that instead.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPopMatrix();

    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // True until clock 7. The flakes below are outside this block and carry on after the
    // creatures, overlay and picture have ended.
    if (4.0 * clock - 25.0 < 3.0) {
        glPushMatrix();
        for (int k = 0; k < kCreaturesDrawn; ++k) {
            Vec3 base, axis;
            creatureFrame(k, q, &base, &axis);
            // The offset of one clock unit per creature keeps the trees from swaying in step.
            const double tau = clock + k;
            drawBranch(&q, k, bank, eye, &tau, base, axis, 3);
        }
        glPopMatrix();
        drawOverlay(bank);
        // The order matters: stirFluid writes the pushes into uPrev and vPrev that velocityStep
        // takes, and drawStripGrid then reads the new velocities for its darkening.
        stirFluid();
        if (clock < 15.0) {
            velocityStep(kGrid, fluid.u, fluid.v, fluid.uPrev, fluid.vPrev, 0.445f, static_cast<float>(q));
            drawStripGrid(bank);
        }
        if (4.0 * clock > 6.0 && 4.0 * clock < 12.0) drawFlash(bank);
        drawFade(bank);
    }
    if (clock > 2.0) drawFlakeLayer(&clock, q, bank);
    glPopMatrix();
    glPopMatrix();
    glFlush();
}

// --- ground and figure ---------------------------------------------------------------------

// Three translucent quads turning over one another; only the first is depth-tested.
void BranchingCreatureScene::drawGround(AssetBank* bank) {
    for (int i = 0; i < 3; ++i) {
        glPushMatrix();
        glRotated((10.0 * clock + 70.0) * i, 0.0, 1.0, 0.0);
        glEnable(GL_BLEND);
        // The depth test is left off after the loop, so drawFigure, which follows, starts without
        // it.
        if (i > 0) glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kGroundTexture));
        glDisable(GL_LIGHTING);
        if (i == 0) {
            glColor4d(1.0, 1.0, 1.0, 0.2);
        } else {
            glColor4d(0.6, 0.7, 1.0, 0.3);
        }
        glScaled(3.1, 3.1, 3.1);
        // Shifting s by 0.4 * clock slides the texture across the quad while the quad itself only
        // turns.
        groundQuad(0.4 * clock, 0.0);
        glPopMatrix();
    }
}

// The figure walks in from the distance; its alpha is negative (clamped to nothing)
// until the clock passes about 1.43.
void BranchingCreatureScene::drawFigure(AssetBank* bank) {
    glPushMatrix();
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFigureTexture));
    glDisable(GL_LIGHTING);
    // At clock 6 this gives 0.7 - 1 / 2.8, about 0.34. The value approaches 0.7 but never reaches
    // it, so the figure stays translucent.
    glColor4d(1.0, 1.0, 1.0, 0.7 - 1.0 / (0.3 * clock + 1.0));
    // z begins at -29 and passes 0 at about clock 4.6.
    glTranslated(static_cast<double>(-11.64f), static_cast<double>(1.86f), 6.3 * clock - 29.0);
    drawFacingQuad(0.0, 25.6, 3.2);
    glEnable(GL_FOG);
    glPopMatrix();
}

// --- overlay -------------------------------------------------------------------------------

void BranchingCreatureScene::drawOverlay(AssetBank* bank) {
    const double t = std::fmax(0.0, 4.0 * clock - 25.0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glPushMatrix();
    lookDownFrom(0.6);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kOverlayTexture));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The first factor fades the overlay in until clock 5, the second fades it out after 6.25. At
    // 6.5, t is 1 and alpha is 0.8 * 0.13 = 0.104; past about 6.81 it is negative, which clamps to
    // invisible.
    glColor4d(1.0, 1.0, 1.0, std::fmin(0.2 * clock, 1.0) * (1.0 - 0.2 * t * t) * 0.13);
    glPushMatrix();
    glRotated(50.0 * clock, 0.0, 1.0, 0.0);
    groundQuad(0.0, 0.3 * clock);
    glPopMatrix();
    glPopMatrix();
}

// --- strip grid ----------------------------------------------------------------------------

// The picture seen from above on 32 strips, displaced by the fluid, dissolving from
// both sides and sliding away to world +x, which is screen left (seen from above with
// z up on screen).
void BranchingCreatureScene::drawStripGrid(AssetBank* bank) {
    glPushMatrix();
    lookDownFrom(1.02 - 0.01 * clock);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    const double L = std::fmax(0.0, clock - 2.0);
    // The fourth power makes the slide start gently: the offset is 0.15 up to clock 2, 1.15 at
    // clock 3 and 16.15 at clock 4.
    glTranslated(L * L * L * L + 0.15, 0.0, 0.0);
    const double brightness = stripBrightness();
    for (int r = 0; r < kGrid; ++r) {
        // stripColumns is one shared row buffer that each call overwrites, so a row has to be
        // drawn before the next is computed.
        const int first = stripRow(r, stripColumns);
        glBegin(GL_QUAD_STRIP);
        for (int x = first; x <= 31 - first; ++x) {
            const StripColumn& c = stripColumns[x];
            glColor4d(1.0, 1.0, 1.0, c.alpha * brightness);
            glTexCoord2d(c.s0, c.t0);
            // Grid indices map to world units of 1/16 around the centre, so x runs from -1 to
            // 0.9375. The second vertex uses r - 15, the near edge of the next strip, and both
            // share one colour.
            glVertex3d((x - 16) * 0.0625, 0.0, (r - 16) * 0.0625);
            glTexCoord2d(c.s1, c.t1);
            glVertex3d((x - 16) * 0.0625, 0.0, (r - 15) * 0.0625);
        }
        glEnd();
    }
    glPopMatrix();
    glPopMatrix();
}

// --- flash ---------------------------------------------------------------------------------

// Three glows and two fans of twelve beams reaching up past the eye.
void BranchingCreatureScene::drawFlash(AssetBank* bank) {
    glPushMatrix();
    lookDownFrom(1.2);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    // L runs from 0 to almost 1 between clock 1.5 and 3, the span in which render calls this. k
    // rises fast, holds at 1 while the sine is above a third, and falls again. Midway, k is 1 and
    // the beam width w is 0.8.
    const double L = clamp01((4.0 * clock - 6.0) * 0.16665);
    const double k = clamp01(3.0 * std::sin(kPi * L));
    const double w = (0.5 * std::sin(kPi * L) + 0.3) * k;

    struct Glow {
        float x;
        double r, g, b, a, size;
    };
    const Glow glows[3] = {{0.306f, 1.0, 1.7, 1.0, 0.5 * k, 0.9},
                           {0.081f, 1.0, 1.7, 1.0, 0.5 * k, 0.9},
                           {0.106f, 0.5, 0.7, 1.0, 0.2 * k, 1.9}};
    for (const Glow& glow : glows) {
        glPushMatrix();
        glTranslated(static_cast<double>(glow.x), 0.0, static_cast<double>(-0.025f));
        glColor4d(glow.r, glow.g, glow.b, glow.a);
        drawFacingQuad(0.0, glow.size, glow.size);
        glPopMatrix();
    }

    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBeamTexture));
    const Vec3 flashEye{0.0, 1.2, 0.0, 1};
    for (double cx : {0.306, 0.506}) {
        const Vec3 C{cx, 0.0, -0.026, 1};
        for (int m = 0; m < 12; ++m) {
            const double theta = m * kPi / 6.0;
            // The twelve ends lie on a circle of radius 0.4 at the eye's height, 30 degrees apart.
            // The circle's x offset from C moves from -3 to -0.3 as L grows, which sweeps the
            // whole fan sideways.
            const Vec3 end{C.x + 0.4 * std::sin(theta) + (2.7 * L - 3.0), C.y + 1.2, C.z + 0.4 * std::cos(theta), 1};
            glColor4d(0.5, 0.7, 1.0, 0.1 * std::sin(kPi * L));
            drawBeamQuad(1, flashEye, C, end, &w);
        }
    }
    glPopMatrix();
}

// --- fade ----------------------------------------------------------------------------------

// The picture again, full frame, twice swelling to a tenth.
void BranchingCreatureScene::drawFade(AssetBank* bank) {
    glPushMatrix();
    lookDownFrom(1.2);
    // The clamp to 0 and pi leaves a single hump of the sine. a1 lasts from clock 1.75 to about
    // 3.06 and a2 from 3 to about 4.31, so the two overlap briefly and are added.
    const double a1 = 0.1 * std::sin(clampTo(0.6 * (4.0 * clock - 7.0), 0.0, kPi));
    const double a2 = 0.1 * std::sin(clampTo(0.6 * (4.0 * clock - 12.0), 0.0, kPi));
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kPictureTexture));
    glColor4d(1.0, 1.0, 1.0, a1 + a2);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Outside the humps the sum is practically zero, so the full-frame quad is skipped.
    if (a1 + a2 > 0.005) {
        glPushMatrix();
        groundQuad(0.0, 0.0);
        glPopMatrix();
    }
    glPopMatrix();
}
