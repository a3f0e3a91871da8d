// Scene 3 on a real context: load, the state a frame leaves, fog and a camera from
// the scene before not showing, and nothing at all below the master level.
#include "scenes/blob_surface/blob_surface_scene.h"

#include "../support/gl_state.h"
#include "../support/scene_gl_test.h"
#include "assets/asset_bank.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace scene_test;

// Every test below runs on this fixture. Texture ids in the scene's bank are offsets from its
// kBase.
class BlobSurface : public SceneTest<BlobSurfaceScene, 3, false> {};
constexpr int kBase = BlobSurface::kBase;


// Renders one frame at a chosen clock over a black window and returns its pixels. The step is
// zero, so the clock stays where it was set and two calls with the same clock can be compared byte
// for byte.
std::vector<unsigned char> frameAt(BlobSurfaceScene& scene, double clock, bool fogOnBefore, bool cameraBefore) {
    scene.clock = clock;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // gluLookAt multiplies onto the current matrix, so without this reset the camera of an earlier
    // call would carry over into this one.
    glLoadIdentity();
    if (cameraBefore) gluLookAt(0.0, 1.0, 0.0, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0);  // as scene 4 leaves it
    if (fogOnBefore) {
        glFogi(GL_FOG_MODE, GL_EXP2);
        glFogf(GL_FOG_DENSITY, 0.52f);
        glEnable(GL_FOG);  // as scene 2 leaves it
    } else {
        glDisable(GL_FOG);
    }
    FrameInfo info;
    double step = 0.0;
    scene.render(&step, &target, &bank, &info);
    return windowPixels();
}

TEST_F(BlobSurface, LoadMakesItsFourTexturesAndTheSurfaceWithoutOtherDraws) {
    // One draw more or fewer during the load would leave the generator at another number, and the
    // comparison below would fail.
    const double next = drawAfter(3, BlobSurfaceScene::kLoadDraws);
    auto scene = loadedScene();
    EXPECT_EQ(random01(), next);
    for (int id : {100, 102, 302, 502}) EXPECT_NE(bank.textures[kBase + id], 0u) << id;
    // The triangle count varies with the noise drawn, so only a floor is checked here.
    EXPECT_GT(scene->iso.triangleCount, 10000);
}

TEST_F(BlobSurface, FogAndTheCameraLeftByTheScenesBeforeDoNotShow) {
    auto scene = loadedScene();
    const std::vector<unsigned char> clean = frameAt(*scene, 4.0, false, false);
    // The mean byte must be at least 11 after integer division, so the equalities below cannot
    // pass by comparing black images.
    long sum = 0;
    for (unsigned char p : clean) sum += p;
    EXPECT_GT(sum / static_cast<long>(clean.size()), 10) << "the surface and its rays show";
    EXPECT_EQ(frameAt(*scene, 4.0, true, false), clean) << "fog from scene 2 would darken the surface";
    EXPECT_EQ(frameAt(*scene, 4.0, false, true), clean) << "scene 4's camera would move it";
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(platform::currentContext(), platform::windowContext());
    GLint depth = 0;
    // The modelview stack starts with one entry, so a depth of 1 means every push was popped.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(BlobSurface, AFrameDrawsNoRandomNumbersAndBelowMasterLevelTouchesNothing) {
    auto scene = loadedScene();
    // Seeding twice with 8 makes the first number known: a frame that draws nothing leaves that
    // same number next.
    seedRandom(8);
    const double next = random01();
    seedRandom(8);
    frameAt(*scene, 5.0, false, false);
    EXPECT_EQ(random01(), next);

    // The offscreen context is made current first, so that a switch to the window's would be
    // noticed.
    beginOffscreen(&target);
    FrameInfo info;
    info.masterLevel = 0.0009;
    // A step other than zero, so that a clock which moved on from 5.0 would show in the last
    // check.
    double step = 1.0;
    scene->render(&step, &target, &bank, &info);
    EXPECT_EQ(platform::currentContext(), platform::offscreenContext()) << "not even the context changes";
    endOffscreen(&target);
    EXPECT_EQ(scene->clock, 5.0);
}

// What the header lists, at the narrowest and the widest field of view.
TEST_F(BlobSurface, FramesLeaveTheStateItsHeaderLists) {
    using namespace gl_state;
    auto scene = loadedScene();
    // A function rather than a matrix, because the table is built before the frame has filled in
    // scene->frame.
    auto camera = [&] {
        const auto& f = scene->frame;
        return cameraMatrix(f.eye.x, f.eye.y, f.eye.z, f.centre.x, f.centre.y, f.centre.z, f.up.x, f.up.y, f.up.z, 3.0);
    };
    struct Moment {
        double t, fieldOfView;
    };
    // Each row pairs the clock given to frameAt with the field of view expected in the projection:
    // 10 degrees at 0, 100 at 10.
    const Moment moments[] = {{0.0, 10.0}, {10.0, 100.0}};
    for (const Moment& m : moments) {
        const Table window = {
            disabled(GL_FOG),
            disabled(GL_LIGHTING),
            enabled(GL_LIGHT0),
            lightColour(GL_LIGHT0, GL_DIFFUSE, 1.0, 1.0, 1.0, 1.0),
            lightColour(GL_LIGHT0, GL_AMBIENT, 1.0, 1.0, 1.0, 0.0),
            lightDirection(GL_LIGHT0, 1.0, 0.6, 0.0, camera, "under the camera and the scale of 3"),
            disabled(GL_TEXTURE_GEN_S),
            disabled(GL_TEXTURE_GEN_T),
            enabled(GL_TEXTURE_2D),
            disabled(GL_DEPTH_TEST),
            enabled(GL_BLEND),
            blendFunction(GL_DST_COLOR, GL_ONE),
            boundTexture(bank, 502),
            projection(m.fieldOfView, 1.0, 0.01, 60.0),
        };
        // With fog on before the frame, as scene 2 leaves it.
        const auto frame = [&] { frameAt(*scene, m.t, true, true); };
        EXPECT_TRUE(leavesBehind(window, {}, &target, frame)) << "t " << m.t;
    }
}

}  // namespace
