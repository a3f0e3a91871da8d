// Who runs the frames: natively the program's own loop; in a browser the page's
// animation frames, between which the program must hand control back (it cannot
// wait in a loop of its own without freezing the page).
#pragma once

namespace platform {

// Runs step once a frame until it returns false, then finished. Natively this is a
// plain loop and returns after finished; in a browser it returns at once and the
// steps follow, one on each animation frame.
void runFrames(bool (*step)(), void (*finished)());

}  // namespace platform
