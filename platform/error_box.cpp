// The text of the box that shows what a windowed program said (see error_box.h).

#include "platform/error_box.h"

#include <cstring>

namespace platform {

namespace {

constexpr char kCut[] = "...\n";
constexpr std::size_t kCutLength = sizeof kCut - 1;

bool isBlank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// Copies [from, to) of `said` to `out` without its carriage returns; returns the
// end of what it wrote.
char* copyLines(const char* said, std::size_t from, std::size_t to, char* out) {
    for (std::size_t i = from; i < to; ++i) {
        if (said[i] != '\r') *out++ = said[i];
    }
    return out;
}

}  // namespace

const char* errorBoxText(const char* said, std::size_t length, int status, bool answeredAutomatically, char* out,
                         std::size_t capacity) {
    if (status == 0 || answeredAutomatically || !said) return nullptr;
    std::size_t begin = 0;
    std::size_t end = length;
    while (end > begin && isBlank(said[end - 1])) --end;
    while (begin < end && (said[begin] == '\r' || said[begin] == '\n')) ++begin;
    if (begin == end) return nullptr;

    const std::size_t room = capacity - 1;
    std::size_t total = 0;
    for (std::size_t i = begin; i < end; ++i) total += said[i] != '\r';
    if (total <= room) {
        *copyLines(said, begin, end, out) = '\0';
        return out;
    }

    // Too long: going back from the end, the earliest line start whose lines
    // still fit after the cut mark.
    std::size_t visible = 0;
    std::size_t keepFrom = end;
    std::size_t lastLineStart = begin;
    bool lastLineFound = false;
    for (std::size_t i = end; i > begin; --i) {
        if (said[i - 1] == '\n') {
            if (!lastLineFound) lastLineStart = i;
            lastLineFound = true;
            if (kCutLength + visible > room) break;
            keepFrom = i;
        }
        if (said[i - 1] != '\r') ++visible;
    }
    if (keepFrom == end) {
        // The last line alone is too long: its start, cut short.
        char* at = out;
        for (std::size_t i = lastLineStart; i < end && static_cast<std::size_t>(at - out) + 3 < room; ++i) {
            if (said[i] != '\r') *at++ = said[i];
        }
        std::memcpy(at, "...", 4);
        return out;
    }
    std::memcpy(out, kCut, kCutLength);
    *copyLines(said, keepFrom, end, out + kCutLength) = '\0';
    return out;
}

}  // namespace platform
