// Scene 4 on a real context: load, the offscreen pattern's matrices not compounding,
// the model-view at each face-layer quad, the dissolve ending in black, and the
// draws of a frame.
#include "scenes/face_glow/face_glow_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/draw.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace scene_test;

class FaceGlow : public SceneTest<FaceGlowScene, 4, true> {};
constexpr int kBase = FaceGlow::kBase;


void renderAt(FaceGlowScene& scene, double T, double step = 0.0) {
    scene.sceneTime = T - step;
    FaceGlow::renderScene(scene, step);
}

TEST_F(FaceGlow, LoadMakesItsTexturesInOrder) {
    auto scene = loadedScene();
    EXPECT_TRUE(loadedInOrder({100, 201, 200, 215, 205, 206}));
    EXPECT_EQ(scene->sceneTime, 0.0);
}

TEST_F(FaceGlow, TheOffscreenProjectionAndCameraDoNotCompound) {
    auto scene = loadedScene();
    for (int frame = 0; frame < 3; ++frame) renderAt(*scene, 5.0 + 0.1 * frame, 0.1);
    beginOffscreen(&target);
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    endOffscreen(&target);
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);  // a single 60-degree perspective
    EXPECT_NEAR(projection[0], f, 1e-6);  // compounded twice it would be f squared
    EXPECT_NEAR(projection[5], f, 1e-6);
    EXPECT_NEAR(projection[11], -1.0, 1e-12);
    EXPECT_NEAR(modelview[14], -1.5, 1e-6) << "a single camera 1.5 from the pattern";
    EXPECT_EQ(viewport[2], 32);
}

// Eye-space positions of the face layers' quads, worked through the matrix steps of
// the layers as written (no push/pop): each translation composes with the rotation-
// reset, depth-flattened matrix the quad before left.
TEST_F(FaceGlow, FaceLayerQuadsSitWhereTheLayersPutThem) {
    struct Quad {
        int which;
        double x, y, z;
    };
    struct Case {
        double T;
        std::vector<Quad> quads;
    };
    const Case cases[] = {
        {10.0,
         {{0, 0.0, 0.279842954, -1.040042269},       // the face, risen 0.07T - 0.3
          {1, 0.0, 0.279842954, -1.040042269},       // the pattern lies on it
          {2, -0.1034, 0.279842954, -1.040042269},   // the copy, 1.1 (0.0806T - 0.9) across
          {5, -0.090573388, 0.824342954, -1.040042269},
          {8, -0.519781557, -0.120180562, -1.040042269}}},
        {15.0,
         {{0, 0.0, 0.731531307, -1.013588648},
          {2, 0.3399, 0.731531307, -1.013588648},    // drifted to the right
          {3, 0.3399, 0.731531307, -1.013588648},    // the halo surrounds the copy
          {4, 0.3399, 0.731531307, -1.013588648},
          {6, 0.450037749, 2.450066193, -1.013588648}}},
    };
    for (const Case& c : cases) {
        auto scene = loadedScene();
        renderAt(*scene, c.T);
        for (const Quad& q : c.quads) {
            const float* m = scene->faceQuadMatrices[q.which];
            EXPECT_NEAR(m[12], q.x, 1e-5) << "T " << c.T << " quad " << q.which;
            EXPECT_NEAR(m[13], q.y, 1e-5) << "T " << c.T << " quad " << q.which;
            EXPECT_NEAR(m[14], q.z, 1e-5) << "T " << c.T << " quad " << q.which;
        }
    }
}

TEST_F(FaceGlow, TheDissolveEndsInBlackAndTheTintDrawsTheGrain) {
    auto scene = loadedScene();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderAt(*scene, 17.0);  // C 16: G = 1, U = 1: every tile, then all at once
    const std::vector<unsigned char> pixels = windowPixels();
    for (unsigned char p : pixels) ASSERT_EQ(p, 0);

    struct Case {
        double T;
        int draws;
    };
    const Case cases[] = {{5.0, 0}, {15.5, 3}};  // the grain's three once the tint shows
    for (const Case& c : cases) {
        const double next = drawAfter(6, c.draws);
        renderAt(*scene, c.T);
        EXPECT_EQ(random01(), next) << "T " << c.T;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// The spark sprites are drawn with fog off and the ring's fog folded into their colour:
// on the spark texture, at depths from nearly clear to nearly black, that gives the
// pixels GL's own fog gives the same sprite, within one level.
TEST_F(FaceGlow, AFoldedFogSpriteShowsWhatTheFogShows) {
    auto scene = loadedScene();
    glViewport(0, 0, kWidth, kHeight);
    loadPerspective(90.0, 1.0, 0.1, 60.0);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(FaceGlowScene::kSparkTexture));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_DENSITY, 0.53f);
    QuadBatch batch;
    batch.reserve(1);
    const auto sprite = [&](double depth, bool fog, bool fold) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (fog) glEnable(GL_FOG);
        else glDisable(GL_FOG);
        batch.begin();
        if (fold) batch.foldBlackFog(0.53);
        batch.addFacing(0.1, -0.05, -depth, 0.7 * depth, 0.7 * depth, {0.3, 0.6, 1.0});
        batch.draw();
        return windowPixels();
    };
    for (const double depth : {0.4, 1.0, 1.8, 2.6, 3.5}) {
        const std::vector<unsigned char> fogged = sprite(depth, true, false);
        const std::vector<unsigned char> folded = sprite(depth, false, true);
        const std::vector<unsigned char> clear = sprite(depth, false, false);
        int worst = 0;
        for (std::size_t i = 0; i < fogged.size(); ++i) worst = std::max(worst, std::abs(fogged[i] - folded[i]));
        EXPECT_LE(worst, 1) << "depth " << depth;
        // The fog was on, and the sprite shows: it dims the sprite as e^-(0.53 depth)^2.
        const int brightest = *std::max_element(clear.begin(), clear.end());
        const int foggedBrightest = *std::max_element(fogged.begin(), fogged.end());
        EXPECT_GT(brightest, 200) << "depth " << depth;
        EXPECT_NEAR(foggedBrightest, brightest * std::exp(-0.53 * 0.53 * depth * depth), 1.5) << "depth " << depth;
    }
    glDisable(GL_FOG);
}

// What the header lists, before the tint (T 15.14), with it, and once the dissolve
// shows (T 16.01).
TEST_F(FaceGlow, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Table offscreen = {
        viewport(32, 32),
        projection(60.0, 1.0, 0.01, 120.0),
        enabled(GL_BLEND),
        blendFunction(GL_ONE, GL_ONE),
        disabled(GL_DEPTH_TEST),
        enabled(GL_TEXTURE_2D),
        boundTexture(bank, 201),
    };
    const Table common = {
        matrixMode(GL_MODELVIEW),
        disabled(GL_FOG),
        fog(GL_EXP2, 0.53),
        disabled(GL_DEPTH_TEST),
        clearColour(0.0, 0.0, 0.0, 0.0),
        enabled(GL_BLEND),
    };
    const std::vector<GLdouble> sparkCamera = cameraMatrix(0.0, 1.0 - 0.15 * 5.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    const Table before = {
        projection(90.0, 1.0, 0.1, 60.0),
        modelView("the spark ring's camera", sparkCamera.data()),
        blendFunction(GL_ONE, GL_ONE),
        boundTexture(bank, 100),
        enabled(GL_TEXTURE_2D),
    };
    const Table tint = {
        projection(45.0, 1.0, 0.1, 60.0),
        blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        boundFilmGrain(bank),
        enabled(GL_TEXTURE_2D),
    };
    const Table dissolve = {
        projection(45.0, 1.0, 0.1, 60.0),
        blendFunction(GL_ZERO, GL_ONE_MINUS_SRC_COLOR),
        disabled(GL_TEXTURE_2D),
    };
    struct Moment {
        double T;
        const Table* items;
    };
    const Moment moments[] = {{5.0, &before}, {15.5, &tint}, {16.5, &dissolve}};
    for (const Moment& m : moments) {
        Table window = common;
        window.insert(window.end(), m.items->begin(), m.items->end());
        const auto frame = [&] { renderAt(*scene, m.T, 0.05); };
        EXPECT_TRUE(leavesBehind(window, offscreen, &target, frame)) << "T " << m.T;
    }
}

}  // namespace
