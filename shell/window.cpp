// The outer shell.
//
// Sections:
//   state
//   start-up dialog   setupDialogProc and the dialog's table
//   viewport, GL defaults
//   createWindow / destroyWindow
//   window procedure
//   stopping while loading
//   main loop

#include "shell/window.h"

#include "platform/dialog.h"
#include "platform/fatal_signal.h"
#include "platform/gl.h"
#include "platform/program_name.h"
#include "resources/setup_dialog.h"
#include "shell/frame.h"
#include "shell/frame_fit.h"
#include "shell/load.h"
#include "shell/registry.h"
#include "shell/start_up.h"

#include <cstdio>
#include <cstdlib>

// ---- state ----------------------------------------------------------------------

bool active = true;
// createWindow overwrites this with the mode really in use, and destroyWindow reads it to decide
// whether the display mode and cursor need restoring.
bool fullscreen = true;
bool musicEnabled = true;
// Picks 800x600 over 640x480 in runShow; createWindow sets it again when another window size was
// asked for.
bool highResolution = false;
// Indexed by the low byte of the key message. A key stays true until a frame has had the chance to
// see it, even if it is already up.
bool keys[256] = {};
WindowSize requestedWindowSize;

namespace {

// A press the loop has not seen yet, and a release held back until it has.
bool pressUnseen[256] = {};
// Set by a KeyUp that arrives while the press is unseen, and carried out by keysSeen.
bool releaseHeld[256] = {};

constexpr const char* kQuestionCaption = "Kestro GL";
constexpr const char* kErrorCaption = "ERROR";
constexpr const char* kShutdownCaption = "SHUTDOWN ERROR";

// A set-up step failed: the box says which, and the stderr line adds the system's
// own words for why, taken before a tear-down can overwrite them.
void errorBox(const char* text, bool tearDown = false) {
    // A copy, cut to 255 characters if longer, because destroyWindow makes further platform calls
    // before the box is shown.
    char cause[256];
    std::snprintf(cause, sizeof cause, "%s", platform::lastError());
    if (tearDown) destroyWindow();
    platform::messageBox(text, kErrorCaption, platform::BoxIcon::Exclamation, platform::BoxButtons::Ok, cause);
}

void shutdownBox(const char* text) {
    platform::messageBox(text, kShutdownCaption, platform::BoxIcon::Information, platform::BoxButtons::Ok);
}

// ---- start-up dialog ---------------------------------------------------------------

std::intptr_t setupDialogProc(platform::Dialog* dialog, unsigned message, std::uintptr_t wParam, std::intptr_t) {
    using namespace resources;
    // The defaults are music on and 640x480, so pressing OK at once gives those.
    if (message == platform::kInitDialogMessage) {
        platform::checkRadioButton(dialog, kIdMusicOn, kIdMusicOff, kIdMusicOn);
        platform::checkRadioButton(dialog, kId800x600, kId640x480, kId640x480);
        return 0;
    }
    if (message != platform::kCommandMessage) return 0;
    if (wParam == static_cast<std::uintptr_t>(kIdOk)) {
        // The buttons are read before endDialog, while the dialog is still there to ask. The
        // result 1 is what runSetupDialog reports as true.
        highResolution = !platform::isDlgButtonChecked(dialog, kId640x480);
        musicEnabled = platform::isDlgButtonChecked(dialog, kIdMusicOn);
        platform::endDialog(dialog, 1);
        return 1;
    }
    if (wParam == static_cast<std::uintptr_t>(kIdCancel)) {
        platform::endDialog(dialog, 0);
        // Cancel ends the process from inside the dialog, so runSetupDialog does not return in
        // that case.
        std::exit(0);
    }
    return 0;
}

platform::DialogItemKind itemKind(resources::ControlKind kind) {
    // There is no default label, so a compiler that checks enum switches can point out a new
    // ControlKind. The return below covers values outside the enumeration.
    switch (kind) {
        case resources::ControlKind::GroupBox: return platform::DialogItemKind::GroupBox;
        case resources::ControlKind::AutoRadioButton: return platform::DialogItemKind::RadioButton;
        case resources::ControlKind::DefPushButton: return platform::DialogItemKind::DefaultButton;
        case resources::ControlKind::PushButton: return platform::DialogItemKind::Button;
    }
    return platform::DialogItemKind::Button;
}

}  // namespace

bool runSetupDialog() {
    platform::DialogItem items[resources::kSetupDialogControlCount];
    for (int i = 0; i < resources::kSetupDialogControlCount; ++i) {
        const resources::DialogControl& control = resources::kSetupDialog[i];
        items[i] = platform::DialogItem{itemKind(control.kind), control.id, control.text, control.x, control.y,
                                        control.width, control.height, control.radioGroup};
    }
    // A negative result means that the dialog could not be shown; the caller then gets false, as
    // for any result but 1.
    const std::intptr_t result =
        platform::dialogBox(resources::kSetupDialogId, items, resources::kSetupDialogControlCount, kQuestionCaption,
                            setupDialogProc);
    if (result < 0) std::fprintf(stderr, "%s: the start-up dialog cannot be shown (no screen)\n", platform::programName());
    return result == 1;
}

// ---- viewport, GL defaults -----------------------------------------------------------

void resizeViewport(int width, int height) {
    // Avoids dividing by zero in the aspect ratio below when a window is reported with no height.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 0.1f, 100.0);
    // Leaves the modelview matrix selected and at identity, so matrix calls that follow do not
    // change the projection.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool initGraphics() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Loading makes GL calls, so createWindow gets here only once its context is current.
    loadDemo();
    return true;
}

// ---- createWindow / destroyWindow -------------------------------------------------------

bool createWindow(const char* title, int width, int height, int bits, bool fullscreenRequest) {
    // Stored first, since each failure path that calls destroyWindow depends on it.
    fullscreen = fullscreenRequest;

    if (!platform::registerWindowClass()) {
        errorBox("Failed To Register The Window Class.");
        return false;
    }

    // Another window size: the mode and the window take it, the show's picture is
    // the largest 4:3 inside it.
    int windowWidth = width;
    int windowHeight = height;
    // For a native request the display's own size is written into requestedWindowSize, and the
    // block below then treats it like any size asked for.
    if (requestedWindowSize.native &&
        !platform::displaySize(&requestedWindowSize.width, &requestedWindowSize.height)) {
        std::fprintf(stderr, "%s: the display's size cannot be read; the show plays at %dx%d\n",
                     platform::programName(), width, height);
        requestedWindowSize = WindowSize();
    }
    if (requestedWindowSize.width > 0 && requestedWindowSize.height > 0) {
        windowWidth = requestedWindowSize.width;
        windowHeight = requestedWindowSize.height;
        const FrameFit fit = fitFrame(windowWidth, windowHeight, 1);
        width = fit.pictureWidth;
        height = fit.pictureHeight;
        // Any picture other than exactly 640x480 counts as high resolution: 1440x1080 does, and so
        // does 320x240. This replaces the dialog's choice.
        highResolution = !(width == 640 && height == 480);
        platform::setWindowSize(windowWidth, windowHeight);
    }

    // The display mode takes the window's size, while the picture's size goes to the window
    // creation and viewport calls below.
    if (fullscreen && !platform::changeDisplayMode(windowWidth, windowHeight, bits)) {
        const platform::BoxAnswer answer = platform::messageBox(
            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
            kQuestionCaption, platform::BoxIcon::Exclamation, platform::BoxButtons::YesNo);
        if (answer == platform::BoxAnswer::Yes) {
            // From here on the window is an ordinary one, and destroyWindow will leave the display
            // mode and cursor alone.
            fullscreen = false;
        } else {
            platform::messageBox("Program Will Now Close.", kErrorCaption, platform::BoxIcon::Stop,
                                 platform::BoxButtons::Ok);
            // No window or context exists yet, so there is nothing to tear down.
            return false;
        }
    }

    // Paired with the call in destroyWindow, which shows the cursor again under the same flag.
    if (fullscreen) platform::showCursor(false);

    // From here on a failure tears down whatever exists. destroyWindow asks for each piece before
    // releasing it, so it can be called after any of these steps.
    if (!platform::createWindow(title, width, height, fullscreen)) {
        errorBox("Window Creation Error.", true);
        return false;
    }
    if (!platform::getDeviceContext()) {
        errorBox("Can't Create A GL Device Context.", true);
        return false;
    }
    if (!platform::choosePixelFormat()) {
        errorBox("Can't Find A Suitable PixelFormat.", true);
        return false;
    }
    if (!platform::setPixelFormat()) {
        destroyWindow();
        errorBox("Can't Set The PixelFormat.");
        return false;
    }
    setStage("creating the window's GL context");
    if (!platform::createRenderingContext()) {
        errorBox("Can't Create A GL Rendering Context.", true);
        return false;
    }
    if (!platform::makeRenderingContextCurrent()) {
        errorBox("Can't Activate The GL Rendering Context.", true);
        return false;
    }

    setStage("showing the window");
    // Shown before initGraphics, so the window is already up during the loading that initGraphics
    // starts.
    platform::showWindow();
    resizeViewport(width, height);
    if (!initGraphics()) {
        errorBox("Initialization Failed.", true);
        return false;
    }
    return true;
}

void destroyWindow() {
    // The display goes back first, so any box shown below appears in the desktop's own mode with a
    // visible cursor.
    if (fullscreen) {
        platform::restoreDisplayMode();
        platform::showCursor(true);
    }
    // Released in the reverse order of creation: context, device context, window. A failed step
    // shows its box and the rest still run.
    if (platform::hasRenderingContext()) {
        if (!platform::releaseRenderingContext()) shutdownBox("Release Of DC And RC Failed.");
        if (!platform::deleteRenderingContext()) shutdownBox("Release Rendering Context Failed.");
    }
    if (platform::hasDeviceContext() && !platform::releaseDeviceContext()) shutdownBox("Release Device Context Failed.");
    if (platform::hasWindow() && !platform::destroyPlatformWindow()) shutdownBox("Could Not Release hWnd.");
}

// ---- window procedure ------------------------------------------------------------------

std::intptr_t windowProc(const platform::Message& message) {
    switch (message.type) {
        case platform::MessageType::Activate:
            // The high word of wParam is nonzero for a minimised window: 0x00010000 makes active
            // false, 0x00000001 leaves it true. A window that has merely lost the focus keeps
            // playing.
            active = ((message.wParam >> 16) & 0xFFFF) == 0;
            return 0;
        case platform::MessageType::Close:
            // Only posts the quit; the loop in runShow ends when that message comes back to it.
            platform::postQuitMessage(0);
            return 0;
        case platform::MessageType::KeyDown: {
            // The mask keeps the index inside the 256-entry key tables.
            const std::uintptr_t key = message.wParam & 0xFF;
            keys[key] = true;
            pressUnseen[key] = true;
            // A new press cancels a release still held from an earlier one, or keysSeen would
            // clear a key that is down.
            releaseHeld[key] = false;
            return 0;
        }
        case platform::MessageType::KeyUp: {
            const std::uintptr_t key = message.wParam & 0xFF;
            // When a tap's press and release both arrive before a frame, the release waits here,
            // so the key reads as down for that one frame.
            if (pressUnseen[key]) releaseHeld[key] = true;
            else keys[key] = false;
            return 0;
        }
        case platform::MessageType::Size:
            // Width is in the low 16 bits and height in the next 16: 0x01E00280 gives 640 by 480.
            resizeViewport(static_cast<int>(message.lParam & 0xFFFF), static_cast<int>((message.lParam >> 16) & 0xFFFF));
            return 0;
        case platform::MessageType::Quit:
            return 0;
    }
    return 0;
}

// Called by runShow once each frame has had its look at keys. Held releases take effect now, and
// later ones act at once until the key is pressed again.
void keysSeen() {
    for (int key = 0; key < 256; ++key) {
        pressUnseen[key] = false;
        if (releaseHeld[key]) keys[key] = false;
        releaseHeld[key] = false;
    }
}

// ---- stopping while loading ---------------------------------------------------------------

namespace {

// Messages taken off the queue while loading that are not a stop: the main loop gets
// them first, in order. A few dozen at most arrive in the seconds loading takes.
constexpr int kHeldCapacity = 64;
platform::Message held[kHeldCapacity];
int heldCount = 0;
int heldNext = 0;

bool nextMessage(platform::Message* out) {
    // Messages held during loading are older than those still queued, so they go first; otherwise
    // a key's release could overtake its press.
    if (heldNext < heldCount) {
        *out = held[heldNext++];
        return true;
    }
    return platform::peekMessage(out);
}

bool asksToStop(const platform::Message& message) {
    return message.type == platform::MessageType::Quit || message.type == platform::MessageType::Close ||
           (message.type == platform::MessageType::KeyDown && (message.wParam & 0xFF) == kEscapeKey);
}

}  // namespace

void pollWhileLoading() {
    platform::Message message;
    // Empties the queue on each call and never runs windowProc, so keys, active and the viewport
    // stay unchanged until the main loop replays the messages.
    while (platform::peekMessage(&message)) {
        if (asksToStop(message)) {
            std::fprintf(stderr, "%s: stopped while loading\n", platform::programName());
            stopMusic();
            destroyWindow();
            // Leaves from within the loading call, so createWindow and runShow do not resume; the
            // music and window are therefore dealt with first.
            std::exit(0);
        }
        // Once 64 are held, further messages are taken off the queue and dropped, which keeps the
        // write inside the array.
        if (heldCount < kHeldCapacity) held[heldCount++] = message;
    }
}

// ---- main loop ---------------------------------------------------------------------------

int runShow() {
    const int width = highResolution ? 800 : 640;
    const int height = highResolution ? 600 : 480;
    // Set before createWindow, because that call goes through initGraphics to loadDemo.
    afterSceneLoaded = pollWhileLoading;
    if (!driverFitsMemory(0)) return 1;
    setStage("creating the window");
    // No destroyWindow is needed on failure: createWindow has already undone what it made.
    if (!createWindow("...", width, height, 32, fullscreen)) return 1;
    setStage("playing the show");

    int exitCode = 0;
    bool done = false;
    while (!done) {
        platform::Message message;
        // Waiting messages are all handled before the next frame, one per pass, so a frame sees
        // the latest key and window state.
        if (nextMessage(&message)) {
            if (message.type == platform::MessageType::Quit) {
                // Only a Quit message can set another exit code; Escape and the show's own end
                // return 0.
                exitCode = static_cast<int>(message.wParam);
                break;
            }
            windowProc(message);
            continue;
        }
        // The Escape test comes after the frame step, so a pending Escape still
        // renders one last frame, which is then not presented.
        platform::keepFatalSignalsCaught();  // the driver's compiler starts on early frames
        // While the window is minimised frameStep is not called, so the show does not advance, but
        // Escape still ends it. A false result from frameStep also ends the loop.
        if ((active && !frameStep()) || keys[kEscapeKey]) {
            done = true;
        } else {
            platform::presentFrame();
        }
        // Has to follow the Escape test, or a quick tap of Escape would be cleared before it was
        // noticed.
        keysSeen();
    }

    // Every way out of the loop comes here: the music stops before anything goes.
    stopMusic();
    destroyWindow();
    return exitCode;
}
