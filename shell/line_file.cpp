// A text file that only ever holds whole lines (see line_file.h).

#include "shell/line_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

LineFile::~LineFile() { close(); }

bool LineFile::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    length_ = 0;
    return fd_ >= 0;
}

bool LineFile::append(const std::string& line) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // Part of the line may be on disk: take it back, so the file ends whole.
            const int reason = written < 0 ? errno : ENOSPC;
            if (::ftruncate(fd_, length_) == 0) ::lseek(fd_, length_, SEEK_SET);
            errno = reason;
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    length_ += static_cast<off_t>(line.size());
    return true;
}

bool LineFile::close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}
