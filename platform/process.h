// What a program asks of the system about itself before and after everything else:
// its standard streams and its last words.
#pragma once

#include <cstddef>

namespace platform {

// A program started with descriptor 0, 1 or 2 closed would hand that number to the
// next file it opens, and its messages would land in that file. Each closed one is
// opened on the null device first.
void guardStandardStreams();

// Writes `length` bytes to stderr and ends the process at once with `status`: no
// destructors, exit handlers or buffered output run. Safe in a signal handler and
// inside a failed allocation (it allocates nothing).
[[noreturn]] void writeErrorAndExit(const char* text, std::size_t length, int status);

}  // namespace platform
