// Frames of any size: where the 4:3 picture sits, and how a supersampled picture is
// filtered into its frame.
#include "shell/frame_fit.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FrameFit, TheLargestCentredFourByThreePictureFits) {
    struct Case {
        int width, height;
        int pictureWidth, pictureHeight, left, bottom;
    };
    const Case cases[] = {
        {800, 600, 800, 600, 0, 0},        // the show's own sizes: no bars
        {640, 480, 640, 480, 0, 0},
        {1920, 1080, 1440, 1080, 240, 0},  // 16:9: 240 columns each side
        {2560, 1440, 1920, 1440, 320, 0},
        {3840, 2160, 2880, 2160, 480, 0},
        {1000, 1000, 1000, 750, 0, 125},   // taller than 4:3: bars above and below
        {1366, 768, 1024, 768, 171, 0},    // an odd margin: the extra column goes right
        {321, 241, 321, 241, 0, 0},        // 3 x 321 / 4 = 240.75 rounds to the frame's 241
        {330, 241, 321, 241, 4, 0},
    };
    for (const Case& c : cases) {
        const FrameFit fit = fitFrame(c.width, c.height, 2);
        EXPECT_EQ(fit.pictureWidth, c.pictureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fit.pictureHeight, c.pictureHeight) << c.width << "x" << c.height;
        EXPECT_EQ(fit.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(fit.bottom, c.bottom) << c.width << "x" << c.height;
        EXPECT_EQ(fit.renderWidth(), 2 * c.pictureWidth);
        EXPECT_EQ(fit.renderHeight(), 2 * c.pictureHeight);
    }
}

namespace {

// A hand-made fit: a 2x1 picture in a 4x3 frame (one bar column each side, a bar row
// below and above), drawn at twice its size.
FrameFit smallFit(int supersample) {
    FrameFit fit;
    fit.width = 4;
    fit.height = 3;
    fit.pictureWidth = 2;
    fit.pictureHeight = 1;
    fit.left = 1;
    fit.bottom = 1;
    fit.supersample = supersample;
    return fit;
}

}  // namespace

TEST(FrameFit, ASupersampledPictureIsTheMeanOfEachBlockBetweenBlackBars) {
    const FrameFit fit = smallFit(2);
    // 4x2 rendered pixels, bottom row first; each channel of the left block sums to
    // 101 (25.25 -> 25), of the right one to 511 (127.75 -> 128).
    const std::vector<unsigned char> rendered = {
        10, 20, 30,  20, 30, 10,  255, 0, 1,  255, 1, 0,
        30, 10, 20,  41, 41, 41,  0, 255, 255,  1, 255, 255,
    };
    std::vector<unsigned char> frame(4 * 3 * 3, 99);
    composeFrame(fit, rendered.data(), frame.data());
    const std::vector<unsigned char> expected = {
        0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,
        0, 0, 0,  25, 25, 25,  128, 128, 128,  0, 0, 0,
        0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,
    };
    EXPECT_EQ(frame, expected);
}

TEST(FrameFit, WithoutSupersamplingThePictureIsCopiedAsDrawn) {
    const FrameFit fit = smallFit(1);
    const std::vector<unsigned char> rendered = {1, 2, 3, 4, 5, 6};
    std::vector<unsigned char> frame(4 * 3 * 3, 99);
    composeFrame(fit, rendered.data(), frame.data());
    const std::vector<unsigned char> expected = {
        0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,
        0, 0, 0,  1, 2, 3,  4, 5, 6,  0, 0, 0,
        0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0,
    };
    EXPECT_EQ(frame, expected);
    const FrameFit whole = fitFrame(800, 600, 1);
    std::vector<unsigned char> picture(800 * 600 * 3), out(800 * 600 * 3);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 7);
    composeFrame(whole, picture.data(), out.data());
    EXPECT_EQ(out, picture) << "the show's own size: the frame is the picture";
}
