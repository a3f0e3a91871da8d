// Scene 5 on a real context: load (textures, meshes, display lists, draws), the glow
// pass not composing with the offscreen camera another scene left, the overlay's
// draws, and the state frames leave behind.
#include "scenes/glow_reef/glow_reef_scene.h"

#include "../support/show_window.h"
#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kBase = 10000;

AssetBank bank;
OffscreenTarget target;

class GlowReef : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ready = chdir(DEMO_DATA_DIR) == 0 && openShowWindow(kWidth, kHeight);
        if (!ready) return;
        setUpOffscreen(&target);
        bank.textureBase = 0;
        loadFilmGrain(&bank);
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        bank.textureBase = kBase;
    }
    static bool ready;
};

bool GlowReef::ready = false;

std::unique_ptr<GlowReefScene> loadedScene() {
    auto scene = std::make_unique<GlowReefScene>();
    scene->load(&bank);
    return scene;
}

void renderAt(GlowReefScene& scene, double T, double step, int event = 0, double masterLevel = 1.0) {
    scene.clock = T - step;
    FrameInfo info;
    info.eventNumber = event;
    info.masterLevel = masterLevel;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene.render(&step, &target, &bank, &info);
}

std::vector<unsigned char> glowTexture(GlowReefScene& scene) {
    (void)scene;
    std::vector<unsigned char> pixels(256 * 256 * 3);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(201));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

TEST_F(GlowReef, LoadMakesTexturesMeshesListsAndItsPathsDraws) {
    seedRandom(17);
    std::vector<double> draws(GlowReefScene::kLoadDraws + 1);
    for (double& d : draws) d = random01();
    seedRandom(17);
    auto scene = loadedScene();
    EXPECT_EQ(random01(), draws[GlowReefScene::kLoadDraws]) << "textures, meshes and lists draw nothing";
    GLuint previous = 0;
    for (int id : {100, 200, 201, 202, 203, 500, 501, 502, 205, 600, 601, 602, 603}) {
        const GLuint name = bank.textures[kBase + id];
        ASSERT_NE(name, 0u) << id;
        EXPECT_GT(name, previous) << id << " loaded out of order";
        previous = name;
    }
    for (int slot : {2, 4, 5, 6, 7}) EXPECT_GT(bank.meshes[slot].triangleCount, 0) << slot;
    EXPECT_TRUE(glIsList(1001));
    EXPECT_TRUE(glIsList(1003));
    EXPECT_EQ(scene->bubbles.capacity, 250);
    EXPECT_EQ(scene->bubbleTimer.interval, 0.015);
}

// The glow texture is fed back into the next glow pass: both runs start from black.
void blackGlow() {
    const std::vector<unsigned char> black(256 * 256 * 3, 0);
    glBindTexture(GL_TEXTURE_2D, bank.textureName(201));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
}

// Each run starts with a frame that settles the state the scene inherits from itself.
TEST_F(GlowReef, TheGlowPassStartsFromTheIdentityWhateverTheOffscreenContextHolds) {
    seedRandom(5);  // the same paths both times
    auto clean = loadedScene();
    renderAt(*clean, 2.95, 0.05);
    blackGlow();
    renderAt(*clean, 3.0, 0.05);
    const std::vector<unsigned char> expected = glowTexture(*clean);
    long lit = 0;
    for (unsigned char p : expected) lit += p > 30;
    EXPECT_GT(lit, 1000) << "the ring garden glows";

    seedRandom(5);
    auto other = loadedScene();
    renderAt(*other, 2.95, 0.05);
    beginOffscreen(&target);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.5, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);  // as the face glow leaves it
    endOffscreen(&target);
    blackGlow();
    renderAt(*other, 3.0, 0.05);
    EXPECT_EQ(glowTexture(*other), expected);
}

TEST_F(GlowReef, AFrameDrawsTwoPerOverlayRowAndThreePerGrain) {
    auto scene = loadedScene();
    // T 100: no segment runs; three overlay layers of 255 rows take two draws each,
    // and the grain three.
    seedRandom(23);
    std::vector<double> draws(3 * 510 + 3 + 1);
    for (double& d : draws) d = random01();
    seedRandom(23);
    renderAt(*scene, 100.0, 0.02);
    EXPECT_EQ(random01(), draws[3 * 510 + 3]);
}

TEST_F(GlowReef, FramesLeaveTheWindowCurrentWithBalancedStacks) {
    auto scene = loadedScene();
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint before = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    for (double T : {2.0, 10.0, 20.0, 41.0, 50.0, 65.0, 75.0, 90.0}) renderAt(*scene, T, 0.05, 3);
    EXPECT_EQ(platform::currentContext(), platform::windowContext());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    EXPECT_EQ(after, before);
    beginOffscreen(&target);
    GLint offscreen = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &offscreen);
    endOffscreen(&target);
    EXPECT_EQ(offscreen, 1);
}

TEST_F(GlowReef, AMasterLevelOfZeroLeavesTheSceneUntouched) {
    auto scene = loadedScene();
    scene->clock = 4.0;
    double step = 0.5;
    FrameInfo info;
    info.masterLevel = 0.0;
    scene->render(&step, &target, &bank, &info);
    EXPECT_EQ(scene->clock, 4.0);
    EXPECT_EQ(scene->frameCount, 0);
    EXPECT_FALSE(scene->startEnvelope.triggered);
}

}  // namespace
