// The show's own framebuffer and the offscreen surface's, in GL alone: both
// backends create, present and read them the same way once their context is current.
//
// - The show draws into a framebuffer object of its own resolution (colour RGB8,
//   no alpha like the window it stands for, depth 24) that keeps its content
//   from frame to frame.
// - Presenting blits it into the window's back buffer as the largest centred 4:3
//   rectangle that fits; the rest is cleared to black.
// - The offscreen surface's framebuffer (RGBA8 + depth 24) is made in the context
//   that is current and stays bound there for good.
#pragma once

namespace platform {
namespace framebuffer {

// Makes the show's framebuffer at width x height the first time, binds it after
// that. False when the driver has no framebuffer objects or it is incomplete, with
// the reason in *why when it is given.
bool setUpShow(int width, int height, const char** why = nullptr);
// The letterboxed blit into the window's back buffer (drawable size given); the
// show's GL state comes out untouched. Leaves the window's buffer bound for drawing.
void blitShow(int drawableWidth, int drawableHeight);
// Binds the show's framebuffer for reading and drawing again.
void bindShow();
// Binds it for drawing only (after a blit that is not followed by a swap).
void bindShowForDrawing();
// RGB rows of the show's framebuffer, bottom row first.
void readShow(unsigned char* rgb);
// In the current context: a framebuffer of width x height, bound, cleared, with
// the viewport set to it. False when it cannot be made.
bool createOffscreen(int width, int height, unsigned* framebufferId);

}  // namespace framebuffer
}  // namespace platform
