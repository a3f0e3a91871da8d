// The desktop services the show calls: on Linux standing on SDL2 (sdl/), on Windows
// calling the system itself (win32/).
//
// The show was written against a desktop API: a message queue feeding a window
// procedure, message boxes, a display-mode switch, a high-resolution counter. This
// header offers those services in that shape so the shell keeps its own structure;
// nothing above this folder includes SDL or windows.h.
//
// Decisions:
// - The show draws into a framebuffer object of its own resolution bound in the
//   window context. presentFrame() blits it to the real window keeping the 4:3
//   shape (black bars) and swaps. The object keeps its content between frames, so
//   scenes that draw over the previous frame see the same picture everywhere.
// - Message boxes are always printed to stderr too. With DEMO_AUTO_ANSWER=yes|no in
//   the environment (answers.h) they are not shown at all and questions get that
//   answer, so nothing ever waits for a person in tests or on a machine without a
//   screen.
// - Keys arrive as the desktop's virtual-key codes (Escape is 27).
#pragma once

#include <cstdint>

namespace platform {

// ---- messages -------------------------------------------------------------

// The screen saver and monitor power-down never reach the show: the platform
// turns them off while the window exists.
enum class MessageType { Quit, Activate, Close, KeyDown, KeyUp, Size };

struct Message {
    MessageType type;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Takes the next message off the queue; false when none is waiting.
bool peekMessage(Message* out);
void postQuitMessage(int exitCode);

// ---- message boxes ----------------------------------------------------------

enum class BoxIcon { Exclamation, Stop, Information };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

// `cause`, when given, is added to the stderr line only (the box keeps its text).
BoxAnswer messageBox(const char* text, const char* caption, BoxIcon icon, BoxButtons buttons,
                     const char* cause = nullptr);

// ---- window and GL context, in the order the shell creates them -------------

// Starts the video subsystem; false where no window can be shown (unless only a
// hidden window is wanted, which needs no screen at all).
bool initVideo(bool hiddenOnly);

bool registerWindowClass();                        // video subsystem and GL attributes
// The system's own words for why the last of these steps failed.
const char* lastError();
bool changeDisplayMode(int width, int height, int bits);  // false: mode refused
void restoreDisplayMode();
bool createWindow(const char* title, int width, int height, bool fullscreen);
// Before createWindow: the window, or the fullscreen mode, is width x height rather
// than the show's own size; the show still draws its picture at the size createWindow
// is given and presents it scaled to fit, its 4:3 shape kept. 0 x 0: the show's size.
void setWindowSize(int width, int height);
// The display's own size (its current mode); false when it cannot be read. After
// registerWindowClass.
bool displaySize(int* width, int* height);
bool getDeviceContext();
bool choosePixelFormat();
bool setPixelFormat();
bool createRenderingContext();
bool makeRenderingContextCurrent();  // also sets up the show's framebuffer
void showWindow();                   // show, raise, keyboard focus
void showCursor(bool visible);

bool releaseRenderingContext();
bool deleteRenderingContext();
bool hasRenderingContext();
// The window's device context, released before the window goes (false: the system
// refused; it is forgotten either way). SDL has none to release.
bool hasDeviceContext();
bool releaseDeviceContext();
bool hasWindow();
bool destroyPlatformWindow();

// ---- contexts ---------------------------------------------------------------------
//
// A device/context pair names a drawing surface and a GL context on it, as the
// desktop's make-current call takes them. The offscreen surface is a second
// context on the show's window that shares textures and display lists with the
// window's context and has a framebuffer object of its own bound for good, so
// making it current is all it takes to draw offscreen.

using DeviceHandle = void*;
using ContextHandle = void*;

struct OffscreenSurface {
    DeviceHandle device;
    ContextHandle context;
    void* surface;  // the framebuffer object, for identification only
};

DeviceHandle currentDevice();
ContextHandle currentContext();
bool makeCurrent(DeviceHandle device, ContextHandle context);
// Creates the offscreen surface (colour RGBA8 and 24-bit depth) sharing with the
// current context, which is current again afterwards. False when the driver
// cannot share contexts or has no framebuffer objects.
bool createOffscreenSurface(int width, int height, OffscreenSurface* out);
// Whether the last framebuffer the platform made (the show's or the offscreen
// surface's) failed because the driver had no memory for it.
bool framebufferOutOfMemory();

// The window's context and the offscreen surface's, once created (else null).
ContextHandle windowContext();
ContextHandle offscreenContext();

// ---- capture ------------------------------------------------------------------------

// Before createWindow: keep the window hidden for good (capture renders without
// showing anything; the show's framebuffer is read back instead of presented).
void setWindowHidden(bool hidden);

// The connection to the display lost (the X server went away) ends the program
// with status 1 after one line naming the display; `beforeLastWords`, when given,
// runs first (to end a progress line). The system's own handler would print its
// text after whatever the terminal shows and end the process the same way.
void onDisplayLost(void (*beforeLastWords)());
// Reads the show's framebuffer as RGB rows, bottom row first (width x height x 3).
void readShowFramebuffer(unsigned char* rgb);

// Blits the show's framebuffer to the window and swaps (the desktop's SwapBuffers).
void presentFrame();
// The blit alone: the window's back buffer receives the letterboxed picture and
// nothing is swapped. The show's framebuffer stays bound for drawing.
void drawShowIntoWindow();

// ---- small services ----------------------------------------------------------

void setWindowTitle(const char* title);
void getCursorPos(int* x, int* y);  // screen coordinates
double readClock();                 // seconds, high-resolution counter

// The virtual-key code of an SDL key, 0 when it has none (Linux only: Windows
// delivers virtual-key codes itself).
int virtualKeyFromSdl(int sdlKeycode);

}  // namespace platform
