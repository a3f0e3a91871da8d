// Where the programs find the data pack.
//
// The show reads textures/ and meshes/ relative to its working folder. A folder
// holds the pack when it has both. The programs look, in this order, in:
//   1. the working folder, as the show was designed to run;
//   2. the installed data folder, share/games/tidewater beside the installation's
//      games/ folder, found from the executable's own place, so that /usr, an
//      unpacked archive and a scratch install (dpkg -x) all work;
//   3. beside the executable: its own folder (the Windows zip's layout) and data/ in
//      it (the build tree's).
// The first that holds the pack becomes the working folder; paths from the command
// line are then taken from where the user stood (userPath). When none holds it, one
// line names the folders tried.
//
// A working folder with textures/ and meshes/ is used even when a file in them is
// missing or damaged: that file is then named, as the show does, instead of another
// pack playing.
#pragma once

#include <string>
#include <vector>

// The folders to try, in order and each once, for a program in `executable` started
// in `working`; `separator` is the system's ('\\' also splits on Windows).
std::vector<std::string> dataFolderCandidates(const std::string& working, const std::string& executable,
                                              char separator);

// Looks for the pack and makes its folder the working folder. False when no folder
// holds it (nothing is changed then).
bool enterDataFolder();
// After enterDataFolder: true when the pack was found, else says so in one line that
// names the folders tried, and returns false.
bool dataFolderReady(const char* program);
// A path given on the command line, as it must be written after the working folder
// changed: relative paths are taken from the folder the program was started in.
std::string userPath(const std::string& path);
