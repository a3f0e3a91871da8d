// The load sequence on a real context, run from the data pack: what is ready when
// each scene is made, the texture base around every scene call, the loading
// picture left on screen, and when the music starts.
#include "assets/asset_bank.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "scenes/film_grain.h"
#include "shell/frame.h"
#include "shell/load.h"
#include "shell/registry.h"
#include "shell/window.h"
#include "toolkit/offscreen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads the show once through createWindow, with recording scenes in place of the real ones, and
// then checks the log they leave. Each entry is a snapshot of the asset bank and offscreen target
// at the moment of a scene call or of the music's start. The tests share that log, the window and
// globals such as sceneSelector and demoTime. The last test clears the log and loads again step by
// step, so the test that reads createWindow's entries has to run before it.
struct Event {
    std::string what;
    int scene;
    int textureBase;
    bool offscreenReady;
    bool grainLoaded;
};

GLuint loadingPictureName = 0;  // entry 900 as scene 0 found it

std::vector<Event>& events() {
    static std::vector<Event> list;
    return list;
}

// Reads through assetBank and offscreenTarget without a check, so both must exist before the first
// scene is constructed.
void record(const std::string& what, int scene) {
    events().push_back(Event{what, scene, assetBank->textureBase, offscreenTarget->surface != nullptr,
                             assetBank->textures[kFilmGrainTexture] != 0});
}

// Logs its construction, load and afterLoad, and leaves the other hooks empty because only the
// load sequence is under test.
class RecordingScene : public Scene {
public:
    explicit RecordingScene(int k) : k_(k) { record("construct", k); }
    void setClock(double*) override {}
    void render(double*, OffscreenTarget*, AssetBank*, FrameInfo*) override {}
    void spareHook() override {}
    void load(AssetBank* bank) override {
        record("load", k_);
        if (k_ == 0) {
            // Has to be read before the next call, which puts another texture in the same entry.
            // Scene 0 has texture base 0, so its id 900 is also entry 900 of the whole bank.
            loadingPictureName = bank->textures[900];
            bank->loadTexture("textures/blobor.jpg", 900);  // scene 0 reuses the loading picture's id
        }
    }
    void afterLoad() override { record("afterLoad", k_); }

private:
    int k_;
};

// The table holds plain function pointers that take no scene number, so the number is built into
// one function per scene.
template <int K>
Scene* makeRecording() {
    return new RecordingScene(K);
}

// Position, number and template argument must agree, since the tests expect scene k as the k-th
// one made. If kSceneCount grew, the rows not listed here would be empty and still compile.
constexpr SceneRow kRecordingRows[kSceneCount] = {
    {0, "zero", makeRecording<0>}, {1, "one", makeRecording<1>},     {2, "two", makeRecording<2>},
    {3, "three", makeRecording<3>}, {4, "four", makeRecording<4>},  {5, "five", makeRecording<5>},
    {6, "six", makeRecording<6>},   {7, "seven", makeRecording<7>}, {8, "eight", makeRecording<8>},
    {9, "nine", makeRecording<9>},  {10, "ten", makeRecording<10>}};

// The -1 stands for no scene.
void recordMusic() { record("music", -1); }
// Stands still, so a time taken from it can be compared with 0.0 exactly.
double zeroClock() { return 0.0; }

class LoadSequence : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        if (chdir(DEMO_DATA_DIR) != 0) return;
        sceneRows = kRecordingRows;
        frameSources.startMusic = recordMusic;
        frameSources.readClock = zeroClock;
        sceneSelector = -1;
        platform::setWindowHidden(true);
        // createWindow runs the whole load sequence, as in the show.
        ready = createWindow("load test", 160, 120, 32, false);
    }
    // No display skips a test, while a failed chdir or createWindow fails it.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./test.sh runs this under Xvfb)";
        ASSERT_TRUE(ready);
    }
    static bool ready;
};

bool LoadSequence::ready = false;

TEST_F(LoadSequence, ScenesAreMadeInOrderWithTheirTextureBaseAfterOffscreenAndGrain) {
    const std::vector<Event>& list = events();
    // Three events for each scene and one for the music. This must be an ASSERT, as the loops
    // below index the list by that count.
    ASSERT_EQ(list.size(), 3u * kSceneCount + 1);
    for (int k = 0; k < kSceneCount; ++k) {
        const char* steps[] = {"construct", "load", "afterLoad"};
        for (int s = 0; s < 3; ++s) {
            // Scene 4, for example, owns entries 12 to 14, each with texture base 8000.
            const Event& event = list[3 * k + s];
            EXPECT_EQ(event.what, steps[s]);
            EXPECT_EQ(event.scene, k);
            EXPECT_EQ(event.textureBase, 2000 * k) << event.what << " of scene " << k;
            EXPECT_TRUE(event.offscreenReady) << "the offscreen target comes first";
            EXPECT_TRUE(event.grainLoaded) << "the film grain is loaded before the scenes";
        }
        EXPECT_NE(scenes[k], nullptr);
    }
    EXPECT_EQ(list.back().what, "music");  // after every scene
}

TEST_F(LoadSequence, GrainAndSceneZerosTextureSitAtTheirAbsoluteIds) {
    const GLuint grain = assetBank->textures[kFilmGrainTexture];
    // glIsTexture is true only for a name that has been bound, so a name merely reserved would not
    // pass.
    EXPECT_TRUE(glIsTexture(grain));
    // Scene 0 loaded id 900 under base 0, replacing the loading picture's entry.
    EXPECT_NE(loadingPictureName, 0u);
    EXPECT_TRUE(glIsTexture(assetBank->textures[900]));
    EXPECT_NE(assetBank->textures[900], loadingPictureName);
}

TEST_F(LoadSequence, LoadingPictureStaysOnScreenAndTheClockStartsAtZero) {
    // Three bytes per pixel at the size given to createWindow.
    std::vector<unsigned char> pixels(160 * 120 * 3);
    platform::readShowFramebuffer(pixels.data());
    long sum = 0;
    for (unsigned char p : pixels) sum += p;
    // One pixel that isn't black is enough.
    EXPECT_GT(sum, 0) << "the loading picture should be in the show's framebuffer";
    EXPECT_EQ(demoTime, 0.0);
    EXPECT_EQ(timeline.eventCount, kEventCount);
    EXPECT_EQ(platform::currentContext(), platform::windowContext());
}

// Calls the real startMusic, not the recorder put into frameSources. The silent cases come first
// because the last one leaves the sound playing, and the globals end at -1 and true, as a whole
// show needs.
TEST_F(LoadSequence, MusicStartsOnlyForTheWholeShow) {
    sceneSelector = 3;
    startMusic();
    EXPECT_FALSE(platform::soundIsPlaying());
    sceneSelector = -1;
    musicEnabled = false;
    startMusic();
    EXPECT_FALSE(platform::soundIsPlaying());
    musicEnabled = true;
    startMusic();
    EXPECT_TRUE(platform::soundIsPlaying());
}

// A host that runs the frames itself (the browser) takes the same steps one at a
// time: the loading picture at once, then the grain, one scene per step (only the
// one the selector names), then the music; nothing runs after that.
TEST_F(LoadSequence, AcrossFramesEachStepIsOneStageOfTheSameSequence) {
    // One entry per expected loadStep call, in order.
    struct Case {
        int selector;
        std::vector<int> scenesPerStep;  // -1: the grain's step, -2: the music's
    };
    const Case cases[] = {
        {-1, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -2}},
        {4, {-1, 4, -2}},
    };
    for (const Case& c : cases) {
        sceneSelector = c.selector;
        events().clear();
        // A value other than zero, so that the 0.0 checked at the music's step must have been set
        // by this load.
        demoTime = 1.0;
        startLoading();
        EXPECT_TRUE(events().empty()) << "only the loading picture comes first";
        for (int expected : c.scenesPerStep) {
            // The log's size before the step shows how much that step alone added: nothing for the
            // grain, one entry for the music, three for a scene.
            const std::size_t before = events().size();
            ASSERT_TRUE(loadStep());
            const std::vector<Event>& list = events();
            if (expected == -2) {
                ASSERT_EQ(list.size(), before + 1);
                EXPECT_EQ(list.back().what, "music");
                EXPECT_EQ(demoTime, 0.0);
            } else if (expected == -1) {
                EXPECT_EQ(list.size(), before) << "the grain's step makes no scene";
            } else {
                ASSERT_EQ(list.size(), before + 3) << "scene " << expected << " with selector " << c.selector;
                EXPECT_EQ(list[before].scene, expected);
                EXPECT_EQ(list[before + 2].what, "afterLoad");
            }
        }
        // Asked twice to show that a finished load stays finished.
        EXPECT_FALSE(loadStep()) << "selector " << c.selector;
        EXPECT_FALSE(loadStep());
    }
    // Back to the whole show, the value the suite was set up with.
    sceneSelector = -1;
}

}  // namespace
