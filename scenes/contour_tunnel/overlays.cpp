// Scene 6's second half: the overlay layer drawn offscreen over the tunnel picture and
// captured, the blurred glow feedback, and the window composite with its flashes and
// grain. Sections: layer | flares | wireframe | floaters | glow feedback | composite
#include "scenes/contour_tunnel/contour_tunnel_scene.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/filters.h"
#include "toolkit/layer_stack.h"
#include "toolkit/random.h"
#include "toolkit/scalar.h"

#include <cmath>

namespace {


void camera(double ex, double ey, double ez, double ux = 0.0, double uy = 1.0, double uz = 0.0) {
    glLoadIdentity();
    gluLookAt(ex, ey, ez, 0.0, 0.0, 0.0, ux, uy, uz);
}

void clearTo(double r, double g, double b, GLbitfield buffers) {
    glClearColor(static_cast<GLfloat>(r), static_cast<GLfloat>(g), static_cast<GLfloat>(b), 0.0f);
    glClear(buffers);
}

Vec3 meshVertex(const Mesh& mesh, unsigned index, double scale) {
    const float* v = mesh.vertices + 3 * index;
    return Vec3{scale * v[0], scale * v[1], scale * v[2], 1};
}

}  // namespace

// --- layer ---------------------------------------------------------------------------------

void ContourTunnelScene::drawOverlayLayer(AssetBank* bank) {
    double y = 1.0;
    switch (layerAt(sceneTime, &y)) {
        case Layer::Tint:
            clearTo(y + 0.15, y + 0.2, y + 0.4, GL_COLOR_BUFFER_BIT);
            break;
        case Layer::Flares:
            drawFlares(bank);
            break;
        case Layer::Wireframe:
            drawWireframe(bank);
            break;
        case Layer::Floaters:
            drawFloaters(bank);
            break;
    }
}

// --- flares --------------------------------------------------------------------------------

// Sun flares turning and fading over the opening second and a half.
void ContourTunnelScene::drawFlares(AssetBank* bank) {
    const double T = sceneTime;
    clearTo(0.15, 0.2, 0.4, GL_COLOR_BUFFER_BIT);
    auto flareState = [&]() {
        camera(1.0 - 0.4 * T, 0.0, 0.0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);  // the flare picture is what is drawn: texturing on
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kFlareTexture));
    };
    if (T < 0.9) {
        const double g = 1.0 - 1.25 * T;
        flareState();
        glColor3d(g, g, g);
        drawFacingQuad(40.0 * T, 0.285, 0.21);
        drawFacingQuad(-50.0 * T, 0.285, 0.21);
        glColor3d(0.5 * g, 0.4 * g, 0.4 * g);
        drawFacingQuad(0.0, 0.399, 0.294);
        glColor3d(0.65 * g, 0.5 * g, 0.5 * g);
        drawFacingQuad(0.0, 0.7124999999999999, 0.65);
    }
    if (T < 1.6) {
        const double g = 1.0 - 0.625 * T;
        flareState();
        glColor3d(g, g, g);
        drawFacingQuad(0.0, 0.285, 0.21);
    }
}

// --- wireframe -----------------------------------------------------------------------------

// The polyhedron's edges as glowing beams under a wide, swaying view, with sparks
// leaving its vertices towards the eye; the clear dips to near black and back.
void ContourTunnelScene::drawWireframe(AssetBank* bank) {
    const double T = sceneTime;
    const double d = clamp01((T - 5.0) * 0.1);
    const double a = 1.0 - 0.97 * (std::sin(kTwoPi * d - kPi / 2.0) + 1.0) / 2.0;
    clearTo(a, a, a, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadPerspective(105.0 + 10.0 * std::sin(0.5 * T), 4.0 / 3.0, 0.01, 30.0);
    const Vec3 E{1.4 * std::sin(0.5 * T), 1.4 * std::sin(0.8 * T), 1.6 * std::cos(0.5 * T), 1};
    glLoadIdentity();
    gluLookAt(E.x, E.y, E.z, std::sin(0.8 * T), std::sin(0.48 * T), std::sin(0.85 * T), 0.0, 1.0,
              0.4 * std::sin(0.53 * T));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);  // the beams' alpha comes from their texture
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kWireTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glAlphaFunc(GL_GREATER, 0.005f);
    glEnable(GL_ALPHA_TEST);

    const Mesh& mesh = bank->meshes[kPolyhedronMesh];
    const double halfWidth = 0.046;
    glBegin(GL_QUADS);
    for (int k = 0; k < mesh.triangleCount; ++k) {
        const double grey = random01() < 0.1 ? 0.8 : 1.1;
        glColor3d(grey, grey, grey);
        const unsigned* corners = mesh.indices + 3 * k;
        const Vec3 A = meshVertex(mesh, corners[0], 5.5);
        const Vec3 B = meshVertex(mesh, corners[1], 5.5 * (0.8 * std::sin(0.4 * k + 1.3 * T) + 1.4));
        drawBeamQuad(0, E, A, B, &halfWidth);
    }
    glEnd();

    // Each spark in its own matrix: the screen-facing quad flattens the one it is drawn in.
    for (int m = 0; 4 * m + 4 < mesh.vertexCount; ++m) {
        const int n = 4 * m + 3;
        const Vec3 P = meshVertex(mesh, static_cast<unsigned>(4 * m), 2.6);
        const Vec3 G{P.x + E.x, P.y + E.y + 0.3 * std::cos(0.56 * T), P.z + E.z + 0.3 * std::sin(0.6 * T), 1};
        const double x = 0.05 * n + 0.3 * T;
        const double q = x - std::trunc(x);
        glColor4d(1.0, 1.0, 1.0, std::fmin(2.0 * std::sin(kPi * q), 1.0));
        glPushMatrix();
        glTranslated(P.x + q * (G.x - P.x), P.y + q * (G.y - P.y), P.z + q * (G.z - P.z));
        drawFacingQuad(60.0 * T, 0.04, 0.04);
        glPopMatrix();
    }
    glDisable(GL_ALPHA_TEST);
}

// --- floaters ------------------------------------------------------------------------------

// A hundred and ten sprites rising and tumbling, each with a soft glow, over a clear
// that darkens and comes back.
void ContourTunnelScene::drawFloaters(AssetBank* bank) {
    const double T = sceneTime;
    const double s = frameStep;
    const double e = 0.75 * clamp01(1.4 * std::sin(kPi * clamp01((T - 14.5) * 0.2)));
    clearTo(1.0 - e, 1.05 - e, 1.1 - 0.8 * e, GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(std::sin(0.3 * T), 1.6, std::cos(0.3 * T), 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glAlphaFunc(GL_GREATER, 0.005f);
    for (int w = 0; w < kFloatersDrawn; ++w) {
        Vec3& P = floaterPos[w];
        const Vec3& V = floaterVel[w];
        P = Vec3{P.x + V.x * s, P.y + V.y * s, P.z + V.z * s, 1};
        glPushMatrix();
        glTranslated(P.x, P.y, P.z);
        if (P.y > 1.0) P.y -= 2.0;
        const double t = std::fmin(std::sin((P.y + 1.0) * kPi / 2.0), 1.0);
        const double pulse = std::sin(5.0 * T * V.y);
        const double p2 = pulse * pulse, p4 = p2 * p2, p12 = p4 * p4 * p4;
        const double b = (3.0 * p12 + 1.0) * t;
        glColor3d(0.2 * b, 0.3 * b, 0.2 * b);
        const Vec3& axis = floaterAxis[w];
        glRotated(110.0 * T, axis.x, axis.y, axis.z);
        glScaled(0.06, 0.06, 0.06);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kSheetTexture));
        const double s0 = (w % 7) / 8.0, s1 = s0 + 0.125;
        glBegin(GL_QUADS);
        glTexCoord2d(s0, 0.0);
        glVertex3d(-1.0, 0.0, -1.0);
        glTexCoord2d(s1, 0.0);
        glVertex3d(1.0, 0.0, -1.0);
        glTexCoord2d(s1, 1.0);
        glVertex3d(1.0, 0.0, 1.0);
        glTexCoord2d(s0, 1.0);
        glVertex3d(-1.0, 0.0, 1.0);
        glEnd();
        glEnable(GL_ALPHA_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4d(0.3, 0.5, 1.0, 0.6 * t);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, bank->textureName(kSpriteTexture));
        drawFacingQuad(0.0, 0.45, 0.4);
        glDisable(GL_ALPHA_TEST);
        glPopMatrix();
    }
}

// --- glow feedback -------------------------------------------------------------------------

// Last frame's glow with a fifth of the tunnel over it, at 128x128, read back and
// blurred twice along the bytes.
void ContourTunnelScene::glowFeedback(AssetBank* bank) {
    copyToTexture(bank->textureName(kOverlayCapture), 512, 512);
    glViewport(0, 0, kGlowSize, kGlowSize);
    loadPerspective(65.0, 1.0, 0.1, 30.0);
    camera(0.0, 0.0, 1.47, 1.0, 0.0, 0.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);  // the two pictures are what is drawn: texturing on
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kGlowTexture));
    glColor4d(1.0, 1.0, 1.0, 1.0);
    drawFacingQuadScaled(1.0, 1.0);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kTunnelCapture));
    glColor4d(1.0, 1.0, 1.0, 0.21);
    drawFacingQuadScaled(1.0, 1.0);
    readPixelsRGB(bank->textureName(kGlowTexture), kGlowSize, kGlowSize, glowBufferA);
    starBlur128(glowBufferA, glowBufferB, 10);
    starBlur128(glowBufferB, glowBufferA, 10);
    uploadTextureRGB(bank->textureName(kGlowTexture), kGlowSize, kGlowSize, glowBufferA);
}

// --- composite -----------------------------------------------------------------------------

// The tunnel and four growing copies of the glow, the overlay multiplied in, then the
// flashes and grain. Again: the same picture as last time, the grain where it lay.
void ContourTunnelScene::composite(AssetBank* bank, bool again) {
    const double T = compositeTime;
    const double m = masterLevel;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    loadPerspective(45.0 + 8.0 * (1.0 - m), 4.0 / 3.0, 0.1, 30.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);  // the layers are the two textures: texturing on
    StackedLayer layers[kCompositeLayers];
    describeLayers(bank->textureName(kTunnelCapture), bank->textureName(kGlowTexture), m, layers);
    glLoadIdentity();
    // In one pass the farthest copy is drawn: it already covers the screen.
    compositeLayers.draw(layers, kCompositeLayers, 0);

    camera(1.6, 0.0, 0.0);
    glColor3d(1.0, 1.0, 1.0);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glBindTexture(GL_TEXTURE_2D, bank->textureName(kOverlayCapture));
    if (skipWhiteMultiply && overlayIsWhite(T)) placeFacingQuad(0.0, 1.0, 1.0);
    else drawFacingQuad(0.0, 1.0, 1.0);
    glColor3d(0.0, 0.1, 0.2);
    glBlendFunc(GL_ONE, GL_ONE);
    glTranslated(0.05, 0.0, 0.0);
    drawFacingQuad(0.0, -1.1, 1.1);

    auto grain = [&](double opacity, GrainPlacement* placement) {
        if (again) {
            redrawFilmGrain(&opacity, bank, *placement);
        } else {
            drawFilmGrain(frameStep, &opacity, bank, placement);
        }
    };
    if (T < 3.0) grain(0.3 - 0.1 * T, &compositeGrains[0]);
    auto whiteOver = [&](double w) {
        loadPerspective(65.0, 1.0, 0.1, 30.0);
        camera(0.0, 0.0, 1.47, 1.0, 0.0, 0.0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_TEXTURE_2D);
        glColor4d(w, w, w, w);
        drawFacingQuadScaled(2.0, 2.0);
    };
    if (T < 0.2) whiteOver(1.0 - 5.0 * T);
    if (T > 28.0) whiteOver(clampTo(T - 28.0, 0.0, 1.0));

    loadPerspective(45.0, 1.0, 0.01, 60.0);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    const double late = 0.4 * std::fmax(0.0, T - 19.0);
    grain(0.3 * std::fmax(0.0, 0.43 - 0.43 / (2.3 * T + 1.0) - 0.03 * late * late), &compositeGrains[1]);
    glFlush();
}
