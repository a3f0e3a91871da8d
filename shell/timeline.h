// The show's score: when each scene is on screen, the sync events read against
// the music, and how fast each scene's clock runs.
//
// All windows are closed intervals (start <= t <= end). Events are kept in table
// order, not time order; where two overlap, the later entry wins.
#pragma once

#include "shell/score.h"

struct EventLookup {
    int number;   // 0 when no event is active
    bool isNew;   // a new entry started, or no entry is active at all
};

struct Timeline {
    SceneWindow sceneWindows[kSceneCount];
    SyncEvent events[kEventCount];
    int eventCount = 0;
    int activeScenes[kSceneCount];
    int activeCount = 0;
    int lastEventIndex = -1;
    double timeScales[kSceneCount];

    void buildTimeline();
    EventLookup lookupEvent(double t);
    // Fills activeScenes/activeCount in render order; the caller copies them.
    void activeScenesAt(double t);
};

extern Timeline timeline;
