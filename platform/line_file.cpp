// A text file that only ever holds whole lines (see line_file.h).

#include "platform/line_file.h"

#include "platform/capture_io.h"

#include <cerrno>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
namespace {
// Writes lines straight to a file descriptor and takes back a line that fails partway. The helpers
// give Windows and POSIX calls one shape for LineFile to use. Opening sets fd_ and zeroes length_,
// append() moves length_ on only after a full line, and cutTo() returns the file to that length
// after a failure.
int openForWriting(const char* path) { return ::_open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666); }
int writeSome(int fd, const char* at, std::size_t count) { return ::_write(fd, at, static_cast<unsigned>(count)); }
bool cutTo(int fd, std::int64_t length) {
    // Changing the size does not move the file position, so it is set as well; otherwise the next
    // write would leave a gap of zeros.
    return ::_chsize_s(fd, length) == 0 && ::_lseeki64(fd, length, SEEK_SET) == length;
}
int closeFile(int fd) { return ::_close(fd); }
}  // namespace
#else
#include <unistd.h>
namespace {
int openForWriting(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }
long writeSome(int fd, const char* at, std::size_t count) { return static_cast<long>(::write(fd, at, count)); }
bool cutTo(int fd, std::int64_t length) {
    return ::ftruncate(fd, static_cast<off_t>(length)) == 0 && ::lseek(fd, static_cast<off_t>(length), SEEK_SET) >= 0;
}
int closeFile(int fd) { return ::close(fd); }
}  // namespace
#endif

namespace platform {

LineFile::~LineFile() { close(); }

bool LineFile::open(const std::string& path) {
    close();
    fd_ = openForWriting(path.c_str());
    length_ = 0;
    return fd_ >= 0;
}

bool LineFile::openFresh(const std::string& path) {
    close();
    std::string fresh;
    fd_ = createFresh(path, &fresh);
    length_ = 0;
    if (fd_ < 0) return false;
    if (renameOver(fresh, path)) return true;
    // The clean-up calls may change errno, so the reason for the failed rename is kept across
    // them.
    const int reason = errno;
    close();
    removeFile(fresh);
    errno = reason;
    return false;
}

bool LineFile::append(const std::string& line) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const long written = writeSome(fd_, at, left);
        // An interrupted write has written nothing, so the same bytes are tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // Part of the line may be on disk: take it back, so the file ends whole.
            const int reason = written < 0 ? errno : ENOSPC;
            cutTo(fd_, length_);
            errno = reason;
            return false;
        }
        // A write may take only part: with 50 of 80 bytes written, the next round sends the other
        // 30. If that fails, the 50 are cut off again.
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    length_ += static_cast<std::int64_t>(line.size());
    return true;
}

bool LineFile::close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // Forgotten before closing, so that even after a failed close the number, which the system may
    // reuse, is not closed twice.
    fd_ = -1;
    return closeFile(fd) == 0;
}

}  // namespace platform
