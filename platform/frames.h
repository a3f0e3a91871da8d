// Who runs the frames: natively the program's own loop; in a browser the page's
// animation frames, between which the program must hand control back (it cannot
// wait in a loop of its own without freezing the page).
#pragma once

namespace platform {

// Runs step once a frame until it returns false, then finished. Natively this is a
// plain loop and returns after finished; in a browser it returns at once and the
// steps follow, one on each animation frame.
void runFrames(bool (*step)(), void (*finished)());

// The same for work nobody watches frame by frame (a capture): in a browser the steps
// run on timeouts rather than animation frames, which a page not being shown (a
// headless browser dumping its DOM, a tab in the background) gets few or none of.
void runSteps(bool (*step)(), void (*finished)());

}  // namespace platform
