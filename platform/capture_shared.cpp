// What both systems' capture services share (see capture_shared.h).

#include "platform/capture_shared.h"

#include "platform/capture_io.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
// Makes and recognises the temporary names of outputs, and reads back a program's messages.
// freshNameFor and isFreshName share this mark and letter count, so a change to either applies to
// both, but leftovers named the old way would no longer be recognised.
constexpr char kFreshMark[] = ".part-";
constexpr int kFreshLetters = 6;
}  // namespace

std::string freshNameFor(const std::string& finalPath, unsigned long long seed) {
    // Frames are named on a worker thread while the main thread names the others.
    static std::mutex guard;
    static unsigned long long state = 0;
    std::lock_guard<std::mutex> lock(guard);
    // The seed counts only while the state is 0, as on the first call; the 1 bit keeps a seed of 0
    // from leaving it unseeded.
    if (state == 0) state = seed | 1;
    const std::size_t slash = finalPath.find_last_of("/\\");
    // "a.png" gets folder "."; "/a.png" keeps "/", and no second separator is added below.
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash == 0 ? 1 : slash);
    const char separator = slash == std::string::npos ? '/' : finalPath[slash];
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".notes" is all stem.
    const bool extended = dot != std::string::npos && dot != 0;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string letters;
    for (int i = 0; i < kFreshLetters; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short cycles, so the upper 31 choose among
        // the 62 characters.
        letters += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    return folder + (folder == "/" ? "" : std::string(1, separator)) + "." + (extended ? name.substr(0, dot) : name) +
           kFreshMark + letters + (extended ? name.substr(dot) : "");
}

void readLinesAndClose(std::FILE* file, std::vector<std::string>* lines) {
    std::fseek(file, 0, SEEK_SET);
    char line[1024];
    // A line over 1023 bytes arrives in pieces, each becoming an entry.
    while (std::fgets(line, sizeof line, file)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty() && lines) lines->push_back(text);
    }
    std::fclose(file);
}

bool isFreshName(const char* name) {
    if (name[0] != '.') return false;
    const char* mark = std::strstr(name, kFreshMark);
    // A mark right after the leading dot means an empty stem, which is refused.
    if (!mark || mark == name + 1) return false;
    const char* letters = mark + sizeof kFreshMark - 1;
    // In ".clip.part-Ab3xY9.mp4" the letters start at index 11 and ".mp4" remains. A name that
    // ends early stops at its terminator, which isn't alphanumeric, so nothing past it is read.
    for (int i = 0; i < kFreshLetters; ++i)
        if (!std::isalnum(static_cast<unsigned char>(letters[i]))) return false;
    const char* rest = letters + kFreshLetters;
    return *rest == '\0' || (*rest == '.' && std::strpbrk(rest + 1, "/\\") == nullptr);
}

}  // namespace platform
