// The window, its GL context, the message queue and the small desktop services on SDL2.
//
// Sections:
//   message boxes
//   key codes        SDL keys to the desktop's virtual-key codes
//   message queue    SDL events translated into window messages
//   window, context  creation and tear-down steps
//   framebuffer      the show's own picture and its presentation
//   small services   title, cursor, clock

#include "platform/platform.h"

#include "platform/answers.h"
#include "platform/fixed_function/fixed_function.h"
#include "platform/framebuffer.h"
#include "platform/layer_offscreen.h"
#include "platform/gl.h"
#include "platform/process.h"
#include "platform/program_name.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// ---- state -------------------------------------------------------------------

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
bool hiddenWindow = false;
SDL_GLContext offscreen = nullptr;
bool displayModeFound = false;
SDL_DisplayMode fullscreenMode;
int showWidth = 0;
int showHeight = 0;
int windowWidth = 0;  // 0: the show's size
int windowHeight = 0;

// DEMO_GL=gles3: an OpenGL ES 3.0 context, drawn into through our own fixed-function
// layer, which keeps the window's and the offscreen target's states as contexts of
// its own on the one real context (as a browser will have it).
bool gles = false;
fixedfn::Context* windowLayer = nullptr;
fixedfn::Context* offscreenLayer = nullptr;

// False, saying why through SDL's error, for a value that is neither choice.
bool chooseGl() {
    const char* wanted = std::getenv("DEMO_GL");
    if (!wanted || !*wanted || std::strcmp(wanted, "gl") == 0) return true;
    if (std::strcmp(wanted, "gles3") != 0) {
        SDL_SetError("DEMO_GL is '%s': 'gl' (the system's OpenGL) or 'gles3' (OpenGL ES 3 through the layer)", wanted);
        return false;
    }
    if (!gles) fixedfn::useLayer();
    gles = true;
    return true;
}

// Messages posted by the show itself (the quit message); small and fixed.
constexpr int kPostedCapacity = 8;
Message posted[kPostedCapacity];
int postedCount = 0;

}  // namespace

// ---- message boxes ---------------------------------------------------------------

namespace {

// A box waits in a loop of its own, which sees no quit request: while it is up,
// SIGTERM and Ctrl-C end the program at once, with status 0 as they do in the
// show. A signal that was ignored (a job in the background) stays ignored.
char stoppedLine[96];
std::size_t stoppedLength = 0;

void stopWhileAsking(int) { writeErrorAndExit(stoppedLine, stoppedLength, 0); }

bool showBoxUntilAnswered(const SDL_MessageBoxData& data, int* pressed) {
    const int length = std::snprintf(stoppedLine, sizeof stoppedLine, "%s: stopped while a question was asked\n",
                                     programName());
    stoppedLength = length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), sizeof stoppedLine - 1);
    constexpr int kStops[] = {SIGTERM, SIGINT};
    struct sigaction before[2];
    for (int i = 0; i < 2; ++i) {
        sigaction(kStops[i], nullptr, &before[i]);
        if (before[i].sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = stopWhileAsking;
        sigemptyset(&action.sa_mask);
        sigaction(kStops[i], &action, nullptr);
    }
    const bool shown = SDL_ShowMessageBox(&data, pressed) == 0;
    for (int i = 0; i < 2; ++i) sigaction(kStops[i], &before[i], nullptr);
    return shown;
}

}  // namespace

BoxAnswer messageBox(const char* text, const char* caption, BoxIcon icon, BoxButtons buttons, const char* cause) {
    printBox(text, caption, cause);
    const AutoAnswer answer = autoAnswer();
    if (answer != AutoAnswer::None) {
        if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
        return answer == AutoAnswer::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    }

    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == BoxIcon::Exclamation) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == BoxIcon::Stop) flags = SDL_MESSAGEBOX_ERROR;

    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    SDL_MessageBoxData data = {};
    data.flags = flags;
    data.window = nullptr;
    data.title = caption;
    data.message = text;
    if (buttons == BoxButtons::Ok) {
        data.numbuttons = 1;
        data.buttons = okButton;
    } else {
        data.numbuttons = 2;
        data.buttons = yesNoButtons;
    }
    int pressed = 0;
    const bool shown = showBoxUntilAnswered(data, &pressed);
    if (!shown) {
        // Nobody can be asked: decline, the cautious answer.
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::No;
    }
    if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    return pressed == 1 ? BoxAnswer::Yes : BoxAnswer::No;
}

// ---- key codes ---------------------------------------------------------------------

namespace {

struct KeyRow {
    SDL_Keycode sdl;
    int virtualKey;
};

// Keys whose virtual-key code is not simply their ASCII upper-case letter or digit.
constexpr KeyRow kKeyTable[] = {
    {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},        {SDLK_RETURN, 13},    {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},     {SDLK_RSHIFT, 16},    {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},       {SDLK_RALT, 18},      {SDLK_PAUSE, 19},     {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},     {SDLK_SPACE, 32},     {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},        {SDLK_HOME, 36},      {SDLK_LEFT, 37},      {SDLK_UP, 38},
    {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},      {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},     {SDLK_KP_0, 96},      {SDLK_KP_1, 97},      {SDLK_KP_2, 98},
    {SDLK_KP_3, 99},       {SDLK_KP_4, 100},     {SDLK_KP_5, 101},     {SDLK_KP_6, 102},
    {SDLK_KP_7, 103},      {SDLK_KP_8, 104},     {SDLK_KP_9, 105},     {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},   {SDLK_KP_MINUS, 109}, {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111},
    {SDLK_F1, 112},        {SDLK_F2, 113},       {SDLK_F3, 114},       {SDLK_F4, 115},
    {SDLK_F5, 116},        {SDLK_F6, 117},       {SDLK_F7, 118},       {SDLK_F8, 119},
    {SDLK_F9, 120},        {SDLK_F10, 121},      {SDLK_F11, 122},      {SDLK_F12, 123},
    {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},
};

}  // namespace

int virtualKeyFromSdl(int sdlKeycode) {
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return 'A' + (sdlKeycode - SDLK_a);
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return '0' + (sdlKeycode - SDLK_0);
    for (const KeyRow& row : kKeyTable) {
        if (row.sdl == sdlKeycode) return row.virtualKey;
    }
    return 0;
}

// ---- message queue ---------------------------------------------------------------

void postQuitMessage(int exitCode) {
    if (postedCount < kPostedCapacity) {
        posted[postedCount++] = Message{MessageType::Quit, static_cast<std::uintptr_t>(exitCode), 0};
    }
}

namespace {

std::uintptr_t activateParam(bool minimised) {
    // High word: minimised state, as the desktop reports it.
    return minimised ? (std::uintptr_t{1} << 16) : 0;
}

bool windowMinimised() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

// Translates one SDL event; false for events the show has no message for.
bool translate(const SDL_Event& event, Message* out) {
    switch (event.type) {
        case SDL_QUIT:
            *out = Message{MessageType::Close, 0, 0};
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = virtualKeyFromSdl(event.key.keysym.sym);
            if (vk == 0) return false;
            *out = Message{event.type == SDL_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp,
                           static_cast<std::uintptr_t>(vk), 0};
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    *out = Message{MessageType::Close, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    *out = Message{MessageType::Activate, activateParam(true), 0};
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    *out = Message{MessageType::Activate, activateParam(false), 0};
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    *out = Message{MessageType::Activate, activateParam(windowMinimised()), 0};
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The show always renders at its own resolution; the blit does the rest.
                    *out = Message{MessageType::Size, 0,
                                   static_cast<std::intptr_t>((showWidth & 0xFFFF) | ((showHeight & 0xFFFF) << 16))};
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace

bool peekMessage(Message* out) {
    if (postedCount > 0) {
        *out = posted[0];
        for (int i = 1; i < postedCount; ++i) posted[i - 1] = posted[i];
        --postedCount;
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (translate(event, out)) return true;
    }
    return false;
}

// ---- the display lost ---------------------------------------------------------------

namespace {

void (*displayLostHook)() = nullptr;

// Xlib's own handler prints two lines after whatever the terminal shows (a progress
// line) and exits; this one says it on one line of its own, then exits the same way
// (exit handlers run: capture removes what it had not finished).
int displayLost(void*) {
    if (displayLostHook) displayLostHook();
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: the connection to the display %s was lost\n", programName(), display ? display : "");
    std::exit(1);
}

// SDL loads the X library itself; its handler is set through the loaded copy, so the
// program needs no X library of its own to link.
void catchDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(displayLost);
    dlclose(x11);
}

}  // namespace

void onDisplayLost(void (*beforeLastWords)()) { displayLostHook = beforeLastWords; }

// ---- window, context ----------------------------------------------------------------

bool initVideo(bool hiddenOnly) {
    const bool noScreen = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    // A hidden window needs no screen: render without probing for one.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (noScreen && !driverChosen) {
        if (!hiddenOnly) {
            SDL_SetError("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    catchDisplayLoss();
    // Without a screen SDL falls back to drawing nowhere; a window meant to be seen
    // must not appear to work there.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!hiddenOnly && driver && std::strcmp(driver, "offscreen") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = std::getenv("DISPLAY");
        if (display) SDL_SetError("the display '%s' cannot be opened", display);
        else SDL_SetError("no screen to show a window on");
        return false;
    }
    return true;
}

const char* lastError() { return SDL_GetError(); }

namespace {

void setGlAttributes() {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

bool registerWindowClass() {
    SDL_SetMainReady();
    SDL_ClearError();  // what lastError says is this step's, or nothing
    if (!chooseGl() || !initVideo(hiddenWindow)) return false;
    // The screen saver and monitor power-down must not interrupt the show.
    SDL_DisableScreenSaver();
    setGlAttributes();
    return true;
}

bool changeDisplayMode(int width, int height, int bits) {
    displayModeFound = false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        // A 32-bit request is served by 24-bit colour modes as well (padding byte).
        const int modeBits = SDL_BITSPERPIXEL(mode.format);
        const bool bitsOk = bits >= 24 ? modeBits >= 24 : modeBits == bits;
        if (mode.w == width && mode.h == height && bitsOk) {
            fullscreenMode = mode;
            displayModeFound = true;
            return true;
        }
    }
    return false;
}

void restoreDisplayMode() {
    if (window) SDL_SetWindowFullscreen(window, 0);
}

void setWindowSize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
}

bool displaySize(int* width, int* height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool createWindow(const char* title, int width, int height, bool fullscreen) {
    SDL_ClearError();
    showWidth = width;
    showHeight = height;
    if (windowWidth > 0 && windowHeight > 0) {
        width = windowWidth;
        height = windowHeight;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    flags |= fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
    // The show draws into its own framebuffer; a window nobody sees needs no more
    // than a token size, whatever size that framebuffer has (a 4K capture).
    if (hiddenWindow) {
        width = std::min(width, 800);
        height = std::min(height, 600);
    }
    window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    // A hidden window needs no screen: where the display cannot give it GL (an X
    // server without GLX), draw offscreen instead, as without a display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window && hiddenWindow && !(driver && std::strcmp(driver, "offscreen") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            setGlAttributes();
            window = SDL_CreateWindow(title, 0, 0, width, height, flags);
        }
    }
    if (!window) return false;
    if (fullscreen && displayModeFound) SDL_SetWindowDisplayMode(window, &fullscreenMode);
    return true;
}

bool getDeviceContext() {
    // SDL draws through the window itself; there is no separate handle to fail.
    return window != nullptr;
}

bool choosePixelFormat() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
}

bool setPixelFormat() {
    // SDL sets the format with the window; the attributes were given before it.
    return window != nullptr;
}

bool createRenderingContext() {
    SDL_ClearError();
    context = SDL_GL_CreateContext(window);
    return context != nullptr;
}

bool makeRenderingContextCurrent() {
    SDL_ClearError();
    if (SDL_GL_MakeCurrent(window, context) != 0) return false;
    SDL_GL_SetSwapInterval(1);  // follow the display's refresh where the system allows
    const char* why = nullptr;
    if (gles) {
        if (!fixedfn::start(SDL_GL_GetProcAddress, &why)) {
            SDL_SetError("the OpenGL ES context has no %s", why);
            return false;
        }
        if (!windowLayer) windowLayer = fixedfn::createContext();
        fixedfn::makeCurrent(windowLayer);
    }
    if (framebuffer::setUpShow(showWidth, showHeight, &why)) return true;
    SDL_SetError("%s", why);
    return false;
}

void showWindow() {
    if (hiddenWindow) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

void showCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool releaseRenderingContext() {
    if (gles) {
        fixedfn::stop();
        fixedfn::destroyContext(offscreenLayer);
        fixedfn::destroyContext(windowLayer);
        offscreenLayer = windowLayer = nullptr;
    }
    return SDL_GL_MakeCurrent(window, nullptr) == 0;
}

bool deleteRenderingContext() {
    SDL_GL_DeleteContext(context);
    context = nullptr;
    return true;
}

bool hasRenderingContext() { return context != nullptr; }
bool hasDeviceContext() { return false; }
bool releaseDeviceContext() { return true; }
bool hasWindow() { return window != nullptr; }

bool destroyPlatformWindow() {
    SDL_DestroyWindow(window);
    window = nullptr;
    return true;
}

// ---- framebuffer ------------------------------------------------------------------

namespace {

// Keeps the window's context current for the duration of a scope, whatever
// context a scene left current, and restores that one afterwards.
class WindowContextScope {
public:
    WindowContextScope() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {
        if (gles) {
            layer_ = fixedfn::currentContext();
            fixedfn::makeCurrent(windowLayer);
        } else if (context_ != context) {
            SDL_GL_MakeCurrent(window, context);
        }
    }
    ~WindowContextScope() {
        if (gles) fixedfn::makeCurrent(layer_);
        else if (context_ != context) SDL_GL_MakeCurrent(window_, context_);
    }
    WindowContextScope(const WindowContextScope&) = delete;
    WindowContextScope& operator=(const WindowContextScope&) = delete;

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    fixedfn::Context* layer_ = nullptr;
};

void blitToBackBuffer() {
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    framebuffer::blitShow(drawableWidth, drawableHeight);
}

}  // namespace

void drawShowIntoWindow() {
    if (!window || !context) return;
    WindowContextScope scope;
    blitToBackBuffer();
    framebuffer::bindShowForDrawing();
}

void presentFrame() {
    if (!window || !context) return;
    WindowContextScope scope;
    blitToBackBuffer();
    SDL_GL_SwapWindow(window);
    framebuffer::bindShow();
}

// ---- contexts -----------------------------------------------------------------------

DeviceHandle currentDevice() { return SDL_GL_GetCurrentWindow(); }
ContextHandle currentContext() { return gles ? fixedfn::currentContext() : SDL_GL_GetCurrentContext(); }

bool makeCurrent(DeviceHandle device, ContextHandle target) {
    if (gles) {
        fixedfn::makeCurrent(static_cast<fixedfn::Context*>(target));
        return true;
    }
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(device), static_cast<SDL_GLContext>(target)) == 0;
}

bool createOffscreenSurface(int width, int height, OffscreenSurface* out) {
    if (gles) return createLayerOffscreen(SDL_GL_GetCurrentWindow(), width, height, &offscreenLayer, out);
    SDL_Window* device = SDL_GL_GetCurrentWindow();
    SDL_GLContext shareWith = SDL_GL_GetCurrentContext();
    if (!device || !shareWith) return false;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    offscreen = SDL_GL_CreateContext(device);  // becomes current
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!offscreen) {
        SDL_GL_MakeCurrent(device, shareWith);
        return false;
    }
    unsigned framebufferId = 0;
    const bool complete = framebuffer::createOffscreen(width, height, &framebufferId);
    SDL_GL_MakeCurrent(device, shareWith);
    if (!complete) {
        SDL_GL_DeleteContext(offscreen);
        offscreen = nullptr;
        return false;
    }
    out->device = device;
    out->context = offscreen;
    out->surface = reinterpret_cast<void*>(static_cast<std::uintptr_t>(framebufferId));
    return true;
}

ContextHandle windowContext() { return gles ? static_cast<ContextHandle>(windowLayer) : context; }
ContextHandle offscreenContext() { return gles ? static_cast<ContextHandle>(offscreenLayer) : offscreen; }

// ---- capture ------------------------------------------------------------------------

void setWindowHidden(bool hidden) { hiddenWindow = hidden; }

void readShowFramebuffer(unsigned char* rgb) {
    WindowContextScope scope;
    framebuffer::readShow(rgb);
}

// ---- small services ----------------------------------------------------------------

void setWindowTitle(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

void getCursorPos(int* x, int* y) {
    *x = 0;
    *y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(x, y);
}

double readClock() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

namespace glext {

void* resolve(const char* name) { return gles ? fixedfn::procAddress(name) : SDL_GL_GetProcAddress(name); }

}  // namespace glext

}  // namespace platform
