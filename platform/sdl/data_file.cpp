// Opening the data pack's files (see data_file.h).

#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char* const kCannotOpen = "cannot open";
const char* const kNotARegularFile = "not a regular file";

std::FILE* openDataFile(const char* path, const char** why) {
    const char* ignored = nullptr;
    if (!why) why = &ignored;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a
    // writer; the type is then read from the descriptor itself, not from the name.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = kCannotOpen;
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        *why = kNotARegularFile;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        *why = kCannotOpen;
    }
    return file;
}

}  // namespace platform
