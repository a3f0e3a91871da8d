// A desktop program may wait: the frames run in its own loop and a dialog holds the
// caller until it is closed (see frames.h and dialog.h for the browser's way).

#include "platform/dialog.h"
#include "platform/frames.h"

namespace platform {

void runFrames(bool (*step)(), void (*finished)()) {
    while (step()) {
    }
    finished();
}

void runSteps(bool (*step)(), void (*finished)()) { runFrames(step, finished); }

void openDialog(int resourceId, const DialogItem* items, int count, const char* caption, DialogProc proc,
                void (*closed)(std::intptr_t result)) {
    closed(dialogBox(resourceId, items, count, caption, proc));
}

}  // namespace platform
