// A crash is said on one line that names what the program was doing.
//
// When the code that crashed is the GL driver's (the first frames of the crashed
// thread, past the C library, lie in a driver library: a software renderer that
// ran out of memory inside its context creation, say), the program ends with
// status 1 after the line, as for any other failure of the machine's GL. Anywhere
// else the signal then takes its usual course (its status, a core dump), so a
// fault of our own stays a crash to be found. Where the system gives no way to
// tell (Windows), nothing is installed.
#pragma once

namespace platform {

// `stage` says what the program does now ("creating the window's GL context"); it
// must not allocate. The line reads "PROGRAM: the GL driver crashed (Segmentation
// fault) while STAGE" or "PROGRAM: crashed (Segmentation fault) while STAGE", with
// the name of program_name.h.
void catchFatalSignals(const char* (*stage)());

// The driver's compiler installs crash handlers of its own when it first starts
// (they print its stack and let the crash go on): this puts ours back. Called at
// each stage and now and then while the show runs; it costs a few system calls.
void keepFatalSignalsCaught();

}  // namespace platform
