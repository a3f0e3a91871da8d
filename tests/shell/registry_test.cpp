/*
 * Checks how the scene table is turned into live scenes, how a frame's time step reaches them, and
 * how scenes are named. Fakes add an entry to the shared sceneCalls() list as they are made,
 * loaded and rendered, and the tests compare that list with the expected order and steps. The code
 * under test works on globals (scenes, sceneSelector, sceneRows and timeline), so the fixture
 * resets them around each of its tests.
 */
#include "fake_scene.h"
#include "shell/registry.h"

#include <gtest/gtest.h>

namespace {

// The fakes are static, so pointers left in scenes stay valid after a test. The whole pool is
// built at the first call, so "construct" is recorded here by hand, for the one scene asked for.
Scene* makeScene(int k) {
    static FakeScene pool[kSceneCount] = {FakeScene(0), FakeScene(1), FakeScene(2), FakeScene(3),
                                          FakeScene(4), FakeScene(5), FakeScene(6), FakeScene(7),
                                          FakeScene(8), FakeScene(9), FakeScene(10)};
    sceneCalls().push_back({k, "construct", 0.0});
    return &pool[k];
}

template <int K>
Scene* factory() {
    return makeScene(K);
}

// The show's rows with the factories swapped for fakes where a test asks.
struct Rows {
    // A null factory marks a scene as missing; a test fills in just the rows it wants made.
    SceneRow rows[kSceneCount];
    Rows() {
        for (int k = 0; k < kSceneCount; ++k) rows[k] = SceneRow{k, sceneRegistry[k].name, nullptr};
    }
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < kSceneCount; ++k) scenes[k] = nullptr;
        sceneSelector = -1;
        sceneRows = sceneRegistry;
        sceneCalls().clear();
        timeline.buildTimeline();
    }
    // The same reset again, since sceneRows and scenes may still hold the addresses of a test's
    // local tables and fakes.
    void TearDown() override { SetUp(); }
};

TEST_F(Registry, CreatesExistingScenesInIndexOrderSkippingMissingOnes) {
    Rows table;
    table.rows[1].create = factory<1>;
    table.rows[3].create = factory<3>;
    table.rows[10].create = factory<10>;
    sceneRows = table.rows;
    createScenes();
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "construct"}, {1, "load"}, {1, "afterLoad"}, {3, "construct"}, {3, "load"},
        {3, "afterLoad"}, {10, "construct"}, {10, "load"}, {10, "afterLoad"}};
    ASSERT_EQ(sceneCalls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sceneCalls()[i].scene, expected[i].first);
        EXPECT_EQ(sceneCalls()[i].what, expected[i].second);
    }
    EXPECT_EQ(scenes[0], nullptr);
    EXPECT_NE(scenes[3], nullptr);
}

TEST_F(Registry, SingleSceneModeCreatesOnlyTheSelectedScene) {
    Rows table;
    // Row 2 has a factory as well, so its absence afterwards is due to the selector and not to an
    // empty row.
    table.rows[2].create = factory<2>;
    table.rows[3].create = factory<3>;
    sceneSelector = 3;
    sceneRows = table.rows;
    createScenes();
    ASSERT_EQ(sceneCalls().size(), 3u);
    EXPECT_EQ(sceneCalls()[0].scene, 3);
    EXPECT_EQ(scenes[2], nullptr);
}

TEST_F(Registry, EachSceneGetsAFreshScaledStep) {
    FakeScene greedy(1, 100.0);  // multiplies its step; the next scene must not see it
    FakeScene other(10);
    scenes[1] = &greedy;
    scenes[10] = &other;
    const int active[] = {1, 2, 10};  // 2 is empty and skipped
    // Scene 1 must get 0.02 * 0.972, about 0.01944. A step carried over from it would reach scene
    // 10 near 2 instead of 0.02.
    dispatchScenes(active, 3, 0.02, nullptr);
    ASSERT_EQ(sceneCalls().size(), 2u);
    EXPECT_DOUBLE_EQ(sceneCalls()[0].step, 0.02 * static_cast<double>(0.972f));
    EXPECT_DOUBLE_EQ(sceneCalls()[1].step, 0.02);
}

TEST_F(Registry, SingleSceneModeRendersEveryFrameWithTheUnscaledDelta) {
    FakeScene scene3(3);
    scenes[3] = &scene3;
    sceneSelector = 3;
    const int active[] = {0};  // the timeline's list is ignored
    dispatchScenes(active, 1, 0.02, nullptr);
    // An empty active list still renders the selected scene.
    dispatchScenes(active, 0, 0.03, nullptr);
    ASSERT_EQ(sceneCalls().size(), 2u);
    EXPECT_EQ(sceneCalls()[0].scene, 3);
    EXPECT_EQ(sceneCalls()[0].step, 0.02);
    EXPECT_EQ(sceneCalls()[1].step, 0.03);
}

TEST(RegistryNames, ReportsNameASceneByIndexAndName) {
    EXPECT_STREQ(sceneName(0), "scene 0, opening fluid");
    EXPECT_STREQ(sceneName(10), "scene 10, caption cards");
    EXPECT_STREQ(sceneName(11), "no scene");
    EXPECT_STREQ(sceneName(-1), "no scene");
}

}  // namespace
