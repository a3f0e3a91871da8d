// The scene registry: which scene object sits at each index, how each is made,
// and the dispatch that renders the active ones every frame.
//
// sceneSelector = -1 plays the timeline; 0..10 creates and renders that scene
// alone, every frame, with the unscaled frame delta. A scene that has no factory
// (not written yet) stays empty and is skipped.
//
// The shell is the only place that knows the list of scenes: one row each in
// sceneRegistry, in index order, checked at compile time.
#pragma once

#include "scenes/scene.h"
#include "shell/timeline.h"

using SceneFactory = Scene* (*)();

struct SceneRow {
    int index;
    const char* name;     // as capture and the benchmarks print it
    SceneFactory create;  // null while the scene is not written
};

extern const SceneRow sceneRegistry[kSceneCount];
// The rows createScenes reads: the show's registry, or a test's table.
extern const SceneRow* sceneRows;
extern Scene* scenes[kSceneCount];
extern int sceneSelector;

extern OffscreenTarget* offscreenTarget;
extern AssetBank* assetBank;

// The first texture id of scene k's range.
int textureBaseOf(int k);

// "scene K, NAME" for reports.
const char* sceneName(int k);

// Creates, loads and finishes loading every scene the selector asks for, in index order.
void createScenes();
// The same for scene k alone, when the selector asks for it (else nothing), so that
// loading can be spread over several steps: createScenes is this for every k.
void createSceneAt(int k);

// Called after each scene has loaded, when set: the live show looks for a request to
// stop there, so that loading never holds a stop back for long.
extern void (*afterSceneLoaded)();

void dispatchScenes(const int* activeList, int activeCount, double frameDelta, FrameInfo* info);

// Called just before (done = false) and after (done = true) each scene's render, when
// set: the timedemo measures each scene's part of a frame there. It must leave the
// current context and GL state as it found them.
extern void (*sceneRenderWatch)(int scene, bool done);

// Hygiene checks after every scene's render (capture and tests; off in the live
// show): the window context must be current again, no GL error pending, and the
// matrix stacks of both contexts as deep as before. A violation is reported on
// stderr with the scene and the frame, and counted.
extern bool sceneHygieneChecks;
extern int hygieneViolations;
extern long dispatchedFrames;
