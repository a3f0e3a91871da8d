// demo-capture: the run.
//
// Sections:
//   stopping        Ctrl-C and SIGTERM
//   the run         the window, the outputs and the loop over the planned frames

#include "shell/capture.h"

#include "platform/capture_io.h"
#include "platform/fatal_signal.h"
#include "platform/gl.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "shell/capture_outputs.h"
#include "shell/data_folder.h"
#include "shell/fixed_clock.h"
#include "shell/frame.h"
#include "shell/frame_fit.h"
#include "shell/progress.h"
#include "shell/registry.h"
#include "shell/start_up.h"
#include "shell/window.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int parseCaptureOptions(int argc, char** argv, CaptureOptions* options) {
    const int status = readCaptureOptions(argc, argv, options);
    if (status != kCaptureGoesAhead) return status;
    // From here on the data pack is read: its files must not be written over.
    if (!dataFolderReady("demo-capture")) return 1;
    return prepareCaptureOutputs(*options);
}

namespace {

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

// A window message that ends the run (none comes to a hidden window in practice).
bool quitRequested() {
    bool quit = false;
    platform::Message message;
    while (platform::peekMessage(&message)) {
        if (message.type == platform::MessageType::Quit || message.type == platform::MessageType::Close) quit = true;
    }
    return quit;
}

}  // namespace

// ---- the run -------------------------------------------------------------------

namespace {

// The progress line is rewritten in place on a terminal; anything else said while
// it stands starts on a line of its own.
CaptureProgress* activeProgress = nullptr;

// The outputs started and not yet finished.
constexpr int kMostOutputs = 2;
CaptureOutput* activeOutputs[kMostOutputs] = {};

// An exit in the middle of the run (the display went away, and the system's
// handler ends the process) leaves only whole frames under their names, all listed,
// and no unfinished video or lock behind.
void cleanUpAtExit() {
    endProgressLine();
    for (CaptureOutput* output : activeOutputs)
        if (output) output->abandon();
    platform::releaseLock();
}

}  // namespace

void endProgressLine() {
    if (activeProgress) activeProgress->endLine();
}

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
    frameSources = fixedClockSources();  // shell/fixed_clock.h
    fixedClockTime = 0.0;

    const CapturePlan plan = planCapture(options);
    if (!options.quiet)
        std::fprintf(stderr, "demo-capture: %ld frames to render (%.3f to %.3f s at %d fps), %ld to %s\n", plan.rendered,
                 frameTime(1, options.fps), frameTime(plan.rendered, options.fps), options.fps, plan.written,
                 options.bench ? "time" : "write");
    // The frames go to the folder, then to the video (which says now whether it has the
    // soundtrack); or they are timed.
    std::vector<std::unique_ptr<CaptureOutput>> outputs;
    if (options.bench) outputs.push_back(makeTimedemo(options));
    if (!options.bench && !options.outDir.empty()) outputs.push_back(makeFrameFolder(options));
    if (!options.bench && !options.video.empty()) outputs.push_back(makeVideoPipe(options));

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

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i]->start()) {
            for (CaptureOutput*& active : activeOutputs) active = nullptr;
            destroyWindow();
            return 1;
        }
        activeOutputs[i] = outputs[i].get();
    }
    // The picture as read back, when the frame is not that picture as it stands.
    const bool composed = fit.supersample != 1 || fit.pictureWidth != fit.width || fit.pictureHeight != fit.height;
    std::vector<unsigned char> rendered;
    if (composed) rendered.resize(static_cast<std::size_t>(fit.renderWidth()) * fit.renderHeight() * 3);
    const FrameReader readFrame = [&](unsigned char* frame) {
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
        fixedClockTime = frameTime(n, options.fps);
        const bool wanted = writesFrame(n, fixedClockTime, options);
        if (wanted) ++kept;
        if (wanted)
            for (const auto& output : outputs) output->beforeFrame();
        platform::keepFatalSignalsCaught();  // the driver's compiler starts on early frames
        const bool goesOn = frameStep();
        last = n;
        bool taken = true;
        if (wanted)
            for (const auto& output : outputs)
                if (taken && !output->takeFrame(n, fixedClockTime, readFrame)) taken = false;
        // Frames nobody reads back or times (the pre-roll, those --every skips) queue
        // up in the driver while the next ones are drawn; in the heaviest stretch
        // (scenes 2 to 4) the queue held some 150 MB. Waiting for every second one
        // keeps it short at no cost measured in speed (a wait on each cost a fifth).
        if (!wanted && n % 2 == 0) glFinish();
        if (!taken) {
            status = 1;
            break;
        }
        if (wanted && !options.bench) ++written;
        progress.frameDone(platform::readClock(), n, fixedClockTime, written == 0);
        if (!goesOn) break;
    }
    endProgressLine();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i]->finish()) status = 1;
        activeOutputs[i] = nullptr;
    }
    if (status == 0 && stopSignal == 0) {
        // The video's size where there is one, else the folder's.
        std::uint64_t bytes = 0;
        std::string where;
        for (const auto& output : outputs) {
            std::uint64_t b = 0;
            std::string w;
            if (output->written(&b, &w) && (where.empty() || w == options.video)) {
                bytes = b;
                where = w;
            }
        }
        progress.summary(platform::readClock(), last, kept, bytes, where);
    }
    activeProgress = nullptr;
    for (const auto& output : outputs) output->report();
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
