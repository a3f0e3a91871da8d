// demo-capture's system services on POSIX (see capture_io.h).

#include "platform/capture_io.h"

#include "platform/capture_shared.h"

#include <png.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives the capture program its POSIX services: stop signals, file facts, files written under a
// fresh name and then renamed, a lock file, PNG output and a child process fed through a pipe.
// createFresh yields a descriptor that writePng or closeFresh can use up, after which renameOver
// puts the finished file in place. The lock lives in two variables shared by holdLock and
// releaseLock, and startPiped must be matched by finishPiped, which collects the child.
extern char** environ;

namespace platform {

// ---- stop signals ------------------------------------------------------------------

namespace {
void (*stopHandler)(int) = nullptr;
void onSignal(int signal) { stopHandler(signal); }
}  // namespace

// Installed before the window exists: SDL then leaves them alone instead of turning
// the signals into a quit message. A signal the caller chose to ignore (a job run
// in the background of a script ignores Ctrl-C) stays ignored.
void catchStopSignals(void (*onStop)(int signal)) {
    // Writing to a child that has quit then fails with EPIPE instead of killing this process.
    std::signal(SIGPIPE, SIG_IGN);
    // Set before any sigaction below, because a signal may arrive as soon as onSignal is installed
    // and would call a null pointer.
    stopHandler = onStop;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        sigaction(signal, nullptr, &action);
        if (action.sa_handler == SIG_IGN) continue;
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Slow system calls that a signal interrupts, such as waitpid, resume instead of failing
        // with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

const char* signalName(int signal) { return strsignal(signal); }

// ---- folders -----------------------------------------------------------------------

bool makeFolder(const char* path) { return mkdir(path, 0777) == 0 || errno == EEXIST; }

// lstat looks at the name itself and stat at what it leads to, so a dangling link sets link but
// not exists.
FileInfo fileInfo(const char* path) {
    FileInfo info;
    struct stat status;
    if (lstat(path, &status) == 0) info.link = S_ISLNK(status.st_mode);
    if (stat(path, &status) != 0) return info;
    info.exists = true;
    info.regular = S_ISREG(status.st_mode);
    info.device = static_cast<std::uint64_t>(status.st_dev);
    info.file = static_cast<std::uint64_t>(status.st_ino);
    info.size = static_cast<std::uint64_t>(status.st_size);
    // Nanoseconds in one number: 2 s and 5 ns become 2000000005.
    info.changed = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return info;
}

bool listFolder(const char* path, std::vector<std::string>* names) {
    DIR* dir = opendir(path);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names->push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

// ---- files written whole -----------------------------------------------------------

int createFresh(const std::string& finalPath, std::string* freshPath) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long seed = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^
                                    static_cast<unsigned long long>(getpid()) ^ static_cast<unsigned long long>(now.tv_sec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *freshPath = freshNameFor(finalPath, seed);
        // O_EXCL makes the call fail when the name is taken, even by a link, so no existing file
        // is opened or cut short. Only that failure leads to another try; others go back at once
        // with errno set.
        const int fd = open(freshPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// rename replaces an existing file in one step, so a reader finds either the old file or the new
// one, whole.
bool renameOver(const std::string& freshPath, const std::string& finalPath) {
    return std::rename(freshPath.c_str(), finalPath.c_str()) == 0;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

void closeFresh(int fd) { close(fd); }

// ---- the folder's lock -------------------------------------------------------------

namespace {
// -1 means no lock is held; lockPath counts only while this is a real descriptor.
int lockFd = -1;
std::string lockPath;
}  // namespace

// Returns 1 when the lock is taken, 0 when someone else holds it and -1 on failure with errno set.
int holdLock(const std::string& path) {
    // Another process may remove the file between our open and our lock: the lock
    // then holds a file no longer there, and we try again with the new one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        struct stat held, named;
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Kept aside because close may overwrite errno.
            const int reason = errno;
            close(fd);
            if (reason == EWOULDBLOCK) return 0;
            errno = reason;
            return -1;
        }
        // Same device and inode means the name still leads to the file we locked. If it was
        // removed or replaced meanwhile, the lock would keep nobody out.
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            // The descriptor stays open because closing it would drop the lock.
            lockFd = fd;
            lockPath = path;
            return 1;
        }
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

void releaseLock() {
    if (lockFd < 0) return;
    // Removed while still locked. If the lock went first, another process could take it and we
    // would then delete the file it holds. One already waiting with the old file open fails the
    // inode check in holdLock and tries again.
    unlink(lockPath.c_str());
    close(lockFd);
    lockFd = -1;
}

// ---- PNG files ---------------------------------------------------------------------

namespace {

struct PngFailure {
    std::jmp_buf jump;
};

// libpng requires that an error handler not return, so this jumps back to the setjmp in writePng.
void pngError(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngFailure*>(png_get_error_ptr(png))->jump, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

// Takes over fd and closes it on success and failure alike. Rows are tightly packed RGB, three
// bytes a pixel.
bool writePng(int fd, int width, int height, const unsigned char* bottomUp) {
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return false;
    }
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int reason = 0;
    // An error in any libpng call below lands here a second time, with setjmp returning 1. png,
    // info and file are set before it and not changed until the writing is done, so they still
    // hold their values for the cleanup.
    if (!png || !info || setjmp(failure.jump)) {
        reason = errno;
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        errno = reason;
        return false;
    }
    png_init_io(png, file);
    // Level 1 with the Sub filter and run-length matching: a third of the time of
    // level 3 with every filter tried, and smaller files on these frames.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // PNG stores the top row first, and here that is the last in memory: for 640 by 480, writing
    // starts at byte 479 * 1920 = 919680.
    for (int y = height - 1; y >= 0; --y) png_write_row(png, bottomUp + y * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushed apart from the close so that a write error, such as a full disk, leaves its reason
    // in errno before fclose can change it.
    const bool flushed = std::fflush(file) == 0;
    reason = errno;
    const bool closed = std::fclose(file) == 0;
    if (flushed && closed) return true;
    if (flushed) reason = errno;
    errno = reason;
    return false;
}

// ---- a program fed through a pipe --------------------------------------------------

bool startPiped(const char* const* args, PipedProcess* process) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Its messages go to a file of their own, read back when it has finished: a pipe
    // could fill while we are busy feeding it frames.
    process->errors = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // The child must not keep the write end, or its own copy would stop it from ever seeing the
    // end of its input.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (process->errors) posix_spawn_file_actions_adddup2(&actions, fileno(process->errors), 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group led by the child, so a Ctrl-C at the terminal does not reach it
    // directly.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, args[0], &actions, &attributes, const_cast<char* const*>(args), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the read end gone, writes fail once the child quits instead of filling a
    // pipe nobody reads.
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        if (process->errors) std::fclose(process->errors);
        process->errors = nullptr;
        return false;
    }
    process->id = pid;
    process->input = fdopen(fds[1], "wb");
    return process->input != nullptr;
}

bool finishPiped(PipedProcess* process, std::vector<std::string>* errorLines) {
    // Closing the input comes before the wait: a child that reads to the end of its input would
    // otherwise never finish, and waitpid would block.
    const bool closed = !process->input || std::fclose(process->input) == 0;
    process->input = nullptr;
    int status = 0;
    const bool waited = process->id <= 0 || waitpid(static_cast<pid_t>(process->id), &status, 0) >= 0;
    process->id = -1;
    if (process->errors) {
        readLinesAndClose(process->errors, errorLines);
        process->errors = nullptr;
    }
    // A child killed by a signal counts as failed, as does a last flush of its input that did not
    // go through.
    return waited && closed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
