// The timedemo (see timedemo.h).
// Sections: frames | fragments | fill-rate probe | report

#include "shell/timedemo.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "shell/registry.h"
#include "toolkit/offscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

// ---- frames ----------------------------------------------------------------------

void Timedemo::startFrame() {
    // The queries open before the clocks are read, so their creation and the two context switches
    // stay out of the frame's times.
    if (countFragments_) beginQueries();
    wallStart_ = platform::readClock();
    cpuStart_ = platform::processCpuSeconds();
}

void Timedemo::endFrame() {
    // Without this wait, work still queued or running on the driver's threads would fall outside
    // the frame. Both clocks are read straight after it and before endQueries, so fetching the
    // counts is not timed either.
    glFinish();
    Frame frame;
    frame.wall = platform::readClock() - wallStart_;
    frame.cpu = platform::processCpuSeconds() - cpuStart_;
    if (countFragments_) endQueries(&frame);
    frame.sceneCount = timeline.activeCount;
    // The list is copied because activeScenesAt overwrites it for the next frame. All kSceneCount
    // slots are copied, but only the first sceneCount mean anything.
    std::copy(timeline.activeScenes, timeline.activeScenes + kSceneCount, frame.scenes);
    // A selected scene is rendered alone whatever the timeline says, so its index replaces the
    // list: selector 5 gives scenes[0] = 5 and a count of 1.
    if (sceneSelector >= 0) {
        frame.sceneCount = 1;
        frame.scenes[0] = sceneSelector;
    }
    frames_.push_back(frame);
}

// ---- fragments --------------------------------------------------------------------

// One query per context, made in it (query objects are not shared); the window's
// context is current again afterwards.
void Timedemo::beginQueries() {
    // Pass 0 relies on the window's context being current on entry; pass 1 switches to the
    // offscreen one. Both queries then stay open until endQueries.
    for (int c = 0; c < 2; ++c) {
        if (c == 1) beginOffscreen(offscreenTarget);
        // Zero means no query yet: the id is made on the first counted frame and reused on later
        // ones.
        if (!queries_[c]) platform::glext::genQueries(1, &queries_[c]);
        platform::glext::beginQuery(GL_SAMPLES_PASSED, queries_[c]);
    }
    endOffscreen(offscreenTarget);
}

void Timedemo::endQueries(Frame* frame) {
    // Same order as in beginQueries, since a query has to be ended in the context that began it.
    for (int c = 0; c < 2; ++c) {
        if (c == 1) beginOffscreen(offscreenTarget);
        platform::glext::endQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        // GL_QUERY_RESULT waits until the count is ready, so the offscreen figure is final even
        // though glFinish ran in the window's context.
        platform::glext::getQueryObjectuiv(queries_[c], GL_QUERY_RESULT, &samples);
        frame->fragments[c] = samples;
    }
    endOffscreen(offscreenTarget);
}

// ---- fill-rate probe ----------------------------------------------------------------

namespace {

// Takes its argument by value, so sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values: 1, 2, 3, 4 gives index 2, which is 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nearest rank, without interpolation: for p = 0.95 and 50 values, ceil(47.5) = 48, so index 47,
// the 48th smallest. p must be above 0, because the rank is reduced by one in unsigned arithmetic.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index = static_cast<std::size_t>(std::ceil(p * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (const double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// A 256x256 noise picture, as the scenes' pictures are sampled (linear, modulated).
GLuint probeTexture() {
    constexpr int kSide = 256;
    static std::uint8_t pixels[kSide * kSide * 3];
    std::uint32_t state = 12345;  // its own sequence: the show's generator is not touched
    for (std::uint8_t& p : pixels) {
        state = state * 1664525u + 1013904223u;
        // The unsigned state wraps modulo 2^32. The top byte is used because the low bits of such
        // a generator repeat after short periods.
        p = static_cast<std::uint8_t>(state >> 24);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this line
    // the texture would be incomplete and the quads would draw untextured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

}  // namespace

// Fragments per CPU-second of full-screen, textured, additive quads: the kind of
// fragment most of the show draws. The median of a few rounds.
double Timedemo::probeFillRate(int width, int height) {
    constexpr int kQuads = 20;
    constexpr int kRounds = 7;
    // Unit 1 is switched off so that each fragment samples one texture. Unit 0 is selected last,
    // because the texture calls below act on the selected unit.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const GLuint texture = probeTexture();
    glViewport(0, 0, width, height);
    // With both matrices at identity, the quad's corners at -1 and 1 land exactly on the
    // viewport's edges. At 640x480 a round of 20 quads covers 20 * 307200 = 6144000 pixels.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The last scene may have left any of these on. A test that rejected fragments would lower the
    // count, and lighting, fog or generated coordinates would change the cost of each one.
    for (const GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                             GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_CULL_FACE})
        glDisable(cap);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    // Finishes the texture upload and whatever was pending, so the first round does not pay for
    // it.
    glFinish();

    std::vector<double> rates;
    for (int round = 0; round < kRounds; ++round) {
        const double started = platform::processCpuSeconds();
        // Borrows the window's query from the frames, so at least one counted frame must have run,
        // and endFrame must have closed it.
        platform::glext::beginQuery(GL_SAMPLES_PASSED, queries_[0]);
        for (int q = 0; q < kQuads; ++q) {
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(-1.0f, -1.0f);
            glTexCoord2f(1.0f, 0.0f);
            glVertex2f(1.0f, -1.0f);
            glTexCoord2f(1.0f, 1.0f);
            glVertex2f(1.0f, 1.0f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(-1.0f, 1.0f);
            glEnd();
        }
        platform::glext::endQuery(GL_SAMPLES_PASSED);
        // The drawing has to be complete before the clock is read, as in endFrame; otherwise the
        // rate would come out too high.
        glFinish();
        const double cpu = platform::processCpuSeconds() - started;
        GLuint samples = 0;
        platform::glext::getQueryObjectuiv(queries_[0], GL_QUERY_RESULT, &samples);
        // A round too short for the CPU clock to advance is left out rather than divided by zero.
        // If none is left, the median is 0 and report prints an efficiency of 0.
        if (cpu > 0.0) rates.push_back(samples / cpu);
    }
    glDeleteTextures(1, &texture);
    return median(rates);
}

// ---- report ---------------------------------------------------------------------

void Timedemo::report(int width, int height) {
    // Probed before any row is printed, since each row's efficiency needs the rate. The probe
    // overwrites GL state, so report belongs after the last frame.
    const double rate = countFragments_ ? probeFillRate(width, height) : 0.0;
    std::printf("%-30s %7s            frame time (wall)             CPU per frame (all threads)%s\n", "scene", "frames",
                countFragments_ ? "        fragments per frame" : "");
    auto printRow = [&](const char* name, const std::vector<const Frame*>& rows) {
        std::vector<double> wall, cpu, fragments, offscreen;
        for (const Frame* frame : rows) {
            wall.push_back(frame->wall);
            cpu.push_back(frame->cpu);
            fragments.push_back(frame->fragments[0] + frame->fragments[1]);
            offscreen.push_back(frame->fragments[1]);
        }
        std::printf("%-30s %7zu frames   median %8.2f ms   95th %8.2f ms   CPU mean %8.2f ms   median %8.2f ms", name,
                    rows.size(), median(wall) * 1000.0, percentile(wall, 0.95) * 1000.0, mean(cpu) * 1000.0,
                    median(cpu) * 1000.0);
        if (countFragments_) {
            // The CPU seconds the average frame's fragments would take at the probed rate. For
            // example, 3 million fragments at 600 million per second take 5 ms; if the frame used
            // 10 ms of CPU, the efficiency is 50 %.
            const double ideal = rate > 0.0 ? mean(fragments) / rate : 0.0;
            std::printf("   %7.2f Mpix (offscreen %5.2f)   efficiency %4.0f %%", mean(fragments) * 1e-6,
                        mean(offscreen) * 1e-6, mean(cpu) > 0.0 ? 100.0 * ideal / mean(cpu) : 0.0);
        }
        std::printf("\n");
    };
    for (int k = 0; k < kSceneCount; ++k) {
        if (!scenes[k]) continue;  // not written yet: nothing of it was rendered
        std::vector<const Frame*> rows;
        for (const Frame& frame : frames_) {
            for (int i = 0; i < frame.sceneCount; ++i) {
                // The rows point into frames_, which must not grow while they are in use.
                if (frame.scenes[i] == k) rows.push_back(&frame);
            }
        }
        if (!rows.empty()) printRow(sceneName(k), rows);
    }
    // Here each frame counts once, so this row can show fewer frames than the scene rows add up
    // to.
    std::vector<const Frame*> all;
    for (const Frame& frame : frames_) all.push_back(&frame);
    printRow("show", all);
    if (countFragments_)
        std::printf("fill rate (full-screen textured additive quads, same run): %.1f Mpix per CPU-second\n",
                    rate * 1e-6);
}
