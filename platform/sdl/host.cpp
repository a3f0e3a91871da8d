// The place the program runs in (see host.h), on Linux.

#include "platform/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace platform {

// Answers questions about the program's surroundings through /proc and POSIX calls; both path
// getters return an empty string on failure.
std::string executablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    // readlink adds no terminating null, so the length it returns sets the string's end.
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string workingFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (!getcwd(buffer.data(), buffer.size())) return std::string();
    return std::string(buffer.data());
}

bool changeFolder(const char* path) { return chdir(path) == 0; }

bool isFolder(const char* path) {
    struct stat status;
    // stat follows links, so a link to a folder counts as one.
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

char folderSeparator() { return '/'; }

}  // namespace platform
