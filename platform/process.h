// What a program asks of the system about itself before and after everything else:
// its standard streams, its allocator, the CPU time it has used and its last words.
#pragma once

#include <cstddef>

namespace platform {

// A program started with descriptor 0, 1 or 2 closed would hand that number to the
// next file it opens, and its messages would land in that file. Each closed one is
// opened on the null device first. On Windows a folder in its place counts as
// closed: Wine puts its own handles into closed descriptors (the working folder,
// then its server's socket, where a message would break Wine's protocol and lose the
// exit status). A windowed program without stderr holds what it says there for
// one box at its end (error_box.h).
void guardStandardStreams();

// Windows: true when stderr is held for that box. False elsewhere.
bool stderrHeldForBox();
// Windows: shows the held text in its box when `status` is a failure, once; the
// program's every exit comes here. Nothing elsewhere.
void showHeldErrors(int status);

// The GL driver allocates and frees large blocks on every draw; with the C library's
// default thresholds each such block is fresh memory from the system, page-faulted in
// again and again. Raised thresholds keep freed memory for reuse (some megabytes more
// held at the peak). Where the C library has no such knobs this does nothing.
void keepFreedMemoryForReuse();

// CPU seconds the whole process has used so far, every thread counted (the GL
// driver rasterises on threads of its own): a speed measure that holds on a
// machine whose other load makes the wall clock noise.
double processCpuSeconds();

// Writes `length` bytes to stderr and ends the process at once with `status`: no
// destructors, exit handlers or buffered output run. Safe in a signal handler and
// inside a failed allocation (it allocates nothing; where stderr is held for a box,
// that box is tried first).
[[noreturn]] void writeErrorAndExit(const char* text, std::size_t length, int status);

}  // namespace platform
