#include "scenes/film_grain.h"

#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

namespace {

using namespace scene_test;

// The grain at its absolute id, with the texture base at 0.
class FilmGrain : public SceneTest<Scene, 0, true, false> {};

TEST_F(FilmGrain, OpacityIsClamped) {
    const struct {
        double opacity;
        float alpha;
    } cases[] = {{-0.3, 0.0f}, {0.0, 0.0f}, {0.4, 0.4f}, {1.0, 1.0f}, {1.7, 1.0f}};
    for (const auto& c : cases) {
        drawFilmGrain(0.0, &c.opacity, &bank);
        GLfloat colour[4];
        // The current colour outlives the draw, and GL does not clamp it when it is set from
        // floats, so the limit to 0 .. 1 has to come from drawFilmGrain itself.
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[3], c.alpha) << c.opacity;
        EXPECT_FLOAT_EQ(colour[0], 1.0f);
    }
}

TEST_F(FilmGrain, DrawsThreeRandomNumbersAndRestoresTheMatrix) {
    seedRandom(77);
    double expected[4];
    for (double& value : expected) value = random01();
    seedRandom(77);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A translation that is not the identity tells a restored matrix from one merely reset.
    // Elements 12 and 14, read below, are its x and z in column-major order.
    glTranslatef(1.0f, 2.0f, 3.0f);
    const double opacity = 0.5;
    drawFilmGrain(0.0, &opacity, &bank);
    EXPECT_EQ(random01(), expected[3]) << "exactly three draws per call";
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[14], 3.0f);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    // The blend and enables stay as the grain set them, for the scene to reset.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(static_cast<GLuint>(texture), bank.textures[kFilmGrainTexture]);
}

TEST_F(FilmGrain, CoversTheWholeFrameAtAnyTurn) {
    // Over a white frame, grain at full opacity leaves no pixel untouched white
    // only where the grain itself is white; so draw over pure red and look for red.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 4.0 / 3.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The generator is not reseeded between turns, so each call draws with new random numbers.
    for (int turn = 0; turn < 8; ++turn) {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const double opacity = 1.0;
        drawFilmGrain(0.0, &opacity, &bank);
        unsigned char pixels[80 * 60 * 3];
        // Rows are read without padding, as the index 3 * i below needs.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 80, 60, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        int pureRed = 0;
        for (int i = 0; i < 80 * 60; ++i) {
            // A pixel the grain missed keeps the exact clear colour 255, 0, 0.
            if (pixels[3 * i] == 255 && pixels[3 * i + 1] == 0 && pixels[3 * i + 2] == 0) ++pureRed;
        }
        EXPECT_EQ(pureRed, 0) << "turn " << turn;
    }
}

}  // namespace
