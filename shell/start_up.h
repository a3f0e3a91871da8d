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
//   draws instead of going back to the system (process.h).
#pragma once

// Guards the standard streams and installs the out-of-memory handler; `name`
// ("demo", "demo-fixed", "demo-capture") starts every message the program writes.
void startProgram(const char* name);

// What the program is doing now, for the out-of-memory line ("creating scene 5, glow
// reef"). The text must outlive the stage (a literal or a static buffer).
void setStage(const char* stage);
const char* currentStage();
