// Scene 9, the credits finale: load and the frame's passes, in the order a frame runs;
// the arithmetic is in credits_finale_frame.cpp.
// Sections: load | render | surface | glints | streaks | cards | ribbons | overlays
#include "scenes/credits_finale/credits_finale_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <algorithm>
#include <cmath>

namespace {


}  // namespace

// --- load ----------------------------------------------------------------------------------

CreditsFinaleScene::CreditsFinaleScene() {
    for (Vec3& p : unusedPoints) p = Vec3{0.0, 0.0, 0.0, 1};
}

void CreditsFinaleScene::setClock(double* value) { clock = *value; }

void CreditsFinaleScene::load(AssetBank* bank) {
    bank->loadTexture("textures/blobortest.jpg", kGlintTexture);
    bank->loadTexture("textures/blobortest3.jpg", kDotTexture);
    bank->loadTexture("textures/envmap5aa.jpg", kSurfaceTexture);
    bank->loadTexture("textures/blobor2ab.jpg", kEyeStreakTexture);
    bank->loadTexture("textures/codetolvan.jpg", kCardTexture + 3);
    bank->loadTexture("textures/grked.jpg", kCardTexture + 1);
    bank->loadTexture("textures/musbrennic.jpg", kCardTexture + 2);
    bank->loadTexture("textures/orqrevived.jpg", kCardTexture + 0);
    bank->loadTexture("textures/gradient2a.jpg", kRibbonTexture);
    bank->loadTexture("textures/grain.jpg", kGrainTexture);
    bank->loadTexture("textures/grain2.jpg", kSecondGrainTexture);
    buildSurface();
    vertexHidden.assign(static_cast<std::size_t>(iso.vertexCount), 0);
    glints.reserve(featureCount(kGlintStride));
    streaks.reserve(std::max(featureCount(kUpStreakStride), kEyeStreakPieces * featureCount(kEyeStreakStride)));
    for (auto& track : ribbonPath.tracks) track.reserve(kRibbonKeys);
}

// --- render --------------------------------------------------------------------------------

void CreditsFinaleScene::render(double* step, OffscreenTarget* offscreen, AssetBank* bank, FrameInfo* info) {
    if (info->masterLevel < static_cast<double>(0.001f)) return;
    advance(*step);

    endOffscreen(offscreen);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    setUpView();
    drawSurface(bank);
    drawGlints(bank);
    drawStreaks(bank);
    drawCards(bank);
    drawFirstFamily(bank);
    drawSecondFamily(bank);
    drawThirdFamily(bank);
    glPushMatrix();  // held open over the overlays and the last family, popped below
    drawOverlays(bank);
    drawFourthFamily(bank);
    glPopMatrix();
    glPopMatrix();
    glFlush();
}

// Projection, light, camera and fog; the whole surface group is scaled by 3.
void CreditsFinaleScene::setUpView() {
    const FrameValues& f = frame;
    loadPerspective(70.0, 1.0, 0.01, 60.0);

    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    trackMaterial(GL_FRONT_AND_BACK, 0.054, 0.154, 0.055, 0.2, 0.9, 2.0);

    lookAt(f.eye, f.centre, Vec3{0.0, 0.0, 1.0, 1});
    const GLfloat direction[4] = {1.0f, 0.6f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);

    blackFog(f.fogDensity, 6.0);
    glEnable(GL_FOG);

    glScaled(3.0, 3.0, 3.0);
}

// --- surface -------------------------------------------------------------------------------

// Lit and sphere-mapped, added onto the picture; the normals are strengthened by 1.7.
// Triangles the fog turns wholly black add nothing and are left out.
void CreditsFinaleScene::drawSurface(AssetBank* bank) {
    glColor3d(0.3, 0.8, 1.0);  // no effect under lighting
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kSurfaceTexture));
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    const float* vertices = iso.vertices.data();
    const std::int32_t* corners = iso.triangles.data();
    const FogBlackout fog(frame.fogDensity);
    for (int n = 0; n < iso.vertexCount; ++n) {
        const float* v = vertices + 6 * n;
        vertexHidden[n] = fog.hides(v[0], v[1], v[2]);
    }
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < iso.triangleCount; ++t) {
        const std::int32_t* corner = corners + 3 * t;
        if (vertexHidden[corner[0]] && vertexHidden[corner[1]] && vertexHidden[corner[2]]) continue;
        for (int k = 0; k < 3; ++k) {
            const float* v = vertices + 6 * corner[k];
            glNormal3f(v[3] * 1.7f, v[4] * 1.7f, v[5] * 1.7f);
            glVertex3f(v[0], v[1], v[2]);
        }
    }
    glEnd();
    if (iso.triangleCount > 0) {  // the normal the last corner leaves, drawn or not
        const float* v = vertices + 6 * corners[3 * iso.triangleCount - 1];
        glNormal3f(v[3] * 1.7f, v[4] * 1.7f, v[5] * 1.7f);
    }
    glPopMatrix();
}

// --- glints --------------------------------------------------------------------------------

// A screen-facing glint on every 9th triangle; one in 25 flares brighter each frame.
// A glint deep in the fog adds black: its draw is taken, its quad left out. They are
// added, one array in their order; each faces the screen, so the fog is one factor over
// it, folded into its colour, and the array is drawn with fog off.
void CreditsFinaleScene::drawGlints(AssetBank* bank) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlintTexture));
    const int count = featureCount(kGlintStride);
    const FogBlackout fog(frame.fogDensity);
    glints.begin();
    glints.foldBlackFog(frame.fogDensity);
    QuadColour colour{0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        const Vec3 p = triangleCorner(kGlintStride * i);
        const double b = glintBrightness(random01());
        colour = QuadColour{0.2 * b, 0.7 * b, 1.1 * b};
        if (fog.hides(p)) continue;  // the quad faces the screen: one depth for its corners
        glints.addFacing(p.x, p.y, p.z, 1.35, 1.35, colour);
    }
    glDisable(GL_FOG);
    glints.draw();
    glEnable(GL_FOG);
    // The colour the last glint leaves, drawn or not.
    if (count > 0) glColor3d(colour.r, colour.g, colour.b);
}

// --- streaks -------------------------------------------------------------------------------

// Thin streaks rising from every 46th triangle, then wide ones from every 27th toward
// the eye, brightening over the first seconds; those wholly deep in the fog are left out.
// Each family is one colour, added: one array each, in their order. The thin ones keep
// the fog per fragment. The wide ones cover millions of pixels a frame: cut in pieces
// along them, they take the fog at the pieces' corners and are drawn with fog off.
void CreditsFinaleScene::drawStreaks(AssetBank* bank) {
    const FrameValues& f = frame;
    const FogBlackout fog(f.fogDensity);
    const double t = f.t;
    const int rising = featureCount(kUpStreakStride);
    const double thin = 0.06;
    if (rising > 0) glColor3d(0.01, 0.33, 0.58);
    streaks.beginInModelSpace();
    for (int i = 0; i < rising; ++i) {
        const int n = kUpStreakStride * i;
        const Vec3 p = triangleCorner(n);
        const double kappa = 0.1 * n;
        const Vec3 to{p.x + 0.2 * std::sin(1.2 * t + kappa), p.y, p.z + 6.0, 1};
        const Vec3 from{p.x, p.y, p.z + 1.1 * std::sin(4.0 * t + kappa) - 2.0, 1};
        if (!fog.hidesBeam(from, to, thin)) streaks.addBeam(f.eye, from, to, thin);
    }
    streaks.drawInCurrentColour();

    glBindTexture(GL_TEXTURE_2D, bank->textureName(kEyeStreakTexture));
    const int towardEye = featureCount(kEyeStreakStride);
    if (towardEye == 0) return;
    const double K = f.streakK;
    glColor3d(0.15 * K, 0.25 * K, 0.45 * K);
    const double wide = 0.17;
    const Vec3& E = f.eye;
    const Vec3 to{0.43 * E.x, 0.43 * E.y, 0.43 * E.z - 0.02, 1};
    const QuadColour colour{0.15 * K, 0.25 * K, 0.45 * K};
    streaks.begin();
    streaks.foldBlackFog(f.fogDensity);
    for (int i = 0; i < towardEye; ++i) {
        const Vec3 p = triangleCorner(kEyeStreakStride * i);
        const Vec3 from{p.x - 0.1 * E.x, p.y - 0.1 * E.y, p.z - 0.1 * E.z, 1};
        if (!fog.hidesBeam(from, to, wide)) streaks.addBeamInPieces(E, from, to, wide, kEyeStreakPieces, colour);
    }
    glDisable(GL_FOG);
    streaks.draw();
    glEnable(GL_FOG);
    glColor3d(colour.r, colour.g, colour.b);  // the streaks' own, not the last folded one
}

// --- cards ---------------------------------------------------------------------------------

// The four credit cards, pressed dark into the picture at the first four blob centres;
// a card black with fog darkens nothing and is left out.
void CreditsFinaleScene::drawCards(AssetBank* bank) {
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    const FogBlackout fog(frame.fogDensity);
    for (int n = 0; n < kCardCount; ++n) {
        const Vec3 V = cardPosition(n);
        glColor3d(1.0, 1.0, 0.7);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kCardTexture + n));
        if (fog.hides(V)) continue;
        glPushMatrix();
        glTranslated(V.x, V.y, V.z);
        drawFacingQuad(0.0, cardWidth(n), 1.11);
        glPopMatrix();
    }
}

// --- ribbons -------------------------------------------------------------------------------

namespace {

// Families 1 and 2 share a slowly swinging camera.
void lookAtFirstFamily(double t, const Vec3& R) {
    lookAt(R, Vec3{0.0, 0.25 * std::cos(0.03 * t) + 2.6, 0.0, 1},
           Vec3{0.0, 0.25 * std::cos(0.084 * t) + 0.7, std::sin(0.084 * t), 1});
}

// Families 3 and 4: a faster camera whose target circles a little.
Vec3 thirdFamilyTarget(double t, double height) {
    return Vec3{0.2 * std::sin(0.165 * t), 0.25 * std::cos(0.03 * t) + height, 0.2 * std::cos(0.165 * t), 1};
}
Vec3 thirdFamilyUp(double t) { return Vec3{0.0, 0.25 * std::cos(0.0644 * t) + 0.7, std::sin(0.1204 * t), 1}; }

}  // namespace

// Eighteen thin ribbons brightening what lies beneath them.
void CreditsFinaleScene::drawFirstFamily(AssetBank* bank) {
    const double t = frame.t;
    glPushMatrix();
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    lookAtFirstFamily(t, frame.ribbonEye);
    const double halfWidth = 0.01;
    for (int j = 0; j < kFirstFamily; ++j) {
        buildFirstFamilyPath(j);
        glDisable(GL_LIGHTING);
        glColor3d(0.12 * (std::sin(0.3 * t + 0.6 * j) + 1.0), 1.3125 * (0.3 * std::sin(0.65 * t + 0.4 * j) + 0.7),
                  0.5166);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ONE);
        glPushMatrix();
        drawSplineRibbon(frame.ribbonEye, ribbonPath, 40, &halfWidth, bank->textureName(kRibbonTexture));
        glPopMatrix();
    }
    glPopMatrix();
}

// The same eighteen paths, widening and glowing in from t = 13.5, unfogged.
void CreditsFinaleScene::drawSecondFamily(AssetBank* bank) {
    const double t = frame.t, D = frame.fadeD;
    if (!(D > 0.01)) return;
    glPushMatrix();
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    lookAtFirstFamily(t, frame.ribbonEye);
    glDisable(GL_FOG);
    const double halfWidth = 0.75 * D + 0.08;
    for (int j = 0; j < kFirstFamily; ++j) {
        buildFirstFamilyPath(j);
        glColor3d(0.6 * D * (0.2 * std::sin(0.6 * j + 0.5 * t) + 0.4), 0.5625 * D * (0.3 * std::sin(0.65 * t + 0.4 * j) + 0.7),
                  0.2952 * D);
        glBlendFunc(GL_ONE, GL_ONE);
        drawSplineRibbon(frame.ribbonEye, ribbonPath, 40, &halfWidth, bank->textureName(kRibbonTexture));
    }
    glEnable(GL_FOG);
    glPopMatrix();
}

// Twelve thin ribbons darkening what lies beneath them.
void CreditsFinaleScene::drawThirdFamily(AssetBank* bank) {
    const double t = frame.t;
    glPushMatrix();
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const Vec3 eye{2.0 * std::sin(0.1156 * t), 3.0, 2.0 * std::cos(0.1156 * t), 1};
    lookAt(eye, thirdFamilyTarget(t, 2.6), thirdFamilyUp(t));
    const double halfWidth = 0.018;
    for (int j = 0; j < kThirdFamily; ++j) {
        buildThirdFamilyPath(j);
        glColor3d(0.048 * (std::sin(0.3 * t + 0.6 * j) + 1.0), 0.49 * (0.3 * std::sin(0.65 * t + 0.4 * j) + 0.7),
                  0.192864);
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        drawSplineRibbon(eye, ribbonPath, 40, &halfWidth, bank->textureName(kRibbonTexture));
    }
    glPopMatrix();
}

// Twelve ribbons that brighten in, rise and fade out at the end, unfogged, under the
// projection the overlays leave.
void CreditsFinaleScene::drawFourthFamily(AssetBank* bank) {
    const double t = frame.t;
    glPushMatrix();
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const Vec3 eye{2.0 * std::sin(0.1496 * t), 3.0, 2.0 * std::cos(0.1496 * t), 1};
    lookAt(eye, thirdFamilyTarget(t, 2.3 - frame.lift), thirdFamilyUp(t));
    glDisable(GL_FOG);
    const double halfWidth = 0.013;
    const double e = frame.fourthBrightness;
    for (int j = 0; j < kFourthFamily; ++j) {
        buildFourthFamilyPath(j);
        glColor3d(e, e, e);
        glBlendFunc(GL_ONE, GL_ONE);
        drawSplineRibbon(eye, ribbonPath, 60, &halfWidth, bank->textureName(kRibbonTexture));
    }
    glPopMatrix();
}

// --- overlays ------------------------------------------------------------------------------

// Screen-space layers seen from just above the origin: two grain pictures, the film
// grain, the letterbox bars and the dot screen. The caller pushed; it pops after the
// last ribbon family.
void CreditsFinaleScene::drawOverlays(AssetBank* bank) {
    const FrameValues& f = frame;
    glLoadIdentity();
    gluLookAt(0.0, 1.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glPushMatrix();
    loadPerspective(45.0, 1.0, 0.1, 120.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    // Both grain layers face the screen at the camera's distance: the fog is one factor
    // over them, folded into their colour, and they are drawn with fog off.
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    const double fogged = exp2FogFactor(f.fogDensity, std::fabs(view[14]));
    glDisable(GL_FOG);
    const double a = f.grainA;
    glColor4d(fogged, fogged, fogged, a);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGrainTexture));
    drawFacingQuad(0.0, 0.04 * a + 0.4, 0.03 * a + 0.4);

    const double b = f.grainB;
    if (b > 0.02) {
        glColor4d(fogged, fogged, fogged, b);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kSecondGrainTexture));
        glPushMatrix();
        glTranslated(0.1 - 0.02 * f.t, 0.0, 0.0);  // in the first layer's scaled frame: the same depth
        drawFacingQuad(0.0, 0.4, 0.4);
        glPopMatrix();
    }
    glEnable(GL_FOG);  // the film grain keeps it, as designed; it sets its own colour
    const double g = f.grainOpacity;
    drawFilmGrain(f.step, &g, bank);
    glPopMatrix();

    // Black bars at +z and -z, each in its own frame: the quad leaves a flattening
    // scale in the matrix that would pin the second bar onto the first.
    glBlendFunc(GL_ZERO, GL_ZERO);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4d(1.0, 1.0, 1.0, 0.64);
    for (const double z : {f.barOffset, -f.barOffset}) {
        glPushMatrix();
        glTranslated(0.0, 0.0, z);
        drawFacingQuad(0.0, 5.0, 0.3);
        glPopMatrix();
    }

    if (!(f.t > 17.0)) return;
    const double U = f.dotU;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kDotTexture));
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3d(U, U, U);
    glDisable(GL_FOG);
    for (int k = 0; k < kDotCount; ++k) {
        const Vec3& d = dotGrid[k];
        glPushMatrix();
        glTranslated(1.84 * d.x + 0.05, d.y, 2.4 * d.z);
        const double w = dotSize(k);
        drawFacingQuad(0.0, w, 1.4 * w);
        glPopMatrix();
    }
}
