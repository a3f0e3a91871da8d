// The timeline: built from the show's score, and its two lookups.

#include "shell/timeline.h"

// Holds the one shared copy of the score and answers, for a given time, which event is on and
// which scenes to draw. buildTimeline has to run before either lookup. Both lookups write to this
// object: one remembers the last event, the other refills the scene list.
Timeline timeline;

void Timeline::buildTimeline() {
    for (int k = 0; k < kSceneCount; ++k) {
        sceneWindows[k] = kShowSceneWindows[k];
        timeScales[k] = kShowTimeScales[k];
        activeScenes[k] = 0;
    }
    for (int i = 0; i < kEventCount; ++i) events[i] = kShowSyncEvents[i];
    eventCount = kEventCount;
    activeCount = 0;
    lastEventIndex = -1;
}

EventLookup Timeline::lookupEvent(double t) {
    int found = -1;
    for (int i = 0; i < eventCount; ++i) {
        if (events[i].start <= t && t <= events[i].end) found = i;
    }
    if (found < 0) {
        // Between events the caller re-anchors on every frame.
        return EventLookup{0, true};
    }
    // Compares table entries, not numbers, so two successive entries that both carry 9 each count
    // as new.
    const bool isNew = found != lastEventIndex;
    lastEventIndex = found;
    return EventLookup{events[found].number, isNew};
}

void Timeline::activeScenesAt(double t) {
    for (int k = 0; k < kSceneCount; ++k) activeScenes[k] = 0;
    activeCount = 0;
    for (int k = 0; k < kSceneCount; ++k) {
        if (sceneWindows[k].start <= t && t <= sceneWindows[k].end) activeScenes[activeCount++] = k;
        // Scene 9 draws beneath scene 8, and scene 4 beneath scene 3.
        if (activeScenes[0] == 8 && activeScenes[1] == 9) {
            // At 300 s the windows give 8, 9, which becomes 9, 8.
            activeScenes[0] = 9;
            activeScenes[1] = 8;
        }
        // At 110 s the list 2, 3, 4 becomes 2, 4, 3.
        if (activeCount == 3 && activeScenes[1] == 3 && activeScenes[2] == 4) {
            activeScenes[1] = 4;
            activeScenes[2] = 3;
        }
    }
}
