// The load sequence.

#include "shell/load.h"

#include "platform/sound.h"
#include "shell/frame.h"
#include "shell/registry.h"
#include "shell/timeline.h"
#include "shell/window.h"

#include <cstdio>
#include <cstdlib>

void startMusic() {
    if (!FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS)) {
        std::fprintf(stderr, "demo: no sound output could be opened\n");
        std::exit(1);
    }
    if (sceneSelector == -1 && musicEnabled) {
        // A missing soundtrack is not an error: the show then runs on demo time.
        FSOUND_SAMPLE* soundtrack = FSOUND_Sample_Load(FSOUND_FREE, kSoundtrackFile, FSOUND_NORMAL, 0);
        FSOUND_Sample_SetMode(soundtrack, FSOUND_LOOP_OFF);
        FSOUND_PlaySound(FSOUND_FREE, soundtrack);
    }
}

void loadDemo() {
    syncEnvelope.triggered = false;
    createScenes();
    frameSources.startMusic();
    // Music position 0 and demo time 0 coincide: the clock starts right after playback.
    lastClock = frameSources.readClock();
    timeline.buildTimeline();
    demoTime = 0.0;
}
