// The place the program runs in (see host.h), on Windows.

#include "platform/host.h"

#include <windows.h>

#include <direct.h>
#include <io.h>

namespace platform {

std::string executablePath() {
    char buffer[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path that does not fit is cut off and the returned length equals the buffer size, so that
    // case yields an empty string, not a truncated path.
    if (length == 0 || length >= sizeof buffer) return std::string();
    return std::string(buffer, length);
}

std::string workingFolder() {
    char buffer[MAX_PATH + 1];
    if (!_getcwd(buffer, sizeof buffer)) return std::string();
    return std::string(buffer);
}

bool changeFolder(const char* path) { return _chdir(path) == 0; }

bool isFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    // The invalid value has all bits set, the folder bit included, so without the first test a
    // missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

char folderSeparator() { return '\\'; }

}  // namespace platform
