// `demo` in a browser page. The page cannot be held up: the start-up dialog is its
// own form, and the load sequence and the show run in steps on its animation frames
// (load.h, window.h), so the loading picture shows while the scenes load.
//
// With --capture SECONDS [--fps N] [--scene K] (the page's ?capture=SECONDS&fps=N&scene=K)
// it renders as demo-capture does instead: no dialog, frame n at n / fps seconds, the
// music's position following that clock, and the frame at that moment handed to the
// page as a PNG.

#include "platform/frames.h"
#include "platform/platform.h"
#include "platform/web/page.h"
#include "shell/data_folder.h"
#include "shell/fixed_clock.h"
#include "shell/frame.h"
#include "shell/load.h"
#include "shell/registry.h"
#include "shell/start_up.h"
#include "shell/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void end(int status) { std::exit(status); }

// ---- the show -------------------------------------------------------------------

void showOver() { end(finishShow()); }

// The browser decodes the soundtrack while the show loads; the step that starts the
// music waits for it (a few seconds at most), so the music is heard from its start.
constexpr double kLongestWaitForTheSoundtrack = 10.0;
double waitForTheSoundtrackUntil = 0.0;

bool showWhenTheSoundtrackIsReady() {
    if (loadStepStartsMusic() && platform::soundtrackDecoding() && platform::readClock() < waitForTheSoundtrackUntil)
        return true;
    return showStep();
}

void dialogClosed(bool run) {
    if (!run) end(1);
    // Still inside the click or key that pressed Run: the only time a page may open
    // its sound output (which the show opens with music off too).
    platform::openSoundOutput(musicEnabled && sceneSelector == -1 ? kSoundtrackFile : nullptr);
    waitForTheSoundtrackUntil = platform::readClock() + kLongestWaitForTheSoundtrack;
    loadAcrossFrames = true;
    int status = 0;
    if (!startShow(&status)) end(status);
    platform::runFrames(showWhenTheSoundtrackIsReady, showOver);
}

// ---- capture ---------------------------------------------------------------------

struct Capture {
    double moment = -1.0;
    int fps = 30;
    int scene = -1;
    long frame = 0;
    long target = 0;
};

Capture capture;

bool captureStep() {
    if (loadStep()) return true;
    // As many fixed steps as fit in a few frames' time, so the page stays responsive;
    // only the last frame is read back.
    const double start = platform::readClock();
    while (capture.frame < capture.target && platform::readClock() - start < 0.05) {
        ++capture.frame;
        fixedClockTime = static_cast<double>(capture.frame) / capture.fps;
        if (!frameStep()) capture.target = capture.frame;  // the show ended first
    }
    if (capture.frame < capture.target) {
        platform::presentFrame();
        return true;
    }
    const int width = highResolution ? 800 : 640;
    const int height = highResolution ? 600 : 480;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    platform::readShowFramebuffer(rgb.data());
    platform::presentFrame();
    char label[96];
    std::snprintf(label, sizeof label, "frame %ld at %.3f s, %d fps, scene %d", capture.frame, fixedClockTime, capture.fps,
                  capture.scene);
    platform::handOutFrame(rgb.data(), width, height, label);
    return false;
}

void captureOver() { end(finishShow()); }

void startCapture() {
    sceneSelector = capture.scene;
    musicEnabled = true;
    fullscreen = false;
    highResolution = true;  // 800x600, demo-capture's own size
    sceneHygieneChecks = true;
    frameSources = fixedClockSources();
    fixedClockTime = 0.0;
    // The frame demo-capture writes for a moment: the first at or after it.
    capture.target = std::max(1L, static_cast<long>(std::ceil(capture.moment * capture.fps - 1e-6)));
    loadAcrossFrames = true;
    int status = 0;
    if (!startShow(&status)) end(status);
    platform::runSteps(captureStep, captureOver);
}

bool parseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i += 2) {
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        char* rest = nullptr;
        if (std::strcmp(argv[i], "--capture") == 0) {
            capture.moment = std::strtod(value, &rest);
            if (!(capture.moment >= 0.0)) rest = nullptr;  // negative or not a number
        } else if (std::strcmp(argv[i], "--fps") == 0) capture.fps = static_cast<int>(std::strtol(value, &rest, 10));
        else if (std::strcmp(argv[i], "--scene") == 0) capture.scene = static_cast<int>(std::strtol(value, &rest, 10));
        if (!rest || rest == value || *rest != '\0') {
            std::fprintf(stderr, "demo: '%s %s' is not understood (capture=SECONDS, fps=1..1000, scene=0..%d)\n",
                         argv[i], value, kSceneCount - 1);
            return false;
        }
    }
    if (capture.fps < 1 || capture.fps > 1000 || capture.scene < -1 || capture.scene >= kSceneCount) {
        std::fprintf(stderr, "demo: fps must be 1 to 1000 and scene 0 to %d\n", kSceneCount - 1);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    startProgram("demo");
    if (!parseArguments(argc, argv)) end(2);
    if (!enterDataFolder() && !dataFolderReady("demo")) end(1);
    if (capture.moment >= 0.0) startCapture();
    else openSetupDialog(dialogClosed);
    platform::returnToPage();
}
