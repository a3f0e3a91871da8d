// What a program learns about the place it runs in: where its executable is, the
// working folder (and changing it), whether a path is a folder, and whether a stream
// goes to a terminal.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// The running executable's full path, links resolved; empty when the system does
// not say.
std::string executablePath();
// The working folder's full path; empty when it cannot be had.
std::string workingFolder();
bool changeFolder(const char* path);
bool isFolder(const char* path);
// True when the stream is a terminal (a console on Windows), not a file or a pipe.
bool isTerminal(std::FILE* stream);
// The separator the system writes between folders ('/' or '\\').
char folderSeparator();

}  // namespace platform
