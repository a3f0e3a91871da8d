// The registry and the dispatch.

#include "shell/registry.h"
#include "platform/program_name.h"

#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "scenes/blob_surface/blob_surface_scene.h"
#include "scenes/branching_creatures/branching_creatures_scene.h"
#include "scenes/caption_cards/caption_cards_scene.h"
#include "scenes/contour_tunnel/contour_tunnel_scene.h"
#include "scenes/credits_finale/credits_finale_scene.h"
#include "scenes/face_glow/face_glow_scene.h"
#include "scenes/fluid_mirror/fluid_mirror_scene.h"
#include "scenes/glow_reef/glow_reef_scene.h"
#include "scenes/lake/lake_scene.h"
#include "scenes/opening_fluid/opening_fluid_scene.h"
#include "scenes/ripple_pool/ripple_pool_scene.h"
#include "shell/start_up.h"
#include "toolkit/offscreen.h"

#include <cstdio>

#ifndef DEMO_SCENE_SELECTOR
// -1 lies outside 0..10, so by default every scene is created and the timeline's list is played. A
// build that defines the macro as 5, say, starts with scene 5 alone.
#define DEMO_SCENE_SELECTOR -1
#endif

namespace {

// The shell owns the one bank and the one offscreen target, for the whole run.
AssetBank bank;
OffscreenTarget offscreen;

// Each instantiation is a plain function that fits SceneFactory. Its address is a constant, so the
// table below can be constexpr while no scene is constructed until its row's create is called.
template <typename SceneType>
Scene* make() {
    return new SceneType();
}

}  // namespace

// Scene k at index k; scenes not written yet have no factory.
constexpr SceneRow sceneRegistry[kSceneCount] = {
    {0, "opening fluid", make<OpeningFluidScene>},
    {1, "lake", make<LakeScene>},
    {2, "fluid mirror", make<FluidMirrorScene>},
    {3, "blob surface", make<BlobSurfaceScene>},
    {4, "face glow", make<FaceGlowScene>},
    {5, "glow reef", make<GlowReefScene>},
    {6, "contour tunnel", make<ContourTunnelScene>},
    {7, "ripple pool", make<RipplePoolScene>},
    {8, "branching creatures", make<BranchingCreatureScene>},
    {9, "credits finale", make<CreditsFinaleScene>},
    {10, "caption cards", make<CaptionCardsScene>},
};

namespace {

// A row left out leaves a zero row behind, whose index gives it away.
constexpr bool oneRowPerSceneInIndexOrder() {
    for (int k = 0; k < kSceneCount; ++k) {
        // With row 4 left out, entry 4 holds index 5 and fails the first test. A zero row at k = 0
        // would pass that test, so the null name has to catch it; sceneName also relies on the
        // names being set.
        if (sceneRegistry[k].index != k || !sceneRegistry[k].name) return false;
    }
    return true;
}
static_assert(oneRowPerSceneInIndexOrder(), "the registry needs one row per scene, in index order");

}  // namespace

// createSceneAt reads rows through this pointer, but sceneName reads sceneRegistry itself, so
// another table put here still gets the show's names. Such a table needs kSceneCount rows, and
// each row with a factory needs an index in 0..10, because createScene indexes its arrays with it.
const SceneRow* sceneRows = sceneRegistry;
// An entry stays null when its scene has no factory or the selector passed it over; dispatchScenes
// skips those.
Scene* scenes[kSceneCount] = {};
int sceneSelector = DEMO_SCENE_SELECTOR;

OffscreenTarget* offscreenTarget = &offscreen;
AssetBank* assetBank = &bank;

// Scene 5 starts at 10000 and scene 6 at 12000, so a scene that takes more than 2000 ids from its
// base runs into its neighbour's range.
int textureBaseOf(int k) { return 2000 * k; }

bool sceneHygieneChecks = false;
void (*sceneRenderWatch)(int, bool) = nullptr;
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
    // Without an offscreen context the depths stay 0. Two such readings compare equal, so the
    // offscreen checks then report nothing.
    if (!offscreen) return depths;
    platform::DeviceHandle device = platform::currentDevice();
    // Saved before the switch and restored after it, because both callers go on to work in the
    // context that was current.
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
    // Errors left from earlier work are drained first, or checkHygiene would blame them on the
    // scene about to render. The window context must be current here, since the next line reads
    // its depths as the window's.
    while (glGetError() != GL_NO_ERROR) {
    }
    return HygieneSnapshot{depthsOfCurrentContext(), depthsOfOffscreen()};
}

void violation(int scene, const char* what) {
    ++hygieneViolations;
    std::fprintf(stderr, "%s: scene %d, frame %ld: %s\n", platform::programName(), scene, dispatchedFrames, what);
}

void checkHygiene(int scene, const HygieneSnapshot& before) {
    // This check comes first because the error and stack queries below act on whichever context is
    // current. With the offscreen one left current, its depths would be compared with the
    // window's.
    if (platform::currentContext() != platform::windowContext()) {
        violation(scene, "left the offscreen context current");
        platform::makeCurrent(platform::currentDevice(), platform::windowContext());
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "left GL error 0x%04x pending", error);
        violation(scene, text);
        // GL can hold more than one error flag. Only the first is named and counted, and the rest
        // are cleared, so a scene adds at most one error violation per frame.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    const StackDepths window = depthsOfCurrentContext();
    // Depths are compared with those before the render, not with a fixed value: a scene that
    // enters at depth 1 and leaves at 2 has pushed once too often.
    if (window.modelview != before.window.modelview) violation(scene, "unbalanced model-view stack (window)");
    if (window.projection != before.window.projection) violation(scene, "unbalanced projection stack (window)");
    const StackDepths offscreen = depthsOfOffscreen();
    if (offscreen.modelview != before.offscreen.modelview) violation(scene, "unbalanced model-view stack (offscreen)");
    if (offscreen.projection != before.offscreen.projection) violation(scene, "unbalanced projection stack (offscreen)");
}

// The watch encloses the render alone. The hygiene snapshot and checks run outside it, so their GL
// queries and context switches are not part of what it measures.
void renderWatched(int m, double* step, FrameInfo* info) {
    if (sceneRenderWatch) sceneRenderWatch(m, false);
    scenes[m]->render(step, offscreenTarget, assetBank, info);
    if (sceneRenderWatch) sceneRenderWatch(m, true);
}

void renderScene(int m, double* step, FrameInfo* info) {
    // All scenes share one bank, so the base still belongs to whichever scene was created or
    // rendered last and has to be set again before each render.
    assetBank->textureBase = textureBaseOf(m);
    if (!sceneHygieneChecks) {
        renderWatched(m, step, info);
        return;
    }
    const HygieneSnapshot before = takeSnapshot();
    renderWatched(m, step, info);
    checkHygiene(m, before);
}

void createScene(const SceneRow& row) {
    if (!row.create) return;
    const int k = row.index;
    // Where memory ran out, should it: made before anything allocates.
    static char creating[kSceneCount][64];
    static char loading[kSceneCount][64];
    // Both texts are complete before setStage takes a pointer to them, since the out-of-memory
    // handler may print them but cannot format them then. Each scene has its own buffers, so a
    // later scene never rewrites an earlier text.
    std::snprintf(creating[k], sizeof creating[k], "creating %s", sceneName(k));
    std::snprintf(loading[k], sizeof loading[k], "loading %s", sceneName(k));
    assetBank->textureBase = textureBaseOf(k);  // scene k names its textures from 2000 k on
    setStage(creating[k]);
    Scene* scene = row.create();
    // The entry is filled before load and afterLoad have run, and dispatchScenes tests only for
    // null, so no frame may be dispatched until createSceneAt returns.
    scenes[k] = scene;
    setStage(loading[k]);
    scene->load(assetBank);
    scene->afterLoad();
    if (afterSceneLoaded) afterSceneLoaded();
}

}  // namespace

const char* sceneName(int k) {
    static char names[kSceneCount][48];
    if (k < 0 || k >= kSceneCount) return "no scene";
    // An empty first character means not formatted yet; afterwards the stored text is reused, so
    // the returned pointer stays valid for the whole run.
    if (!names[k][0]) std::snprintf(names[k], sizeof names[k], "scene %d, %s", k, sceneRegistry[k].name);
    return names[k];
}

void (*afterSceneLoaded)() = nullptr;

void createSceneAt(int k) {
    if (k < 0 || k >= kSceneCount) return;
    // dispatchScenes applies the same range test, so the selector must be set before creation:
    // switching later to a scene that was passed over renders nothing.
    const bool alone = sceneSelector >= 0 && sceneSelector < kSceneCount;
    if (alone && k != sceneSelector) return;
    createScene(sceneRows[k]);
}

void createScenes() {
    for (int k = 0; k < kSceneCount; ++k) createSceneAt(k);
}

void dispatchScenes(const int* activeList, int activeCount, double frameDelta, FrameInfo* info) {
    ++dispatchedFrames;
    if (sceneSelector >= 0 && sceneSelector < kSceneCount) {
        // One scene alone runs on the plain frame delta, whatever the timeline says.
        if (scenes[sceneSelector]) renderScene(sceneSelector, &frameDelta, info);
        return;
    }
    // Scenes render in the order of the list. With a delta of 0.02 and a scale of 1.08 a scene
    // steps by 0.0216.
    for (int i = 0; i < activeCount; ++i) {
        const int m = activeList[i];
        if (m < 0 || m >= kSceneCount || !scenes[m]) continue;
        // A fresh step per scene: whatever a scene does to it is lost after the call.
        double step = frameDelta * timeline.timeScales[m];
        renderScene(m, &step, info);
    }
}
