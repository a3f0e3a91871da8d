// The desktop services the show calls, standing on SDL2.
//
// The show was written against a desktop API: a message queue feeding a window
// procedure, message boxes, a display-mode switch, a high-resolution counter. This
// header offers those services in that shape so the shell keeps its own structure;
// nothing above this folder includes SDL.
//
// Decisions:
// - The show draws into a framebuffer object of its own resolution bound in the
//   window context. presentFrame() blits it to the real window keeping the 4:3
//   shape (black bars) and swaps. The object keeps its content between frames, so
//   scenes that draw over the previous frame see the same picture everywhere.
// - Message boxes are always printed to stderr too. With DEMO_AUTO_ANSWER=yes|no in
//   the environment they are not shown at all and questions get that answer, so
//   nothing ever waits for a person in tests or on a machine without a screen.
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

BoxAnswer messageBox(const char* text, const char* caption, BoxIcon icon, BoxButtons buttons);

// ---- window and GL context, in the order the shell creates them -------------

bool registerWindowClass();                        // video subsystem and GL attributes
bool changeDisplayMode(int width, int height, int bits);  // false: mode refused
void restoreDisplayMode();
bool createWindow(const char* title, int width, int height, bool fullscreen);
bool getDeviceContext();
bool choosePixelFormat();
bool createRenderingContext();
bool makeRenderingContextCurrent();  // also sets up the show's framebuffer
void showWindow();                   // show, raise, keyboard focus
void showCursor(bool visible);

bool releaseRenderingContext();
bool deleteRenderingContext();
bool hasRenderingContext();
bool hasWindow();
bool destroyPlatformWindow();

// Blits the show's framebuffer to the window and swaps (the desktop's SwapBuffers).
void presentFrame();
// The blit alone: the window's back buffer receives the letterboxed picture and
// nothing is swapped. The show's framebuffer stays bound for drawing.
void drawShowIntoWindow();

// ---- small services ----------------------------------------------------------

void setWindowTitle(const char* title);
void getCursorPos(int* x, int* y);  // screen coordinates
double readClock();                 // seconds, high-resolution counter

// The virtual-key code of an SDL key, 0 when it has none.
int virtualKeyFromSdl(int sdlKeycode);

}  // namespace platform
