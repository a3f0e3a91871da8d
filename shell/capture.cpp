// demo-capture.
//
// Sections:
//   options         parsing and checking the command line
//   fixed clock     the frame sources swapped in for the platform's
//   writers         PNG files with a side file of times, or ffmpeg through a pipe
//   timing          the per-scene frame times of --bench
//   the run

#include "shell/capture.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "shell/registry.h"
#include "shell/timeline.h"
#include "shell/window.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: demo-capture [--from SECONDS] [--to SECONDS] [--fps N] [--size 640x480|800x600]\n"
    "                    [--scene K] [--every N] (--out DIR | --video FILE.mp4 | --bench)\n";

// ---- options -------------------------------------------------------------------

int badValue(const char* option, const char* value, const char* why) {
    std::fprintf(stderr, "demo-capture: bad value for %s: '%s' (%s)\n", option, value ? value : "", why);
    return 2;
}

bool parseDouble(const char* text, double* out) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool parseInt(const char* text, int* out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < -1000000 || value > 1000000) return false;
    *out = static_cast<int>(value);
    return true;
}

// Makes the folder if needed and proves a file can be written in it.
bool prepareOutDir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
    const std::string probe = dir + "/.demo-capture-probe";
    FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) return false;
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

}  // namespace

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(option, "--bench") == 0) {
            options->bench = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return badValue(option, value, "missing");
        ++i;
        if (std::strcmp(option, "--from") == 0) {
            if (!parseDouble(value, &options->from) || options->from < 0) return badValue(option, value, "seconds >= 0");
        } else if (std::strcmp(option, "--to") == 0) {
            if (!parseDouble(value, &options->to) || options->to < 0) return badValue(option, value, "seconds >= 0");
        } else if (std::strcmp(option, "--fps") == 0) {
            if (!parseInt(value, &options->fps) || options->fps < 1 || options->fps > 1000) {
                return badValue(option, value, "1 to 1000");
            }
        } else if (std::strcmp(option, "--size") == 0) {
            if (std::strcmp(value, "640x480") == 0) {
                options->width = 640;
                options->height = 480;
            } else if (std::strcmp(value, "800x600") == 0) {
                options->width = 800;
                options->height = 600;
            } else {
                return badValue(option, value, "640x480 or 800x600");
            }
        } else if (std::strcmp(option, "--scene") == 0) {
            if (!parseInt(value, &options->scene) || options->scene < 0 || options->scene >= kSceneCount) {
                return badValue(option, value, "0 to 10");
            }
        } else if (std::strcmp(option, "--every") == 0) {
            if (!parseInt(value, &options->every) || options->every < 1) return badValue(option, value, "1 or more");
        } else if (std::strcmp(option, "--out") == 0) {
            options->outDir = value;
        } else if (std::strcmp(option, "--video") == 0) {
            options->video = value;
        } else {
            std::fprintf(stderr, "demo-capture: unknown option '%s'\n%s", option, kUsage);
            return 2;
        }
    }
    if (options->to < options->from) return badValue("--to", std::to_string(options->to).c_str(), "before --from");
    if (options->outDir.empty() && options->video.empty() && !options->bench) {
        std::fprintf(stderr, "demo-capture: nothing to do: give --out DIR, --video FILE.mp4 or --bench\n%s", kUsage);
        return 2;
    }
    if (!options->outDir.empty() && !prepareOutDir(options->outDir)) {
        std::fprintf(stderr, "demo-capture: cannot write to the folder '%s': %s\n", options->outDir.c_str(),
                     std::strerror(errno));
        return 2;
    }
    return 0;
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

// ---- writers -------------------------------------------------------------------

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& bottomUp) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 3);  // frames are many; speed over size
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = height - 1; y >= 0; --y) png_write_row(png, bottomUp.data() + y * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool ok = std::fflush(file) == 0;
    return std::fclose(file) == 0 && ok;
}

// ffmpeg started without a shell, so no file name can change what it runs.
struct VideoPipe {
    pid_t pid = -1;
    FILE* input = nullptr;
};

bool startVideo(const CaptureOptions& options, double firstTime, VideoPipe* video) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", static_cast<double>(options.fps) / options.every);
    char offset[32];
    std::snprintf(offset, sizeof offset, "%.6f", firstTime);
    const char* soundtrack = "meshes/Brennic-Tidewater.ogg";
    const bool withSound = sceneSelector == -1 && access(soundtrack, R_OK) == 0;

    std::vector<const char*> args = {"ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                     "-s", size.c_str(), "-framerate", rate, "-i", "-"};
    if (withSound) {
        args.insert(args.end(), {"-ss", offset, "-i", soundtrack, "-map", "0:v", "-map", "1:a", "-c:a", "aac",
                                 "-shortest"});
    }
    args.insert(args.end(), {"-vf", "vflip", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    // "file:" keeps a name that starts with "-" or names a protocol an ordinary file.
    const std::string output = "file:" + options.video;
    args.push_back(output.c_str());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int spawned = posix_spawnp(&video->pid, "ffmpeg", &actions, nullptr, const_cast<char* const*>(args.data()),
                                     environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return false;
    }
    video->input = fdopen(fds[1], "wb");
    return video->input != nullptr;
}

bool finishVideo(VideoPipe* video) {
    if (video->input) std::fclose(video->input);
    int status = 0;
    if (video->pid > 0 && waitpid(video->pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- timing --------------------------------------------------------------------

struct FrameTime {
    double seconds;
    int scenes[kSceneCount];
    int sceneCount;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index = static_cast<std::size_t>(std::ceil(p * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

void printTimes(const char* name, const std::vector<double>& times) {
    std::printf("%-30s %7zu frames   median %8.2f ms   95th %8.2f ms\n", name, times.size(),
                percentile(times, 0.5) * 1000.0, percentile(times, 0.95) * 1000.0);
}

void reportBench(const std::vector<FrameTime>& frames) {
    std::printf("%-30s %7s            frame time\n", "scene", "frames");
    for (int k = 0; k < kSceneCount; ++k) {
        if (!scenes[k]) continue;  // not written yet: nothing of it was rendered
        std::vector<double> times;
        for (const FrameTime& frame : frames) {
            for (int i = 0; i < frame.sceneCount; ++i) {
                if (frame.scenes[i] == k) times.push_back(frame.seconds);
            }
        }
        if (times.empty()) continue;
        printTimes(sceneName(k), times);
    }
    std::vector<double> all;
    for (const FrameTime& frame : frames) all.push_back(frame.seconds);
    printTimes("show", all);
}

}  // namespace

// ---- the run -------------------------------------------------------------------

int runCapture(const CaptureOptions& options) {
    std::signal(SIGPIPE, SIG_IGN);
    if (options.scene >= 0) sceneSelector = options.scene;
    highResolution = options.width == 800;
    musicEnabled = true;
    sceneHygieneChecks = true;
    frameSources = FrameSources{captureStartMusic, captureClock, capturePosition, captureFrequency, centredCursor,
                                noTitle};
    captureTime = 0.0;
    platform::setWindowHidden(true);
    if (!createWindow("demo-capture", options.width, options.height, 32, false)) return 1;

    const bool writing = !options.bench;
    VideoPipe video;
    std::FILE* times = nullptr;
    if (!options.outDir.empty() && writing) {
        times = std::fopen((options.outDir + "/frames.txt").c_str(), "w");
        if (!times) {
            std::fprintf(stderr, "demo-capture: cannot write %s/frames.txt\n", options.outDir.c_str());
            destroyWindow();
            return 1;
        }
    }

    std::vector<unsigned char> pixels(static_cast<std::size_t>(options.width) * options.height * 3);
    std::vector<FrameTime> benchFrames;
    bool videoStarted = false;
    long written = 0;
    int status = 0;

    for (long n = 1;; ++n) {
        captureTime = static_cast<double>(n) / options.fps;
        if (captureTime > options.to + 1e-9) break;
        platform::Message message;
        while (platform::peekMessage(&message)) {
        }
        const double started = options.bench ? platform::readClock() : 0.0;
        const bool goesOn = frameStep();
        const bool inRange = captureTime >= options.from - 1e-9;
        if (options.bench && inRange) {
            glFinish();
            FrameTime frame;
            frame.seconds = platform::readClock() - started;
            frame.sceneCount = timeline.activeCount;
            std::copy(timeline.activeScenes, timeline.activeScenes + kSceneCount, frame.scenes);
            if (sceneSelector >= 0) {
                frame.sceneCount = 1;
                frame.scenes[0] = sceneSelector;
            }
            benchFrames.push_back(frame);
        }
        if (writing && inRange && n % options.every == 0) {
            platform::readShowFramebuffer(pixels.data());
            if (!options.outDir.empty()) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%06ld.png", n);
                if (!writePng(options.outDir + "/" + name, options.width, options.height, pixels)) {
                    std::fprintf(stderr, "\ndemo-capture: cannot write %s/%s\n", options.outDir.c_str(), name);
                    status = 1;
                    break;
                }
                std::fprintf(times, "%s %.6f\n", name, captureTime);
            }
            if (!options.video.empty()) {
                if (!videoStarted) {
                    videoStarted = true;
                    if (!startVideo(options, captureTime, &video)) {
                        std::fprintf(stderr, "demo-capture: cannot start ffmpeg for %s\n", options.video.c_str());
                        status = 1;
                        break;
                    }
                }
                if (std::fwrite(pixels.data(), 1, pixels.size(), video.input) != pixels.size()) {
                    std::fprintf(stderr, "\ndemo-capture: ffmpeg stopped taking frames\n");
                    status = 1;
                    break;
                }
            }
            ++written;
            std::fprintf(stderr, "\rdemo-capture: frame %ld at %.3f s, %ld written", n, captureTime, written);
        }
        if (!goesOn) break;
    }
    if (written > 0) std::fputc('\n', stderr);
    if (times) std::fclose(times);
    if (videoStarted && !finishVideo(&video) && status == 0) {
        std::fprintf(stderr, "demo-capture: ffmpeg failed to make %s\n", options.video.c_str());
        status = 1;
    }
    if (options.bench) reportBench(benchFrames);
    destroyWindow();
    if (status == 0 && hygieneViolations > 0) {
        std::fprintf(stderr, "demo-capture: %d scene hygiene violation(s), see above\n", hygieneViolations);
        status = 3;
    }
    return status;
}
