// How a long capture shows how far it is (see progress.h).

#include "shell/progress.h"

#include "platform/capture_io.h"

#include <cmath>

namespace {

// Formats capture progress and writes it to a stream, either as one line rewritten in place or as
// separate log lines. frameDone gathers the numbers into a ProgressState, decides by the mode and
// the time since lastLine_ whether a line is due, and hands the text of formatProgress to write.
// The times passed in must come from the same clock as startTime. shown_ remembers the width of
// the line on screen, which endLine needs to blank it; summary calls endLine before its own text.
constexpr double kTerminalInterval = 0.5;  // seconds between rewrites
constexpr double kLogInterval = 10.0;      // a log line at least this often
constexpr double kLogMinimum = 1.0;        // and never more often
constexpr long kLogSteps = 20;             // one per 5 %

}  // namespace

// Fractions of a second are cut off, and zero or negative input gives 0:00. 3725 s has 3725 / 60 %
// 60 = 2 minutes and prints as 1:02:05.
std::string formatDuration(double seconds) {
    const long whole = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
    char text[32];
    if (whole >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string formatSize(std::uint64_t bytes) {
    char text[32];
    const double b = static_cast<double>(bytes);
    if (bytes < 1000) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (b < 1e6) std::snprintf(text, sizeof text, "%.1f kB", b / 1e3);
    else if (b < 1e9) std::snprintf(text, sizeof text, "%.1f MB", b / 1e6);
    else std::snprintf(text, sizeof text, "%.1f GB", b / 1e9);
    return text;
}

// The time left scales the time spent: 25 of 100 frames in 10 s gives 75 * 10 / 25 = 30 s, shown
// as 0:30.
std::string formatProgress(const ProgressState& s) {
    // Integer division rounds down, so 100 % appears only once done reaches total; a total of 0
    // gives 0.
    const long percent = s.total > 0 ? s.done * 100 / s.total : 0;
    char text[160];
    int length = std::snprintf(text, sizeof text, "%s %ld/%ld (%ld%%) at %.2f s", s.preRoll ? "pre-roll" : "frame",
                               s.done, s.total, percent, s.moment);
    std::string line(text, static_cast<std::size_t>(length));
    if (s.elapsed > 0 && s.done > 0) {
        const double rate = s.done / s.elapsed;
        std::snprintf(text, sizeof text, ", %.*f fps", rate < 100 ? 1 : 0, rate);
        line += text;
    }
    line += ", " + formatDuration(s.elapsed) + " elapsed";
    // A rate from a single frame says little; the loading of the first frames does not count.
    if (s.elapsed > 0 && s.done >= 2) line += ", " + formatDuration(std::ceil((s.total - s.done) * s.elapsed / s.done)) + " left";
    return line;
}

CaptureProgress::CaptureProgress(Mode mode, std::FILE* to, const char* program, long total, double startTime)
    : mode_(mode), to_(to), program_(program), total_(total), start_(startTime) {}

void CaptureProgress::write(const std::string& line) {
    std::fputs(line.c_str(), to_);
    // The terminal line ends without a newline, so it is flushed to appear at once.
    std::fflush(to_);
    ++lines_;
}

void CaptureProgress::frameDone(double now, long done, double moment, bool preRoll) {
    if (mode_ == Mode::Quiet || total_ <= 0) return;
    const bool last = done >= total_;
    const ProgressState state{done, total_, moment, preRoll, now - start_};
    if (mode_ == Mode::Terminal) {
        if (now - lastLine_ < kTerminalInterval && !last) return;
        lastLine_ = now;
        std::string line = formatProgress(state);
        const std::size_t length = line.size();
        // Blanks over what a longer line before left behind.
        if (length < shown_) line.append(shown_ - length, ' ');
        // The length without the blanks is kept: a line of 60 characters after one of 64 gets 4
        // blanks, and the next is measured against 60.
        shown_ = length;
        write("\r" + line);
        return;
    }
    // With 600 frames in all, frame 29 gives step 0 and frame 30 gives step 1.
    const long step = done * kLogSteps / total_;
    const bool due = now - lastLine_ >= kLogInterval || step > lastStep_;
    // Returning here leaves lastStep_ alone, so a step reached too soon stays due for a later
    // frame.
    if (!due || now - lastLine_ < kLogMinimum) return;
    // The first line waits for a second of work, as every later one does.
    if (lastLine_ < -1e299 && now - start_ < kLogMinimum) return;
    lastLine_ = now;
    lastStep_ = step;
    write(std::string(program_) + ": " + formatProgress(state) + "\n");
}

void CaptureProgress::endLine() {
    if (mode_ != Mode::Terminal || shown_ == 0) return;
    // The line goes, so that the summary or a message stands alone.
    std::fprintf(to_, "\r%*s\r", static_cast<int>(shown_), "");
    std::fflush(to_);
    // With 0 here, a repeated call prints nothing until another line is shown.
    shown_ = 0;
}

void CaptureProgress::summary(double now, long rendered, long written, std::uint64_t bytes, const std::string& where) {
    if (mode_ == Mode::Quiet) return;
    endLine();
    const double elapsed = now - start_;
    char text[160];
    std::snprintf(text, sizeof text, "%s: done: %ld frames rendered, %ld %s in %s", program_, rendered, written,
                  where.empty() && bytes == 0 ? "timed" : "written", formatDuration(elapsed).c_str());
    std::string line = text;
    if (elapsed > 0 && rendered > 0) {
        std::snprintf(text, sizeof text, " (%.1f fps)", rendered / elapsed);
        line += text;
    }
    if (!where.empty()) line += ", " + formatSize(bytes) + " in " + where;
    write(line + "\n");
}

std::uint64_t framesOnDisk(const std::string& dir) {
    const std::string list = dir + "/frames.txt";
    // The list file's own size counts towards the total, before the files it names.
    std::uint64_t bytes = platform::fileInfo(list.c_str()).size;
    std::FILE* file = std::fopen(list.c_str(), "r");
    if (!file) return bytes;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        char name[200];
        // The first word of the line is taken as the file name; 199 characters leave room for the
        // terminator.
        if (std::sscanf(line, "%199s", name) == 1) bytes += platform::fileInfo((dir + "/" + name).c_str()).size;
    }
    std::fclose(file);
    return bytes;
}
