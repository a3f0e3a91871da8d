// The program's standard streams and last words (see process.h).

#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

void guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
#ifdef _WIN32
        if (_get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2) continue;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
#else
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
#endif
    }
}

void writeErrorAndExit(const char* text, std::size_t length, int status) {
#ifdef _WIN32
    const int ignored = _write(2, text, static_cast<unsigned>(length));
#else
    const ssize_t ignored = write(2, text, length);
#endif
    (void)ignored;
    _exit(status);
}

}  // namespace platform
