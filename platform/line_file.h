// A text file that only ever holds whole lines.
//
// demo-capture lists its frames in frames.txt as it writes them; a reader (a script
// waiting for frames, or a person after a full disk) must never meet half a line.
// A line that cannot be written in full is cut back off the file, and the file then
// ends with the last line that was written whole.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class LineFile {
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Creates the file, or empties it. False with errno set when it cannot be.
    bool open(const std::string& path);
    // Makes a new, empty file under a fresh name and renames it over `path` at once
    // (capture_io.h), so whatever stood there (a link, a hard link, a FIFO) is
    // replaced and the lines go into a file of our own. False with errno set.
    bool openFresh(const std::string& path);
    // Appends `line` (with its line break) whole, or nothing: false with errno kept.
    bool append(const std::string& line);
    // False with errno set when the file could not be closed cleanly.
    bool close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::int64_t length_ = 0;  // bytes of whole lines
};

}  // namespace platform
