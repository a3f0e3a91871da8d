// The offscreen target on a real context (Mesa under Xvfb in ./test.sh): the show's
// window from the platform layer, the second context sharing its textures.
#include "toolkit/offscreen.h"

#include "platform/gl.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// One window, its contexts and one offscreen target are made once for the suite and shared by the
// tests, so GL state that a test changes stays for the next one unless the test puts it back.
class Offscreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves `ready` false without a failure, since SetUp looks at DISPLAY first and skips.
        // With a display present, a false `ready` means window or context creation failed, and
        // SetUp's assertion reports it.
        if (!std::getenv("DISPLAY")) return;
        platform::setWindowHidden(true);
        if (!platform::registerWindowClass() || !platform::createWindow("offscreen test", 160, 120, false) ||
            !platform::createRenderingContext() || !platform::makeRenderingContextCurrent()) {
            return;
        }
        glViewport(0, 0, 160, 120);
        glEnable(GL_DEPTH_TEST);  // as graphics start-up leaves it
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        // Starting from the identity makes the later projection equal to the perspective that
        // setUpOffscreen multiplies in, so its elements can be compared directly.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        setUpOffscreen(&target);
        ready = true;
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./test.sh runs this under Xvfb)";
        ASSERT_TRUE(ready);
    }
    static OffscreenTarget target;
    static bool ready;
};

OffscreenTarget Offscreen::target;
bool Offscreen::ready = false;

TEST_F(Offscreen, SetUpLeavesTheWindowContextCurrentAndClean) {
    EXPECT_EQ(platform::currentContext(), platform::windowContext());
    EXPECT_NE(platform::offscreenContext(), platform::windowContext());
    EXPECT_NE(platform::offscreenContext(), nullptr);
    // SetUpTestSuite switched the first four on, so finding them off shows that setUpOffscreen
    // cleared them. Fog and alpha test are off by default in GL.
    const GLenum disabled[] = {GL_DEPTH_TEST, GL_BLEND, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST};
    for (GLenum cap : disabled) EXPECT_FALSE(glIsEnabled(cap)) << std::hex << cap;
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    // The window's projection was multiplied by the 65-degree perspective.
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Element 5 is the cotangent of half the angle: 65 * pi / 360 is 32.5 degrees in radians,
    // giving about 1.570. Element 0 is that divided by the aspect 160 / 120, hence the factor 0.75
    // and about 1.177.
    EXPECT_NEAR(projection[5], 1.0 / std::tan(65.0 * M_PI / 360.0), 1e-6);
    EXPECT_NEAR(projection[0], projection[5] * 0.75, 1e-6);
}

TEST_F(Offscreen, DrawingOffscreenLeavesTheWindowsStateAlone) {
    GLint viewportBefore[4];
    glGetIntegerv(GL_VIEWPORT, viewportBefore);
    GLdouble modelviewBefore[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewBefore);

    beginOffscreen(&target);
    ASSERT_EQ(platform::currentContext(), platform::offscreenContext());
    glViewport(0, 0, 256, 256);
    glEnable(GL_FOG);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    endOffscreen(&target);
    ASSERT_EQ(platform::currentContext(), platform::windowContext());

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], viewportBefore[i]);
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], modelviewBefore[i]);
    EXPECT_FALSE(glIsEnabled(GL_FOG));

    // And the offscreen context kept its own state for the next frame.
    beginOffscreen(&target);
    ASSERT_EQ(platform::currentContext(), platform::offscreenContext());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 256);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    // The offscreen context outlives this test, so the fog and the matrix are reset for whichever
    // test draws there next.
    glDisable(GL_FOG);
    glLoadIdentity();
    endOffscreen(&target);
    ASSERT_EQ(platform::currentContext(), platform::windowContext());
}

TEST_F(Offscreen, PictureReadOffscreenIsVisibleAsATextureInTheWindow) {
    // Offscreen: clear to a colour and copy it into a texture made in the window.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null pointer allocates storage with undefined contents, so the green read back later has
    // to come from the offscreen copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);

    beginOffscreen(&target);
    ASSERT_EQ(platform::currentContext(), platform::offscreenContext());
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Contexts share texture objects but not bindings, so the bind made in the window context does
    // not count here.
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 64, 64);
    glFlush();
    endOffscreen(&target);
    ASSERT_EQ(platform::currentContext(), platform::windowContext());

    glBindTexture(GL_TEXTURE_2D, texture);
    unsigned char pixels[64 * 64 * 3];
    // Rows are 64 * 3 = 192 bytes, a multiple of 4, so they are packed tightly under either
    // alignment. Going back to 4 matters because another test expects that value in this context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
    // Index 12286 is the green byte of the last pixel, so the copy reached the far corner too.
    EXPECT_EQ(pixels[64 * 64 * 3 - 2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
