// The whole show's load sequence with the real scenes, from the data pack: every
// scene is made, the shared generator stands where scenes 0-2 leave it when scene 3
// loads, and ends where the last loads leave it. Later
// frames of the show draw from that state, so it fixes every random layout on screen.
#include "scenes/blob_surface/blob_surface_scene.h"
#include "scenes/credits_finale/credits_finale_scene.h"
#include "shell/frame.h"
#include "shell/registry.h"
#include "shell/window.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace {

void noMusic() {}
double zeroClock() { return 0.0; }

// The show's own rows, but scene 3's factory first notes where the generator stands:
// the blob surface's noise, and so its shape, comes from that state.
std::uint32_t stateAtBlobSurface = 0;
Scene* noteStateThenMakeBlobSurface() {
    stateAtBlobSurface = randomState();
    return sceneRegistry[3].create();
}
SceneRow probedRows[kSceneCount];

TEST(ShowLoad, EverySceneIsMadeAndTheGeneratorEndsWhereTheLastLoadsLeaveIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./test.sh runs this under Xvfb)";
    ASSERT_EQ(chdir(DEMO_DATA_DIR), 0);
    frameSources.startMusic = noMusic;
    frameSources.readClock = zeroClock;
    sceneSelector = -1;
    for (int k = 0; k < kSceneCount; ++k) probedRows[k] = sceneRegistry[k];
    probedRows[3].create = noteStateThenMakeBlobSurface;
    sceneRows = probedRows;
    platform::setWindowHidden(true);
    ASSERT_TRUE(createWindow("show load test", 160, 120, 32, false));
    const double next = random01();

    // From the start state 1: scene 0 draws 6045, scene 1 5000 and scene 2 45030, the
    // state the blob surface's own tests start from (and its surface of 15824 triangles).
    seedRandom(1);
    for (int i = 0; i < 6045 + 5000 + 45030; ++i) random01();
    EXPECT_EQ(stateAtBlobSurface, randomState()) << "the generator at scene 3's load";
    EXPECT_EQ(static_cast<BlobSurfaceScene*>(scenes[3])->iso.triangleCount, 15824);

    for (int k = 0; k < kSceneCount; ++k) EXPECT_NE(scenes[k], nullptr) << k;
    // Scene 8 reseeds with 4 and draws 120, scene 9 draws 34890 and scene 10 40.
    seedRandom(4);
    for (int i = 0; i < 120 + CreditsFinaleScene::kLoadDraws + 40; ++i) random01();
    EXPECT_EQ(next, random01());
    // In the show's order the finale's surface has 2602 triangles (2526 alone).
    EXPECT_EQ(static_cast<CreditsFinaleScene*>(scenes[9])->iso.triangleCount, 2602);
}

}  // namespace
