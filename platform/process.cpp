// The program's standard streams and last words (see process.h).

#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <time.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

#ifdef _WIN32

// win32/error_box.cpp: stderr into the held text, for a windowed program.
bool holdStderrForBox();

namespace {

bool isFolder(intptr_t handle) {
    FILE_STANDARD_INFO info = {};
    return GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(handle), FileStandardInfo, &info, sizeof info) &&
           info.Directory;
}

}  // namespace

void guardStandardStreams() {
    bool outputWasFolder = false;
    for (int fd = 0; fd <= 2; ++fd) {
        const intptr_t handle = _get_osfhandle(fd);
        bool usable = handle != -1 && handle != -2 && !isFolder(handle);
        if (fd == 1) outputWasFolder = handle != -1 && handle != -2 && !usable;
        // Wine's next handle after the folder is its server's socket, which looks
        // like a pipe.
        if (fd == 2 && usable && outputWasFolder &&
            GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_PIPE)
            usable = false;
        if (usable) continue;
        if (fd == 2 && holdStderrForBox()) continue;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
    }
}

#else

void guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

bool stderrHeldForBox() { return false; }
void showHeldErrors(int) {}

#endif

void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
    // Blocks up to 32 MB (the most glibc takes) come from the heap, not from mmap, and
    // up to 256 MB freed at its top stays there instead of going back to the system.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

double processCpuSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns units
#else
    timespec now;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

void writeErrorAndExit(const char* text, std::size_t length, int status) {
#ifdef _WIN32
    const int ignored = _write(2, text, static_cast<unsigned>(length));
    showHeldErrors(status);
#else
    const ssize_t ignored = write(2, text, length);
#endif
    (void)ignored;
    _exit(status);
}

}  // namespace platform
