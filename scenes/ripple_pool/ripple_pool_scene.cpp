// Scene 7, the ripple pool: load and the frame. The mote rings and tentacle creatures
// are in motes.cpp, the arithmetic in ripple_pool_frame.cpp. Sections, in the order a frame
// runs: load | render | feedback pass | pool | ink | flash | glyphs | creatures
#include "scenes/ripple_pool/ripple_pool_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


}  // namespace

// --- load ----------------------------------------------------------------------------------

void RipplePoolScene::setClock(double* value) { clock = *value; }

void RipplePoolScene::load(AssetBank* bank) {
    // Laid out before the reseed, so the motes depend on what the generator did earlier, while the
    // creature and glyph layouts below start from seed 4.
    layOutMotes();
    frameCount = 0;
    const char* const files[] = {"textures/starburst3.jpg", "textures/tentacle.jpg", "textures/512c.jpg",
                                 "textures/man_regular.jpg", "textures/g1.jpg", "textures/g2.jpg",
                                 "textures/g3.jpg", "textures/g4.jpg", "textures/g5.jpg",
                                 "textures/g6.jpg", "textures/g7.jpg"};
    const int ids[] = {kStarburstTexture,      kTentacleTexture,       kFeedbackTexture,       kBannerTexture,
                       kFirstGlyphTexture,     kFirstGlyphTexture + 1, kFirstGlyphTexture + 2, kFirstGlyphTexture + 3,
                       kFirstGlyphTexture + 4, kFirstGlyphTexture + 5, kFirstGlyphTexture + 6};
    for (int i = 0; i < 11; ++i) bank->loadTexture(files[i], ids[i]);
    seedRandom(4);  // from here on the scene's (and the later scenes') draws start afresh
    bank->loadTexture("textures/blobor2.jpg", kBlobTexture);
    clock = 0.0;
    layOutAfterReseed();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, poolVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, poolTexCoords);
    for (auto& track : creaturePath.tracks) track.reserve(kCreatureKeys);
    quads.reserve(kInkQuads);
}

// --- render --------------------------------------------------------------------------------

void RipplePoolScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    // Returns before the clock moves, so the scene stands still while the master level is near
    // zero instead of running on unseen.
    if (info->masterLevel < 0.001) return;
    frameCount += 1;
    clock += *step;
    frameStep = *step;
    const double T = clock;

    glEnable(GL_TEXTURE_2D);
    beginOffscreen(offscreen);
    feedbackPass(bank);
    endOffscreen(offscreen);

    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The view angle holds at 80 until T = 17 and then opens faster and faster: at T = 22 widen is
    // 2 and the angle 120.
    const double widen = 0.4 * std::fmax(T - 17.0, 0.0);
    loadPerspective(80.0 + 10.0 * widen * widen, 1.0, 0.003, 60.0);
    glPushMatrix();
    gluLookAt(0.0, 0.0, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);

    // Order matters here: the forces feed the step, the step's velocities feed warpGrid, and
    // drawPool draws with those texture coordinates.
    writeForces(info->eventNumber);
    stepFluid(*step);
    // drawPool switches texturing on but binds nothing itself, so it depends on this binding.
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFeedbackTexture));
    warpGrid();
    drawPool();

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    drawMotes(*step, bank, 1.0);
    glPushMatrix();
    glScaled(0.6, 0.5, 1.0);
    drawStillMotes(bank, 1.0);
    glPopMatrix();

    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBlobTexture));
    drawInk();
    if (T < 1.0) drawFlash();
    drawGlyphs(bank);
    if (T > 14.0 && T < 25.0) drawCreatureWindow(bank, 1);
    if (T > 9.0 && T < 17.0) drawCreatureWindow(bank, 2);
    glPopMatrix();

    glPushMatrix();
    glDisable(GL_FOG);
    loadPerspective(45.0, 1.0, 0.01, 60.0);
    glEnable(GL_TEXTURE_2D);
    const double late = 0.4 * std::fmax(T - 17.0, 0.0);
    // The grain rises from 0 towards 0.3 and is then taken away: about 0.29 at T = 10 and 0.015 at
    // T = 22.
    const double grain = 0.7 * std::fmax(0.43 - 0.43 / (2.3 * T + 1.0) - 0.1 * late * late, 0.0);
    drawFilmGrain(frameStep, &grain, bank);
    glPopMatrix();
    glFlush();
}

// --- feedback pass -------------------------------------------------------------------------

// Orbiting motes, last picture fed back, the banner sliding across, and the picture
// mirrored and subtracted; frozen once it has faded.
void RipplePoolScene::feedbackPass(AssetBank* bank) {
    const double T = clock;
    const double g = clamp01((T - 18.0) / 2.0);
    // Negative before T = 20, hence the clamp into e. Close to T = 22 the pass stops, and the
    // texture keeps the last picture copied into it, which drawPool shows until 22.5.
    const double d = (T - 20.0) / 2.0;
    if (d > static_cast<double>(0.9999f)) return;
    const double e = std::fmax(d, 0.0);
    glPushMatrix();
    glViewport(0, 0, 512, 512);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(80.0, 1.0, 0.01, 60.0);
    glLoadIdentity();  // the offscreen context holds the last scene's camera
    gluLookAt(0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    drawMotes(frameStep, bank, 10.0);
    glPopMatrix();

    glDisable(GL_LIGHTING);
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFeedbackTexture));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha 0.75 lays the last picture over the fresh motes at three quarters to one quarter, so
    // light lingers and dies away over the following frames: after four of them about 0.32 is
    // left.
    glColor4d(1.0, 1.0, 1.0, 0.75);
    drawFacingQuadScaled(0.845, 0.845);  // its matrix stays: the banner slides in it
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kBannerTexture));
    // The banner is faint at alpha 0.15 until T = 18 and reaches full cover before 20; from 20 to
    // 22 its colour sinks to black while it still covers what lies beneath.
    glColor4d(0.3 * (1.0 - e), 0.4 * (1.0 - e), 1.0 - e, g + 0.15);
    glPushMatrix();
    glTranslated(0.4 * T - 7.0, 0.0, 0.0);
    drawFacingQuadScaled(4.731999999999999, 0.5914999999999999);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kFeedbackTexture));
    // The last picture, flipped left to right by the negative width, now takes light away: where
    // it is 0.5 half remains, where it is black nothing changes. It is still the previous frame's,
    // as the copy comes afterwards.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor4d(1.0, 1.0, 1.0, 0.8);
    drawFacingQuadScaled(-0.845, 0.845);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    copyToTexture(bank->textureName(kFeedbackTexture), 512, 512);
    glPopMatrix();
}

// --- pool ----------------------------------------------------------------------------------

// The feedback picture on the warped grid. Texturing is on for it (the frame turned it
// off just before) and fog off (the scene after this one leaves it on).
void RipplePoolScene::drawPool() {
    glPushMatrix();
    glScaled(1.15, 1.15, 1.15);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Arrays left enabled by other drawing would be read along with the grid, so colours, normals
    // and unit 1's coordinates are switched off.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, poolVertices);
    // Texture coordinate arrays belong to the chosen client unit, and this method leaves unit 1
    // chosen, so unit 0 is picked before the pointer is set.
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, poolTexCoords);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    if (clock < 22.5) glDrawElements(GL_TRIANGLES, kIndicesDrawn, GL_UNSIGNED_INT, poolIndices);
    glPopMatrix();
}

// --- ink -----------------------------------------------------------------------------------

// Dots and streaks that darken the picture where the flow is strong, in one vertex
// array in the order they lie.
void RipplePoolScene::drawInk() {
    const double T = clock;
    const double fade = clamp01(T - 20.0);
    // The same point as the eye in render's gluLookAt, so that the beams turn towards the camera;
    // move one and the other has to follow.
    const Vec3 E{0.0, 0.0, 0.6, 1};
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    quads.begin();
    auto at = [](const float* grid, int i, int j) { return static_cast<double>(grid[i + kStride * j]); };
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const double x0 = (i - 16) / 32.0, y0 = (j - 16) / 32.0;
            // Flow in the negative direction leaves no ink. A u of 0.1 gives U = 0.11 until T =
            // 20; once fade is 1, u has to exceed about 0.91.
            const double U = 1.1 * at(u, i, j) - fade;
            // The shift is read from a mirrored cell, column 32 at i = 0 and the same column at i
            // = 16, and the clamp keeps a dot's sideways shift within 0.08.
            const double a = clampTo(0.3 * at(v, 32 - i, j), -0.08, 0.08);
            const double b = clampTo(0.3 * at(u, i, 32 - j), -0.08, 0.08);
            const double k = clampTo(0.2 * at(v, i, j), -0.03, 0.01);
            if (U > 0.001) {
                quads.addFacing(x0 + a, y0 + 0.3 * b, 4.0 * k, 0.2 * U * (1.6 * k + 0.11), 0.020000000000000004 * U,
                                {1.7 * U, 1.4 * U, 0.7 * U});
            }
            const double p = 0.3 * clampTo(0.2 * at(v, i, j), -0.6, 0.6);
            const double q = 0.3 * clampTo(0.2 * at(u, i, j), -0.6, 0.6);
            const Vec3 B{x0 + p, y0 + q, 0.0, 1};
            if (U > 0.015) {
                // Until T = 3 the streaks run along z and fade, at half strength by T = 1.5;
                // afterwards level ones fade in over the next three units, where U is above 0.705.
                if (T < 3.0) {
                    const double c = (3.0 - T) / 3.0 * U;
                    quads.addBeam(E, B, Vec3{B.x, B.y, B.z + 1.0, 1}, 0.027, {2.2 * c, 1.4 * c, 1.9 * c});
                } else {
                    const double c = 0.2 * U * std::fmin((T - 3.0) / 3.0, 1.0);
                    const double width = 0.18 * (0.035 - 0.035 * fade);
                    if (U > 0.705)
                        quads.addBeam(E, Vec3{B.x + 1.0, B.y, B.z, 1}, Vec3{B.x - 1.0, B.y, B.z, 1}, width, {1.7 * c, 1.4 * c, 0.8 * c});
                }
            }
        }
    }
    quads.draw();
}

// --- flash ---------------------------------------------------------------------------------

void RipplePoolScene::drawFlash() {
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    // Texturing stays off after this: the first glyph starts at 9, long after the flash, and
    // render turns it on again before the grain.
    glDisable(GL_TEXTURE_2D);
    glColor4d(1.0, 1.0, 1.0, clamp01(1.0 - clock));
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.2, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    drawFacingQuad(0.0, 3.0, 3.0);
    glPopMatrix();
}

// --- glyphs --------------------------------------------------------------------------------

// Each glyph slides right for five seconds, seven copies fanned out as it brightens.
void RipplePoolScene::drawGlyphs(AssetBank* bank) {
    const double T = clock;
    const double fade = clamp01(T - 20.0);
    // Ink and flash leave other blend factors behind, so adding is set again.
    glBlendFunc(GL_ONE, GL_ONE);
    for (int k = 0; k < kGlyphsUsed; ++k) {
        glColor3d(1.0, 1.0, 1.0);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kFirstGlyphTexture + k));
        const double d = std::fmax(T - glyphDrops[k].startTime, 0.0);
        if (!(d > 0.01 && d < 5.0)) continue;
        // Half a sine wave over the glyph's five units of life: 0 at the start, 1 at d = 2.5, 0 at
        // the end.
        const double W = std::sin(0.6283185307179586 * d);
        // Blue loses just a fifth of fade, so the glyph turns blue on its way out: with W = 1 and
        // fade = 0.2 red and green are 0 and blue is 0.16.
        glColor3d(0.2 * W - fade, 0.2 * W - fade, 0.2 * (W - fade));
        const Vec3& position = glyphDrops[k].position;
        const double px = position.x - 9.0 + 1.4 * d, py = position.y - 16.0;
        // Once the fade outweighs the glyph its colour clamps to black, which adds
        // nothing: the copies are placed (the texture coordinate they leave) but not drawn.
        const bool addsLight = 0.2 * W - fade > 0.0 || 0.2 * (W - fade) > 0.0;
        if (fade < 0.99) {
            for (int h = 0; h < 7; ++h) {
                glPushMatrix();
                // The copies lie 0.013 apart while W is 0 and coincide at W = 1, where their light
                // adds up in one place.
                glTranslated(0.013 * h * (1.0 - W) + px / 32.0, py / 32.0, 0.0);
                if (addsLight) drawFacingQuadScaled(0.12, 0.015);
                else placeFacingQuadScaled(0.12, 0.015);
                glPopMatrix();
            }
        }
    }
}

// --- creatures -----------------------------------------------------------------------------

// Four tentacle creatures seen from above in dense fog, the camera's target racing in.
void RipplePoolScene::drawCreatureWindow(AssetBank* bank, int window) {
    const double T = clock;
    const bool first = window == 1;
    const Vec3 eye{0.0, first ? 3.0 : 3.4, 0.0, 1};
    // The added 0.1 keeps the division below away from zero: the target starts near z = 20 and is
    // at 2 once since reaches 1.
    const double since = T - (first ? 14.0 : 9.0) + static_cast<double>(0.1f);
    glPushMatrix();
    glLoadIdentity();
    if (first) {
        gluLookAt(eye.x, eye.y, eye.z, 0.0, 0.0, 2.0 / since, 1.0, 0.0, 0.0);
    } else {
        gluLookAt(eye.x, eye.y, eye.z, 0.0, 0.0, 2.0 / since, 0.0, 0.0, 1.0);
    }
    blackFog(0.52, 6.0);
    // Left on when the method returns; render switches it off before the grain.
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    for (int n = 0; n < 4; ++n) {
        buildCreaturePath(window, n);
        glBlendFunc(GL_ONE, GL_ONE);
        // The second window opens at 9 but counts from 6, so its creatures are already 3 units
        // into their travel.
        drawTentacleCreature(n, eye, first ? T - 14.0 : T - 6.0, bank);
    }
    glPopMatrix();
}
