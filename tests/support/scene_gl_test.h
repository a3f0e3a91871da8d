// What every scene's GL test (tests/scenes/NAME_gl_test.cpp) sets up and checks the same
// way: one hidden show window per process from the data pack (openSceneWindow), with
// the offscreen target where the scene draws offscreen and the film grain where it
// draws the grain, each made once; one bank, whose texture base each test sets to the scene's range
// (2000 x its index, as the shell does); a scene made and loaded; a frame rendered from
// the identity the shell starts a frame with; a texture read back; and the check that
// frames leave the window's context current, no GL error and both model-view stacks
// where they were.
#pragma once

#include "scene_window.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "scenes/film_grain.h"
#include "scenes/scene.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace scene_test {

constexpr int kWidth = 80;
constexpr int kHeight = 60;

inline AssetBank bank;
inline OffscreenTarget target;

// The window, once per process, with the offscreen target and the film grain (at its
// absolute id, the texture base at 0 while it loads) once a suite asks for them.
inline bool prepareWindow(bool offscreen, bool grain) {
    static const bool open = openSceneWindow(kWidth, kHeight, &bank, nullptr, false);
    static bool targetReady = false, grainLoaded = false;
    if (!open) return false;
    if (offscreen && !targetReady) {
        setUpOffscreen(&target);
        targetReady = true;
    }
    if (grain && !grainLoaded) {
        bank.textureBase = 0;
        loadFilmGrain(&bank);
        grainLoaded = true;
    }
    return true;
}

// A suite of the tests of scene `Index`, of class S. Grain: the film grain is loaded;
// Offscreen: the offscreen target is set up and handed to the scene's frames.
template <class S, int Index, bool Grain, bool Offscreen = true>
class SceneTest : public ::testing::Test {
public:
    static constexpr int kBase = 2000 * Index;

    static void SetUpTestSuite() {
        prepareWindow(Offscreen, Grain);
        bank.textureBase = kBase;
    }
    void SetUp() override {
        ASSERT_TRUE(windowOpen());
        bank.textureBase = kBase;
    }
    static bool windowOpen() { return prepareWindow(Offscreen, Grain); }

    static OffscreenTarget* offscreen() { return Offscreen ? &target : nullptr; }

    static std::unique_ptr<S> loadedScene() {
        auto scene = std::make_unique<S>();
        scene->load(&bank);
        return scene;
    }

    // One frame of `step` with `info`, from the identity model-view.
    static void renderScene(S& scene, double step, FrameInfo info = FrameInfo()) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        scene.render(&step, offscreen(), &bank, &info);
    }
};

inline FrameInfo frameInfo(int event, double masterLevel = 1.0) {
    FrameInfo info;
    info.eventNumber = event;
    info.masterLevel = masterLevel;
    return info;
}

// Level 0 of a texture as `format` (GL_RGB or GL_RGBA) bytes, rows packed; its width.
inline std::vector<unsigned char> texturePixels(GLuint name, GLenum format, int* width) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * (format == GL_RGBA ? 4 : 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    *width = w;
    return pixels;
}

// The number the shared generator gives after n draws from `seed`, which it is seeded
// with again: what it gives next after something that should take exactly n draws.
inline double drawAfter(std::uint32_t seed, int n) {
    seedRandom(seed);
    for (int i = 0; i < n; ++i) random01();
    const double next = random01();
    seedRandom(seed);
    return next;
}

// Each id of the scene's range has a GL name, larger than the one before: they were
// loaded in this order.
inline ::testing::AssertionResult loadedInOrder(std::initializer_list<int> ids) {
    GLuint previous = 0;
    for (const int id : ids) {
        const GLuint name = bank.textures[bank.textureBase + id];
        if (name == 0) return ::testing::AssertionFailure() << "id " << id << " has no texture";
        if (name <= previous) return ::testing::AssertionFailure() << "id " << id << " loaded out of order";
        previous = name;
    }
    return ::testing::AssertionSuccess();
}

// The window's pixels, RGB, rows bottom up.
inline std::vector<unsigned char> windowPixels() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// After `frames`: the window's context current, no GL error, the window's model-view
// stack as deep as before and the offscreen context's at one (where there is a target).
template <class Frames>
::testing::AssertionResult framesKeepTheWindowAndTheStacks(Frames frames, OffscreenTarget* offscreen) {
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint before = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    frames();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    auto failure = [&](const char* what) {
        if (result) result = ::testing::AssertionFailure();
        result << what << "; ";
    };
    if (platform::currentContext() != platform::windowContext()) failure("another context is current");
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) failure("a GL error is pending");
    GLint after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    if (after != before) failure("the window's model-view stack moved");
    if (offscreen) {
        beginOffscreen(offscreen);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        endOffscreen(offscreen);
        if (depth != 1) failure("the offscreen model-view stack is not at one");
    }
    return result;
}

}  // namespace scene_test
