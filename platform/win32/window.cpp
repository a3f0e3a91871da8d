// The window, its GL context, the message queue and the small desktop services on
// Win32 and WGL.
//
// Sections:
//   state
//   message boxes
//   message queue    the window procedure turns window messages into the show's
//   window, context  creation and tear-down steps
//   presenting       the show's framebuffer into the window
//   contexts         the offscreen surface as a second context sharing lists
//   small services   title, cursor, clock, extension entry points

#include "platform/platform.h"

#include "platform/answers.h"
#include "platform/framebuffer.h"
#include "platform/gl.h"
#include "platform/process.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include <cstdint>

namespace platform {
namespace {

// ---- state -------------------------------------------------------------------

constexpr const char* kClassName = "OpenGL";

HINSTANCE instance = nullptr;
HWND window = nullptr;
HDC windowDevice = nullptr;
HGLRC context = nullptr;
HGLRC offscreen = nullptr;
bool hiddenWindow = false;
bool minimised = false;
int showWidth = 0;
int showHeight = 0;
int windowWidth = 0;  // 0: the show's size
int windowHeight = 0;

// What the window procedure saw, for peekMessage to hand out. The show takes them
// one at a time between frames, so a few suffice; a flood of key repeats loses the
// oldest repeats, never the order of what is kept.
constexpr int kQueueCapacity = 64;
Message queue[kQueueCapacity];
int queueStart = 0;
int queueCount = 0;

void push(MessageType type, std::uintptr_t wParam, std::intptr_t lParam) {
    if (queueCount == kQueueCapacity) {
        queueStart = (queueStart + 1) % kQueueCapacity;
        --queueCount;
    }
    queue[(queueStart + queueCount) % kQueueCapacity] = Message{type, wParam, lParam};
    ++queueCount;
}

bool pop(Message* out) {
    if (queueCount == 0) return false;
    *out = queue[queueStart];
    queueStart = (queueStart + 1) % kQueueCapacity;
    --queueCount;
    return true;
}

}  // namespace

// ---- message boxes ---------------------------------------------------------------

BoxAnswer messageBox(const char* text, const char* caption, BoxIcon icon, BoxButtons buttons, const char* cause) {
    const AutoAnswer answer = autoAnswer();
    // Where stderr is held for the box at the end, a box shown now is its own
    // record: the same words must not come twice.
    if (answer != AutoAnswer::None || !stderrHeldForBox()) printBox(text, caption, cause);
    if (answer != AutoAnswer::None) {
        if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
        return answer == AutoAnswer::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    }
    UINT type = MB_ICONINFORMATION;
    if (icon == BoxIcon::Exclamation) type = MB_ICONEXCLAMATION;
    if (icon == BoxIcon::Stop) type = MB_ICONSTOP;
    type |= buttons == BoxButtons::Ok ? MB_OK : MB_YESNO;
    const int pressed = MessageBoxA(nullptr, text, caption, type);
    if (pressed == 0 && stderrHeldForBox()) printBox(text, caption, cause);
    if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    return pressed == IDYES ? BoxAnswer::Yes : BoxAnswer::No;
}

// ---- message queue ---------------------------------------------------------------

namespace {

LRESULT CALLBACK showWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            push(MessageType::Activate, wParam, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The screen saver and monitor power-down must not interrupt the show.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
            break;
        case WM_CLOSE:
            // The shell posts the quit message; the window stays until it is torn down.
            push(MessageType::Close, 0, 0);
            return 0;
        case WM_KEYDOWN:
            push(MessageType::KeyDown, wParam, lParam);
            return 0;
        case WM_KEYUP:
            push(MessageType::KeyUp, wParam, lParam);
            return 0;
        case WM_SIZE:
            // Minimising and restoring come as activations with the minimised state
            // in the high word: the system's own activation does not always say it
            // (a window minimised while inactive gets none), and the show pauses on
            // that state alone.
            if (wParam == SIZE_MINIMIZED) {
                minimised = true;
                push(MessageType::Activate, std::uintptr_t{1} << 16, 0);
                return 0;
            }
            if (minimised) {
                minimised = false;
                push(MessageType::Activate, WA_ACTIVE, 0);
            }
            // The show always renders at its own resolution; presenting scales it.
            push(MessageType::Size, 0, static_cast<std::intptr_t>((showWidth & 0xFFFF) | ((showHeight & 0xFFFF) << 16)));
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

bool peekMessage(Message* out) {
    if (pop(out)) return true;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *out = Message{MessageType::Quit, static_cast<std::uintptr_t>(msg.wParam), 0};
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (pop(out)) return true;
    }
    return false;
}

// ---- window, context ----------------------------------------------------------------

namespace {

// Why the last set-up step failed, in the system's words.
char failure[256] = "";

bool failedWith(const char* why) {
    std::snprintf(failure, sizeof failure, "%s", why);
    return false;
}

bool systemFailure() {
    const DWORD code = GetLastError();
    if (code == 0) return failedWith("");
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        failure, sizeof failure, nullptr);
    if (length == 0) return failedWith("system error");
    // The system's text ends with a full stop and a line break.
    std::size_t end = std::strlen(failure);
    while (end > 0 && (failure[end - 1] == '\n' || failure[end - 1] == '\r' || failure[end - 1] == '.' ||
                       failure[end - 1] == ' '))
        --end;
    failure[end] = '\0';
    return false;
}

}  // namespace

const char* lastError() { return failure; }

bool initVideo(bool) { return true; }

bool registerWindowClass() {
    instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = showWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    failure[0] = '\0';
    // A window made earlier in the same process left the class registered.
    if (RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    return systemFailure();
}

bool changeDisplayMode(int width, int height, int bits) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void restoreDisplayMode() { ChangeDisplaySettingsA(nullptr, 0); }

void setWindowSize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
}

bool displaySize(int* width, int* height) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmPelsWidth == 0) return false;
    *width = static_cast<int>(mode.dmPelsWidth);
    *height = static_cast<int>(mode.dmPelsHeight);
    return true;
}

bool createWindow(const char* title, int width, int height, bool fullscreen) {
    showWidth = width;
    showHeight = height;
    if (windowWidth > 0 && windowHeight > 0) {
        width = windowWidth;
        height = windowHeight;
    }
    DWORD exStyle = WS_EX_APPWINDOW;
    DWORD style = WS_POPUP;
    if (!fullscreen) {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_OVERLAPPEDWINDOW;
    }
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The show draws into its own framebuffer; a window nobody sees needs no more
    // than a token size, whatever size that framebuffer has (a 4K capture).
    if (hiddenWindow) {
        width = width < 800 ? width : 800;
        height = height < 600 ? height : 600;
    }
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    window = CreateWindowExA(exStyle, kClassName, title, style, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                             nullptr, nullptr, instance, nullptr);
    return window != nullptr || systemFailure();
}

bool getDeviceContext() {
    windowDevice = GetDC(window);
    return windowDevice != nullptr || systemFailure();
}

namespace {

// The window's pixel format: RGBA, 32 colour bits, double buffered, depth 24.
const PIXELFORMATDESCRIPTOR kPixelFormat = {
    sizeof(PIXELFORMATDESCRIPTOR), 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 32,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, PFD_MAIN_PLANE, 0, 0, 0, 0};

int pixelFormat = 0;

}  // namespace

bool choosePixelFormat() {
    pixelFormat = ChoosePixelFormat(windowDevice, &kPixelFormat);
    return pixelFormat != 0 || systemFailure();
}

bool setPixelFormat() { return SetPixelFormat(windowDevice, pixelFormat, &kPixelFormat) != FALSE || systemFailure(); }

bool createRenderingContext() {
    context = wglCreateContext(windowDevice);
    return context != nullptr || systemFailure();
}

bool makeRenderingContextCurrent() {
    if (!wglMakeCurrent(windowDevice, context)) return systemFailure();
    // Follow the display's refresh where the driver lets us.
    using SwapInterval = BOOL(WINAPI*)(int);
    if (auto swapInterval = reinterpret_cast<SwapInterval>(glext::resolve("wglSwapIntervalEXT"))) swapInterval(1);
    const char* why = nullptr;
    return framebuffer::setUpShow(showWidth, showHeight, &why) || failedWith(why);
}

void showWindow() {
    if (hiddenWindow) return;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
}

void showCursor(bool visible) { ShowCursor(visible ? TRUE : FALSE); }

bool releaseRenderingContext() { return wglMakeCurrent(nullptr, nullptr) != FALSE; }

bool deleteRenderingContext() {
    const bool deleted = wglDeleteContext(context) != FALSE;
    context = nullptr;
    return deleted;
}

bool hasRenderingContext() { return context != nullptr; }
bool hasDeviceContext() { return windowDevice != nullptr; }

bool releaseDeviceContext() {
    const bool released = ReleaseDC(window, windowDevice) == 1;
    windowDevice = nullptr;
    return released;
}

bool hasWindow() { return window != nullptr; }

bool destroyPlatformWindow() {
    // A device context still held (a tear-down that skipped its release) goes too.
    if (windowDevice) ReleaseDC(window, windowDevice);
    windowDevice = nullptr;
    const bool destroyed = DestroyWindow(window) != FALSE;
    window = nullptr;
    return destroyed;
}

// ---- presenting ------------------------------------------------------------------

namespace {

// Keeps the window's context current for the duration of a scope, whatever
// context a scene left current, and restores that one afterwards.
class WindowContextScope {
public:
    WindowContextScope() : device_(wglGetCurrentDC()), context_(wglGetCurrentContext()) {
        if (context_ != context) wglMakeCurrent(windowDevice, context);
    }
    ~WindowContextScope() {
        if (context_ != context) wglMakeCurrent(device_, context_);
    }
    WindowContextScope(const WindowContextScope&) = delete;
    WindowContextScope& operator=(const WindowContextScope&) = delete;

private:
    HDC device_;
    HGLRC context_;
};

void blitToBackBuffer() {
    RECT client = {};
    GetClientRect(window, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    // A hidden window may report no area; the blit then goes to the show's size.
    if (width <= 0 || height <= 0) {
        width = showWidth;
        height = showHeight;
    }
    framebuffer::blitShow(width, height);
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
    SwapBuffers(windowDevice);
    framebuffer::bindShow();
}

void setWindowHidden(bool hidden) { hiddenWindow = hidden; }

void readShowFramebuffer(unsigned char* rgb) {
    WindowContextScope scope;
    framebuffer::readShow(rgb);
}

// A Windows display does not go away under a running program.
void onDisplayLost(void (*)()) {}

// ---- contexts -----------------------------------------------------------------------

DeviceHandle currentDevice() { return wglGetCurrentDC(); }
ContextHandle currentContext() { return wglGetCurrentContext(); }

bool makeCurrent(DeviceHandle device, ContextHandle target) {
    return wglMakeCurrent(static_cast<HDC>(device), static_cast<HGLRC>(target)) != FALSE;
}

bool createOffscreenSurface(int width, int height, OffscreenSurface* out) {
    HDC device = wglGetCurrentDC();
    HGLRC shareWith = wglGetCurrentContext();
    if (!device || !shareWith) return false;
    // Sharing is set up before the new context holds any object of its own.
    HGLRC created = wglCreateContext(device);
    if (!created) return false;
    if (!wglShareLists(shareWith, created) || !wglMakeCurrent(device, created)) {
        wglMakeCurrent(device, shareWith);
        wglDeleteContext(created);
        return false;
    }
    unsigned framebufferId = 0;
    const bool complete = framebuffer::createOffscreen(width, height, &framebufferId);
    wglMakeCurrent(device, shareWith);
    if (!complete) {
        wglDeleteContext(created);
        return false;
    }
    offscreen = created;
    out->device = device;
    out->context = offscreen;
    out->surface = reinterpret_cast<void*>(static_cast<std::uintptr_t>(framebufferId));
    return true;
}

ContextHandle windowContext() { return context; }
ContextHandle offscreenContext() { return offscreen; }

// ---- small services ----------------------------------------------------------------

void setWindowTitle(const char* title) {
    if (window) SetWindowTextA(window, title);
}

void getCursorPos(int* x, int* y) {
    POINT point = {0, 0};
    GetCursorPos(&point);
    *x = point.x;
    *y = point.y;
}

double readClock() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

namespace glext {

void* resolve(const char* name) {
    // Drivers answer unknown names with null and, some of them, with small
    // integers; OpenGL 1.1's own functions come from opengl32 itself.
    PROC entry = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(entry);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        static HMODULE system = GetModuleHandleA("opengl32.dll");
        entry = system ? GetProcAddress(system, name) : nullptr;
    }
    return reinterpret_cast<void*>(entry);
}

}  // namespace glext

}  // namespace platform
