// demo-capture.
//
// Sections:
//   options         the table of options, parsing and checking the command line
//   outputs         what may be written: never a data file, only where writing works
//   plan            the frames a run renders and writes, counted before it starts
//   fixed clock     the frame sources swapped in for the platform's
//   stopping        Ctrl-C and SIGTERM
//   PNG frames      frame files and frames.txt, written on a worker thread
//   video           ffmpeg through a pipe
//   the run

#include "shell/capture.h"

#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/progress.h"
#include "platform/capture_io.h"
#include "platform/data_file.h"
#include "platform/fatal_signal.h"
#include "platform/gl.h"
#include "platform/host.h"
#include "platform/line_file.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "shell/frame.h"
#include "shell/frame_fit.h"
#include "shell/load.h"
#include "shell/registry.h"
#include "shell/soundtrack_file.h"
#include "shell/start_up.h"
#include "shell/timedemo.h"
#include "shell/timeline.h"
#include "shell/window.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// ---- options -------------------------------------------------------------------

// Decimal only: strtod also reads "0x10" as sixteen, which nobody means by a time.
bool parseDouble(const char* text, double* out) {
    if (std::strpbrk(text, "xXpP") != nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// Comma-separated seconds, each >= 0: "12,40.5".
bool parseMoments(const char* text, std::vector<double>* out) {
    out->clear();
    std::string item;
    for (const char* c = text;; ++c) {
        if (*c != ',' && *c != '\0') {
            item += *c;
            continue;
        }
        double value = 0.0;
        if (!parseDouble(item.c_str(), &value) || value < 0) return false;
        out->push_back(value);
        item.clear();
        if (*c == '\0') return true;
    }
}

bool parseInt(const char* text, int* out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < -1000000 || value > 1000000) return false;
    *out = static_cast<int>(value);
    return true;
}

// Each applier takes the option's value (null for a flag) and returns null, or
// what a good value would have been. Paths are taken from the folder the user
// started in, whichever folder holds the data pack.
using Apply = const char* (*)(const char* value, CaptureOptions* options);

struct OptionRow {
    CommandOption option;
    Apply apply;
};

const OptionRow kOptions[] = {
    {{"--from", 0, "SECONDS", "first moment written (default 0); the frames before it are rendered, not written"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseDouble(v, &o->from) && o->from >= 0 ? nullptr : "seconds >= 0";
     }},
    {{"--to", 0, "SECONDS", "last moment rendered (default 314, the end of the show)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         o->toGiven = true;
         return parseDouble(v, &o->to) && o->to >= 0 ? nullptr : "seconds >= 0";
     }},
    {{"--fps", 0, "N", "frames per second of the fixed clock, 1 to 1000 (default 60)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->fps) && o->fps >= 1 && o->fps <= 1000 ? nullptr : "1 to 1000";
     }},
    {{"--size", 0, "WxH", "frame size, from 320x240 up to the renderer's limit (default 800x600); the 4:3 "
                          "picture is centred between black bars"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseFrameSize(v, &o->width, &o->height) ? nullptr : "WxH, at least 320x240, at most 16384x16384";
     }},
    {{"--supersample", 0, "N", "draw N times larger and filter down, 1 to 4 (default 1): smooth edges"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->supersample) && o->supersample >= 1 && o->supersample <= 4 ? nullptr : "1 to 4";
     }},
    {{"--scene", 0, "K", "render scene K (0 to 10) alone, every frame"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->scene) && o->scene >= 0 && o->scene < kSceneCount ? nullptr : "0 to 10";
     }},
    {{"--every", 0, "N", "write one frame in N (default 1)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseInt(v, &o->every) && o->every >= 1 ? nullptr : "1 or more";
     }},
    {{"--at", 0, "T1,T2,...", "write only the first frame at or after each of these moments (seconds)"},
     [](const char* v, CaptureOptions* o) -> const char* {
         return parseMoments(v, &o->at) ? nullptr : "seconds >= 0, separated by commas";
     }},
    {{"--out", 0, "DIR", "write frame-NNNNNN.png and frames.txt (the name and time of each) into DIR"},
     [](const char* v, CaptureOptions* o) -> const char* {
         o->outDir = userPath(v);
         return *v ? nullptr : "a folder's name";
     }},
    {{"--video", 0, "FILE", "make a video with ffmpeg: H.264 and AAC in FILE.mp4 (or .mkv), with the "
                            "soundtrack when the whole show runs"},
     [](const char* v, CaptureOptions* o) -> const char* {
         o->video = userPath(v);
         return *v ? nullptr : "a file's name";
     }},
    {{"--bench", 0, nullptr, "write nothing; print each scene's frame times, wall and CPU (a timedemo)"},
     [](const char*, CaptureOptions* o) -> const char* {
         o->bench = true;
         return nullptr;
     }},
    {{"--fragments", 0, nullptr, "with --bench: also the fragments each frame draws, and each scene's "
                                 "efficiency"},
     [](const char*, CaptureOptions* o) -> const char* {
         o->fragments = true;
         return nullptr;
     }},
    {{"--quiet", 'q', nullptr, "say nothing but problems: no plan, progress or summary"},
     [](const char*, CaptureOptions* o) -> const char* {
         o->quiet = true;
         return nullptr;
     }},
};
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

const HelpExample kExamples[] = {
    {"demo-capture --from 12 --to 13 --fps 10 --out frames", "ten PNG frames of the 13th second, and frames.txt"},
    {"demo-capture --at 30,95,140 --out moments", "one frame at each of three moments"},
    {"demo-capture --scene 10 --to 7 --fps 10 --out captions", "scene 10 alone, from its start"},
    {"demo-capture --video show.mp4", "the whole show with its soundtrack, at 800x600 and 60 fps"},
    {"demo-capture --size 1920x1080 --supersample 2 --video show.mp4", "1080p, smoothed (takes about an hour)"},
    {"demo-capture --bench --fps 5", "the frame times of every scene"},
};

const HelpStatus kStatuses[] = {
    {"0", "done"},
    {"1", "a frame, frames.txt, the video or the help could not be written, or the window, GL or the data "
          "pack could not be had (a partial frame or an unplayable video is removed)"},
    {"2", "a bad command line, a range that holds no frame to write, or an output that is refused (one of "
          "the show's data files, or not writable); nothing is rendered"},
    {"3", "the frames were written, but a scene left GL in a state it must not (named above)"},
    {"130, 143", "stopped by Ctrl-C or SIGTERM after the current frame, with frames.txt closed or the video "
                 "finished"},
};

const ProgramHelp kHelp = {
    "demo-capture",
    "[OPTION]... --out DIR\n[OPTION]... --video FILE\n[OPTION]... --bench",
    "Renders the show on a fixed clock (frame n at n/fps seconds) without showing a window, and writes PNG "
    "frames, a video with the soundtrack, or the frame times of each scene. Every frame is the same however "
    "the range starts: the frames before --from are rendered too.",
    kExamples, sizeof kExamples / sizeof kExamples[0],
    kStatuses, sizeof kStatuses / sizeof kStatuses[0],
    "Progress goes to stderr: on a terminal one line, rewritten twice a second, with the frames done, the "
    "rate and the time left; in a log a plain line every 10 s or 5 %; a summary at the end.\n"
    "The data pack (textures/ and meshes/) is read from the working folder when it holds it, else from the "
    "installed data folder (share/games/tidewater beside the programs' games/ folder), else from beside the "
    "program; paths given on the command line are taken from the working folder.",
};

int badValue(const char* option, const char* value, const char* why) {
    return commandLineMistake("demo-capture", "bad value for %s: '%s' (%s)", option, value, why);
}

double frameTime(long n, int fps) { return static_cast<double>(n) / fps; }
double lastFrameOfTheShow(int fps);

int noFrameToWrite(const CaptureOptions& options) {
    char to[48];
    if (options.to < kShowLength) std::snprintf(to, sizeof to, "%g s", options.to);
    else std::snprintf(to, sizeof to, "the end of the show (%g s)", kShowLength);
    std::fprintf(stderr, "demo-capture: no frame to %s from %g s to %s, at %d fps keeping one frame in %d\n",
                 options.bench ? "time" : "write", options.from, to, options.fps, options.every);
    return 2;
}

// Moments after the show's last frame have no frame: said now, not found out after
// rendering the whole show. They are dropped, so they do not stretch the range either.
void dropMomentsPastTheEnd(CaptureOptions* options) {
    const double last = lastFrameOfTheShow(options->fps);
    std::string dropped;
    std::vector<double> kept;
    for (const double moment : options->at) {
        if (moment <= last + 1e-9) {
            kept.push_back(moment);
            continue;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%s%g", dropped.empty() ? "" : ",", moment);
        dropped += text;
    }
    if (dropped.empty()) return;
    std::fprintf(stderr, "demo-capture: --at %s: past the end of the show (its last frame is at %.3f s at %d fps), "
                 "no frame there\n", dropped.c_str(), last, options->fps);
    options->at = kept;
}

// ---- outputs -------------------------------------------------------------------

// Every regular file under textures/ and meshes/ of the working directory: the data
// folder capture runs from. Outputs are compared by identity (device and file
// number), so a data file is safe under any name, link or path that leads to it.
struct DataFile {
    platform::FileInfo info;
    std::string name;
};

std::vector<DataFile> theShowsDataFiles() {
    std::vector<DataFile> files;
    for (const char* folder : {"textures", "meshes"}) {
        std::vector<std::string> names;
        if (!platform::listFolder(folder, &names)) continue;
        for (const std::string& entry : names) {
            const std::string name = std::string(folder) + "/" + entry;
            const platform::FileInfo info = platform::fileInfo(name.c_str());
            if (info.exists && info.regular) files.push_back(DataFile{info, name});
        }
    }
    return files;
}

// The data file that `path` is (whatever it is called), or null.
const DataFile* dataFileAt(const std::string& path, const std::vector<DataFile>& files) {
    const platform::FileInfo info = platform::fileInfo(path.c_str());
    if (!info.exists) return nullptr;
    for (const DataFile& file : files)
        if (file.info.device == info.device && file.info.file == info.file) return &file;
    return nullptr;
}

bool isFrameFileName(const char* name) {
    if (std::strncmp(name, "frame-", 6) != 0) return false;
    const char* c = name + 6;
    while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
    return c != name + 6 && std::strcmp(c, ".png") == 0;
}

// True, after saying which, when something the run would write is one of the show's
// data files.
bool refusesDataFiles(const CaptureOptions& options) {
    const std::vector<DataFile> files = theShowsDataFiles();
    if (!options.video.empty()) {
        if (const DataFile* file = dataFileAt(options.video, files)) {
            std::fprintf(stderr, "demo-capture: --video %s is the show's data file %s; it is never overwritten\n",
                         options.video.c_str(), file->name.c_str());
            return true;
        }
    }
    if (options.outDir.empty()) return false;
    std::vector<std::string> names;
    if (!platform::listFolder(options.outDir.c_str(), &names)) return false;  // made by the run: nothing in it yet
    bool clash = false;
    for (const std::string& entry : names) {
        if (entry != "frames.txt" && !isFrameFileName(entry.c_str())) continue;
        if (const DataFile* file = dataFileAt(options.outDir + "/" + entry, files)) {
            std::fprintf(stderr, "demo-capture: --out %s: %s there is the show's data file %s; it is never overwritten\n",
                         options.outDir.c_str(), entry.c_str(), file->name.c_str());
            clash = true;
            break;
        }
    }
    return clash;
}

bool isFreshOutputName(const char* name) {
    return platform::isFreshName(name) &&
           (std::strncmp(name, ".frame-", 7) == 0 || std::strncmp(name, ".frames.part-", 13) == 0);
}

// Only one capture writes into a folder at a time: two would list each other's
// frames, or clear them.
constexpr const char* kLockName = ".demo-capture.lock";

// The frames of an earlier run in the folder (frame-NNNNNN.png, frames.txt, and the
// unfinished files of a run that was killed) are cleared before this run writes,
// saying how many: left there, they would stand unlisted beside the new frames.
// Anything else in the folder stays. False after saying what could not be removed.
bool clearEarlierRun(const std::string& dir) {
    std::vector<std::string> names;
    if (!platform::listFolder(dir.c_str(), &names)) return true;
    std::sort(names.begin(), names.end());
    long frames = 0;
    bool list = false;
    for (const std::string& name : names) {
        const bool frame = isFrameFileName(name.c_str());
        const bool isList = name == "frames.txt";
        if (!frame && !isList && !isFreshOutputName(name.c_str())) continue;
        if (!platform::removeFile(dir + "/" + name)) {
            std::fprintf(stderr, "demo-capture: --out %s: cannot remove %s of an earlier run: %s\n", dir.c_str(),
                         name.c_str(), std::strerror(errno));
            return false;
        }
        frames += frame ? 1 : 0;
        list = list || isList;
    }
    if (frames > 0)
        std::fprintf(stderr, "demo-capture: --out %s: removed %ld frame%s of an earlier run%s\n", dir.c_str(), frames,
                     frames == 1 ? "" : "s", list ? " and its frames.txt" : "");
    else if (list)
        std::fprintf(stderr, "demo-capture: --out %s: removed the frames.txt of an earlier run\n", dir.c_str());
    return true;
}

// Makes the folder if needed, takes its lock, clears an earlier run's frames and
// proves a file can be written there. False after saying why not.
bool prepareOutDir(const std::string& dir) {
    if (!platform::makeFolder(dir.c_str())) {
        std::fprintf(stderr, "demo-capture: cannot write to the folder '%s': %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    const int locked = platform::holdLock(dir + "/" + kLockName);
    if (locked == 0) {
        std::fprintf(stderr, "demo-capture: --out %s: another demo-capture is writing there (%s); wait for it to end "
                     "or choose another folder\n", dir.c_str(), kLockName);
        return false;
    }
    std::string probe;
    const int fd = locked < 0 ? -1 : platform::createFresh(dir + "/frames.txt", &probe);
    if (fd < 0) {
        std::fprintf(stderr, "demo-capture: cannot write to the folder '%s': %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    platform::closeFresh(fd);
    platform::removeFile(probe);
    return clearEarlierRun(dir);
}

// Whether ffmpeg can make that video, found before anything renders (video section).
bool videoCanBeMade(const CaptureOptions& options);

}  // namespace

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    CommandOption table[kOptionCount];
    for (int i = 0; i < kOptionCount; ++i) table[i] = kOptions[i].option;
    std::vector<FoundOption> found;
    const int status = parseCommandLine(kHelp, table, kOptionCount, argc, argv, &found);
    if (status != kCommandLineGoesAhead) return status;
    for (const FoundOption& option : found) {
        const OptionRow& row = kOptions[option.row];
        if (const char* why = row.apply(option.value, options)) return badValue(row.option.name, option.value, why);
    }
    // Only a --to that was given can be before --from; a --from past the default end
    // is a range without frames, said as such below.
    if (options->toGiven && options->to < options->from) {
        char to[32], why[64];
        std::snprintf(to, sizeof to, "%g", options->to);
        std::snprintf(why, sizeof why, "before --from %g", options->from);
        return badValue("--to", to, why);
    }
    if (options->outDir.empty() && options->video.empty() && !options->bench) {
        return commandLineMistake("demo-capture", "nothing to do: give --out DIR, --video FILE or --bench");
    }
    if (options->fragments && !options->bench) {
        return commandLineMistake("demo-capture", "--fragments counts for --bench only");
    }
    // The picture is drawn at its size times the supersampling: that is what must
    // fit the largest any renderer draws into (this one's own limit, if lower, is
    // found when the picture is made).
    const FrameFit fit = fitFrame(options->width, options->height, options->supersample);
    if (fit.renderWidth() > kLargestFrameSide || fit.renderHeight() > kLargestFrameSide) {
        char value[16], why[128];
        std::snprintf(value, sizeof value, "%d", options->supersample);
        std::snprintf(why, sizeof why, "--size %dx%d drawn %d times larger is %dx%d, past %d on a side", options->width,
                      options->height, options->supersample, fit.renderWidth(), fit.renderHeight(), kLargestFrameSide);
        return badValue("--supersample", value, why);
    }
    // H.264 in 4:2:0 halves the colour planes: the frame's sides must be even.
    if (!options->video.empty() && (options->width % 2 != 0 || options->height % 2 != 0)) {
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", options->width, options->height);
        return badValue("--size", size, "even sides for --video (H.264 in 4:2:0)");
    }
    if (options->bench && (!options->outDir.empty() || !options->video.empty())) {
        return commandLineMistake("demo-capture", "--bench writes nothing: give %s or --bench, not both",
                                  options->outDir.empty() ? "--video" : "--out");
    }
    if (!options->at.empty()) {
        dropMomentsPastTheEnd(options);
        if (options->at.empty()) return noFrameToWrite(*options);
        // Moments without --to: render up to the frame that shows the last one.
        if (!options->toGiven)
            options->to = *std::max_element(options->at.begin(), options->at.end()) + 1.0 / options->fps;
    }
    if (planCapture(*options).written == 0) return noFrameToWrite(*options);
    // From here on the data pack is read: its files must not be written over.
    if (!dataFolderReady("demo-capture")) return 1;
    if (refusesDataFiles(*options)) return 2;
    if (!options->video.empty() && !videoCanBeMade(*options)) return 2;
    if (!options->outDir.empty() && !prepareOutDir(options->outDir)) return 2;
    return kCaptureGoesAhead;
}

// ---- plan ------------------------------------------------------------------------

namespace {

bool pastTheEnd(double time, const CaptureOptions& options) { return time > options.to + 1e-9; }
bool inRange(double time, const CaptureOptions& options) { return time >= options.from - 1e-9; }
// Frame n is the first at or after a moment when it is at or after it and the frame
// before it is not. Frames start at n = 1, so frame 1 is the one for moment 0.
bool atAMoment(long n, double time, const CaptureOptions& options) {
    const double before = frameTime(n - 1, options.fps);
    for (const double moment : options.at)
        if (time >= moment - 1e-9 && (n == 1 || before < moment - 1e-9)) return true;
    return false;
}
bool writesFrame(long n, double time, const CaptureOptions& options) {
    if (!inRange(time, options)) return false;
    if (!options.at.empty()) return atAMoment(n, time, options);
    return options.bench || n % options.every == 0;
}

// The time of the show's last frame at this rate, counted as planCapture counts.
double lastFrameOfTheShow(int fps) {
    double demo = 0.0;
    double last = 0.0;
    for (long n = 1;; ++n) {
        const double time = frameTime(n, fps);
        demo += time - last;
        last = time;
        if (demo > kShowLength) return time;
    }
}

}  // namespace

CapturePlan planCapture(const CaptureOptions& options) {
    CapturePlan plan = {0, 0};
    // The show ends at the first frame whose demo time passes its length; demo time
    // is the sum of the frame deltas, added up here exactly as the frame step does.
    double demo = 0.0;
    double last = 0.0;
    for (long n = 1;; ++n) {
        const double time = frameTime(n, options.fps);
        if (pastTheEnd(time, options)) break;
        ++plan.rendered;
        if (writesFrame(n, time, options)) ++plan.written;
        demo += time - last;
        last = time;
        if (demo > kShowLength) break;
    }
    return plan;
}

namespace {

// ---- fixed clock ---------------------------------------------------------------

double captureTime = 0.0;
bool musicStarted = false;
constexpr int kMusicRate = 44100;

void captureStartMusic() {
    // No sound is played: the position follows the fixed clock from here on.
    musicStarted = sceneSelector == -1 && musicEnabled;
}

double captureClock() { return captureTime; }

unsigned capturePosition(int channel) {
    if (channel != 0 || !musicStarted) return 0;
    return static_cast<unsigned>(std::llround(captureTime * kMusicRate));
}

int captureFrequency(int) { return kMusicRate; }

void centredCursor(int* x, int* y) {
    *x = 400;
    *y = 300;
}

void noTitle(const char*) {}

// ---- stopping --------------------------------------------------------------------

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t loading = 1;  // nothing written yet: a stop needs no finishing

void stopAfterThisFrame(int signal) {
    stopSignal = signal;
    if (!loading) return;
    // Loading takes seconds and has nothing to finish: stop at once.
    static const char kLine[] = "demo-capture: stopped while loading, nothing written\n";
    platform::releaseLock();
    platform::writeErrorAndExit(kLine, sizeof kLine - 1, 128 + signal);
}

// ---- PNG frames ------------------------------------------------------------------

// The frames of --out: the main thread reads each frame back into a free buffer and
// hands it over; a worker compresses it into a fresh file of its own, renames that
// over the frame's name and then writes its line of frames.txt, so the folder only
// ever holds whole frames under their names and the list never names one that is
// not there. A few buffers bound the queue: rendering waits when compressing falls
// behind. frames.txt itself is a fresh file renamed into place at the start.
class FrameFiles {
public:
    FrameFiles(const std::string& dir, int width, int height) : dir_(dir), width_(width), height_(height) {}

    // Opens frames.txt and starts the worker; false after saying why.
    bool start() {
        if (!times_.openFresh(dir_ + "/frames.txt")) {
            std::fprintf(stderr, "demo-capture: cannot write %s/frames.txt: %s\n", dir_.c_str(), std::strerror(errno));
            return false;
        }
        const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 3;
        for (Slot& slot : slots_) slot.pixels.resize(bytes);
        if (pthread_create(&worker_, nullptr, run, this) != 0) {
            std::fprintf(stderr, "demo-capture: cannot start the thread that writes frames\n");
            times_.close();
            return false;
        }
        started_ = true;
        return true;
    }

    // A buffer for the next frame, once one is free; null after a write failed.
    unsigned char* nextBuffer() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return failed_ || slots_[next_].state == Slot::Free; });
        if (failed_) return nullptr;
        return slots_[next_].pixels.data();
    }

    // The buffer from nextBuffer holds frame n, shown at `time`.
    void submit(long n, double time) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = slots_[next_];
        slot.frame = n;
        slot.time = time;
        slot.state = Slot::Queued;
        next_ = (next_ + 1) % kSlots;
        changed_.notify_all();
    }

    // Writes what is queued, stops the worker and closes frames.txt. False when any
    // write failed, after saying which.
    bool finish() {
        if (started_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                closing_ = true;
                changed_.notify_all();
            }
            pthread_join(worker_, nullptr);
            started_ = false;
        }
        if (!times_.close() && !failed_) fail(dir_ + "/frames.txt");
        if (failed_) std::fprintf(stderr, "demo-capture: cannot write %s\n", failure_.c_str());
        return !failed_;
    }

private:
    static constexpr int kSlots = 3;
    struct Slot {
        enum State { Free, Queued } state = Free;
        long frame = 0;
        double time = 0.0;
        std::vector<unsigned char> pixels;
    };

    static void* run(void* self) {
        static_cast<FrameFiles*>(self)->work();
        return nullptr;
    }

    void work() {
        for (int at = 0;; at = (at + 1) % kSlots) {
            Slot& slot = slots_[at];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return slot.state == Slot::Queued || closing_; });
                if (slot.state != Slot::Queued) return;  // closing, and nothing left
            }
            if (!failed()) write(slot);
            std::lock_guard<std::mutex> lock(mutex_);
            slot.state = Slot::Free;
            changed_.notify_all();
        }
    }

    void write(const Slot& slot) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06ld.png", slot.frame);
        const std::string path = dir_ + "/" + name;
        std::string fresh;
        const int fd = platform::createFresh(path, &fresh);
        if (fd < 0) {
            fail(path);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(commit_);
            inFlight_ = fresh;
        }
        const bool whole = platform::writePng(fd, width_, height_, slot.pixels.data());
        const int reason = errno;
        // The frame takes its name and its line together: an exit that comes between
        // (the display lost, say) waits for both.
        std::lock_guard<std::mutex> lock(commit_);
        inFlight_.clear();
        if (abandoned_ || !whole || !platform::renameOver(fresh, path)) {
            const int why = whole ? errno : reason;
            platform::removeFile(fresh);
            errno = why;
            if (!abandoned_) fail(path);
            return;
        }
        // The line goes out with its frame, so a full disk shows here, not at the end;
        // it goes whole or not at all.
        char line[64];
        std::snprintf(line, sizeof line, "%s %.6f\n", name, slot.time);
        if (!times_.append(line)) {
            const int why = errno;
            platform::removeFile(path);
            errno = why;
            fail(dir_ + "/frames.txt");
        }
    }

public:
    // At exit without finish() (the display went away): no frame takes its name any
    // more, and the one being written goes.
    void abandon() {
        std::lock_guard<std::mutex> lock(commit_);
        abandoned_ = true;
        if (!inFlight_.empty()) platform::removeFile(inFlight_);
        inFlight_.clear();
    }

private:

    bool failed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_;
    }

    void fail(const std::string& what) {
        const std::string reason = std::strerror(errno);
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_) return;
        failed_ = true;
        failure_ = what + ": " + reason;
        changed_.notify_all();
    }

    std::string dir_;
    int width_;
    int height_;
    platform::LineFile times_;
    Slot slots_[kSlots];
    int next_ = 0;
    pthread_t worker_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closing_ = false;
    bool failed_ = false;
    std::string failure_;
    std::mutex commit_;     // a frame's rename and line, and abandon()
    std::string inFlight_;  // the fresh file being written
    bool abandoned_ = false;
};

// ---- video -----------------------------------------------------------------------

// ffmpeg started without a shell, so no file name can change what it runs, and in
// a process group of its own, so a Ctrl-C at the terminal reaches only us: we
// then close its input and it finishes the file.
using VideoPipe = platform::PipedProcess;

bool endsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i]) return false;
    }
    return true;
}

// ffmpeg's command line for the video of `options` written to `output`: fed our
// frames through its input, or, to prove before rendering that it can make such a
// file at all, one black frame and silence of its own.
std::vector<std::string> videoArguments(const CaptureOptions& options, const std::string& output, bool probe,
                                        bool withSound, double firstTime) {
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", static_cast<double>(options.fps) / options.every);
    char offset[32];
    std::snprintf(offset, sizeof offset, "%.6f", firstTime);

    // -xerror: a file that cannot be finished (a full disk while the trailer is
    // written) must end with a failure, not with status 0 and an unplayable file.
    // -y: the output is a fresh file of our own, already made.
    std::vector<std::string> args = {"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-xerror"};
    if (probe) {
        args.insert(args.end(), {"-f", "lavfi", "-i", "color=c=black:s=" + size + ":r=" + rate});
        if (withSound) args.insert(args.end(), {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo"});
        args.insert(args.end(), {"-frames:v", "1"});
    } else {
        args.erase(args.begin() + 2);  // our frames come on its standard input
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", rate, "-i", "-"});
        // Padded with silence and cut at the video's end: a soundtrack shorter than the
        // range must not shorten the video.
        if (withSound) args.insert(args.end(), {"-ss", offset, "-i", kSoundtrackFile});
    }
    if (withSound) args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-c:a", "aac", "-af", "apad", "-shortest"});
    // Settings video sites take as they are: H.264 at a constant quality, 4:2:0,
    // and in MP4 the index at the front, so playback starts before the download ends.
    args.insert(args.end(), {"-vf", "vflip", "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt",
                             "yuv420p"});
    if (withSound) args.insert(args.end(), {"-b:a", "192k"});
    if (endsWith(options.video, ".mp4") || endsWith(options.video, ".mov") || endsWith(options.video, ".m4v"))
        args.insert(args.end(), {"-movflags", "+faststart"});
    // "file:" keeps a name that starts with "-" or names a protocol an ordinary file.
    args.push_back("file:" + output);
    return args;
}

bool startFfmpeg(const std::vector<std::string>& args, VideoPipe* video) {
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    pointers.push_back(nullptr);
    return platform::startPiped(pointers.data(), video);
}

// ffmpeg's own lines, each on a line of its own, with the fresh name it was given
// said as the name the user gave.
void sayFfmpegLines(const std::vector<std::string>& lines, const std::string& fresh, const std::string& video) {
    for (std::string line : lines) {
        for (std::size_t at = line.find(fresh); !fresh.empty() && at != std::string::npos; at = line.find(fresh, at))
            line.replace(at, fresh.size(), video);
        std::fprintf(stderr, "demo-capture: ffmpeg: %s\n", line.c_str());
    }
}

// The video is written under a fresh name beside its own and renamed over it when
// finished, so an unfinished video never stands under that name and an earlier
// file there is kept until then.
std::string videoFresh;

bool startVideo(const CaptureOptions& options, double firstTime, bool withSound, VideoPipe* video) {
    const int fd = platform::createFresh(options.video, &videoFresh);
    if (fd < 0) {
        std::fprintf(stderr, "demo-capture: cannot write the video '%s': %s\n", options.video.c_str(),
                     std::strerror(errno));
        videoFresh.clear();
        return false;
    }
    platform::closeFresh(fd);
    if (startFfmpeg(videoArguments(options, videoFresh, false, withSound, firstTime), video)) return true;
    std::fprintf(stderr, "demo-capture: cannot start ffmpeg for %s (it must be on the PATH)\n", options.video.c_str());
    platform::removeFile(videoFresh);
    videoFresh.clear();
    return false;
}

// Lets ffmpeg finish and says what it said. The video takes its name when ffmpeg
// made it and nothing failed before; otherwise it goes.
bool finishVideo(const CaptureOptions& options, bool failedBefore, VideoPipe* video) {
    std::vector<std::string> lines;
    const bool finished = platform::finishPiped(video, &lines);
    sayFfmpegLines(lines, videoFresh, options.video);
    const bool ok = finished && !failedBefore;
    if (ok && !platform::renameOver(videoFresh, options.video)) {
        std::fprintf(stderr, "demo-capture: cannot put the video in place as %s: %s\n", options.video.c_str(),
                     std::strerror(errno));
        platform::removeFile(videoFresh);
        videoFresh.clear();
        return false;
    }
    if (!ok) {
        if (!failedBefore) std::fprintf(stderr, "demo-capture: ffmpeg failed to make %s\n", options.video.c_str());
        if (platform::removeFile(videoFresh))
            std::fprintf(stderr, "demo-capture: removed the unplayable %s\n", options.video.c_str());
    }
    videoFresh.clear();
    return ok;
}


// Whether the video, starting at `firstTime`, can have the soundtrack; says why not
// when it cannot, and says so when the soundtrack is cut short.
bool soundtrackForVideo(double firstTime) {
    if (sceneSelector != -1) return false;  // one scene alone has no place in the music
    const SoundtrackFile soundtrack = inspectSoundtrack(kSoundtrackFile);
    if (soundtrack.problem) {
        std::fprintf(stderr, "demo-capture: soundtrack %s: %s, the video has no sound\n", kSoundtrackFile,
                     soundtrack.problem);
        return false;
    }
    if (!soundtrack.complete) {
        std::fprintf(stderr, "demo-capture: soundtrack %s: the file ends early, after %.1f s of sound\n",
                     kSoundtrackFile, soundtrack.seconds);
    }
    if (firstTime >= soundtrack.seconds) {
        std::fprintf(stderr, "demo-capture: soundtrack %s ends at %.1f s, before the range starts; the video has no "
                     "sound\n", kSoundtrackFile, soundtrack.seconds);
        return false;
    }
    return true;
}

bool videoCanBeMade(const CaptureOptions& options) {
    const platform::FileInfo info = platform::fileInfo(options.video.c_str());
    const char* refusal = nullptr;
    if (info.link) refusal = "is a symbolic link; name the file itself";
    else if (info.exists && !info.regular) refusal = "is not a plain file";
    if (refusal) {
        std::fprintf(stderr, "demo-capture: --video %s %s\n", options.video.c_str(), refusal);
        return false;
    }
    std::string probe;
    const int fd = platform::createFresh(options.video, &probe);
    if (fd < 0) {
        std::fprintf(stderr, "demo-capture: cannot write the video '%s': %s\n", options.video.c_str(),
                     std::strerror(errno));
        return false;
    }
    platform::closeFresh(fd);
    // One black frame through the same encoder settings into the same folder: a
    // format ffmpeg does not know, or cannot put H.264 and AAC in, is found now.
    VideoPipe ffmpeg;
    const bool started = startFfmpeg(videoArguments(options, probe, true, options.scene < 0, 0.0), &ffmpeg);
    std::vector<std::string> lines;
    const bool made = started && platform::finishPiped(&ffmpeg, &lines);
    platform::removeFile(probe);
    if (!started) {
        std::fprintf(stderr, "demo-capture: cannot start ffmpeg for --video %s (it must be on the PATH)\n",
                     options.video.c_str());
        return false;
    }
    if (!made) {
        std::fprintf(stderr, "demo-capture: ffmpeg cannot make the video '%s':\n", options.video.c_str());
        sayFfmpegLines(lines, probe, options.video);
    }
    return made;
}

// A window message that ends the run (none comes to a hidden window in practice).
bool quitRequested() {
    bool quit = false;
    platform::Message message;
    while (platform::peekMessage(&message)) {
        if (message.type == platform::MessageType::Quit || message.type == platform::MessageType::Close) quit = true;
    }
    return quit;
}

// The time of the first frame the run writes (the plan has at least one).
double firstWrittenTime(const CaptureOptions& options) {
    for (long n = 1;; ++n) {
        const double time = frameTime(n, options.fps);
        if (writesFrame(n, time, options) || pastTheEnd(time, options)) return time;
    }
}

}  // namespace

// ---- the run -------------------------------------------------------------------

namespace {

// The progress line is rewritten in place on a terminal; anything else said while
// it stands starts on a line of its own.
CaptureProgress* activeProgress = nullptr;

void endProgressLine() {
    if (activeProgress) activeProgress->endLine();
}

FrameFiles* activeFrames = nullptr;

// An exit in the middle of the run (the display went away, and the system's
// handler ends the process) leaves only whole frames under their names, all listed,
// and no unfinished video or lock behind.
void cleanUpAtExit() {
    endProgressLine();
    if (activeFrames) activeFrames->abandon();
    if (!videoFresh.empty()) platform::removeFile(videoFresh);
    platform::releaseLock();
}

}  // namespace

int runCapture(const CaptureOptions& options) {
    // Installed before the window exists, so the platform leaves them alone.
    platform::catchStopSignals(stopAfterThisFrame);
    std::atexit(cleanUpAtExit);
    platform::onDisplayLost(endProgressLine);
    setStage("creating the window");
    if (options.scene >= 0) sceneSelector = options.scene;
    highResolution = !(options.width == 640 && options.height == 480);
    const FrameFit fit = fitFrame(options.width, options.height, options.supersample);
    musicEnabled = true;
    sceneHygieneChecks = true;
    frameSources = FrameSources{captureStartMusic, captureClock, capturePosition, captureFrequency, centredCursor,
                                noTitle};
    captureTime = 0.0;

    const CapturePlan plan = planCapture(options);
    if (!options.quiet)
        std::fprintf(stderr, "demo-capture: %ld frames to render (%.3f to %.3f s at %d fps), %ld to %s\n", plan.rendered,
                 frameTime(1, options.fps), frameTime(plan.rendered, options.fps), options.fps, plan.written,
                 options.bench ? "time" : "write");
    const bool withSound =
        !options.video.empty() && !options.bench && soundtrackForVideo(firstWrittenTime(options));

    // The picture as the driver holds it (colour and depth at the drawn size) and
    // the frames this program holds: the buffers of --out, the video's, the drawn
    // picture before it is filtered down.
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(options.width) * options.height * 3;
    const std::uint64_t drawnPixels = static_cast<std::uint64_t>(fit.renderWidth()) * fit.renderHeight();
    const std::uint64_t pictureBytes = drawnPixels * 8 + (options.outDir.empty() ? 0 : 3 * frameBytes) +
                                       (options.video.empty() ? 0 : frameBytes) +
                                       (fit.supersample != 1 || fit.pictureWidth != fit.width ? drawnPixels * 3 : 0);
    if (!driverFitsMemory(pictureBytes)) return 1;
    platform::setWindowHidden(true);
    // The window pass draws the 4:3 picture at its size in the frame (times the
    // supersampling); the offscreen passes keep their own sizes.
    if (!createWindow("demo-capture", fit.renderWidth(), fit.renderHeight(), 32, false)) return 1;
    loading = 0;
    setStage("rendering the show");

    const bool writing = !options.bench;
    FrameFiles files(options.outDir, options.width, options.height);
    const bool filesWanted = writing && !options.outDir.empty();
    if (filesWanted && !files.start()) {
        destroyWindow();
        return 1;
    }
    if (filesWanted) activeFrames = &files;
    VideoPipe video;
    bool videoStarted = false;
    bool videoFailed = false;
    std::vector<unsigned char> videoPixels;
    Timedemo timedemo(options.fragments);
    // The picture as read back, when the frame is not that picture as it stands.
    const bool composed = fit.supersample != 1 || fit.pictureWidth != fit.width || fit.pictureHeight != fit.height;
    std::vector<unsigned char> rendered;
    if (composed) rendered.resize(static_cast<std::size_t>(fit.renderWidth()) * fit.renderHeight() * 3);
    auto readFrame = [&](unsigned char* frame) {
        if (!composed) {
            platform::readShowFramebuffer(frame);
            return;
        }
        platform::readShowFramebuffer(rendered.data());
        composeFrame(fit, rendered.data(), frame);
    };
    long written = 0;
    long kept = 0;  // frames written, or timed with --bench
    long last = 0;
    int status = 0;
    // The clock starts once the show has loaded: loading is not rendering.
    const CaptureProgress::Mode mode = options.quiet ? CaptureProgress::Mode::Quiet
                                       : platform::isTerminal(stderr) ? CaptureProgress::Mode::Terminal
                                                                      : CaptureProgress::Mode::Log;
    CaptureProgress progress(mode, stderr, "demo-capture", plan.rendered, platform::readClock());
    activeProgress = &progress;

    for (long n = 1; n <= plan.rendered; ++n) {
        if (quitRequested() && stopSignal == 0) stopSignal = SIGTERM;
        if (stopSignal != 0) break;
        captureTime = frameTime(n, options.fps);
        const bool wanted = writesFrame(n, captureTime, options);
        const bool timed = options.bench && wanted;
        if (wanted) ++kept;
        if (timed) timedemo.startFrame();
        platform::keepFatalSignalsCaught();  // the driver's compiler starts on early frames
        const bool goesOn = frameStep();
        last = n;
        if (timed) timedemo.endFrame();
        // Frames nobody reads back or times (the pre-roll, those --every skips) queue
        // up in the driver while the next ones are drawn; in the heaviest stretch
        // (scenes 2 to 4) the queue held some 150 MB. Waiting for every second one
        // keeps it short at no cost measured in speed (a wait on each cost a fifth).
        if (!wanted && n % 2 == 0) glFinish();
        if (writing && wanted) {
            if (filesWanted) {
                unsigned char* pixels = files.nextBuffer();
                if (!pixels) {
                    status = 1;  // said by finish()
                    break;
                }
                readFrame(pixels);
                files.submit(n, captureTime);
            }
            if (!options.video.empty()) {
                if (!videoStarted) {
                    videoPixels.resize(static_cast<std::size_t>(options.width) * options.height * 3);
                    if (!startVideo(options, captureTime, withSound, &video)) {
                        status = 1;
                        break;
                    }
                    videoStarted = true;
                }
                readFrame(videoPixels.data());
                if (std::fwrite(videoPixels.data(), 1, videoPixels.size(), video.input) != videoPixels.size()) {
                    endProgressLine();
                    std::fprintf(stderr, "demo-capture: ffmpeg stopped taking frames\n");
                    videoFailed = true;
                    status = 1;
                    break;
                }
            }
            ++written;
        }
        progress.frameDone(platform::readClock(), n, captureTime, written == 0);
        if (!goesOn) break;
    }
    endProgressLine();
    if (filesWanted && !files.finish()) status = 1;
    activeFrames = nullptr;
    if (videoStarted && !finishVideo(options, videoFailed, &video)) status = 1;
    if (status == 0 && stopSignal == 0) {
        std::uint64_t bytes = 0;
        std::string where;
        if (!options.video.empty()) {
            bytes = platform::fileInfo(options.video.c_str()).size;
            where = options.video;
        } else if (filesWanted) {
            bytes = framesOnDisk(options.outDir);
            where = options.outDir;
        }
        progress.summary(platform::readClock(), last, kept, bytes, where);
    }
    activeProgress = nullptr;
    if (options.bench) timedemo.report(options.width, options.height);
    destroyWindow();
    platform::releaseLock();
    if (stopSignal != 0) {
        std::fprintf(stderr, "demo-capture: stopped (%s) after frame %ld of %ld\n", platform::signalName(stopSignal), last,
                     plan.rendered);
        return 128 + stopSignal;
    }
    if (status == 0 && hygieneViolations > 0) {
        std::fprintf(stderr, "demo-capture: %d scene hygiene violation(s), see above\n", hygieneViolations);
        status = 3;
    }
    return status;
}
