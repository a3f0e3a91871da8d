// The fixed-function layer through a real OpenGL ES 3 context (Mesa's, under Xvfb
// in ./test.sh): display lists recorded and replayed, the window's and the offscreen
// target's states kept apart on the one real context, copies and read-backs with the
// pack settings and pixel transfer, the errors misuse gives, and the extensions it
// offers. Small fixtures on a 64x64 show framebuffer, read back pixel by pixel.
#include "platform/fixed_function/arithmetic.h"
#include "platform/fixed_function/fixed_function.h"
#include "platform/gl.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// With identity matrices a normalised coordinate x falls at pixel (x + 1) * 32, so the middle of
// the picture is the boundary between pixels 31 and 32.
constexpr int kSize = 64;

// One window and one context serve the whole suite, and SetUp puts back the state listed there
// before each test. Anything else a test changes, such as the polygon mode, pixel transfer or
// recorded lists, carries over to the tests after it, so a test has to restore it.
class Layer : public ::testing::Test {
protected:
    // Nothing is reported from here: any step that fails leaves ready false, and SetUp turns that
    // into a skip or a failure for each test.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        // The choice of GL is put in the environment before the window and context are made, and
        // the last argument overrides a value inherited from the shell.
        setenv("DEMO_GL", "gles3", 1);
        platform::setWindowHidden(true);
        // The order matters, as each step builds on the one before; the short-circuit stops at the
        // first that fails, so lastError can still speak of it.
        if (!platform::registerWindowClass() || !platform::createWindow("layer test", kSize, kSize, false) ||
            !platform::createRenderingContext() || !platform::makeRenderingContextCurrent()) {
            return;
        }
        // A context may come up without the layer beneath it. The tests would then exercise the
        // wrong code, so that counts as not ready.
        ready = fixedfn::layerInUse();
    }
    void SetUp() override {
        // A missing display skips the test, while a display on which the setup failed is an error
        // in the next check.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./test.sh runs this under Xvfb)";
        ASSERT_TRUE(ready) << platform::lastError();
        // The calls below act on whichever context is current, so the window's must be chosen
        // before its state is reset.
        platform::makeCurrent(platform::currentDevice(), platform::windowContext());
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // An error stays set until it is read, so one left by an earlier test would otherwise be
        // blamed on this one.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    static bool ready;
};

bool Layer::ready = false;

struct Rgb {
    int r, g, b;
    // Equality is exact, so it suits the pure colours the tests draw; blended or lit results are
    // compared channel by channel with a tolerance instead.
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// This lets a failed comparison print the two colours as numbers.
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Reads one pixel of the current context's framebuffer, counted from the bottom left. It goes
// through the layer's own pack settings and pixel transfer, so scales, biases and skips must be at
// their defaults. The alignment is left at 4 and not at what it was before, so a test wanting
// another value sets it after calling this.
Rgb pixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return Rgb{p[0], p[1], p[2]};
}

// A quad over x0..x1 (normalised device coordinates), full height.
void band(float x0, float x1) {
    // No colour is given, which lets the caller, or the state at the time a list is called, decide
    // it. The coordinates pass through the current matrices and are normalised ones only while
    // those are the identity.
    glBegin(GL_QUADS);
    glVertex2f(x0, -1);
    glVertex2f(x1, -1);
    glVertex2f(x1, 1);
    glVertex2f(x0, 1);
    glEnd();
}

// Four quadrants in red, green, blue and white (bottom-left first, anticlockwise).
void quadrants() {
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    // The shared corner at (0, 0) falls between pixels 31 and 32, so small blocks read around
    // there touch all four colours: red and green below, white and blue above.
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
    for (int q = 0; q < 4; ++q) {
        glColor3f(colours[q][0], colours[q][1], colours[q][2]);
        glBegin(GL_QUADS);
        glVertex2f(corners[q][0], corners[q][1]);
        glVertex2f(corners[q][0] + 1, corners[q][1]);
        glVertex2f(corners[q][0] + 1, corners[q][1] + 1);
        glVertex2f(corners[q][0], corners[q][1] + 1);
        glEnd();
    }
}

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// ---- display lists -------------------------------------------------------------------------

TEST_F(Layer, ListsDrawWhenCalledAndTakeWhatTheyNeverSetFromTheCurrentState) {
    // Grey is neither drawn by the list nor used by a later call, so finding it afterwards shows
    // that recording left the current colour alone.
    glColor3f(0.5f, 0.5f, 0.5f);
    glNewList(7, GL_COMPILE);
    band(-1, 0);  // no colour of its own: the current one when called
    glColor3f(0, 1, 0);
    band(0, 1);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(pixel(16, 32), kBlack) << "recording draws nothing";
    GLfloat colour[4];
    // The list holds a glColor3f of green, yet under GL_COMPILE it must stay in the list; the
    // query still has to answer 0.5.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f) << "recording sets no colour";

    struct Call {
        float current[3];
        Rgb left;
    };
    // Two different colours are needed: one call could not tell a list that looks up the current
    // colour from one that froze it at the first replay.
    const Call calls[] = {{{1, 0, 0}, kRed}, {{0, 0, 1}, kBlue}};
    for (const Call& call : calls) {
        // The colour is set anew on each round because the list ends with green current, which
        // would otherwise paint the left band green the second time.
        glColor3fv(call.current);
        glCallList(7);
        EXPECT_EQ(pixel(16, 32), call.left);
        EXPECT_EQ(pixel(48, 32), kGreen) << "the list's own colour";
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 0.0f);
        EXPECT_EQ(colour[1], 1.0f) << "the colour the list set stays current";
    }
}

TEST_F(Layer, ListsReplayStateChangesAndNestedCallsInOrder) {
    // The band covers pixels 0 to 15. List 9 shifts it by 1, which is 32 pixels, to 32 to 47; so
    // pixel 40 is white and pixel 8 stays black only if the recorded translation applies to the
    // nested list.
    glNewList(8, GL_COMPILE);
    glColor3f(1, 1, 1);
    band(-1, -0.5f);
    glEndList();
    glNewList(9, GL_COMPILE);
    glPushMatrix();
    glTranslatef(1.0f, 0, 0);  // the nested band lands in the right half
    glCallList(8);
    glPopMatrix();
    glEnable(GL_BLEND);
    glEndList();
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "GL_COMPILE runs nothing";
    glCallList(9);
    EXPECT_EQ(pixel(40, 32), kWhite);
    EXPECT_EQ(pixel(8, 32), kBlack);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the list's enable ran";
    GLint depth = 0;
    // The depth counts the base matrix, so 1 means the recorded push and pop balanced out.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glDisable(GL_BLEND);

    // Compiled and executed: drawn at once.
    glColor3f(0, 0, 1);
    // The same list is tried twice: drawn while recording it takes the blue of that moment, and
    // replayed later it takes red. Executing at once must not bake the colour into the list.
    glNewList(10, GL_COMPILE_AND_EXECUTE);
    band(-1, 1);
    glEndList();
    EXPECT_EQ(pixel(8, 8), kBlue);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glCallList(10);
    EXPECT_EQ(pixel(8, 8), kRed);

    // Re-recording a list replaces it.
    glNewList(10, GL_COMPILE);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(10);
    EXPECT_EQ(pixel(8, 8), kBlack);

    // The names come as one contiguous block starting at base, with 0 meaning failure. Each is at
    // once a list, though empty, which is why glIsList already holds for the last of the three.
    const GLuint base = glGenLists(3);
    ASSERT_NE(base, 0u);
    for (GLuint i = 0; i < 3; ++i) EXPECT_NE(base + i, 7u) << "a name in use is not handed out";
    EXPECT_TRUE(glIsList(base + 2));
    EXPECT_FALSE(glIsList(base + 40));
}

TEST_F(Layer, ListsKeepArraysAsTheyWereWhenRecorded) {
    // Four corners at depth 0 that fill the whole picture, cut into two triangles by the indices.
    float vertices[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const unsigned indices[] = {0, 1, 2, 0, 2, 3};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNewList(11, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, indices);
    glEndList();
    // All corners collapse onto the origin. A replay that read the array again would draw
    // triangles without area and leave the picture black, so green at both ends proves the list
    // has its own copy.
    for (float& v : vertices) v *= 0.0f;  // the arrays change after
    glColor3f(0, 1, 0);
    glCallList(11);
    // The array is a local one and the fixture does not reset client state, so it is switched off
    // before the pointer goes stale.
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(pixel(4, 4), kGreen);
    EXPECT_EQ(pixel(60, 60), kGreen);
}

TEST_F(Layer, PolygonModeLineDrawsEdgesOnly) {
    glColor3f(1, 1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_QUADS);  // the quad's outline through pixel centres 16 and 47
    // An offset of 1/64 is half a pixel: (-0.5 + 1/64 + 1) * 32 = 16.5, the centre of pixel 16,
    // and the far side comes to 47.5. Lines running through pixel centres leave no doubt about
    // which pixels they light.
    glVertex2f(-0.5f + 1.0f / kSize, -0.5f + 1.0f / kSize);
    glVertex2f(0.5f - 1.0f / kSize, -0.5f + 1.0f / kSize);
    glVertex2f(0.5f - 1.0f / kSize, 0.5f - 1.0f / kSize);
    glVertex2f(-0.5f + 1.0f / kSize, 0.5f - 1.0f / kSize);
    glEnd();
    // Fill mode is put back straight after the draw, because the fixture does not do it and later
    // tests draw filled quads.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_EQ(pixel(32, 32), kBlack) << "no fill";
    EXPECT_EQ(pixel(32, 16), kWhite) << "bottom edge";
    EXPECT_EQ(pixel(16, 32), kWhite) << "left edge";
    // This pixel lies on the diagonal from the first corner to the third.
    EXPECT_EQ(pixel(24, 24), kBlack) << "no diagonal";
    // The other diagonal, on which x + y = 64 at the pixel centres (31.5 + 32.5). It is the edge
    // along which filled quads are split, so it would show if the outline were made from those
    // triangles.
    EXPECT_EQ(pixel(31, 32), kBlack) << "no diagonal";
    // The query returns two values, one for front faces and one for back, so a single integer
    // would be overrun.
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
}

// The generated shaders against the layer's arithmetic: a flat quad at eye depth 0.5
// under each state, its centre read back.
TEST_F(Layer, ShadersGiveWhatTheArithmeticGives) {
    using namespace fixedfn;
    const float lightDirection[4] = {0, 1, 1, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.6f, 0.4f, 1};
    const float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    // The expected colour: the light at 45 degrees gives 0.8 * 0.7071 = 0.566 in red, and the
    // light model's ambient adds 0.2 * 0.2 = 0.04, for 0.606 or about 154 of 255.
    double lit[3];
    {
        // These doubles repeat the float arrays handed to GL below; a change to one set has to be
        // made in the other.
        const LightTerms light = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 0}};
        const MaterialTerms material = {{0.2, 0.2, 0.2, 1}, {0.8, 0.6, 0.4, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
        const double eye[3] = {0, 0, -0.5}, normal[3] = {0, 0, 1};
        lightContribution(light, material, eye, normal, lit);
        for (double& c : lit) c += 0.2 * 0.2;  // the light model's ambient on the material's
    }
    // The depth is 0.5 in both. Exp2 gives exp(-(0.5 * 2)²) = 0.368, and linear gives (1.25 - 0.5)
    // / 1 = 0.75, which leaves a quarter of the fog's blue.
    const double exp2Fog = fogFactor(GL_EXP2, 0.5, 2.0, 0, 1), linearFog = fogFactor(GL_LINEAR, 0.5, 1, 0.25, 1.25);
    struct Case {
        const char* what;
        // set runs before the quad and reset right after it, so that no case draws with the state
        // of the one before. The first closure captures the arrays above by reference and must not
        // outlive this test.
        std::function<void()> set, reset;
        double want[3];
    };
    const Case cases[] = {
        {"a directional light on the front material",
         [&] {
             glEnable(GL_LIGHTING);
             glEnable(GL_LIGHT0);
             // GL transforms a light's position by the modelview in force at this call. It is the
             // identity here, so the direction reaches the shader as the arithmetic had it.
             glLightfv(GL_LIGHT0, GL_POSITION, lightDirection);
             glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
             glLightfv(GL_LIGHT0, GL_AMBIENT, none);
             glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
             glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
             glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
             // Magenta has no green, so if the vertex colour leaked into the lighting the green
             // channel would give it away.
             glColor3f(1, 0, 1);  // no colour tracking: the colour does not matter
         },
         [] {
             glDisable(GL_LIGHTING);
             glDisable(GL_LIGHT0);
         },
         {lit[0], lit[1], lit[2]}},
        {"exp2 fog to black",
         [] {
             glEnable(GL_FOG);
             glFogi(GL_FOG_MODE, GL_EXP2);
             glFogf(GL_FOG_DENSITY, 2.0f);
             const float black[4] = {0, 0, 0, 0};
             glFogfv(GL_FOG_COLOR, black);
             glColor3f(1, 1, 1);
         },
         [] { glDisable(GL_FOG); },
         {exp2Fog, exp2Fog, exp2Fog}},
        {"linear fog to blue",
         [] {
             glEnable(GL_FOG);
             glFogi(GL_FOG_MODE, GL_LINEAR);
             glFogf(GL_FOG_START, 0.25f);
             glFogf(GL_FOG_END, 1.25f);
             const float blue[4] = {0, 0, 1, 1};
             glFogfv(GL_FOG_COLOR, blue);
             glColor3f(1, 1, 0);
         },
         [] { glDisable(GL_FOG); },
         {linearFog, linearFog, 1 - linearFog}},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        c.set();
        // The normal is current state like the colour, so one call before glBegin serves all four
        // vertices.
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        // With identity matrices -0.5 is both the eye-space z and the normalised depth: the fog
        // sees a distance of 0.5 and the quad stays inside the clip volume.
        glVertex3f(-1, -1, -0.5f);
        glVertex3f(1, -1, -0.5f);
        glVertex3f(1, 1, -0.5f);
        glVertex3f(-1, 1, -0.5f);
        glEnd();
        c.reset();
        const Rgb got = pixel(32, 32);
        const int channels[3] = {got.r, got.g, got.b};
        // One step of 255 is allowed, for rounding to eight bits and for the shader's lower
        // precision.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(channels[i], c.want[i] * 255.0, 1.0) << c.what << " channel " << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Layer, TheCombinerMultipliesAndAddsOnEachUnit) {
    // A grey texel times the constant plus the previous colour, the show's one-pass layers.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A single texel means that texture coordinates do not matter, so none are set.
    const unsigned char grey[4] = {128, 128, 128, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    const GLfloat constant[4] = {0.5f, 1.0f, 0.0f, 1};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    // This mode computes source 0 times source 2, plus source 1. The added term is therefore the
    // middle source, the previous colour, and the constant in source 2 is the factor.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE_ADD_ATI);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_CONSTANT_ARB);
    // The third operand starts out as source alpha. Left so, the constant's alpha of 1 would
    // multiply every channel, and red would come out near 0.75 instead of 0.5.
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_COLOR);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glColor3f(0.25f, 0.25f, 0.25f);
    band(-1, 1);
    // Back to plain modulation, or later textured draws in this context would still go through the
    // combiner.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
    const Rgb got = pixel(32, 32);
    const double t = 128 / 255.0;
    // Each channel uses a different constant: 0.502 * 0.5 + 0.25 = 0.501 in red, 0.752 in green,
    // and in blue only the previous 0.25 is left.
    EXPECT_NEAR(got.r, (t * 0.5 + 0.25) * 255, 1.0);
    EXPECT_NEAR(got.g, (t * 1.0 + 0.25) * 255, 1.0);
    EXPECT_NEAR(got.b, 0.25 * 255, 1.0);
}

// ---- two contexts ---------------------------------------------------------------------------

TEST_F(Layer, WindowAndOffscreenContextsKeepTheirOwnStateAndShareTextures) {
    // The surface outlives the test body, so entering it again finds a context already there and
    // does not create a second one.
    static platform::OffscreenSurface surface{};
    if (!surface.context) {
        ASSERT_TRUE(platform::createOffscreenSurface(32, 32, &surface));
    }
    const platform::ContextHandle window = platform::windowContext();
    // Making the offscreen surface must hand the window's context back as current, since the setup
    // below is meant for the window.
    ASSERT_EQ(platform::currentContext(), window);

    // A texture of one blue texel made in the window's context.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char blue[3] = {0, 0, 255};
    // The single row is three bytes long, so the default alignment of 4 does not describe it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Blending, the modelview and the clear colour are each moved off their defaults, so that a
    // leak between the contexts can be seen from either side.
    glEnable(GL_BLEND);
    glTranslatef(0.5f, 0, 0);
    glClearColor(0, 1, 0, 1);

    platform::makeCurrent(surface.device, surface.context);
    EXPECT_EQ(platform::currentContext(), surface.context);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Element 12 is the x translation in GL's column order, which the window's context holds at
    // 0.5.
    EXPECT_EQ(m[12], 0.0f) << "the offscreen context has its own modelview";
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A context's viewport starts out at the size of its own drawable, here 32 and not the
    // window's 64.
    EXPECT_EQ(viewport[2], 32);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "bindings are the context's own";
    // The shared texture draws here, into the offscreen picture only.
    glEnable(GL_TEXTURE_2D);
    // The same texture name has to work here: texture objects are shared although the binding just
    // read was not.
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(1, 1, 1);
    // The band fills the offscreen picture because this context's modelview is still the identity;
    // under the window's shift its left quarter would stay empty.
    band(-1, 1);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(pixel(16, 16), kBlue);

    platform::makeCurrent(platform::currentDevice(), window);
    // Both contexts live on one real context, so switching back has to bring the window's settings
    // back; the offscreen work must not have replaced them.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.5f);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(pixel(16, 16), kBlack) << "the window's picture is untouched";
    // The clear takes the green set before the switch, so the pixel shows that the clear colour
    // reaches the real context again and not just a query.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixel(16, 16), kGreen) << "the window's clear colour";

    // Going back once more shows that the window's clear did not land in the offscreen picture.
    platform::makeCurrent(surface.device, surface.context);
    EXPECT_EQ(pixel(16, 16), kBlue) << "the offscreen picture stays";
    // The window's context is current again for the deletion and for whatever runs next.
    platform::makeCurrent(platform::currentDevice(), window);
    glDeleteTextures(1, &texture);
}

// ---- copies and read-backs --------------------------------------------------------------------

TEST_F(Layer, ReadBacksFollowThePackSettingsAndPixelTransfer) {
    quadrants();
    struct Case {
        const char* what;
        GLenum format;
        int alignment, rowLength, skipPixels;
        float redScale, greenBias;
        // The expected bytes in memory order, row by row from the bottom, with padding and skipped
        // pixels included, so that the list's length is also the extent of the read.
        std::vector<int> want;  // -1: a byte the read must leave alone
    };
    // The 3x2 block from (30, 31): red red green, then white white blue above.
    const Case cases[] = {
        {"rgb, tight", GL_RGB, 1, 0, 0, 1, 0, {255, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255}},
        {"rgb rows padded to 4", GL_RGB, 4, 0, 0, 1, 0,
         {255, 0, 0, 255, 0, 0, 0, 255, 0, -1, -1, -1, 255, 255, 255, 255, 255, 255, 0, 0, 255}},
        {"luminance sums the channels, clamped", GL_LUMINANCE, 1, 0, 0, 0.25f, 0, {64, 64, 255, 255, 255, 255}},
        {"alpha of a picture without alpha", GL_ALPHA, 1, 0, 0, 1, 0, {255, 255, 255, 255, 255, 255}},
        {"red scaled and green biased", GL_RGB, 1, 0, 0, 0.5f, 0.25f,
         {128, 64, 0, 128, 64, 0, 0, 255, 0, 128, 255, 255, 128, 255, 255, 0, 64, 255}},
        {"row length 4, one pixel skipped", GL_RED, 1, 4, 1, 1, 0, {-1, 255, 255, 0, -1, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        // Filled with 7, a value that none of the cases expects, with eight spare bytes behind the
        // picture; an overrun changes a 7 instead of unknown memory.
        std::vector<unsigned char> out(c.want.size() + 8, 7);
        glPixelStorei(GL_PACK_ALIGNMENT, c.alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, c.rowLength);
        glPixelStorei(GL_PACK_SKIP_PIXELS, c.skipPixels);
        glPixelTransferf(GL_RED_SCALE, c.redScale);
        glPixelTransferf(GL_GREEN_BIAS, c.greenBias);
        glReadPixels(30, 31, 3, 2, c.format, GL_UNSIGNED_BYTE, out.data());
        // Restored before anything is checked, so a failing case does not distort the next one or
        // the pixel reads of later tests.
        glPixelTransferf(GL_RED_SCALE, 1);
        glPixelTransferf(GL_GREEN_BIAS, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            if (c.want[i] < 0) EXPECT_EQ(out[i], 7) << c.what << ": byte " << i << " is not the reader's";
            else EXPECT_EQ(out[i], c.want[i]) << c.what << ": byte " << i;
        }
        EXPECT_EQ(out[c.want.size()], 7) << c.what << ": written past the end";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Layer, CopiesGoIntoTexturesOfEitherFormatAndReadBack) {
    quadrants();
    struct Case {
        // The internal format is given in the old style as a number of components, 3 or 4, which
        // the layer must translate for ES.
        GLint internal;
        GLenum format;
        int components;
    };
    const Case cases[] = {{3, GL_RGB, 3}, {4, GL_RGBA, 4}};
    for (const Case& c : cases) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Every byte starts at 9, a value the four quadrant colours do not contain, so texels
        // outside the copy can be recognised.
        std::vector<unsigned char> start(4 * 4 * c.components, 9);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, c.internal, 4, 4, 0, c.format, GL_UNSIGNED_BYTE, start.data());
        // Two by two texels from the framebuffer's centre into the texture's corner (1, 1).
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 31, 31, 2, 2);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.components;
        std::vector<unsigned char> back(4 * 4 * c.components);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // ES has no glGetTexImage, so this read-back is the layer's own work, and it has to return
        // the components in the format asked for.
        glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, back.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Rows are packed without gaps, the bottom one first, so (1, 2) lies above (1, 1), just as
        // in the framebuffer.
        auto texel = [&](int x, int y) { return &back[(4 * y + x) * c.components]; };
        const unsigned char* red = texel(1, 1);
        const unsigned char* green = texel(2, 1);
        const unsigned char* white = texel(1, 2);
        const unsigned char* blue = texel(2, 2);
        // The bytes are widened to int so that a failure prints numbers and not characters.
        EXPECT_EQ(std::vector<int>(red, red + 3), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(std::vector<int>(green, green + 3), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(std::vector<int>(white, white + 3), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(std::vector<int>(blue, blue + 3), (std::vector<int>{0, 0, 255}));
        if (c.components == 4) {
            EXPECT_EQ(red[3], 255) << "alpha from a picture without alpha is 1";
        }
        // One texel before the copied block and one after it catch an offset or a size that is
        // wrong by one.
        EXPECT_EQ(texel(0, 0)[0], 9) << "outside the copy the texture is as it was";
        EXPECT_EQ(texel(3, 3)[1], 9);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 4);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(Layer, UploadsFollowTheUnpackSettings) {
    // Two rows of two RGB texels padded to 4 bytes, the first row skipped.
    const unsigned char rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 10, 20, 30, 40, 50, 60, 0, 0, 70, 80, 90, 100, 110, 120, 0, 0};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 1);
    // The data has three components and the texture four, a pair that ES does not accept directly,
    // so the layer has to supply the missing alpha as 255.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    // The fixture leaves unpack settings alone, so a skip left here would shift the uploads of
    // later tests.
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    unsigned char back[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    const unsigned char want[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    EXPECT_EQ(std::memcmp(back, want, sizeof want), 0);
    glDeleteTextures(1, &texture);
}

// ---- errors and extensions ----------------------------------------------------------------------

TEST_F(Layer, MisuseGivesTheErrorGLGivesAndKeepsTheFirst) {
    struct Case {
        const char* what;
        std::function<void()> misuse;
        GLenum error;
    };
    // Each misuse has to leave the layer outside glBegin and outside a recording, or the following
    // cases would fail for the wrong reason. One glEnd closes the doubled glBegin, and one
    // glEndList ends list 20, as list 21 was refused. The saturate factor is fine as a source; the
    // destination is what draws the error. In the last row the underflow comes first, so the bad
    // enum after it is dropped.
    const Case cases[] = {
        {"glBegin inside glBegin", [] { glBegin(GL_TRIANGLES); glBegin(GL_TRIANGLES); glEnd(); }, GL_INVALID_OPERATION},
        {"glEnable between glBegin and glEnd", [] { glBegin(GL_LINES); glEnable(GL_FOG); glEnd(); }, GL_INVALID_OPERATION},
        {"glEnd without glBegin", [] { glEnd(); }, GL_INVALID_OPERATION},
        {"an unknown capability", [] { glEnable(0x1234); }, GL_INVALID_ENUM},
        {"the fragment program the layer lacks", [] { glEnable(GL_FRAGMENT_PROGRAM_ARB); }, GL_INVALID_ENUM},
        {"popping the last matrix", [] { glPopMatrix(); }, GL_STACK_UNDERFLOW},
        {"a list inside a list", [] { glNewList(20, GL_COMPILE); glNewList(21, GL_COMPILE); glEndList(); }, GL_INVALID_OPERATION},
        {"list 0", [] { glNewList(0, GL_COMPILE); }, GL_INVALID_VALUE},
        {"a bad blend factor", [] { glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA_SATURATE); }, GL_INVALID_ENUM},
        {"a negative viewport", [] { glViewport(0, 0, -1, 4); }, GL_INVALID_VALUE},
        {"an odd alignment", [] { glPixelStorei(GL_PACK_ALIGNMENT, 3); }, GL_INVALID_VALUE},
        {"a texture border", [] { unsigned char p[48] = {}; glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 1, GL_RGB, GL_UNSIGNED_BYTE, p); }, GL_INVALID_VALUE},
        {"an unknown query", [] { GLint v; glGetIntegerv(0x1234, &v); }, GL_INVALID_ENUM},
        {"the first error is kept", [] { glPopMatrix(); glEnable(0x1234); }, GL_STACK_UNDERFLOW},
    };
    for (const Case& c : cases) {
        c.misuse();
        EXPECT_EQ(glGetError(), c.error) << c.what;
        // The second read also shows that later errors are not queued: in the last case the
        // invalid enum must not appear here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what << ": reading the error clears it";
    }
    // A push too many.
    GLenum error = GL_NO_ERROR;
    int pushes = 0;
    // The failing push is counted too: the stack starts with one matrix, 31 pushes fill it to 32,
    // and the 32nd overflows. The limit of 64 ends the loop if no error ever comes.
    for (; pushes < 64 && error == GL_NO_ERROR; ++pushes) {
        glPushMatrix();
        error = glGetError();
    }
    EXPECT_EQ(error, GLenum(GL_STACK_OVERFLOW));
    EXPECT_EQ(pushes, 32) << "the modelview stack holds 32";
    // This pops once more than the pushes that succeeded, so the last pop hits the base matrix and
    // underflows; the loop below clears that error.
    for (int i = 0; i < pushes; ++i) glPopMatrix();
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(Layer, OffersTheCombinerAndNoAssemblyPrograms) {
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Spaces at both ends let each name be searched as a whole word, even the first and the last.
    // A plain search would also accept a name that is just the beginning of a longer one.
    const std::string words = " " + extensions + " ";
    struct Row {
        const char* name;
        bool offered;
    };
    const Row rows[] = {{"GL_ARB_multitexture", true},       {"GL_ARB_texture_env_combine", true},
                        {"GL_ATI_texture_env_combine3", true}, {"GL_ARB_fragment_program", false},
                        {"GL_ARB_vertex_program", false},      {"GL_ARB_texture_float", false}};
    for (const Row& row : rows)
        EXPECT_EQ(words.find(std::string(" ") + row.name + " ") != std::string::npos, row.offered) << row.name;
    // Code that probes for entry points must reach the same answer as code that reads the
    // extension string, so the program calls resolve to null while the multitexture one does not.
    EXPECT_EQ(platform::glext::resolve("glGenProgramsARB"), nullptr);
    EXPECT_EQ(platform::glext::resolve("glProgramStringARB"), nullptr);
    EXPECT_NE(platform::glext::resolve("glActiveTextureARB"), nullptr);
    // Starts at 0, so a query that wrote nothing would fail the check.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_EQ(units, 8);
}

}  // namespace
