// The show's framebuffer and its presentation, on a real (virtual) display.
#include "platform/gl.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Opens one window and context for the whole suite, so GL state and window size carry over from
// test to test; a test that changes them has to put them back.
class Present : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves ready false without a display; SetUp looks at DISPLAY first, so that case is a
        // skip, while a window or context that could not be made is a failure.
        if (!std::getenv("DISPLAY")) return;
        ready = platform::registerWindowClass() && platform::createWindow("present test", kWidth, kHeight, false) &&
                platform::createRenderingContext() && platform::makeRenderingContextCurrent();
        if (ready) platform::showWindow();
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./test.sh runs this under Xvfb)";
        ASSERT_TRUE(ready);
    }
    static bool ready;
};

bool Present::ready = false;

// Coordinates count from the lower left corner of whichever framebuffer is bound for reading.
void readPixel(int x, int y, unsigned char rgb[3]) {
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

// Waits for the window system to apply a size and returns the drawable's width.
int settleSize(int width, int height) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SetWindowSize(window, width, height);
    int w = 0, h = 0;
    // Gives up after 100 tries of 20 ms, about two seconds, and then returns the width reached so
    // far, so a caller that depends on the size must compare it.
    for (int i = 0; i < 100; ++i) {
        SDL_PumpEvents();
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w == width && h == height) break;
        SDL_Delay(20);
    }
    return w;
}

TEST_F(Present, PictureSurvivesPresentationAndGlStateIsUntouched) {
    // The scissor test and the colour mask also limit glClear, so the red picture is cleared
    // before the odd state is set. That state would spoil a presentation that drew without
    // overriding it, and the checks below show whether it was put back.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);

    platform::presentFrame();

    // The next frame starts from the same picture (drawn over, not cleared).
    unsigned char rgb[3];
    readPixel(kWidth / 2, kHeight / 2, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 3);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TEST_F(Present, FramebufferHasNoAlphaChannelLikeTheWindow) {
    // Both queries start from a value that fails their check, so a query that writes nothing
    // cannot pass.
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 0);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
}

TEST_F(Present, WiderWindowGetsBlackBarsAndKeepsTheShape) {
    // At 320 by 120 the 160 by 120 picture already has the full height, so it should keep its size
    // and sit at x 80 to 239 between two bars 80 wide. The samples at x 10, 160 and 310 fall in
    // the left bar, the picture and the right bar.
    ASSERT_EQ(settleSize(2 * kWidth, kHeight), 2 * kWidth);
    platform::Message message;
    bool sizeSeen = false;
    while (platform::peekMessage(&message)) {
        if (message.type == platform::MessageType::Size) {
            sizeSeen = true;
            // The show keeps its own resolution whatever the window's size.
            EXPECT_EQ(message.lParam & 0xFFFF, kWidth);
            // The width is in the low 16 bits and the height in the next 16, so 160 by 120 arrives
            // as 120 * 65536 + 160 = 7864480.
            EXPECT_EQ((message.lParam >> 16) & 0xFFFF, kHeight);
        }
    }
    EXPECT_TRUE(sizeSeen);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    platform::presentFrame();  // the driver learns the window's new size at a swap

    // Drawn without a swap, because the back buffer's contents are undefined after one and the
    // pixels are read from there.
    platform::drawShowIntoWindow();
    // Framebuffer 0 is the window itself, so the reads below use window coordinates and not the
    // show's.
    platform::glext::bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    unsigned char left[3], centre[3], right[3];
    readPixel(10, kHeight / 2, left);
    readPixel(kWidth, kHeight / 2, centre);
    readPixel(2 * kWidth - 10, kHeight / 2, right);
    EXPECT_EQ(left[1], 0) << "left bar";
    EXPECT_EQ(centre[1], 255) << "picture";
    EXPECT_EQ(right[1], 0) << "right bar";
    platform::presentFrame();
    settleSize(kWidth, kHeight);
}

}  // namespace
