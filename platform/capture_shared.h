// What both systems' capture services share (capture_io.h): the fresh names that
// outputs are written under before they are renamed over their final names, and
// reading back what a piped program said.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// "FOLDER/.STEM.part-XXXXXX.EXT" for "FOLDER/STEM.EXT": hidden, in the final name's
// folder (a rename never crosses file systems), keeping the extension, with six
// letters that differ from call to call and process to process. Opening it with
// O_EXCL, not the letters, is what keeps an existing file from being opened.
std::string freshNameFor(const std::string& finalPath, unsigned long long seed);

// The non-empty lines of a file from its start, their line ends taken off; closes it.
void readLinesAndClose(std::FILE* file, std::vector<std::string>* lines);

}  // namespace platform
