// The window, its GL context, the message queue and the small desktop services in a
// browser page (Emscripten, WebGL 2).
//
// - The canvas (#canvas) is the window. Its WebGL 2 context is the one real
//   context; our fixed-function layer (fixed_function.h) keeps the window's and the
//   offscreen target's states as two logical contexts on it, as a browser has no
//   shared contexts.
// - Keys come from the page's key events as the desktop's virtual-key codes, which
//   the browser's keyCode already is (Escape 27, letters upper case, F1 112).
// - Fullscreen is the browser's request on the canvas, made while the click or key
//   that pressed Run still counts as the user's. A browser leaves fullscreen on
//   Escape itself and need not pass the key on: leaving it while the show plays is
//   taken as that Escape. A refused request plays the show in the page.
// - Message boxes go to stderr and into the page (#message); questions take
//   DEMO_AUTO_ANSWER's answer, else the browser's confirm().
// - The main loop runs on the browser's animation frames (runFrames).
//
// Sections:
//   state
//   page hooks       the JavaScript that touches the page
//   message boxes
//   message queue    the page's events translated into window messages
//   window, context
//   framebuffer      the show's own picture and its presentation
//   frames
//   small services

#include "platform/frames.h"
#include "platform/platform.h"

#include "platform/answers.h"
#include "platform/fixed_function/fixed_function.h"
#include "platform/framebuffer.h"
#include "platform/layer_offscreen.h"
#include "platform/gl.h"
#include "platform/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// ---- state -------------------------------------------------------------------

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl = 0;
bool windowMade = false;
bool hiddenWindow = false;
bool fullscreenWanted = false;
bool fullscreenReached = false;
int showWidth = 0;
int showHeight = 0;
fixedfn::Context* windowLayer = nullptr;
fixedfn::Context* offscreenLayer = nullptr;
char lastErrorText[256] = "";
int cursorX = 0;
int cursorY = 0;

constexpr int kQueueCapacity = 64;
Message queue[kQueueCapacity];
int queueCount = 0;

void push(const Message& message) {
    if (queueCount < kQueueCapacity) queue[queueCount++] = message;
}

void setError(const char* text) { std::snprintf(lastErrorText, sizeof lastErrorText, "%s", text); }

// ---- page hooks --------------------------------------------------------------------

// clang-format off
EM_JS(void, pageShowMessage, (const char* caption, const char* text), {
    if (Module.page) Module.page.showMessage(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(int, pageConfirm, (const char* caption, const char* text), {
    return confirm(UTF8ToString(caption) + "\n\n" + UTF8ToString(text)) ? 1 : 0;
});
EM_JS(void, pageSetTitle, (const char* title), {
    if (Module.page) Module.page.setTitle(UTF8ToString(title));
});
EM_JS(void, pageSetCanvasSize, (int width, int height), {
    var canvas = document.getElementById("canvas");
    canvas.width = width;
    canvas.height = height;
});
EM_JS(void, pageShowCursor, (int visible), {
    document.getElementById("canvas").style.cursor = visible ? "" : "none";
});
EM_JS(void, pageFramePresented, (), {
    if (Module.page) Module.page.framePresented();
});
// clang-format on

}  // namespace

// ---- message boxes ---------------------------------------------------------------

BoxAnswer messageBox(const char* text, const char* caption, BoxIcon, BoxButtons buttons, const char* cause) {
    printBox(text, caption, cause);
    const AutoAnswer answer = autoAnswer();
    if (buttons == BoxButtons::Ok) {
        pageShowMessage(caption, text);
        return BoxAnswer::Ok;
    }
    if (answer != AutoAnswer::None) return answer == AutoAnswer::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    return pageConfirm(caption, text) ? BoxAnswer::Yes : BoxAnswer::No;
}

// ---- message queue ---------------------------------------------------------------

void postQuitMessage(int exitCode) { push(Message{MessageType::Quit, static_cast<std::uintptr_t>(exitCode), 0}); }

bool peekMessage(Message* out) {
    if (queueCount == 0) return false;
    *out = queue[0];
    for (int i = 1; i < queueCount; ++i) queue[i - 1] = queue[i];
    --queueCount;
    return true;
}

namespace {

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    if (!windowMade) return EM_FALSE;
    const int code = static_cast<int>(event->keyCode) & 0xFF;
    if (code == 0) return EM_FALSE;
    push(Message{type == EMSCRIPTEN_EVENT_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp,
                 static_cast<std::uintptr_t>(code), 0});
    // The page must not scroll or search while the show takes the keys; the
    // function keys and the browser's shortcuts stay the browser's.
    const bool shortcut = event->ctrlKey || event->altKey || event->metaKey;
    return shortcut || (code >= 112 && code <= 123) ? EM_FALSE : EM_TRUE;
}

EM_BOOL onMouse(int, const EmscriptenMouseEvent* event, void*) {
    cursorX = static_cast<int>(event->screenX);
    cursorY = static_cast<int>(event->screenY);
    return EM_FALSE;
}

EM_BOOL onFullscreen(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    if (event->isFullscreen) {
        fullscreenReached = true;
    } else if (fullscreenReached && windowMade) {
        // The browser took Escape to leave fullscreen: the show ends as on Escape.
        push(Message{MessageType::KeyDown, 27, 0});
        fullscreenReached = false;
    }
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // A hidden page counts as minimised, as the show's window would.
    const std::uintptr_t minimised = event->hidden ? (std::uintptr_t{1} << 16) : 0;
    push(Message{MessageType::Activate, minimised, 0});
    return EM_FALSE;
}

bool listening = false;

void listen() {
    if (listening) return;
    listening = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onMouse);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onFullscreen);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
}

}  // namespace

void onDisplayLost(void (*)()) {}  // a page has no display to lose

// ---- window, context ----------------------------------------------------------------

bool initVideo(bool) { return true; }

const char* lastError() { return lastErrorText; }

bool registerWindowClass() {
    lastErrorText[0] = '\0';
    if (!fixedfn::layerInUse()) fixedfn::useLayer();
    listen();
    return true;
}

bool changeDisplayMode(int, int, int) {
    // The browser decides, later; a refusal leaves the show in the page.
    fullscreenWanted = true;
    return true;
}

void restoreDisplayMode() {
    fullscreenWanted = false;
    if (fullscreenReached) {
        fullscreenReached = false;
        emscripten_exit_fullscreen();
    }
}

void setWindowSize(int, int) {}  // the page, or the screen in fullscreen, sets it

bool displaySize(int* width, int* height) {
    int w = 0;
    int h = 0;
    emscripten_get_screen_size(&w, &h);
    if (w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

bool createWindow(const char*, int width, int height, bool fullscreen) {
    showWidth = width;
    showHeight = height;
    pageSetCanvasSize(width, height);
    if (fullscreen && fullscreenWanted && !hiddenWindow) {
        // The canvas keeps the show's size and the browser scales it up, 4:3 kept.
        EmscriptenFullscreenStrategy strategy = {};
        strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
        strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
        strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        // Refused or deferred by the browser: the show plays in the page all the same.
        emscripten_request_fullscreen_strategy("#canvas", EM_FALSE, &strategy);
    }
    windowMade = true;
    return true;
}

bool getDeviceContext() { return windowMade; }
bool choosePixelFormat() { return windowMade; }
bool setPixelFormat() { return windowMade; }

bool createRenderingContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the window has no alpha, as the show's framebuffer
    attributes.depth = EM_FALSE;  // the show draws into its own framebuffer with depth
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    webgl = emscripten_webgl_create_context("#canvas", &attributes);
    if (webgl <= 0) {
        setError("this browser offers no WebGL 2");
        webgl = 0;
        return false;
    }
    return true;
}

namespace {

void* resolveEs(const char* name) { return emscripten_webgl_get_proc_address(name); }

}  // namespace

bool makeRenderingContextCurrent() {
    if (emscripten_webgl_make_context_current(webgl) != EMSCRIPTEN_RESULT_SUCCESS) {
        setError("the WebGL 2 context cannot be made current");
        return false;
    }
    const char* why = nullptr;
    if (!fixedfn::start(resolveEs, &why)) {
        std::snprintf(lastErrorText, sizeof lastErrorText, "WebGL 2 has no %s", why);
        return false;
    }
    if (!windowLayer) windowLayer = fixedfn::createContext();
    fixedfn::makeCurrent(windowLayer);
    if (framebuffer::setUpShow(showWidth, showHeight, &why)) return true;
    setError(why);
    return false;
}

void showWindow() {}  // the canvas is on the page already
void showCursor(bool visible) { pageShowCursor(visible ? 1 : 0); }

bool releaseRenderingContext() {
    fixedfn::stop();
    fixedfn::destroyContext(offscreenLayer);
    fixedfn::destroyContext(windowLayer);
    offscreenLayer = windowLayer = nullptr;
    return true;
}

bool deleteRenderingContext() {
    if (webgl) emscripten_webgl_destroy_context(webgl);
    webgl = 0;
    return true;
}

bool hasRenderingContext() { return webgl != 0; }
bool hasDeviceContext() { return false; }
bool releaseDeviceContext() { return true; }
bool hasWindow() { return windowMade; }

bool destroyPlatformWindow() {
    windowMade = false;
    return true;
}

// ---- framebuffer ------------------------------------------------------------------

namespace {

// The window's logical context for the duration of a scope, whatever a scene left
// current, and that one again afterwards.
class WindowContextScope {
public:
    WindowContextScope() : layer_(fixedfn::currentContext()) { fixedfn::makeCurrent(windowLayer); }
    ~WindowContextScope() { fixedfn::makeCurrent(layer_); }
    WindowContextScope(const WindowContextScope&) = delete;
    WindowContextScope& operator=(const WindowContextScope&) = delete;

private:
    fixedfn::Context* layer_;
};

void blitToCanvas() {
    int width = 0;
    int height = 0;
    emscripten_webgl_get_drawing_buffer_size(webgl, &width, &height);
    framebuffer::blitShow(width, height);
}

}  // namespace

void drawShowIntoWindow() {
    if (!webgl) return;
    WindowContextScope scope;
    blitToCanvas();
    framebuffer::bindShowForDrawing();
}

void presentFrame() {
    if (!webgl) return;
    WindowContextScope scope;
    blitToCanvas();
    // No swap: the browser shows the canvas once this animation frame returns.
    framebuffer::bindShow();
    pageFramePresented();
}

// ---- contexts -----------------------------------------------------------------------

DeviceHandle currentDevice() { return webgl ? &webgl : nullptr; }
ContextHandle currentContext() { return fixedfn::currentContext(); }

bool makeCurrent(DeviceHandle, ContextHandle target) {
    fixedfn::makeCurrent(static_cast<fixedfn::Context*>(target));
    return true;
}

bool createOffscreenSurface(int width, int height, OffscreenSurface* out) {
    return webgl && createLayerOffscreen(&webgl, width, height, &offscreenLayer, out);
}

ContextHandle windowContext() { return windowLayer; }
ContextHandle offscreenContext() { return offscreenLayer; }

// ---- capture ------------------------------------------------------------------------

void setWindowHidden(bool hidden) { hiddenWindow = hidden; }

void readShowFramebuffer(unsigned char* rgb) {
    WindowContextScope scope;
    framebuffer::readShow(rgb);
}

// ---- frames -------------------------------------------------------------------------

namespace {

bool (*frameStepper)() = nullptr;
void (*framesFinished)() = nullptr;

void animationFrame() {
    if (frameStepper()) return;
    emscripten_cancel_main_loop();
    framesFinished();
}

}  // namespace

void runFrames(bool (*step)(), void (*finished)()) {
    frameStepper = step;
    framesFinished = finished;
    // 0 frames a second: the browser's animation frames.
    emscripten_set_main_loop(animationFrame, 0, 0);
}

void runSteps(bool (*step)(), void (*finished)()) {
    runFrames(step, finished);
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
}

// ---- small services ----------------------------------------------------------------

void setWindowTitle(const char* title) { pageSetTitle(title); }

void getCursorPos(int* x, int* y) {
    *x = cursorX;
    *y = cursorY;
}

double readClock() { return emscripten_get_now() / 1000.0; }  // performance.now(): monotonic

int virtualKeyFromSdl(int) { return 0; }

namespace glext {

void* resolve(const char* name) { return fixedfn::procAddress(name); }

}  // namespace glext

}  // namespace platform

// ---- the page's own services (page.h) ------------------------------------------------

namespace platform {
namespace {

// clang-format off
EM_JS(void, pageHandOutFrame, (const unsigned char* rgb, int width, int height, const char* label), {
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext("2d");
    var image = context.createImageData(width, height);
    for (var y = 0; y < height; ++y) {
        var from = rgb + (height - 1 - y) * width * 3;
        var to = y * width * 4;
        for (var x = 0; x < width; ++x) {
            image.data[to + 4 * x] = HEAPU8[from + 3 * x];
            image.data[to + 4 * x + 1] = HEAPU8[from + 3 * x + 1];
            image.data[to + 4 * x + 2] = HEAPU8[from + 3 * x + 2];
            image.data[to + 4 * x + 3] = 255;
        }
    }
    context.putImageData(image, 0, 0);
    if (Module.page) Module.page.frameCaptured(canvas.toDataURL("image/png"), UTF8ToString(label));
});
// clang-format on

}  // namespace

void handOutFrame(const unsigned char* rgb, int width, int height, const char* label) {
    pageHandOutFrame(rgb, width, height, label);
}

void returnToPage() {
    emscripten_exit_with_live_runtime();
    __builtin_unreachable();
}

}  // namespace platform
