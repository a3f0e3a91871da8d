// The command lines of the two show programs, demo and demo-fixed: --help and
// --version, and demo-fixed's --size. Everything else the show needs is asked in
// its dialog (demo) or fixed (demo-fixed: 800x600 with music, unless --size gives
// another size); a mistake on the line is said and ends the program before any
// window opens.
#pragma once

// Reads the command line of `program` ("demo" or "demo-fixed"). Returns -1 when the
// show goes ahead (demo-fixed's --size in requestedWindowSize, window.h), else the
// exit status to end with (0 after --help or --version).
int parseShowCommandLine(const char* program, int argc, char** argv);
