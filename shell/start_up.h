// What each of the three programs does before anything else.
//
// - Standard streams: a program started with descriptor 0, 1 or 2 closed would hand
//   that number to the next file it opens, and its messages would land in that file
//   (frames.txt filling with progress lines) or in the X connection. Each closed one
//   is opened on /dev/null first.
// - Memory: when an allocation fails the program ends with status 1 and one line
//   saying that memory ran out and in which stage (creating or loading which scene,
//   rendering), instead of aborting on an exception nobody catches. The stage is
//   set by the shell as it goes. Memory the GL driver frees is kept for its next
//   draws instead of going back to the system (process.h). Under an address-space
//   limit the driver's threads share the allocator's arenas (driver_memory.h).
// - Crashes: one line names the stage; a crash inside the GL driver then ends with
//   status 1 (fatal_signal.h).
#pragma once

#include <cstdint>

// Guards the standard streams and installs the out-of-memory handler; `name`
// ("demo", "demo-fixed", "demo-capture") starts every message the program writes.
void startProgram(const char* name);

// Under an address-space limit (ulimit -v) that the GL driver cannot live within
// (platform/driver_memory.h), together with `pictureBytes` for the picture (the
// show's framebuffer in the driver, and what the program holds of its frames),
// says so on one line and returns false; called before anything touches GL.
bool driverFitsMemory(std::uint64_t pictureBytes);

// What the program is doing now, for the out-of-memory line ("creating scene 5, glow
// reef"). The text must outlive the stage (a literal or a static buffer).
void setStage(const char* stage);
const char* currentStage();
