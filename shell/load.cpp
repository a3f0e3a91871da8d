// The load sequence.

#include "shell/load.h"
#include "platform/program_name.h"

#include "assets/asset_bank.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "scenes/film_grain.h"
#include "scenes/loading_screen.h"
#include "toolkit/offscreen.h"
#include "shell/frame.h"
#include "shell/registry.h"
#include "shell/soundtrack_file.h"
#include "shell/start_up.h"
#include "shell/timeline.h"
#include "shell/window.h"

#include <cstdio>
#include <cstdlib>

void startMusic() {
    if (!FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS)) {
        std::fprintf(stderr, "%s: no sound output could be opened\n", platform::programName());
        std::exit(1);
    }
    if (sceneSelector == -1 && musicEnabled) {
        // A soundtrack that cannot be played is not an error: the show then runs
        // on demo time, in silence, and says so.
        FSOUND_SAMPLE* soundtrack = FSOUND_Sample_Load(FSOUND_FREE, kSoundtrackFile, FSOUND_NORMAL, 0);
        if (!soundtrack) {
            std::fprintf(stderr, "%s: soundtrack %s: %s, the show plays in silence\n", platform::programName(), kSoundtrackFile,
                         platform::soundLoadFailure());
        } else if (const SoundtrackFile file = inspectSoundtrack(kSoundtrackFile); !file.problem && !file.complete) {
            // It plays what it holds; past that the music is silent and holds still.
            std::fprintf(stderr, "%s: soundtrack %s: the file ends early, after %.1f s of sound; the rest of the "
                         "show plays in silence\n", platform::programName(), kSoundtrackFile, file.seconds);
        }
        FSOUND_Sample_SetMode(soundtrack, FSOUND_LOOP_OFF);
        FSOUND_PlaySound(FSOUND_FREE, soundtrack);
    }
}

void stopMusic() { platform::closeSound(); }

namespace {

// The loading picture stays on screen for the rest of loading: nothing else is
// presented until the main loop runs.
void showLoadingScreen() {
    assetBank->textureBase = 0;
    LoadingScreen screen;  // its texture stays in the bank; the object is done after one frame
    screen.load(assetBank);
    screen.afterLoad();
    double step = 0.0;
    screen.render(&step, offscreenTarget, assetBank, &frameInfo);
    platform::presentFrame();
}

}  // namespace

namespace {

// The steps in their order; the scenes' steps run k = 0..10 (those the selector
// leaves out are skipped).
enum LoadStage : int { kLoadingPicture, kFilmGrain, kFirstScene, kMusic = kFirstScene + kSceneCount, kLoaded };
int nextStage = kLoaded;

bool sceneToLoad(int k) { return sceneSelector < 0 || sceneSelector >= kSceneCount || k == sceneSelector; }

}  // namespace

bool loadAcrossFrames = false;

namespace {

void skipScenesLeftOut() {
    while (nextStage >= kFirstScene && nextStage < kMusic && !sceneToLoad(nextStage - kFirstScene)) ++nextStage;
}

}  // namespace

bool loadStepStartsMusic() {
    skipScenesLeftOut();
    return nextStage == kMusic;
}

bool loadStep() {
    skipScenesLeftOut();
    const int stage = nextStage;
    if (stage == kLoaded) return false;
    ++nextStage;
    if (stage == kLoadingPicture) {
        setStage("setting up the offscreen surface");
        setUpOffscreen(offscreenTarget);
        setStage("showing the loading screen");
        showLoadingScreen();
    } else if (stage == kFilmGrain) {
        setStage("loading the film grain");
        loadFilmGrain(assetBank);
        syncEnvelope.triggered = false;
    } else if (stage < kMusic) {
        createSceneAt(stage - kFirstScene);
    } else {
        setStage("starting the music");
        frameSources.startMusic();
        // Music position 0 and demo time 0 coincide: the clock starts right after playback.
        lastClock = frameSources.readClock();
        timeline.buildTimeline();
        demoTime = 0.0;
    }
    return true;
}

void startLoading() {
    nextStage = kLoadingPicture;
    loadStep();
}

void loadDemo() {
    startLoading();
    while (loadStep()) {
    }
}
