// Scene 1 on a real context (Mesa under Xvfb in ./test.sh): what load makes and how
// many random numbers it draws, a frame's draws, the offscreen picture it copies, and
// the state a frame leaves behind.
#include "scenes/lake/lake_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace scene_test;

class Lake : public SceneTest<LakeScene, 1, false> {};
constexpr int kBase = Lake::kBase;


std::vector<unsigned char> texturePixels(GLuint name, int* width) {
    return scene_test::texturePixels(name, GL_RGBA, width);
}

void renderFrame(LakeScene& scene, double step, int event = 0, double masterLevel = 1.0) {
    Lake::renderScene(scene, step, frameInfo(event, masterLevel));
}

// --- load ------------------------------------------------------------------------------------

TEST_F(Lake, LoadMakesItsTexturesInOrderFromTheirFilesAndItsThreeMeshes) {
    struct Texture {
        int id;
        const char* file;
        const char* alpha;
        int width;
    };
    const Texture textures[] = {
        {80, "textures/512c.jpg", nullptr, 512},
        {81, "textures/seamless2b.jpg", "textures/seamless2balpha.jpg", 256},
        {100, "textures/blobor2.jpg", nullptr, 128},
        {102, "textures/blobor2a.jpg", nullptr, 128},
        {101, "textures/envmap5ac.jpg", nullptr, 256},
        {200, "textures/thestrips.jpg", "textures/thestripsalpha.jpg", 256},
        {220, "textures/256c.jpg", nullptr, 256},
    };
    auto scene = loadedScene();
    GLuint previous = 0;
    for (const Texture& t : textures) {
        const GLuint name = bank.textures[kBase + t.id];
        ASSERT_NE(name, 0u) << t.id;
        EXPECT_GT(name, previous) << t.id << " loaded out of order";
        previous = name;
    }
    // Each id holds its file (and mask): load them again elsewhere and compare.
    bank.textureBase = 60000;
    for (const Texture& t : textures) {
        if (t.alpha) {
            bank.loadTextureWithAlpha(t.file, t.alpha, t.id);
        } else {
            bank.loadTexture(t.file, t.id);
        }
        int width = 0, referenceWidth = 0;
        const std::vector<unsigned char> loaded = texturePixels(bank.textures[kBase + t.id], &width);
        const std::vector<unsigned char> reference = texturePixels(bank.textures[60000 + t.id], &referenceWidth);
        EXPECT_EQ(width, t.width) << t.file;
        EXPECT_EQ(loaded, reference) << "id " << t.id << " is not " << t.file;
    }
    const int meshTriangles[][2] = {{201, 7344}, {202, 640}, {204, 264}};
    for (const auto& mesh : meshTriangles) EXPECT_EQ(bank.meshes[mesh[0]].triangleCount, mesh[1]) << mesh[0];
}

TEST_F(Lake, LoadDrawsFiveThousandNumbersAndSetsTimersPoolAndRippleBuffers) {
    const double next = drawAfter(4321, 5000);
    auto scene = loadedScene();
    EXPECT_EQ(random01(), next) << "load must draw exactly 5000 numbers";
    EXPECT_EQ(scene->rippleTimer.interval, 0.009999999776482582);
    EXPECT_EQ(scene->sparkTimer.interval, 0.004999999888241291);
    EXPECT_EQ(scene->rippleTimer.accumulated, 0.0);
    EXPECT_EQ(scene->sparks.capacity, 400);
    EXPECT_EQ(scene->clock, 0.0);
    EXPECT_EQ(scene->frameCount, 0);
    EXPECT_EQ(scene->rippleToggle, 0);
    EXPECT_EQ(scene->current, scene->rippleB) << "set in load, before any step";
    EXPECT_EQ(scene->previous, scene->rippleA);
    // Vertex (k, j) = ((k - 32)/64, (j - 32)/64, 0.4 sin 0.1k); the last drawn quad is row 60, column 59.
    const float* v = scene->waterVertices + 3 * (64 * 10 + 40);
    EXPECT_FLOAT_EQ(v[0], 0.125f);
    EXPECT_FLOAT_EQ(v[1], -0.34375f);
    EXPECT_FLOAT_EQ(v[2], static_cast<float>(0.4 * -0.7568024953));  // sin 4
    const std::uint32_t* last = scene->waterIndices + LakeScene::kIndicesDrawn - 6;
    const std::uint32_t expected[6] = {3899, 3900, 3963, 3900, 3964, 3963};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(last[i], expected[i]) << i;
}

// --- a frame ---------------------------------------------------------------------------------

TEST_F(Lake, AFrameDrawsFourPerRippleStepFourPerSparkAndFourInTheStrandLayer) {
    struct Case {
        double step;  // the scene takes a fifth of it
        int draws;
    };
    // Step 0: no timer ticks; the strand layer's 4 (the face has triangles). Step 0.1:
    // 0.02 of scene time is 3 ripple ticks (2 and the remainder) and 5 spark ticks
    // (4 and the remainder): 12 + 20 + 4.
    const Case cases[] = {{0.0, 4}, {0.1, 36}};
    for (const Case& c : cases) {
        auto scene = loadedScene();
        const double next = drawAfter(99, c.draws);
        renderFrame(*scene, c.step);
        EXPECT_EQ(random01(), next) << "step " << c.step;
    }
}

TEST_F(Lake, BelowMasterLevelOnlyTheFrameCounterMoves) {
    auto scene = loadedScene();
    // At full level this step would move the clock by 0.1, so a clock still at 0 shows that the
    // frame stopped early.
    renderFrame(*scene, 0.5, 0, 0.0005);
    EXPECT_EQ(scene->frameCount, 1);
    EXPECT_EQ(scene->clock, 0.0);
}

TEST_F(Lake, AFrameCopiesTheSculptureOffscreenAndLeavesTheWindowCurrentAndBalanced) {
    auto scene = loadedScene();
    EXPECT_TRUE(framesKeepTheWindowAndTheStacks(
        [&] {
            for (int frame = 0; frame < 3; ++frame) renderFrame(*scene, 0.3, frame == 1 ? 2 : 0);
        },
        &target));
    GLint clientUnit = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &clientUnit);
    EXPECT_EQ(clientUnit, GL_TEXTURE1_ARB) << "left at unit 1, as the next scene finds it";
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    beginOffscreen(&target);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    endOffscreen(&target);
    EXPECT_EQ(viewport[2], 512);

    // Texture 80 now holds the offscreen picture: the clear colour (0, 0.1, 0.37) around
    // the crystal in the middle.
    int width = 0;
    const std::vector<unsigned char> picture = texturePixels(bank.textureName(80), &width);
    ASSERT_EQ(width, 512);
    EXPECT_EQ(picture[0], 0);
    EXPECT_NEAR(picture[1], 26, 1);
    EXPECT_NEAR(picture[2], 94, 1);
    int other = 0;
    for (size_t p = 0; p < picture.size(); p += 4) {
        other += std::abs(picture[p + 1] - 26) > 12 || std::abs(picture[p + 2] - 94) > 12;
    }
    EXPECT_GT(other, 1000) << "the sculpture is in the copied picture";
}

TEST_F(Lake, TheTitleGridStartsBlackAndTheJuliaOverlayEndsNearlyWhite) {
    struct Case {
        double clock;  // before a frame of step 0
        bool dark;
    };
    // Clock 0: every square of the title grid is opaque black. Clock 5.9 (T 29.5):
    // the Julia image and its veil cover the frame.
    const Case cases[] = {{0.0, true}, {5.9, false}};
    for (const Case& c : cases) {
        auto scene = loadedScene();
        scene->clock = c.clock;
        renderFrame(*scene, 0.0);
        const std::vector<unsigned char> pixels = windowPixels();
        long sum = 0;
        for (unsigned char p : pixels) sum += p;
        const double mean = static_cast<double>(sum) / pixels.size();
        if (c.dark) {
            EXPECT_LT(mean, 3.0) << "clock " << c.clock;
        } else {
            EXPECT_GT(mean, 120.0) << "clock " << c.clock;
        }
    }
}

// --- the state a frame leaves ----------------------------------------------------------------

// What the header lists, after frames at the moments it tells apart: the title grid's
// blending up to T 8.5, the negative overlay's after it, texturing off once the Julia
// overlay shows (T 25.55).
TEST_F(Lake, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    const Mesh& face = bank.meshes[201];
    // Passed to the table as a function, not a matrix, because rendering fills in scene->frame. A
    // matrix built along with the table would hold the view from before the frame.
    auto camera = [&] {
        const auto& f = scene->frame;
        return cameraMatrix(f.eye.x, f.eye.y, f.eye.z, f.centre.x, f.centre.y, f.centre.z, f.up.x, f.up.y, f.up.z);
    };
    const Table offscreen = {
        viewport(512, 512),
        projection(70.0, 1.0, 0.01, 120.0),
        enabled(GL_LIGHTING),
        enabled(GL_DEPTH_TEST),
        enabled(GL_TEXTURE_2D),
        enabled(GL_BLEND),
        blendFunction(GL_ONE, GL_ONE),
        boundTexture(bank, 80),
        disabled(GL_FOG),
    };
    struct Moment {
        double T;
        GLenum source, destination;
        bool texturing;
    };
    const Moment moments[] = {
        {5.0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {15.0, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, true},
        {27.0, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, false},
    };
    for (const Moment& m : moments) {
        // Built per moment since blending and texturing depend on it, while the offscreen table is
        // the same at all three. The array pointers must be those of the face mesh in the bank the
        // scene loaded into.
        const Table window = {
            disabled(GL_LIGHTING),
            enabled(GL_BLEND),
            blendFunction(m.source, m.destination),
            boundTexture(bank, 80),
            capability(GL_TEXTURE_2D, m.texturing),
            enabled(GL_DEPTH_TEST),
            disabled(GL_ALPHA_TEST),
            activeUnit(0),
            disabled(GL_TEXTURE_2D, 1),
            textureEnvironment(1, GL_MODULATE),
            clientUnit(1),
            clientArray(GL_VERTEX_ARRAY, true, face.vertices),
            clientArray(GL_NORMAL_ARRAY, true, face.normals),
            clientArray(GL_COLOR_ARRAY, false),
            clientArray(GL_TEXTURE_COORD_ARRAY, false, nullptr, 0),
            clientArray(GL_TEXTURE_COORD_ARRAY, false, nullptr, 1),
            depthWrites(true),
            enabled(GL_LIGHT0),
            lightDirection(GL_LIGHT0, -0.1765, 0.0, -0.5, camera, "under the camera"),
            projection(70.0, 1.0, 0.01, 120.0),
        };
        const auto frame = [&] {
            // For T 5 the clock starts at 0.98 and the frame's 0.02 brings it to 1.0, which is T
            // 5. Setting it inside the lambda makes each call render the same moment.
            scene->clock = m.T / 5.0 - 0.02;
            renderFrame(*scene, 0.1);  // a fifth of it: 0.02 of clock
        };
        EXPECT_TRUE(leavesBehind(window, offscreen, &target, frame)) << "T " << m.T;
    }
}

}  // namespace
