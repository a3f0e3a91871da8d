// Scene 3, the blob surface: load and the frame's four passes (surface, sparks, rays,
// ribbons); the arithmetic is in blob_surface_frame.cpp.
// Sections, in the order a frame runs: load | render | surface | sparks | rays | ribbons
#include "scenes/blob_surface/blob_surface_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


// Each vertex takes six floats, position then normal, so vertex 2 starts at float 12. Only the
// position is returned, unshrunk and unrippled.
Vec3 isoVertex(const IsoGrid& iso, int vertex) {
    const float* v = iso.vertices.data() + 6 * vertex;
    return Vec3{v[0], v[1], v[2], 1};
}

}  // namespace

// --- load ----------------------------------------------------------------------------------

BlobSurfaceScene::BlobSurfaceScene() = default;

// A value set before load is lost, since buildSurface puts the clock back to zero. The next
// advance adds its step to the value set here.
void BlobSurfaceScene::setClock(double* value) { clock = *value; }

// The surface is polygonised here once; the frame passes only read it.
void BlobSurfaceScene::load(AssetBank* bank) {
    frameCounter = 0;
    bank->loadTexture("textures/blobortest.jpg", kStreakTexture);
    bank->loadTexture("textures/seamless2.jpg", kSurfaceTexture);
    bank->loadTexture("textures/lumen.jpg", kAtlasTexture);
    bank->loadTexture("textures/gradient2a.jpg", kRibbonTexture);
    buildSurface();
    for (auto& track : ribbonPath.tracks) track.reserve(kRibbonKeys);
}

// --- render --------------------------------------------------------------------------------

void BlobSurfaceScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    // Returning before advance makes the clock and frame counter stand still while the master
    // level is this low.
    if (info->masterLevel < static_cast<double>(0.001f)) return;
    // Must come before the passes: it fills the frame values they read.
    advance(*step, info->aux);
    const FrameValues& f = frame;

    endOffscreen(offscreen);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();

    loadPerspective(f.fieldOfView, 1.0, 0.01, 60.0);

    // From the identity: scene 4, drawn before this one from 105.7 s, leaves its camera.
    glLoadIdentity();
    gluLookAt(f.eye.x, f.eye.y, f.eye.z, f.centre.x, f.centre.y, f.centre.z, f.up.x, f.up.y, f.up.z);
    glScaled(3.0, 3.0, 3.0);
    // Light and fog are set up but nothing here is lit or fogged; fog is turned off
    // since the scene before leaves it on.
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // The zero in w makes this a direction, not a place.
    const GLfloat direction[4] = {1.0f, 0.6f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
    glFogi(GL_FOG_MODE, GL_EXP2);
    // OpenGL rejects a negative fog density, hence the floor at zero.
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(std::fmax(0.0, info->mouseY)));
    glDisable(GL_FOG);

    // The order matters. The surface pass turns blending on and the depth test off for the sparks
    // and rays, and the spark pass turns off the generated texture coordinates, which would
    // otherwise override those of the beams.
    drawSurface(bank);
    drawSparks(bank);
    drawRays(bank);
    drawRibbons(bank);
    glPopMatrix();
    glFlush();
}

// --- surface -------------------------------------------------------------------------------

// Additive and sphere-mapped; the normals swell with the clock, the positions shrink
// from t = 9.5 and a ripple runs over the first vertex of each triangle.
void BlobSurfaceScene::drawSurface(AssetBank* bank) {
    const FrameValues& f = frame;
    // Sphere mapping takes the texture coordinates from the normals, so altering a normal below
    // slides the texture over the surface.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSurfaceTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Fades in over the first second and out from t = 14, reaching black at 15.25. At t = 14.5
    // glowU is 0.6, giving the colour 0.06, 0.12, 0.12.
    const double G = std::fmin(f.t, 1.0) * f.glowU;
    glColor3d(0.1 * G, 0.2 * G, 0.2 * G);

    // Runs from 0.2 at clock 0 towards 2; clock 10 gives 2 - 1.8 / 4 = 1.55. It follows the clock
    // and not f.t, so aux does not disturb it.
    const double swell = 2.0 - 1.8 / (0.3 * clock + 1.0);
    const int shown = trianglesShown();
    glPushMatrix();
    glBegin(GL_TRIANGLES);
    for (int a = 0; a < shown; ++a) {
        const std::int32_t* corners = iso.triangles.data() + 3 * a;
        // Worked on as a copy: triangles share vertices by index, and changes written back to the
        // grid would pile up from frame to frame.
        float out[3][6];
        for (int k = 0; k < 3; ++k) {
            const float* v = iso.vertices.data() + 6 * corners[k];
            for (int c = 0; c < 3; ++c) {
                out[k][c] = static_cast<float>(v[c] * f.shrink);
                out[k][3 + c] = static_cast<float>(v[3 + c] * swell);
            }
        }
        // Stays within 0.08 either way and repeats about every 31 triangles. It also tips the
        // second corner's normal.
        const double M = std::fmin(0.08 * std::sin(0.2 * a + 6.5 * f.t), 0.7);
        out[0][2] = static_cast<float>(out[0][2] + M);
        out[1][4] = static_cast<float>(out[1][4] + M);
        for (int k = 0; k < 3; ++k) {
            glNormal3f(out[k][3], out[k][4], out[k][5]);
            glVertex3f(out[k][0], out[k][1], out[k][2]);
        }
    }
    glEnd();
    glPopMatrix();
}

// --- sparks --------------------------------------------------------------------------------

// Streaks from the first vertex of every 176th triangle to the centre, with atlas
// sprites sliding inwards along them.
void BlobSurfaceScene::drawSparks(AssetBank* bank) {
    const FrameValues& f = frame;
    // Switched off ahead of the early return below, because the rays need it off even when no
    // spark is drawn.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kStreakTexture));
    glBlendFunc(GL_ONE, GL_ONE);
    const int T = iso.triangleCount;
    // Holds at 1 until t = 16 and reaches 0 at t = 20.
    const double uS = 1.0 - clampTo((f.t - 16.0) * 0.25, 0.0, 1.0);
    if (!(uS > 0.01 && T >= 56)) return;
    const Vec3 origin{0.0, 0.0, 0.0, 1};
    for (int i = 0; i < T - 55; i += kSparkStride) {
        const Vec3 p = isoVertex(iso, iso.triangles[3 * i]);
        const double W = f.widthL * (1.0 - f.fadeV);
        glColor3d(0.01 * W, 0.33 * W, 0.68 * W);
        // Full width is 0.077. Once fadeV reaches 1 only 0.005 is left, under the 0.008 limit, so
        // the streak is no longer drawn.
        const double h = 0.07 * f.widthL - 0.072 * f.fadeV;
        const int k = i / kSparkStride + 1;
        const double phi = 0.16 * i + 0.4 * clock;
        // The sprite's progress along its streak, from 0 up to 1 and round again. For i = 176 and
        // clock 5, phi is 28.16 + 2 = 30.16, leaving 0.16.
        const double frac = phi - std::trunc(phi);
        // Zero at both ends of the run, which hides the jump when frac wraps; full brightness from
        // about frac = 0.08.
        const double b = std::fmin(4.0 * std::sin(kPi * frac), 1.0);
        const double L = b * std::fmin(f.grow, 1.0) * (1.0 - 0.5 * f.fadeV) * uS;
        // The previous spark left the atlas bound.
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kStreakTexture));
        if (h > 0.008) drawBeamQuad(1, f.eye, p, origin, &h);

        glColor3d((f.aux + 0.2) * L, (f.aux + 0.6) * L, (f.aux + 1.0) * L);
        // The shift by 0.2 starts the sprite a fifth of the length outside the vertex and ends it
        // four fifths of the way to the centre.
        const Vec3 m{p.x + (0.0 - p.x) * (frac - 0.2), p.y + (0.0 - p.y) * (frac - 0.2),
                     p.z + (0.0 - p.z) * (frac - 0.2), 1};
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kAtlasTexture));
        const double psi = 0.3 * i + 0.9 * f.t;
        // Points straight down z until t = 16; then fadeV brings in the turning x and y parts and
        // the sprites begin to spin.
        const Vec3 q{f.fadeV * std::sin(psi), f.fadeV * std::cos(psi), -1.0, 1};
        Vec3 toSprite, across;
        subtract(m, f.eye, toSprite);
        cross(normalise(toSprite), q, across);
        const Vec3 side{-across.x, -across.y, -across.z, 1};
        glBegin(GL_QUADS);
        // The first index cycles through 0 to 7 from spark to spark; the second steps through 0,
        // 1, 2 as the sprite travels.
        drawAtlasQuad(k % 8, static_cast<int>(std::trunc(3.0 * frac)), 0.2, 0.2, m, side, q);
        glEnd();
    }
}

// --- rays ----------------------------------------------------------------------------------

// Beams from every 86th triangle's first vertex out past the viewer, fading from t = 13.
void BlobSurfaceScene::drawRays(AssetBank* bank) {
    const FrameValues& f = frame;
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kStreakTexture));
    const int T = iso.triangleCount;
    if (T < 56) return;
    // Zero until grow starts at t = 3.33, then damped from clock 7 on and gone by t = 15.5.
    const double X = 0.7 * (1.0 - f.fadeA) * f.grow / (1.0 + 1.3 * std::fmax(clock - 7.0, 0.0));
    const double h = (0.8 * f.aux + 0.5) * (1.66 - 1.66 * f.fadeA);
    for (int i = 0; i < T - 55; i += kRayStride) {
        const Vec3 p = isoVertex(iso, iso.triangles[3 * i]);
        glColor3d(0.37 * X, 0.363 * X, 0.39 * X);
        // The same offset is added to each start point, so the rays run parallel.
        const Vec3 end{p.x + 1.1 * f.eye.x, p.y + 1.1 * f.eye.y, p.z + 1.1 * f.eye.z + 0.55, 1};
        if (X > 0.01) drawBeamQuad(1, f.eye, p, end, &h);
    }
}

// --- ribbons -------------------------------------------------------------------------------

// Twenty-five ribbons under a second camera, brightening what lies beneath them.
void BlobSurfaceScene::drawRibbons(AssetBank* bank) {
    const FrameValues& f = frame;
    const double t = f.t;
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glPushMatrix();
    // Drops the first camera together with its scaling by 3; the push above keeps both for the
    // caller.
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Serves as the camera position and again as the viewpoint handed to drawSplineRibbon, so the
    // two must stay the same.
    const Vec3 R{2.0 * std::sin(0.102 * t), 3.0, 2.0 * std::cos(0.102 * t), 1};
    gluLookAt(R.x, R.y, R.z, 0.0, 2.6 + 0.25 * std::cos(0.03 * t), 0.0, 0.0, 0.25 * std::cos(0.084 * t) + 0.7,
              std::sin(0.084 * t));
    // Opens over the first 5 units of t and closes between 13 and 15.5; at t = 14 it is 0.55 -
    // 0.22 = 0.33.
    const double halfWidth = (0.55 - 0.55 * f.fadeA) * clampTo(0.2 * t, 0.0, 1.0);
    for (int j = 0; j < kRibbonCount; ++j) {
        // Refills the one shared path, so each ribbon has to be drawn before the next is built.
        buildRibbon(j);
        glDisable(GL_LIGHTING);
        glColor3d(0.12 * (std::sin(0.6 * j + 0.93 * t) + 1.0), 0.25 * (0.3 * std::sin(0.4 * j + 2.015 * t) + 0.7),
                  0.4428);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // The result is the pixel times (1 + source): 0.2 under a source of 0.5 becomes 0.3, while
        // black stays black.
        glBlendFunc(GL_DST_COLOR, GL_ONE);
        glPushMatrix();
        drawSplineRibbon(R, ribbonPath, 40, &halfWidth, bank->textureName(kRibbonTexture));
        glPopMatrix();
    }
    glPopMatrix();
}
