// The registry and the dispatch.

#include "shell/registry.h"

#ifndef DEMO_SCENE_SELECTOR
#define DEMO_SCENE_SELECTOR -1
#endif

// Scenes are added here as they are written.
SceneFactory sceneFactories[kSceneCount] = {};
Scene* scenes[kSceneCount] = {};
int sceneSelector = DEMO_SCENE_SELECTOR;

OffscreenTarget* offscreenTarget = nullptr;
AssetBank* assetBank = nullptr;

namespace {

void createScene(int k) {
    if (!sceneFactories[k]) return;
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
    if (sceneSelector >= 0 && sceneSelector < kSceneCount) {
        // One scene alone runs on the plain frame delta, whatever the timeline says.
        if (scenes[sceneSelector]) scenes[sceneSelector]->render(&frameDelta, offscreenTarget, assetBank, info);
        return;
    }
    for (int i = 0; i < activeCount; ++i) {
        const int m = activeList[i];
        if (m < 0 || m >= kSceneCount || !scenes[m]) continue;
        // A fresh step per scene: whatever a scene does to it is lost after the call.
        double step = frameDelta * timeline.timeScales[m];
        scenes[m]->render(&step, offscreenTarget, assetBank, info);
    }
}
