// demo-capture's outputs.
//
// Sections:
//   checks       what may be written: never a data file, only where writing works
//   PNG frames   frame files and frames.txt, written on a worker thread
//   video        ffmpeg through a pipe
//   the outputs  the three behind the one interface

#include "shell/capture_outputs.h"

#include "platform/capture_io.h"
#include "platform/line_file.h"
#include "shell/load.h"
#include "shell/progress.h"
#include "shell/registry.h"
#include "shell/soundtrack_file.h"
#include "shell/timedemo.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// ---- checks --------------------------------------------------------------------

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
bool startVideo(const CaptureOptions& options, double firstTime, bool withSound, VideoPipe* video,
                std::string& videoFresh) {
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
bool finishVideo(const CaptureOptions& options, bool failedBefore, VideoPipe* video, std::string& videoFresh) {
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

// ---- the outputs -----------------------------------------------------------------

class FrameFolder : public CaptureOutput {
public:
    explicit FrameFolder(const CaptureOptions& options)
        : dir_(options.outDir), files_(options.outDir, options.width, options.height) {}
    bool start() override { return files_.start(); }
    bool takeFrame(long n, double time, const FrameReader& read) override {
        unsigned char* pixels = files_.nextBuffer();
        if (!pixels) return false;  // said by finish()
        read(pixels);
        files_.submit(n, time);
        return true;
    }
    bool finish() override { return files_.finish(); }
    void abandon() override { files_.abandon(); }
    bool written(std::uint64_t* bytes, std::string* where) const override {
        *bytes = framesOnDisk(dir_);
        *where = dir_;
        return true;
    }

private:
    std::string dir_;
    FrameFiles files_;
};

// ffmpeg starts at the first frame written, which the soundtrack is cut to.
class Video : public CaptureOutput {
public:
    explicit Video(const CaptureOptions& options)
        : options_(options), withSound_(soundtrackForVideo(firstWrittenTime(options))) {}
    bool takeFrame(long, double time, const FrameReader& read) override {
        if (!started_) {
            pixels_.resize(static_cast<std::size_t>(options_.width) * options_.height * 3);
            if (!startVideo(options_, time, withSound_, &ffmpeg_, fresh_)) return false;
            started_ = true;
        }
        read(pixels_.data());
        if (std::fwrite(pixels_.data(), 1, pixels_.size(), ffmpeg_.input) != pixels_.size()) {
            endProgressLine();
            std::fprintf(stderr, "demo-capture: ffmpeg stopped taking frames\n");
            failed_ = true;
            return false;
        }
        return true;
    }
    bool finish() override { return !started_ || finishVideo(options_, failed_, &ffmpeg_, fresh_); }
    void abandon() override {
        if (!fresh_.empty()) platform::removeFile(fresh_);
    }
    bool written(std::uint64_t* bytes, std::string* where) const override {
        *bytes = platform::fileInfo(options_.video.c_str()).size;
        *where = options_.video;
        return true;
    }

private:
    CaptureOptions options_;
    bool withSound_;
    VideoPipe ffmpeg_;
    bool started_ = false;
    bool failed_ = false;
    std::string fresh_;
    std::vector<unsigned char> pixels_;
};

class TimedFrames : public CaptureOutput {
public:
    explicit TimedFrames(const CaptureOptions& options)
        : timedemo_(options.fragments), width_(options.width), height_(options.height) {}
    void beforeFrame() override { timedemo_.startFrame(); }
    bool takeFrame(long, double, const FrameReader&) override {
        timedemo_.endFrame();
        return true;
    }
    bool finish() override { return true; }
    void report() override { timedemo_.report(width_, height_); }

private:
    Timedemo timedemo_;
    int width_, height_;
};

}  // namespace

int prepareCaptureOutputs(const CaptureOptions& options) {
    if (refusesDataFiles(options)) return 2;
    if (!options.video.empty() && !videoCanBeMade(options)) return 2;
    if (!options.outDir.empty() && !prepareOutDir(options.outDir)) return 2;
    return kCaptureGoesAhead;
}

std::unique_ptr<CaptureOutput> makeFrameFolder(const CaptureOptions& options) {
    return std::make_unique<FrameFolder>(options);
}

std::unique_ptr<CaptureOutput> makeVideoPipe(const CaptureOptions& options) { return std::make_unique<Video>(options); }

std::unique_ptr<CaptureOutput> makeTimedemo(const CaptureOptions& options) {
    return std::make_unique<TimedFrames>(options);
}
