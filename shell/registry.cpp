// The registry and the dispatch.

#include "shell/registry.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "scenes/caption_cards/caption_cards_scene.h"
#include "scenes/opening_fluid/opening_fluid_scene.h"
#include "toolkit/offscreen.h"

#include <cstdio>

#ifndef DEMO_SCENE_SELECTOR
#define DEMO_SCENE_SELECTOR -1
#endif

namespace {

// The shell owns the one bank and the one offscreen target, for the whole run.
AssetBank bank;
OffscreenTarget offscreen;

template <typename SceneType>
Scene* make() {
    return new SceneType();
}

}  // namespace

// Scene k at index k; scenes not written yet have no factory.
SceneFactory sceneFactories[kSceneCount] = {
    make<OpeningFluidScene>, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    make<CaptionCardsScene>,
};
Scene* scenes[kSceneCount] = {};
int sceneSelector = DEMO_SCENE_SELECTOR;

OffscreenTarget* offscreenTarget = &offscreen;
AssetBank* assetBank = &bank;

int textureBaseOf(int k) { return 2000 * k; }

bool sceneHygieneChecks = false;
int hygieneViolations = 0;
long dispatchedFrames = 0;

namespace {

struct StackDepths {
    GLint modelview = 0;
    GLint projection = 0;
};

StackDepths depthsOfCurrentContext() {
    StackDepths depths;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths.modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depths.projection);
    return depths;
}

// Reads the offscreen context's stacks without disturbing anything else.
StackDepths depthsOfOffscreen() {
    StackDepths depths;
    platform::ContextHandle offscreen = platform::offscreenContext();
    if (!offscreen) return depths;
    platform::DeviceHandle device = platform::currentDevice();
    platform::ContextHandle previous = platform::currentContext();
    platform::makeCurrent(device, offscreen);
    depths = depthsOfCurrentContext();
    platform::makeCurrent(device, previous);
    return depths;
}

struct HygieneSnapshot {
    StackDepths window;
    StackDepths offscreen;
};

HygieneSnapshot takeSnapshot() {
    while (glGetError() != GL_NO_ERROR) {
    }
    return HygieneSnapshot{depthsOfCurrentContext(), depthsOfOffscreen()};
}

void violation(int scene, const char* what) {
    ++hygieneViolations;
    std::fprintf(stderr, "demo: scene %d, frame %ld: %s\n", scene, dispatchedFrames, what);
}

void checkHygiene(int scene, const HygieneSnapshot& before) {
    if (platform::currentContext() != platform::windowContext()) {
        violation(scene, "left the offscreen context current");
        platform::makeCurrent(platform::currentDevice(), platform::windowContext());
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "left GL error 0x%04x pending", error);
        violation(scene, text);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    const StackDepths window = depthsOfCurrentContext();
    if (window.modelview != before.window.modelview) violation(scene, "unbalanced model-view stack (window)");
    if (window.projection != before.window.projection) violation(scene, "unbalanced projection stack (window)");
    const StackDepths offscreen = depthsOfOffscreen();
    if (offscreen.modelview != before.offscreen.modelview) violation(scene, "unbalanced model-view stack (offscreen)");
    if (offscreen.projection != before.offscreen.projection) violation(scene, "unbalanced projection stack (offscreen)");
}

void renderScene(int m, double* step, FrameInfo* info) {
    assetBank->textureBase = textureBaseOf(m);
    if (!sceneHygieneChecks) {
        scenes[m]->render(step, offscreenTarget, assetBank, info);
        return;
    }
    const HygieneSnapshot before = takeSnapshot();
    scenes[m]->render(step, offscreenTarget, assetBank, info);
    checkHygiene(m, before);
}

void createScene(int k) {
    if (!sceneFactories[k]) return;
    assetBank->textureBase = textureBaseOf(k);  // scene k names its textures from 2000 k on
    Scene* scene = sceneFactories[k]();
    scenes[k] = scene;
    scene->load(assetBank);
    scene->afterLoad();
}

}  // namespace

void createScenes() {
    if (sceneSelector >= 0 && sceneSelector < kSceneCount) {
        createScene(sceneSelector);
        return;
    }
    for (int k = 0; k < kSceneCount; ++k) createScene(k);
}

void dispatchScenes(const int* activeList, int activeCount, double frameDelta, FrameInfo* info) {
    ++dispatchedFrames;
    if (sceneSelector >= 0 && sceneSelector < kSceneCount) {
        // One scene alone runs on the plain frame delta, whatever the timeline says.
        if (scenes[sceneSelector]) renderScene(sceneSelector, &frameDelta, info);
        return;
    }
    for (int i = 0; i < activeCount; ++i) {
        const int m = activeList[i];
        if (m < 0 || m >= kSceneCount || !scenes[m]) continue;
        // A fresh step per scene: whatever a scene does to it is lost after the call.
        double step = frameDelta * timeline.timeScales[m];
        renderScene(m, &step, info);
    }
}
