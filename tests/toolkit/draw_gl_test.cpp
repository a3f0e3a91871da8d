// The drawing helpers on a real GL context (Mesa under Xvfb in ./test.sh). A hidden
// SDL window provides the context; drawing goes into a small framebuffer object so
// the pixels are defined. Geometry is checked through GL's feedback mode (the
// vertices as GL received them), coverage through a read-back.
#include "toolkit/draw.h"

#include "platform/gl.h"
#include "toolkit/layer_stack.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Side of the framebuffer and of the viewport, so a normalised device coordinate of 1 is 32 pixels
// from the centre. The pixel numbers expected in the tests follow from it.
constexpr int kSize = 64;

// One vertex as feedback() unpacks it. The members are not in GL's order, which puts the colour
// before the texture coordinates, so the push_back there picks its offsets to match this layout.
struct FedVertex {
    float x, y, z;  // window coordinates
    float s, t;     // texture coordinates
    float r, g, b, a;
};

// The window, context and framebuffer are made once and shared by the tests, so GL state carries
// over from one test to the next. SetUp resets the matrices, colours, depth test, texturing and
// culling, but not fog, blending or client arrays: a test that turns those on turns them off again
// itself.
class DrawGL : public ::testing::Test {
protected:
    static SDL_Window* window;
    static SDL_GLContext context;
    static GLuint framebuffer;

    // Each early return leaves at least one of the statics null or 0. SetUp reads them to decide
    // between skipping and failing, so nothing is reported from here.
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // glBegin, the matrix stacks and feedback mode do not exist in a core profile, so the
        // profile is asked for before the window is created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("toolkit gl test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr) return;
        context = SDL_GL_CreateContext(window);
        if (context == nullptr || !platform::glext::framebuffersAvailable()) return;
        GLuint colour, depth;
        platform::glext::genFramebuffers(1, &framebuffer);
        // This binding is left in place for the whole suite: the draws, the feedback runs and the
        // read-backs of the tests all use this framebuffer without naming it.
        platform::glext::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        platform::glext::genRenderbuffers(1, &colour);
        platform::glext::bindRenderbuffer(GL_RENDERBUFFER, colour);
        // Eight bits a channel, so a level such as 100 / 255 is stored exactly and the tests can
        // compare bytes instead of allowing for dithering or coarser storage.
        platform::glext::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        platform::glext::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        platform::glext::genRenderbuffers(1, &depth);
        platform::glext::bindRenderbuffer(GL_RENDERBUFFER, depth);
        platform::glext::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        platform::glext::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // An incomplete framebuffer is folded into the value 0 that also means none was made, so
        // SetUp needs only one check.
        if (platform::glext::checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) framebuffer = 0;
    }

    // Setup may have stopped at any step, hence the null checks. The context goes before the
    // window it was made for.
    static void TearDownTestSuite() {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // A skip or a failed ASSERT here keeps the test body from running, so the bodies may use the
    // context and framebuffer unchecked. A missing display skips; a display on which GL cannot be
    // set up fails.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY: the GL tests need an X display (./test.sh runs them under Xvfb)";
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(context, nullptr) << SDL_GetError();
        ASSERT_NE(framebuffer, 0u) << "no complete framebuffer object";
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        // The model-view is left as the current matrix, and some tests rely on that: they call
        // glTranslatef or glScalef straight away without choosing a matrix.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override {
        // TearDown also runs after a skipped test, when there is no context and glGetError may not
        // be called.
        if (context != nullptr) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }

    // Window coordinates equal to x and y of the object: an orthographic view of
    // 0..kSize, depth -100..100.
    static void flatView() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With these planes the window depth is 0.5 - z / 200, so z = 5 gives 0.475. The beam and
        // ribbon tests go back with (0.5 - depth) * 200.
        glOrtho(0, kSize, 0, kSize, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Runs draw in feedback mode, where GL transforms and clips but rasterises nothing, and
    // returns the vertices in the order they were fed. Polygon borders are lost except for their
    // number, which goes to polygons if it is given. The draw must close any glBegin it opens, as
    // the render mode cannot change inside one.
    template <typename Draw>
    static std::vector<FedVertex> feedback(Draw draw, int* polygons = nullptr) {
        // A polygon of four corners takes 2 + 4 * 11 = 46 floats, so 65536 hold 1424 of them.
        std::vector<GLfloat> buffer(1 << 16);
        // GL wants the buffer named before feedback mode is entered; the other order is an error.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns how many floats were written, or a negative number if the
        // buffer overflowed. In that case the loop below does not run and the result is empty.
        const int n = glRenderMode(GL_RENDER);
        std::vector<FedVertex> out;
        int count = 0;
        for (int i = 0; i < n;) {
            const GLenum token = static_cast<GLenum>(buffer[i++]);
            // Points, lines and bitmaps have records of another length, so after a foreign token
            // the position of the next record is not known and the scan stops.
            if (token != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
            ++count;
            const int vertices = static_cast<int>(buffer[i++]);
            // A vertex is 11 floats: x, y, z, then r, g, b, a, then four texture coordinates. That
            // puts s and t at offsets 7 and 8; the last two are skipped.
            for (int v = 0; v < vertices; ++v, i += 11)
                out.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 7], buffer[i + 8], buffer[i + 3],
                               buffer[i + 4], buffer[i + 5], buffer[i + 6]});
        }
        if (polygons != nullptr) *polygons = count;
        return out;
    }

    // Tells lit from unlit by the red channel alone, which is enough for white on black. Rows run
    // from the bottom as GL returns them, so pixel (x, y) is at y * kSize + x with y counted
    // upwards.
    static std::vector<unsigned char> litMask() {
        std::vector<unsigned char> rgb(kSize * kSize * 3), mask(kSize * kSize);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (int i = 0; i < kSize * kSize; ++i) mask[i] = rgb[3 * i] > 128;
        return mask;
    }
};

SDL_Window* DrawGL::window = nullptr;
SDL_GLContext DrawGL::context = nullptr;
GLuint DrawGL::framebuffer = 0;

Vec3 v(double x, double y, double z) {
    Vec3 r;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

// --- facing quads --------------------------------------------------------------------

TEST_F(DrawGL, FacingQuadAfterALookAtIsAScreenSquare) {
    glMatrixMode(GL_PROJECTION);
    // A 90 degree view with aspect 1 scales by 1, so a length at a given distance covers length /
    // distance * 32 pixels.
    gluPerspective(90.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(3, 2, 4, 0, 0, 0, 0, 1, 0);  // an oblique camera: a world-aligned quad would not be square
    drawFacingQuad(0.0, 2.0, 2.0);
    // Half size on screen: 2 / distance * 32 pixels = 11.88; pixels 20..43 are inside.
    const std::vector<unsigned char> lit = litMask();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The eye is sqrt(29) = 5.385 from the origin, so the square spans 20.115 to 43.885. A
            // pixel is lit if its centre lies inside: 20.5 and 43.5 do, 19.5 and 44.5 do not.
            const bool inside = x >= 20 && x <= 43 && y >= 20 && y <= 43;
            ASSERT_EQ(lit[y * kSize + x] != 0, inside) << "pixel " << x << "," << y;
        }
}

TEST_F(DrawGL, FacingQuadTurnsByTheAngleAboutTheViewAxis) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(3, 2, 4, 0, 0, 0, 0, 1, 0);
    drawFacingQuad(45.0, 2.0, 2.0);  // a diamond of half diagonal 16.8 pixels
    const std::vector<unsigned char> lit = litMask();
    auto at = [&](int x, int y) { return lit[y * kSize + x] != 0; };
    EXPECT_TRUE(at(32, 32));
    // The diamond holds the points whose x and y offsets from the centre add up to less than 16.8.
    // The centre of pixel (47, 32) is off by 15.5 and 0.5, in all 16, so it is just inside.
    EXPECT_TRUE(at(32 + 15, 32));
    EXPECT_TRUE(at(32, 32 - 15));
    // The centre of pixel (42, 42) is off by 10.5 both ways, in all 21, and that of (22, 22) by
    // 9.5 both ways, in all 19. Both exceed 16.8, yet both pixels lie in the unturned square
    // 20..43.
    EXPECT_FALSE(at(32 + 10, 32 + 10));  // corners of the unturned square are now outside
    EXPECT_FALSE(at(32 - 10, 32 - 10));
}

TEST_F(DrawGL, FacingQuadLeavesItsMatrixAndKeepsTheTranslation) {
    glTranslatef(1, 2, 3);
    // This turn must not show up in the result: the helper replaces the upper 3x3 part of the
    // matrix and keeps only the translation. It does not put the old matrix back, so callers that
    // need it wrap the call in glPushMatrix and glPopMatrix.
    glRotatef(30, 1, 1, 0);
    drawFacingQuad(30.0, 2.0, 3.0);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // In column order. The factor 2 stands in the x row and 3 in the y row, so a corner is turned
    // first and scaled after: with unequal sizes the result is skewed, not a turned rectangle. The
    // third column is zero, which flattens any z of the object.
    const float expected[16] = {2 * c, 3 * s, 0, 0, -2 * s, 3 * c, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], expected[k], 1e-5) << k;
    glLoadIdentity();
    glTranslatef(-4, 5, 6);
    drawFacingQuadScaled(0.5, 0.25);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float scaled[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0, -4, 5, 6, 1};
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], scaled[k], 1e-6) << k;
}

TEST_F(DrawGL, TrackedMaterialKeepsBothColoursWhateverColourWasCurrent) {
    // Switching GL_COLOR_MATERIAL on copies the current colour into the tracked material at once.
    // With white current, a wrong order of steps in trackMaterial would show up as 1.0 in one of
    // the checks below.
    glColor3f(1.0f, 1.0f, 1.0f);  // what a previous draw left current
    trackMaterial(GL_FRONT_AND_BACK, 0.25, 0.15, 0.15, 0.4, 0.6, 0.2);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        GLfloat ambient[4], diffuse[4];
        glGetMaterialfv(face, GL_AMBIENT, ambient);
        glGetMaterialfv(face, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(ambient[0], 0.25f);
        EXPECT_FLOAT_EQ(ambient[1], 0.15f);
        EXPECT_FLOAT_EQ(diffuse[1], 0.6f);
        EXPECT_FLOAT_EQ(diffuse[2], 0.2f);
    }
    // Tracking is set up for the diffuse colour but left switched off, so the caller enables it.
    // The current colour is already the diffuse one, so enabling it changes nothing in the
    // material.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint mode = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
    EXPECT_EQ(mode, GL_DIFFUSE);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 0.4f);
    // The front face alone leaves the back as it was.
    trackMaterial(GL_FRONT, 0.7, 0.7, 0.7, 0.8, 0.8, 1.4);
    GLfloat back[4];
    glGetMaterialfv(GL_BACK, GL_AMBIENT, back);
    EXPECT_FLOAT_EQ(back[0], 0.25f);
}

TEST_F(DrawGL, OrientAtPutsTheAxesInTheColumns) {
    glScalef(2, 2, 2);
    // The position comes first, then the three axes, which become columns one to three in that
    // order.
    orientAt(v(1, 2, 3), v(0, 1, 0), v(0, 0, 1), v(1, 0, 0));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The position goes through the scale of 2, so (1, 2, 3) becomes (2, 4, 6), while the axes
    // replace the old columns and stay of length 1.
    const float expected[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2, 4, 6, 1};  // translation through the scale
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], expected[k]) << k;
}

// --- beams ---------------------------------------------------------------------------------

TEST_F(DrawGL, BeamQuadFacesTheEye) {
    flatView();
    const Vec3 eye = v(30, 40, 50), from = v(10, 20, 0), to = v(50, 30, 5);
    const double w = 3.0;
    const std::vector<FedVertex> fed = feedback([&] { drawBeamQuad(1, eye, from, to, &w); });
    ASSERT_FALSE(fed.empty());
    // Corners by their texture coordinates: (0,0) from + d, (1,0) from - d, (1,1) to - d, (0,1) to + d.
    const double dx = eye.x - from.x, dy = eye.y - from.y, dz = eye.z - from.z;
    const double sx = to.x - from.x, sy = to.y - from.y, sz = to.z - from.z;
    int seen = 0;
    double offset[3] = {0, 0, 0};
    for (const FedVertex& f : fed) {
        // Only the corner (0,0) is used to measure the offset d; the others are checked against it
        // further down. It may be fed twice if the driver splits the quad into triangles, so the
        // count is only required to be above 0.
        if (f.s != 0 || f.t != 0) continue;
        offset[0] = f.x - from.x;
        offset[1] = f.y - from.y;
        offset[2] = (0.5 - f.z) * 200 - from.z;  // back from the window depth of the flat view
        ++seen;
    }
    ASSERT_GT(seen, 0);
    // The width given is the distance from the segment to each edge, so the beam is 6 across for w
    // = 3.
    EXPECT_NEAR(std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]), w, 1e-3);
    EXPECT_NEAR(offset[0] * dx + offset[1] * dy + offset[2] * dz, 0, 1e-2);  // across the view of the eye
    EXPECT_NEAR(offset[0] * sx + offset[1] * sy + offset[2] * sz, 0, 1e-2);  // across the segment
    // Its sign: along (eye - from) x (eye - to).
    const double ex = eye.x - to.x, ey = eye.y - to.y, ez = eye.z - to.z;
    // Here n is (400, -1900, 600), so d is about (0.59, -2.81, 0.89) and the corner (0,0) lies
    // near (10.59, 17.19, 0.89). The opposite sign would swap the s = 0 and s = 1 edges and mirror
    // the texture.
    const double n[3] = {dy * ez - dz * ey, dz * ex - dx * ez, dx * ey - dy * ex};
    EXPECT_GT(offset[0] * n[0] + offset[1] * n[1] + offset[2] * n[2], 0);
    for (const FedVertex& f : fed) {
        const bool atFrom = f.t == 0;
        const double sign = f.s == 0 ? 1 : -1;
        const Vec3& end = atFrom ? from : to;
        EXPECT_NEAR(f.x, end.x + sign * offset[0], 1e-3) << f.s << "," << f.t;
        EXPECT_NEAR(f.y, end.y + sign * offset[1], 1e-3) << f.s << "," << f.t;
    }
}

TEST_F(DrawGL, BeamQuadSeenEdgeOnHasNoWidth) {
    flatView();
    // The two directions from the eye are parallel, so their cross product is zero and gives no
    // direction to widen in. The corners must fall onto the segment's ends; a division by that
    // zero length would give values that fail the checks.
    const Vec3 eye = v(2, 32, 0), from = v(10, 32, 0), to = v(50, 32, 0);  // eye on the segment's line
    const double w = 3.0;
    const std::vector<FedVertex> fed = feedback([&] { drawBeamQuad(1, eye, from, to, &w); });
    // That fed is not empty is deliberately not required here: the loop holds whether or not the
    // driver feeds back a polygon without area.
    for (const FedVertex& f : fed) {
        EXPECT_NEAR(f.y, 32, 1e-4);
        EXPECT_TRUE(std::abs(f.x - 10) < 1e-4 || std::abs(f.x - 50) < 1e-4) << f.x;
    }
    // Drawn a second time because the feedback run puts nothing into the framebuffer.
    drawBeamQuad(1, eye, from, to, &w);
    for (unsigned char lit : litMask()) ASSERT_EQ(lit, 0);
}

TEST_F(DrawGL, BeamQuadsInsideTheCallersQuads) {
    flatView();
    const double w = 2.0;
    int polygons = 0;
    const std::vector<FedVertex> fed = feedback(
        [&] {
            // With a first argument of 0 drawBeamQuad only adds its corners to the primitive the
            // caller has open; the tests that draw a beam on its own pass 1.
            glBegin(GL_QUADS);
            drawBeamQuad(0, v(30, 30, 40), v(5, 5, 0), v(20, 5, 0), &w);
            drawBeamQuad(0, v(30, 30, 40), v(5, 50, 0), v(20, 50, 0), &w);
            glEnd();
        },
        &polygons);
    // Two quads (however the driver splits them): corners near y = 5 and y = 50 only.
    EXPECT_GE(polygons, 2);
    bool low = false, high = false;
    // Each corner is at most w = 2 from its segment, so a margin of 3 takes it in, while a corner
    // mixed up between the two beams would land outside both bands.
    for (const FedVertex& f : fed) {
        low = low || std::abs(f.y - 5) < 3;
        high = high || std::abs(f.y - 50) < 3;
        EXPECT_TRUE(std::abs(f.y - 5) < 3 || std::abs(f.y - 50) < 3) << f.y;
    }
    EXPECT_TRUE(low && high);
}

// --- ribbons and atlas cells -----------------------------------------------------------

SplinePath ribbonPath() {
    // Track 0 holds the positions: x runs from 4 to 52 and y stays within 14 to 26, so the path
    // lies inside the flat view. Tracks 1 and 2 are zero throughout.
    SplinePath path;
    for (int k = 0; k < 7; ++k) {
        path.appendKey(0, v(8 * k + 4, 20 + 6 * std::sin(k), 0));
        path.appendKey(1, v(0, 0, 0));
        path.appendKey(2, v(0, 0, 0));
    }
    // The counts are set by hand after the keys are appended, and must match them: seven keys in
    // each of three tracks.
    path.keyCount = 7;
    path.trackCount = 3;
    return path;
}

TEST_F(DrawGL, RibbonWithNoSegmentsIsEmpty) {
    flatView();
    SplinePath path = ribbonPath();
    GLuint texture;
    glGenTextures(1, &texture);
    const double w = 1.0;
    // Starts at -1 so that the 0 expected below can only have come from feedback().
    int polygons = -1;
    const std::vector<FedVertex> fed = feedback([&] { drawSplineRibbon(v(0, 0, 50), path, 0, &w, texture); }, &polygons);
    EXPECT_EQ(polygons, 0);
    EXPECT_TRUE(fed.empty());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Even with nothing to draw the ribbon binds its texture and leaves it bound.
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    glDeleteTextures(1, &texture);
}

TEST_F(DrawGL, RibbonFollowsThePathAcrossTheView) {
    flatView();
    SplinePath path = ribbonPath();
    const double w = 1.5;
    const int segments = 8;
    const Vec3 eye = v(30, 20, 60);
    const std::vector<FedVertex> fed = feedback([&] { drawSplineRibbon(eye, path, segments, &w, 0); });
    // The ribbon works on the caller's path, not on a copy: trackCount goes from 3 to 1 and stays
    // there, so a caller that wants the other tracks afterwards finds the setting changed.
    EXPECT_EQ(path.trackCount, 1);  // the ribbon leaves its setting behind
    ASSERT_FALSE(fed.empty());
    for (int i = 0; i < segments; ++i) {
        const float t = static_cast<float>(i) / segments;
        Vec3 p, a, b;
        // The ribbon runs over the parameters 1 to 5 of the seven keys 0 to 6, leaving out the
        // first and last span. With 8 segments pair 3 has t = 0.375 and the parameter 1 + 3 * 0.5
        // = 2.5.
        path.evaluate(1.0 + i * 4.0 / segments, p, a, b);
        // Both vertices of pair i: midway lies the path point, each w away from it.
        const FedVertex *left = nullptr, *right = nullptr;
        for (const FedVertex& f : fed) {
            // Comparing floats exactly works because t is a multiple of 1/8, which a float holds
            // without rounding. A vertex shared by neighbouring polygons is found more than once;
            // the last one is kept.
            if (f.t != t) continue;
            (f.s == 0 ? left : right) = &f;
        }
        ASSERT_TRUE(left != nullptr && right != nullptr) << "pair " << i;
        EXPECT_NEAR((left->x + right->x) / 2, p.x, 1e-3) << i;
        EXPECT_NEAR((left->y + right->y) / 2, p.y, 1e-3) << i;
        const double zl = (0.5 - left->z) * 200, zr = (0.5 - right->z) * 200;
        const double half = std::sqrt(std::pow(left->x - right->x, 2) + std::pow(left->y - right->y, 2) + std::pow(zl - zr, 2)) / 2;
        EXPECT_NEAR(half, w, 1e-3) << i;
    }
}

TEST_F(DrawGL, AtlasQuadShowsOneCell) {
    flatView();
    const Vec3 centre = v(32, 30, 0), x = v(1, 0, 0), y = v(0, 1, 0);
    const std::vector<FedVertex> fed = feedback([&] {
        glBegin(GL_QUADS);
        // The sizes 5 and 2 are half sizes along the two axes, so about the centre (32, 30) the
        // corners lie at x = 27 and 37 and at y = 28 and 32. The caller opens the GL_QUADS.
        drawAtlasQuad(3, 7, 5.0, 2.0, centre, x, y);
        glEnd();
    });
    ASSERT_FALSE(fed.empty());
    // A cell is 51/512 of the texture each way, so column 3 runs from 153/512 to 204/512 and row 7
    // from 357/512 to 408/512.
    const float s0 = 3 * 51 / 512.0f, t0 = 7 * 51 / 512.0f, s1 = 4 * 51 / 512.0f, t1 = 8 * 51 / 512.0f;
    for (const FedVertex& f : fed) {
        const bool left = std::abs(f.x - 27) < 1e-4, bottom = std::abs(f.y - 28) < 1e-4;
        EXPECT_TRUE(left || std::abs(f.x - 37) < 1e-4) << f.x;
        EXPECT_TRUE(bottom || std::abs(f.y - 32) < 1e-4) << f.y;
        EXPECT_FLOAT_EQ(f.s, left ? s0 : s1);
        EXPECT_FLOAT_EQ(f.t, bottom ? t0 : t1);
    }
}

// --- fog blackout --------------------------------------------------------------------------

// The premise of leaving fogged work out: past the blackout depth a white quad added
// onto grey changes no pixel, and short of it, it does. Under a model-view that turns
// and scales, so the depth is |eye z|, not a distance along the model's axes.
TEST_F(DrawGL, FogBlackoutHidesExactlyWorkThatAddsNothing) {
    struct Case {
        double density;
        // Where the quad lies, as a multiple of the blackout depth; never exactly 1, where
        // the single-precision model-view puts the point on either side.
        double depthOverLimit;
        bool hidden;
    };
    // The cases short of the limit stay at 0.85 or below. From about 0.95 on the quad adds less
    // than half a level, so the picture may stay unchanged although hides() still says false, and
    // the two checks would disagree.
    const Case cases[] = {
        {0.2, 1.001, true}, {0.2, 1.6, true}, {0.5, 1.001, true}, {0.5, 0.85, false}, {0.2, 0.5, false},
    };
    for (const Case& c : cases) {
        // With fog falling off as exp(-(density * z)^2), this is the depth where 1/1020 of the
        // light is left: white then adds 255/1020, a quarter of a level, which rounds away. For a
        // density of 0.5 it is 2.632 / 0.5 = 5.26. The cast matches the single precision in which
        // GL keeps the density.
        const double limit = std::sqrt(std::log(4.0 * 255.0)) / static_cast<float>(c.density);
        const double depth = c.depthOverLimit * limit;
        glClearColor(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(30, 0, 1, 0);
        glScalef(2, 2, 2);
        // The model point that lies straight ahead at eye depth `depth`.
        const double d = depth / 2.0;
        // Turned by 30 degrees and doubled, this point comes out at eye x = 0 and eye z = -2d =
        // -depth, so the quad covers the middle of the picture.
        const double px = d * std::sin(M_PI / 6), pz = -d * std::cos(M_PI / 6);
        // FogBlackout is given only the density, so the model-view has to be in place before it is
        // made and asked.
        const FogBlackout fog(c.density);
        EXPECT_NEAR(fog.depth(px, 0, pz), depth, 1e-3 * depth);
        EXPECT_EQ(fog.hides(px, 0, pz), c.hidden) << c.density << " at " << c.depthOverLimit;
        blackFog(c.density, 6.0);
        glEnable(GL_FOG);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(1, 1, 1);
        glPushMatrix();
        glTranslated(px, 0, pz);
        // The facing quad drops the scale of 2, so its half size is 0.5d at depth 2d. At 60
        // degrees that is 0.25 * 1.732 * 32, about 14 pixels, and pixel (32, 32) is well covered.
        drawFacingQuad(0.0, 0.5 * d, 0.5 * d);
        glPopMatrix();
        glDisable(GL_FOG);
        glDisable(GL_BLEND);
        std::vector<unsigned char> rgb(kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        EXPECT_EQ(rgb[3 * (32 * kSize + 32)] != 100, !c.hidden) << c.density << " at " << c.depthOverLimit;
    }
    glClearColor(0, 0, 0, 0);
    // A density of 0 puts the blackout depth at infinity, so even a point a million units away
    // must be kept.
    EXPECT_FALSE(FogBlackout(0.0).hides(0, 0, -1e6));  // no fog, nothing hidden
}

TEST_F(DrawGL, FogBlackoutHidesABeamOnlyWhenEveryCornerIsPast) {
    const FogBlackout fog(1.0);  // identity model-view: the blackout depth is about 2.63
    const double w = 0.5;
    // The width counts as reaching towards the eye: the nearest corner is at 3.2 - 0.5 = 2.7, just
    // past 2.63. No eye is passed, so the answer has to hold for whichever way the beam turns.
    EXPECT_TRUE(fog.hidesBeam(v(0, 0, -3.2), v(5, 0, -3.2), w));
    EXPECT_FALSE(fog.hidesBeam(v(0, 0, -3.2), v(5, 0, -2.9), w));  // a corner of the far end reaches 2.4
    EXPECT_FALSE(fog.hidesBeam(v(0, 0, -3.2), v(0, 0, -1.0), w));
}

// --- quad batches --------------------------------------------------------------------------

// The batch feeds GL the quads drawFacingQuad (plain and turned) and drawBeamQuad feed it one by one: the
// same corners (to a small fraction of a pixel), texture coordinates and colours, in
// the same order; then the model-view, the client arrays and the current colour and
// texture coordinate are what the one-by-one quads leave.
TEST_F(DrawGL, QuadBatchFeedsWhatTheQuadsOneByOneFeed) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(70.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(0.5, 0.3, 4, 0, 0, 0, 0, 1, 0);
    glRotatef(25, 0.2, 0.1, 1);
    glScalef(1.2, 0.8, 1.2);
    struct Facing {
        double x, y, z, sx, sy, r, g, b;
    };
    const Facing facing[] = {{0.1, 0.2, 0.3, 0.4, 0.3, 0.5, 1.5, -0.2}, {-0.6, 0.1, -0.4, 0.2, 0.2, 0.3, 0.6, 0.9}};
    // Turned quads: the angle's sign and size, and unequal half sizes, decide the corners.
    const double turned[][3] = {{35.0, 0.3, 0.2}, {-130.0, 0.15, 0.15}};
    const Vec3 eye = v(0, 0, 3), from = v(-0.5, -0.5, 0), to = v(0.6, 0.4, -0.2);
    const double w = 0.1;
    auto oneByOne = [&] {
        for (const Facing& f : facing) {
            glColor3d(f.r, f.g, f.b);
            glPushMatrix();
            glTranslated(f.x, f.y, f.z);
            drawFacingQuadScaled(f.sx, f.sy);
            glPopMatrix();
        }
        for (const auto& q : turned) {
            glColor3d(0.4, 0.2, 0.1);
            glPushMatrix();
            glTranslated(0.2, -0.3, 0.1);
            drawFacingQuad(q[0], q[1], q[2]);
            glPopMatrix();
        }
        glColor3d(0.25, 0.5, 0.75);
        drawBeamQuad(1, eye, from, to, &w);
    };
    QuadBatch batch;
    batch.reserve(5);
    auto batched = [&] {
        batch.begin();
        for (const Facing& f : facing) EXPECT_TRUE(batch.addFacing(f.x, f.y, f.z, f.sx, f.sy, {f.r, f.g, f.b}));
        for (const auto& q : turned)
            EXPECT_TRUE(batch.addFacingTurned(0.2, -0.3, 0.1, q[0], q[1], q[2], {0.4, 0.2, 0.1}));
        EXPECT_TRUE(batch.addBeam(eye, from, to, w, {0.25, 0.5, 0.75}));
        EXPECT_FALSE(batch.addFacing(0, 0, 0, 1, 1, {1, 1, 1}));  // full
        EXPECT_FALSE(batch.addFacingTurned(0, 0, 0, 10, 1, 1, {1, 1, 1}));
        batch.draw();
    };
    const std::vector<FedVertex> expected = feedback(oneByOne);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    static const float kPool[6] = {0, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);  // a scene's own arrays, which must stay
    glVertexPointer(3, GL_FLOAT, 0, kPool);
    glColor3f(0, 0, 0);
    const std::vector<FedVertex> fed = feedback(batched);
    ASSERT_EQ(fed.size(), expected.size());
    ASSERT_FALSE(fed.empty());
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_NEAR(fed[i].x, expected[i].x, 2e-3) << i;
        EXPECT_NEAR(fed[i].y, expected[i].y, 2e-3) << i;
        EXPECT_NEAR(fed[i].z, expected[i].z, 1e-5) << i;
        EXPECT_EQ(fed[i].s, expected[i].s) << i;
        EXPECT_EQ(fed[i].t, expected[i].t) << i;
        EXPECT_EQ(fed[i].r, expected[i].r) << i;
        EXPECT_EQ(fed[i].g, expected[i].g) << i;
        EXPECT_EQ(fed[i].b, expected[i].b) << i;
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after[k], before[k]) << k;
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<const void*>(kPool));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glDisableClientState(GL_VERTEX_ARRAY);
    GLfloat colour[4], texCoord[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(texCoord[0], 0.0f);
    EXPECT_FLOAT_EQ(texCoord[1], 1.0f);
}

// A batch kept in model space feeds GL the very vertices of the beams and quads drawn
// one by one, so GL places them to the bit; it draws under the model-view as it stands
// and takes no screen-facing quad, which needs eye space.
TEST_F(DrawGL, QuadBatchInModelSpaceFeedsTheQuadsOneByOneToTheBit) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(70.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(0.5, 0.3, 4, 0, 0, 0, 0, 1, 0);
    glScalef(3.0f, 3.0f, 3.0f);
    const Vec3 eye = v(0.2, 0.1, 2.5);
    const Vec3 beams[][2] = {{v(-0.5, -0.5, 0), v(0.6, 0.4, -0.2)}, {v(0.1, -0.3, 0.2), v(-0.2, 0.35, 0.9)}};
    const double w = 0.07;
    const Vec3 corners[4] = {v(-0.3, -0.2, 0.1), v(0.25, -0.2, 0.0), v(0.3, 0.2, -0.1), v(-0.2, 0.25, 0.0)};
    const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glColor3d(0.2, 0.4, 0.8);
    const std::vector<FedVertex> expected = feedback([&] {
        for (const auto& b : beams) drawBeamQuad(1, eye, b[0], b[1], &w);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2f(tex[k][0], tex[k][1]);
            glVertex3f(static_cast<float>(corners[k].x), static_cast<float>(corners[k].y),
                       static_cast<float>(corners[k].z));
        }
        glEnd();
    });
    QuadBatch batch;
    batch.reserve(4);
    const std::vector<FedVertex> fed = feedback([&] {
        batch.beginInModelSpace();
        for (const auto& b : beams) EXPECT_TRUE(batch.addBeam(eye, b[0], b[1], w));
        EXPECT_TRUE(batch.addQuad(corners, tex));
        EXPECT_FALSE(batch.addFacing(0, 0, 0, 1, 1)) << "screen-facing quads need eye space";
        EXPECT_FALSE(batch.addFacingTurned(0, 0, 0, 10, 1, 1));
        batch.drawInCurrentColour();
    });
    ASSERT_EQ(fed.size(), expected.size());
    ASSERT_FALSE(fed.empty());
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_EQ(fed[i].x, expected[i].x) << i;
        EXPECT_EQ(fed[i].y, expected[i].y) << i;
        EXPECT_EQ(fed[i].z, expected[i].z) << i;
        EXPECT_EQ(fed[i].s, expected[i].s) << i;
        EXPECT_EQ(fed[i].t, expected[i].t) << i;
        EXPECT_EQ(fed[i].b, expected[i].b) << i;
    }
    batch.begin();
    EXPECT_TRUE(batch.addFacing(0, 0, 0, 1, 1)) << "begin() is eye space again";
}

// A beam in pieces lies on the whole beam: each piece's corners at the whole quad's
// corners interpolated along it, with the same texture coordinates; with the fog folded
// at the corners, each corner's colour is the colour times the fog at its own depth.
TEST_F(DrawGL, QuadBatchBeamInPiecesLiesOnTheBeamWithTheFogAtEachCorner) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(70.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(0.5, 0.3, 4, 0, 0, 0, 0, 1, 0);
    const Vec3 eye = v(0.5, 0.3, 4), from = v(-0.6, -0.4, 1.5), to = v(0.5, 0.5, -2.0);
    const double w = 0.1, density = 0.4;
    QuadBatch batch;
    batch.reserve(4);
    const std::vector<FedVertex> whole = feedback([&] {
        batch.begin();
        EXPECT_TRUE(batch.addBeam(eye, from, to, w, {0.5, 0.5, 0.5}));
        batch.draw();
    });
    std::vector<float> depth;  // |eye z| of each corner, in order
    const std::vector<FedVertex> pieces = feedback([&] {
        batch.begin();
        batch.foldBlackFog(density);
        EXPECT_FALSE(batch.addBeamInPieces(eye, from, to, w, 5, {0.5, 0.5, 0.5})) << "five do not fit in four";
        EXPECT_TRUE(batch.addBeamInPieces(eye, from, to, w, 3, {0.5, 0.5, 0.5}));
        batch.draw();
    });
    ASSERT_EQ(whole.size(), 6u);  // two triangles: corners 0 1 2, 0 2 3
    ASSERT_EQ(pieces.size(), 18u);
    // The whole quad's corner at texture coordinate (s, t), in whatever order GL fed them.
    const auto wholeCorner = [&](float cs, float ct) {
        for (const FedVertex& fed : whole)
            if (fed.s == cs && fed.t == ct) return fed;
        ADD_FAILURE() << "no corner at " << cs << ", " << ct;
        return whole[0];
    };
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 6; ++c) {
            const FedVertex& fed = pieces[6 * k + c];
            ASSERT_TRUE(fed.s == 0.0f || fed.s == 1.0f) << fed.s;
            EXPECT_TRUE(std::fabs(fed.t - k / 3.0f) < 1e-6f || std::fabs(fed.t - (k + 1) / 3.0f) < 1e-6f)
                << "piece " << k << " t " << fed.t;
            // On the whole beam's edge of that side, in window space (a straight line
            // stays straight, though not evenly spaced).
            const FedVertex a = wholeCorner(fed.s, 0.0f), b = wholeCorner(fed.s, 1.0f);
            const double cross = (fed.x - a.x) * (b.y - a.y) - (fed.y - a.y) * (b.x - a.x);
            EXPECT_NEAR(cross / std::hypot(b.x - a.x, b.y - a.y), 0.0, 1e-2) << "piece " << k << " corner " << c;
        }
    }
    // Each corner's colour is 0.5 e^-(0.4 c)^2 at its own eye distance c, which the
    // window depth gives back (near 0.1, far 100).
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double n = 0.1, f = 100.0, ndc = 2.0 * pieces[i].z - 1.0;
        const double c = std::fabs(2.0 * f * n / ((f - n) * ndc - (f + n)));
        EXPECT_NEAR(pieces[i].r, 0.5 * std::exp(-density * density * c * c), 1e-4) << i;
    }
    EXPECT_GT(pieces[0].r, pieces[14].r + 0.1) << "the far end lies deeper in the fog";

    // A beam from 3 in front of the eye to 1 behind it: GL interpolates |eye z| from the
    // ends, so halfway the fog is the fog at 2, not at the point's own depth of 1.
    glLoadIdentity();
    const Vec3 viewer = v(0, 0, 0), front = v(0.05, 0.0, -3.0), behind = v(0.05, 0.0, 1.0);
    const std::vector<FedVertex> crossing = feedback([&] {
        batch.begin();
        batch.foldBlackFog(density);
        EXPECT_TRUE(batch.addBeamInPieces(viewer, front, behind, w, 2, {0.5, 0.5, 0.5}));
        batch.draw();
    });
    int halfway = 0;
    for (const FedVertex& fed : crossing) {
        if (std::fabs(fed.t - 0.5f) > 1e-6f) continue;
        ++halfway;
        EXPECT_NEAR(fed.r, 0.5 * std::exp(-density * density * 4.0), 1e-4);
    }
    EXPECT_GT(halfway, 0) << "the halfway corners are drawn";
}

// Quads of one colour drawn without a colour array take the current colour, which stays.
TEST_F(DrawGL, QuadBatchInTheCurrentColourFeedsThatColour) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(70.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(0.5, 0.3, 4, 0, 0, 0, 0, 1, 0);
    const Vec3 eye = v(0, 0, 3), from = v(-0.5, -0.5, 0), to = v(0.6, 0.4, -0.2);
    const double w = 0.1;
    glColor3d(0.05, 0.1, 0.2);
    const std::vector<FedVertex> expected = feedback([&] {
        drawBeamQuad(1, eye, from, to, &w);
        glPushMatrix();
        glTranslated(0.2, 0.1, 0.0);
        drawFacingQuadScaled(0.3, 0.3);
        glPopMatrix();
    });
    QuadBatch batch;
    batch.reserve(2);
    // The colours given are not used; the quads may be given none.
    for (const bool given : {true, false}) {
        const std::vector<FedVertex> fed = feedback([&] {
            batch.begin();
            if (given) {
                EXPECT_TRUE(batch.addBeam(eye, from, to, w, {1.0, 1.0, 1.0}));
                EXPECT_TRUE(batch.addFacing(0.2, 0.1, 0.0, 0.3, 0.3, {1.0, 1.0, 1.0}));
            } else {
                EXPECT_TRUE(batch.addBeam(eye, from, to, w));
                EXPECT_TRUE(batch.addFacing(0.2, 0.1, 0.0, 0.3, 0.3));
            }
            batch.drawInCurrentColour();
        });
        ASSERT_EQ(fed.size(), expected.size()) << given;
        ASSERT_FALSE(fed.empty());
        for (std::size_t i = 0; i < fed.size(); ++i) {
            EXPECT_NEAR(fed[i].x, expected[i].x, 2e-3) << i << " " << given;
            EXPECT_NEAR(fed[i].y, expected[i].y, 2e-3) << i << " " << given;
            EXPECT_EQ(fed[i].r, expected[i].r) << i << " " << given;
            EXPECT_EQ(fed[i].g, expected[i].g) << i << " " << given;
            EXPECT_EQ(fed[i].b, expected[i].b) << i << " " << given;
        }
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[1], 0.1f) << given;
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY)) << given;
    }
}

// A sprite lit only in its middle, drawn (one, one): the batch's quads cut to an
// outline around the lit texels (and addQuad's free quads) add what the whole quads
// drawn one by one add, to a level, with fewer fragments; a full batch takes nothing;
// drawn in the current colour, a run takes that colour instead of its own.
TEST_F(DrawGL, QuadBatchCutToAnOutlineAddsWhatTheWholeQuadsAdd) {
    constexpr int n = 32;
    std::vector<std::uint8_t> sprite(n * n * 3, 0);
    for (int j = 15; j <= 16; ++j)
        for (int i = 15; i <= 16; ++i)
            for (int c = 0; c < 3; ++c) sprite[3 * (n * j + i) + c] = static_cast<std::uint8_t>(150 + 20 * c);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadTextureRGB(texture, n, n, sprite.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Lit texels reach 13.5/32 .. 18.5/32 under filtering; an octagon of inner radius 0.2.
    float s[8], t[8];
    for (int k = 0; k < 8; ++k) {
        const double a = (22.5 + 45.0 * k) * M_PI / 180.0, r = 0.2 / std::cos(M_PI / 8.0);
        s[k] = static_cast<float>(0.5 + r * std::cos(a));
        t[k] = static_cast<float>(0.5 + r * std::sin(a));
    }
    const Vec3 eye = v(0, 0, 3), from = v(-0.8, -0.6, 0.2), to = v(0.9, 0.5, -0.3);
    const Vec3 corners[4] = {v(-0.9, 0.4, 0), v(-0.2, 0.3, 0.1), v(-0.1, 0.9, 0), v(-0.8, 0.95, -0.1)};
    const float coords[4][2] = {{0.2f, 0.1f}, {0.9f, 0.2f}, {0.8f, 0.9f}, {0.1f, 0.8f}};
    const double w = 0.3;
    auto picture = [&](auto draw) {
        glClearColor(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(70.0, 1.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0.2, 0.1, 3, 0, 0, 0, 0, 1, 0);
        glRotatef(20, 0.3, 0.2, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        draw();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        std::vector<unsigned char> rgb(kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    // The free quad, one by one in grey.
    const auto oneColour = [&] {
        glColor3d(0.7, 0.7, 0.7);
        glBegin(GL_QUADS);
        for (int c = 0; c < 4; ++c) {
            glTexCoord2f(coords[c][0], coords[c][1]);
            glVertex3d(corners[c].x, corners[c].y, corners[c].z);
        }
        glEnd();
    };
    const auto whole = picture([&] {
        glColor3d(0.9, 0.6, 0.3);
        glPushMatrix();
        glTranslated(0.3, -0.2, 0.4);
        drawFacingQuadScaled(0.5, 0.4);
        glPopMatrix();
        glColor3d(0.4, 0.8, 0.5);
        drawBeamQuad(1, eye, from, to, &w);
        oneColour();
    });
    QuadBatch batch;
    batch.reserve(7);
    const auto cut = picture([&] {
        batch.begin();
        EXPECT_TRUE(batch.addFacingWithin(0.3, -0.2, 0.4, 0.5, 0.4, QuadOutline{s, t, 8}, {0.9, 0.6, 0.3}));
        EXPECT_TRUE(batch.addBeamWithin(eye, from, to, w, QuadOutline{s, t, 8}, {0.4, 0.8, 0.5}));
        EXPECT_EQ(batch.size(), 6) << "three quads to an octagon";
        EXPECT_FALSE(batch.addFacingWithin(0, 0, 0, 1, 1, QuadOutline{s, t, 8}, {1, 1, 1})) << "past the capacity";
        EXPECT_TRUE(batch.addQuad(corners, coords, {0.7, 0.7, 0.7}));
        EXPECT_FALSE(batch.addQuad(corners, coords, {1, 1, 1}));
        batch.draw();
    });
    int worst = 0, brightest = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        worst = std::max(worst, std::abs(whole[i] - cut[i]));
        brightest = std::max<int>(brightest, whole[i]);
    }
    EXPECT_LE(worst, 1);
    EXPECT_GE(brightest, 120) << "the sprites add light";

    // A run in one colour: the colour current at the draw, not the quads' own, which
    // stays current.
    const auto single = picture(oneColour);
    const auto current = picture([&] {
        batch.begin();
        EXPECT_TRUE(batch.addQuad(corners, coords, {0.0, 0.0, 0.0}));
        glColor3d(0.7, 0.7, 0.7);
        batch.drawInCurrentColour();
    });
    worst = 0;
    for (std::size_t i = 0; i < single.size(); ++i) worst = std::max(worst, std::abs(single[i] - current[i]));
    EXPECT_LE(worst, 1);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.7f);
    glDeleteTextures(1, &texture);
    glClearColor(0, 0, 0, 0);
}

// --- layer stack ---------------------------------------------------------------------------

// A noise texture (64x64, repeating, filtered) and a picture to draw layers over.
GLuint noiseTexture(std::uint32_t seed) {
    std::vector<std::uint8_t> rgb(64 * 64 * 3);
    for (std::uint8_t& b : rgb) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    uploadTextureRGB(texture, 64, 64, rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

void layer(StackedLayer* l, GLuint texture, LayerBlend blend, double r, double g, double b, double size) {
    l->texture = texture;
    l->blend = blend;
    l->colour[0] = r;
    l->colour[1] = g;
    l->colour[2] = b;
    l->scale[0] = l->scale[1] = l->size[0] = l->size[1] = size;
}

// The stacks the scenes draw, in small: whole pictures zoomed about the centre behind a
// darkening layer and before a black one; copies at their own distances under a
// perspective (each drawn in the farthest copy's quad); rows of jittered coordinates and
// three widths, cut along their diagonals in one pass.
struct StackCase {
    const char* name;
    StackedLayer layers[5];
    int count;
    int drawn;
    LayerRows rows;
    bool perspective;
};

constexpr int kCutRows = 16;
double cutEdges[kCutRows + 1];
double cutCorners[3][kCutRows][4][2];

std::vector<StackCase> stackCases(const GLuint textures[3]) {
    std::vector<StackCase> cases(3);
    StackCase& zoomed = cases[0];
    zoomed.name = "zoomed pictures";
    layer(&zoomed.layers[0], textures[2], LayerBlend::Darken, 0.4, 0.5, 0.6, 1.1);
    layer(&zoomed.layers[1], textures[0], LayerBlend::Add, 0.5, 0.3, 0.2, 1.2);
    layer(&zoomed.layers[2], textures[1], LayerBlend::Add, 0.1, 0.4, 0.3, 1.35);
    layer(&zoomed.layers[3], textures[0], LayerBlend::Add, 0.3, 0.2, 0.45, 1.5);
    layer(&zoomed.layers[4], textures[1], LayerBlend::Add, 0.0, 0.0, 0.0, 1.7);  // adds nothing
    zoomed.layers[2].scale[0] = zoomed.layers[2].size[0] = 1.25;  // wider than it is high
    zoomed.count = 5;
    zoomed.drawn = 3;
    zoomed.perspective = false;

    StackCase& distant = cases[1];
    distant.name = "copies at their distances";
    for (int n = 0; n < 4; ++n) {
        const double d = 2.0 - 0.125 * n;
        layer(&distant.layers[n], textures[n % 2], LayerBlend::Add, 0.3, 0.25 + 0.1 * n, 0.2, 1.0 / d);
        distant.layers[n].scale[0] = distant.layers[n].scale[1] = 1.0;
        distant.layers[n].at[2] = -d;
    }
    distant.count = 4;
    distant.drawn = 0;
    distant.perspective = true;

    StackCase& cut = cases[2];
    cut.name = "jittered rows";
    std::uint32_t state = 5;
    auto jitter = [&] {
        state = state * 1664525u + 1013904223u;
        return 0.4 * (state >> 8) / 16777216.0;
    };
    for (int n = 0; n <= kCutRows; ++n) cutEdges[n] = 2.0 * n / kCutRows - 1.0;
    for (int L = 0; L < 3; ++L) {
        for (int n = 0; n < kCutRows; ++n) {
            const double t0 = 2.0 * n / kCutRows, t1 = 2.0 * (n + 1) / kCutRows;
            const double c[4][2] = {{jitter(), t0}, {2.0, t0}, {2.0, t1}, {jitter(), t1}};
            for (int k = 0; k < 4; ++k) {
                cutCorners[L][n][k][0] = c[k][0];
                cutCorners[L][n][k][1] = c[k][1];
            }
        }
        layer(&cut.layers[L], textures[L], LayerBlend::Add, 0.2 + 0.1 * L, 0.3, 0.4 - 0.1 * L, 1.1 + 0.1 * L);
        cut.layers[L].scale[1] = cut.layers[L].size[1] = 1.0;
        cut.layers[L].corners = cutCorners[L];
    }
    cut.count = 3;
    cut.drawn = 2;
    cut.rows.count = kCutRows;
    cut.rows.edges = cutEdges;
    cut.perspective = false;
    return cases;
}

// Draws the stack with the fused-layer counter on: the fragments drawn (samples passed)
// and what the counter adds for a fused pass.
double drawCountingLayers(LayerStack* stack, const StackCase& c, GLuint query) {
    fusedLayerCount.on = true;
    fusedLayerCount.extra = 0.0;
    platform::glext::beginQuery(GL_SAMPLES_PASSED, query);
    stack->draw(c.layers, c.count, c.drawn, c.rows);
    platform::glext::endQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    platform::glext::getQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    return samples + fusedLayerCount.extra;
}

// What the layers leave that the next drawing finds.
struct LeftBehind {
    GLfloat colour[4], texCoord[4], modelview[16];
    GLint texture, source, destination, activeUnit;
    GLboolean blending;
    bool operator==(const LeftBehind& o) const {
        return std::equal(colour, colour + 4, o.colour) && std::equal(texCoord, texCoord + 4, o.texCoord) &&
               std::equal(modelview, modelview + 16, o.modelview) && texture == o.texture && source == o.source &&
               destination == o.destination && activeUnit == o.activeUnit && blending == o.blending;
    }
};

LeftBehind leftBehind() {
    LeftBehind l;
    glGetFloatv(GL_CURRENT_COLOR, l.colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, l.texCoord);
    glGetFloatv(GL_MODELVIEW_MATRIX, l.modelview);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &l.texture);
    glGetIntegerv(GL_BLEND_SRC, &l.source);
    glGetIntegerv(GL_BLEND_DST, &l.destination);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &l.activeUnit);
    l.blending = glIsEnabled(GL_BLEND);
    return l;
}

// One pass and the passes draw the same picture within a level or two per pixel, leave
// the same state behind, and count the same layer-fragments.
TEST_F(DrawGL, LayerStackDrawsInOnePassWhatItsPassesDraw) {
    LayerStack stack;
    stack.prepare(5, kCutRows);
    if (stack.units < 5) GTEST_SKIP() << "no texture combiner for five layers on this driver";
    const int units = stack.units;
    const GLuint textures[3] = {noiseTexture(1), noiseTexture(2), noiseTexture(3)};
    const GLuint backdrop = noiseTexture(4);
    GLuint query = 0;
    platform::glext::genQueries(1, &query);
    for (const StackCase& c : stackCases(textures)) {
        // layerFragments: the fragments drawn and what the counter adds for a fused pass.
        auto picture = [&](int withUnits, LeftBehind* left, double* layerFragments) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            if (c.perspective) gluPerspective(45.0, 1.0, 0.1, 10.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
            glColor3f(0.5f, 0.5f, 0.5f);
            glBindTexture(GL_TEXTURE_2D, backdrop);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            drawUnitQuad();  // a picture for the darkening layer to darken (not in view under the perspective)
            glTranslated(0.0, 0.0, c.perspective ? 0.0 : -0.5);
            stack.units = withUnits;
            EXPECT_EQ(stack.method(c.layers, c.count, c.drawn, c.rows) == LayerMethod::OnePass, withUnits > 0)
                << c.name;
            *layerFragments = drawCountingLayers(&stack, c, query);
            *left = leftBehind();
            std::vector<unsigned char> rgb(kSize * kSize * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            glDisable(GL_TEXTURE_2D);
            return rgb;
        };
        LeftBehind byPasses, inOnePass;
        double passFragments = 0.0, onePassFragments = 0.0;
        const std::vector<unsigned char> passes = picture(0, &byPasses, &passFragments);
        const std::vector<unsigned char> onePass = picture(units, &inOnePass, &onePassFragments);
        // Counted per layer, one pass is the passes' fragments, within the pixels along
        // the layers' edges that GL's rule gives one way or the other.
        EXPECT_GT(passFragments, 2.0 * kSize * kSize) << c.name << ": several layers";
        EXPECT_NEAR(onePassFragments, passFragments, 2.0 * c.count * kSize) << c.name;
        int worst = 0;
        long lit = 0, total = 0;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            const int d = std::abs(passes[i] - onePass[i]);
            worst = std::max(worst, d);
            total += d;
            lit += passes[i] > 60;
        }
        EXPECT_GT(lit, static_cast<long>(passes.size()) / 2) << c.name << ": the layers show";
        EXPECT_LE(worst, 2) << c.name;
        EXPECT_LT(static_cast<double>(total) / passes.size(), 0.5) << c.name;
        EXPECT_TRUE(byPasses == inOnePass) << c.name << ": what the passes leave";
        EXPECT_EQ(static_cast<GLuint>(inOnePass.texture), c.layers[c.count - 1].texture) << c.name;
    }
    stack.units = units;
    fusedLayerCount = FusedLayerCount();
    glDeleteTextures(3, textures);
    glDeleteTextures(1, &backdrop);
}

// Counted per layer, a fused pass is what its layers' passes draw, also where the layers
// cover only part of the picture: far off under the perspective, partly beside the
// viewport, cut by the scissor box.
TEST_F(DrawGL, TheLayerStackCountsEachFusedLayersCoveredPixels) {
    LayerStack stack;
    stack.prepare(4, 1);
    if (stack.units < 4) GTEST_SKIP() << "no texture combiner for four layers on this driver";
    const int units = stack.units;
    const GLuint textures[3] = {noiseTexture(1), noiseTexture(2), noiseTexture(3)};
    StackCase distant = stackCases(textures)[1];
    struct Case {
        const char* what;
        double farther;  // added to each layer's distance
        double aside;    // moved across, in the layers' space
        bool scissor;
    };
    const Case cases[] = {
        {"far off, a third of the picture", 2.5, 0.0, false},
        {"partly beside the viewport", 2.5, 1.6, false},
        {"cut by the scissor box", 2.5, 0.0, true},
        {"filling the picture", 0.0, 0.0, false},
    };
    GLuint query = 0;
    platform::glext::genQueries(1, &query);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glScissor(10, 5, 30, 40);
    for (const Case& c : cases) {
        StackCase s = distant;
        for (int n = 0; n < s.count; ++n) {
            s.layers[n].at[0] = c.aside;
            s.layers[n].at[2] -= c.farther;
            s.layers[n].size[0] = s.layers[n].size[1] = 1.0 / -s.layers[n].at[2];
        }
        if (c.scissor) glEnable(GL_SCISSOR_TEST);
        double counted[2] = {};
        for (int fused = 0; fused < 2; ++fused) {
            stack.units = fused ? units : 0;
            ASSERT_EQ(stack.method(s.layers, s.count, s.drawn, s.rows) == LayerMethod::OnePass, fused == 1) << c.what;
            counted[fused] = drawCountingLayers(&stack, s, query);
            if (!fused) {
                EXPECT_EQ(fusedLayerCount.extra, 0.0) << c.what << ": passes draw every layer";
            }
        }
        glDisable(GL_SCISSOR_TEST);
        EXPECT_GT(counted[0], 0.1 * kSize * kSize) << c.what;
        if (c.farther > 0.0) {
            EXPECT_LT(counted[0], 2.0 * kSize * kSize) << c.what << ": the layers cover part of it";
        }
        // Within the pixels along the layers' edges that GL's rule gives one way or the other.
        EXPECT_NEAR(counted[1], counted[0], 2.0 * s.count * kSize) << c.what;
    }
    stack.units = units;
    fusedLayerCount = FusedLayerCount();
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(3, textures);
}

// One pass only where it draws what the passes draw: the driver's units and combiner, no
// fog, a drawn layer among the added ones, rows that line up, and cut rows within the
// drawn one.
TEST_F(DrawGL, LayerStackTakesOnePassOnlyWhereItDrawsWhatThePassesDraw) {
    LayerStack stack;
    stack.prepare(5, kCutRows);
    if (stack.units < 5) GTEST_SKIP() << "no texture combiner for five layers on this driver";
    const int units = stack.units;
    const GLuint textures[3] = {1, 2, 3};
    const std::vector<StackCase> stacks = stackCases(textures);
    const StackCase &zoomed = stacks[0], &cut = stacks[2];
    struct Case {
        const char* what;
        int units;
        bool fog;
        int drawn;              // in the zoomed stack, or the cut one's with its changes below
        bool cutRows;
        double widestCut;       // the cut stack's first layer's width
        double firstCutHeight;  // its height
        int rowsPrepared;
        LayerMethod method;
    };
    const Case cases[] = {
        {"three added layers, five units", units, false, 3, false, 1.1, 1.0, kCutRows, LayerMethod::OnePass},
        {"no combiner", 0, false, 3, false, 1.1, 1.0, kCutRows, LayerMethod::Passes},
        {"two units for three layers", 2, false, 3, false, 1.1, 1.0, kCutRows, LayerMethod::Passes},
        {"under fog", units, true, 3, false, 1.1, 1.0, kCutRows, LayerMethod::Passes},
        {"drawn: the darkening layer", units, false, 0, false, 1.1, 1.0, kCutRows, LayerMethod::Passes},
        {"drawn: the black added layer", units, false, 4, false, 1.1, 1.0, kCutRows, LayerMethod::OnePass},
        {"cut rows", units, false, 2, true, 1.1, 1.0, kCutRows, LayerMethod::OnePass},
        {"cut rows, one wider than the drawn", units, false, 2, true, 1.4, 1.0, kCutRows, LayerMethod::Passes},
        {"rows of other heights", units, false, 2, true, 1.1, 0.9, kCutRows, LayerMethod::Passes},
        {"more rows than prepared", units, false, 2, true, 1.1, 1.0, kCutRows - 1, LayerMethod::Passes},
    };
    for (const Case& c : cases) {
        stack.prepare(5, c.rowsPrepared);
        stack.units = c.units;
        if (c.fog) glEnable(GL_FOG);
        StackCase s = c.cutRows ? cut : zoomed;
        s.layers[0].size[0] = c.cutRows ? c.widestCut : s.layers[0].size[0];
        s.layers[0].size[1] = c.cutRows ? c.firstCutHeight : s.layers[0].size[1];
        EXPECT_EQ(stack.method(s.layers, s.count, c.drawn, s.rows), c.method) << c.what;
        glDisable(GL_FOG);
    }
    // A stack whose added layers are all black but one: a pass is all there is to draw.
    StackCase lone = zoomed;
    lone.layers[1].colour[0] = lone.layers[1].colour[1] = lone.layers[1].colour[2] = 0.0;
    lone.layers[2].colour[0] = lone.layers[2].colour[1] = lone.layers[2].colour[2] = 0.0;
    stack.prepare(5, 1);
    stack.units = units;
    EXPECT_EQ(stack.method(lone.layers, lone.count, 3, lone.rows), LayerMethod::Passes);
}

// The layer stack combines only where the driver names the combiner. The fallback label
// runs this on a driver told to hide extensions (MESA_EXTENSION_OVERRIDE): then every
// one it was told to hide is gone, the combiner among them, so its pictures are the
// designed passes'.
TEST_F(DrawGL, TheLayerStackCombinesWhereTheDriverHasTheCombinerAndHiddenExtensionsAreGone) {
    LayerStack stack;
    stack.prepare(5, 1);
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_EQ(stack.units, hasExtension("GL_ATI_texture_env_combine3") ? units : 0);
    const char* override = std::getenv("MESA_EXTENSION_OVERRIDE");
    for (const char* at = override ? std::strchr(override, '-') : nullptr; at; at = std::strchr(at + 1, '-')) {
        const char* end = std::strchr(at, ' ');
        const std::string name(at + 1, end ? end : at + std::strlen(at));
        EXPECT_FALSE(hasExtension(name.c_str())) << name << " is still there";
    }
}

// --- pixel transfer ------------------------------------------------------------------------

TEST_F(DrawGL, PixelsRoundTripThroughTextures) {
    constexpr int n = 8;
    std::vector<std::uint8_t> pattern(n * n * 3);
    // 37 is odd, so the 192 bytes are all different modulo 256 and a shifted row or swapped
    // channel cannot go unnoticed.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 37 + 11);
    GLuint textures[3];
    glGenTextures(3, textures);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 24 bytes: any alignment up to 8 packs tightly
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    uploadTextureRGB(textures[0], n, n, pattern.data());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[0]);
    GLint width = 0, components = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &components);
    EXPECT_EQ(width, n);
    EXPECT_TRUE(components == 3 || components == GL_RGB || components == GL_RGB8) << components;
    std::vector<std::uint8_t> back(n * n * 3);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, pattern);

    // Into the colour buffer, read back through readPixelsRGB.
    flatView();
    // In the flat view this is the lower left pixel, where the read-back starts. Texturing is off
    // from SetUp; otherwise the drawn pixels would be textured too.
    glRasterPos2i(0, 0);
    glDrawPixels(n, n, GL_RGB, GL_UNSIGNED_BYTE, pattern.data());
    std::vector<std::uint8_t> read(n * n * 3, 0);
    readPixelsRGB(textures[1], n, n, read.data());
    EXPECT_EQ(read, pattern);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[1]);

    // And copied from the colour buffer into a texture of that size.
    std::vector<std::uint8_t> blank(n * n * 3, 0);
    // The texture gets its size and black content first, so the pattern found later can only come
    // from the copy.
    uploadTextureRGB(textures[2], n, n, blank.data());
    // Unbound first, so that the binding checked below is the work of copyToTexture and not left
    // over from the upload.
    glBindTexture(GL_TEXTURE_2D, 0);
    copyToTexture(textures[2], n, n);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[2]);
    // back still holds the pattern from the first read, which would let the last comparison pass
    // without a copy.
    std::fill(back.begin(), back.end(), 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, pattern);
    glDeleteTextures(3, textures);
}

}  // namespace
