// The whole show's load sequence with the real scenes, from the data pack: every
// scene is made, and the shared generator ends where the last loads leave it. Later
// frames of the show draw from that state, so it fixes every random layout on screen.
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

TEST(ShowLoad, EverySceneIsMadeAndTheGeneratorEndsWhereTheLastLoadsLeaveIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./test.sh runs this under Xvfb)";
    ASSERT_EQ(chdir(DEMO_DATA_DIR), 0);
    frameSources.startMusic = noMusic;
    frameSources.readClock = zeroClock;
    sceneSelector = -1;
    platform::setWindowHidden(true);
    ASSERT_TRUE(createWindow("show load test", 160, 120, 32, false));
    const double next = random01();

    for (int k = 0; k < kSceneCount; ++k) EXPECT_NE(scenes[k], nullptr) << k;
    // Scene 8 reseeds with 4 and draws 120, scene 9 draws 34890 and scene 10 40.
    seedRandom(4);
    for (int i = 0; i < 120 + CreditsFinaleScene::kLoadDraws + 40; ++i) random01();
    EXPECT_EQ(next, random01());
    // In the show's order the finale's surface has 2602 triangles (2526 alone).
    EXPECT_EQ(static_cast<CreditsFinaleScene*>(scenes[9])->iso.triangleCount, 2602);
}

}  // namespace
