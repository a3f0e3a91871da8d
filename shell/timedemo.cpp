// The timedemo (see timedemo.h).
// Sections: sets and shares | frames | stretches | fill-rate probe | report

#include "shell/timedemo.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "shell/registry.h"
#include "toolkit/layer_stack.h"
#include "toolkit/offscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

// ---- sets and shares ---------------------------------------------------------------

void setFrameScenes(const int* active, int activeCount, int selector, TimedFrame* frame) {
    // A selector of zero or more replaces the active list outright; a negative one means the list
    // is used. It is stored unclamped and writeTimedemoTable later indexes arrays with it, so it
    // must be below kSceneCount.
    if (selector >= 0) {
        frame->sceneCount = 1;
        frame->scenes[0] = selector;
        return;
    }
    // The count is clamped to 0..kSceneCount, so the copy cannot pass the end of frame->scenes; a
    // count of -1 copies nothing. Slots beyond sceneCount keep what they held, so readers stop at
    // sceneCount.
    frame->sceneCount = std::min(std::max(activeCount, 0), kSceneCount);
    std::copy(active, active + frame->sceneCount, frame->scenes);
}

bool attributeFrame(const TimedFrame& frame, const TimedPart* parts, TimedPart* shares) {
    const int n = frame.sceneCount;
    // A lone scene owns its whole frame, so this case works even when parts is null.
    if (n == 1) {
        shares[0] = frame.whole;
        return true;
    }
    if (n == 0 || !parts) return false;
    // Each measure apart: a scene's part, and of the frame's rest (what the parts leave
    // out: the shell's stretches, the measuring) its part's share, or an equal one where
    // no part has any.
    auto split = [&](auto measure) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += measure(parts[i]);
        const double rest = measure(frame.whole) - sum;
        for (int i = 0; i < n; ++i) {
            const double part = measure(parts[i]);
            // With a whole of 10 ms and parts of 6 and 2, the rest is 2, so the shares are 6 + 2 *
            // 6/8 = 7.5 and 2 + 2 * 2/8 = 2.5, which add up to 10 again. Parts of 0 and 0 would
            // get 5 each.
            measure(shares[i]) = part + rest * (sum > 0.0 ? part / sum : 1.0 / n);
        }
    };
    // Returning a reference lets one accessor read the const parts and also write into shares. A
    // measure added to TimedPart needs its own split here, or frames of several scenes never get a
    // share of it.
    split([](auto& p) -> auto& { return p.wall; });
    split([](auto& p) -> auto& { return p.cpu; });
    split([](auto& p) -> auto& { return p.fragments[0]; });
    split([](auto& p) -> auto& { return p.fragments[1]; });
    split([](auto& p) -> auto& { return p.fusedExtra; });
    return true;
}

// ---- frames ------------------------------------------------------------------------

namespace {

// The timedemo whose frame is being rendered, for the registry's watch.
Timedemo* watching = nullptr;

// Each scene's part of the frame being rendered, by scene.
TimedPart sceneParts[kSceneCount];

}  // namespace

// The layer counter's switch is global, as are the watch pointers below, so only one Timedemo can
// be in use at a time.
Timedemo::Timedemo(bool countFragments) : countFragments_(countFragments) { fusedLayerCount.on = countFragments; }

Timedemo::~Timedemo() {
    fusedLayerCount.on = false;
    // Matters when the object goes between startFrame and endFrame: the hook would otherwise lead
    // watchScene to a destroyed object.
    if (watching == this) {
        watching = nullptr;
        sceneRenderWatch = nullptr;
    }
}

void Timedemo::startFrame() {
    // Also puts firstPart back to -1, which endFrame leaves alone when fragments are not counted.
    frame_ = TimedFrame();
    if (countFragments_) {
        measured_ = TimedPart();
        std::fill(sceneParts, sceneParts + kSceneCount, TimedPart());
        watching = this;
        sceneRenderWatch = &Timedemo::watchScene;
        // Opened before the frame's clocks are read, so starting the first queries is not charged
        // to the frame.
        openStretch();
    }
    wallStart_ = platform::readClock();
    cpuStart_ = platform::processCpuSeconds();
}

void Timedemo::endFrame() {
    glFinish();
    // Both clocks are read before closeStretch, so the last query readback stays out of the
    // frame's time. The switches between stretches during the frame are in it.
    frame_.whole.wall = platform::readClock() - wallStart_;
    frame_.whole.cpu = platform::processCpuSeconds() - cpuStart_;
    setFrameScenes(timeline.activeScenes, timeline.activeCount, sceneSelector, &frame_);
    if (countFragments_) {
        // Closing adds the last stretch to measured_, so it has to come before the sums are
        // copied, or what was drawn after the last scene would be lost.
        closeStretch();
        sceneRenderWatch = nullptr;
        watching = nullptr;
        frame_.whole.fragments[0] = measured_.fragments[0];
        frame_.whole.fragments[1] = measured_.fragments[1];
        frame_.whole.fusedExtra = measured_.fusedExtra;
        // An index and not a pointer, because parts_ may move as it grows. A frame of two scenes
        // followed by one of three gives firstPart 0 and then 2.
        frame_.firstPart = static_cast<int>(parts_.size());
        // A part is stored for each scene of the set, even one that was never watched and is still
        // zero, so entry firstPart + i belongs to scenes[i].
        for (int i = 0; i < frame_.sceneCount; ++i) parts_.push_back(sceneParts[frame_.scenes[i]]);
    }
    frames_.push_back(frame_);
}

// Around each scene's render: the stretch before it is the shell's, the one it draws
// is its part.
void Timedemo::watchScene(int scene, bool done) {
    // A call with a scene out of range leaves the open stretch running, so what follows is counted
    // in that stretch.
    if (!watching || scene < 0 || scene >= kSceneCount) return;
    const TimedPart stretch = watching->closeStretch();
    // With done false the stretch just closed was the shell's, and its counts stay in measured_
    // alone. The sums let a scene render more than once in a frame.
    if (done) {
        TimedPart& part = sceneParts[scene];
        part.wall += stretch.wall;
        part.cpu += stretch.cpu;
        part.fragments[0] += stretch.fragments[0];
        part.fragments[1] += stretch.fragments[1];
        part.fusedExtra += stretch.fusedExtra;
    }
    // From startFrame to endFrame a stretch has to be open whenever this returns, since the next
    // closeStretch ends queries that must have been begun.
    watching->openStretch();
}

// ---- stretches ---------------------------------------------------------------------

// One query per context, made in it (query objects are not shared), the offscreen
// context's first; whichever context was current is current again afterwards, so a
// scene that leaves the wrong one current is still caught by the hygiene checks.
void Timedemo::openStretch() {
    const bool offscreenWasCurrent = platform::currentContext() == platform::offscreenContext();
    // Counting down leaves the window's context current after the loop, so only the offscreen case
    // needs a switch back.
    for (int c = 1; c >= 0; --c) {
        if (c == 1) beginOffscreen(offscreenTarget);
        if (c == 0) endOffscreen(offscreenTarget);
        // Zero means not made yet; the same two queries then serve each later stretch.
        if (!queries_[c]) platform::glext::genQueries(1, &queries_[c]);
        platform::glext::beginQuery(GL_SAMPLES_PASSED, queries_[c]);
    }
    if (offscreenWasCurrent) beginOffscreen(offscreenTarget);
    // The counter and clocks start last, so switching contexts and beginning queries belongs to no
    // stretch. Between scenes that time ends up in the rest that attributeFrame shares out.
    fusedLayerCount.extra = 0.0;
    stretchWall_ = platform::readClock();
    stretchCpu_ = platform::processCpuSeconds();
}

// Ends the queries and finishes the GL work of both contexts, so the stretch's CPU
// holds the rasterising of what it drew.
TimedPart Timedemo::closeStretch() {
    TimedPart stretch;
    const bool offscreenWasCurrent = platform::currentContext() == platform::offscreenContext();
    for (int c = 1; c >= 0; --c) {
        if (c == 1) beginOffscreen(offscreenTarget);
        if (c == 0) endOffscreen(offscreenTarget);
        platform::glext::endQuery(GL_SAMPLES_PASSED);
        glFinish();
        GLuint samples = 0;
        // Asking for the result waits until it is ready. The count is held as a double from here
        // on, so sums over many frames do not wrap.
        platform::glext::getQueryObjectuiv(queries_[c], GL_QUERY_RESULT, &samples);
        stretch.fragments[c] = samples;
    }
    if (offscreenWasCurrent) beginOffscreen(offscreenTarget);
    stretch.wall = platform::readClock() - stretchWall_;
    stretch.cpu = platform::processCpuSeconds() - stretchCpu_;
    stretch.fusedExtra = fusedLayerCount.extra;
    measured_.fragments[0] += stretch.fragments[0];
    measured_.fragments[1] += stretch.fragments[1];
    measured_.fusedExtra += stretch.fusedExtra;
    return stretch;
}

// ---- shared --------------------------------------------------------------------------

namespace {

// Taken by value, so the sort leaves the caller's frame order alone. An even count gives the upper
// of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 30 values and p = 0.95, 28.5 rounds up to 29, so index 28 is taken.
    const std::size_t index = static_cast<std::size_t>(std::ceil(p * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (const double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

}  // namespace

// ---- fill-rate probe ----------------------------------------------------------------

namespace {

// A 256x256 noise picture, as the scenes' pictures are sampled (linear, modulated).
GLuint probeTexture() {
    constexpr int kSide = 256;
    // Static, because 196,608 bytes is a lot to put on the stack.
    static std::uint8_t pixels[kSide * kSide * 3];
    std::uint32_t state = 12345;  // its own sequence: the show's generator is not touched
    for (std::uint8_t& p : pixels) {
        // The unsigned arithmetic wraps modulo 2^32, which the generator relies on. The top byte
        // is used because the low bits of such a sequence repeat in short cycles.
        state = state * 1664525u + 1013904223u;
        p = static_cast<std::uint8_t>(state >> 24);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps: without this
    // line the texture would be incomplete and not applied.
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
    // Unit 1 is switched off so that only the probe's picture is sampled, then unit 0 is made
    // active for the calls below.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const GLuint texture = probeTexture();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    // With both matrices at identity, the quad from -1 to 1 fills the viewport. At 640x480 that is
    // 307,200 fragments a quad and 6,144,000 a round.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // These could discard fragments or add work to them. Nothing set here is put back, so the
    // probe has to follow the last frame.
    for (const GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                             GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_CULL_FACE})
        glDisable(cap);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    // Completes the set-up and the upload, so that the first round is not charged for them.
    glFinish();

    // Shares the window context's query with the stretches, so none may be open while the probe
    // runs.
    if (!queries_[0]) platform::glext::genQueries(1, &queries_[0]);
    std::vector<double> rates;
    for (int round = 0; round < kRounds; ++round) {
        const double started = platform::processCpuSeconds();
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
        glFinish();
        const double cpu = platform::processCpuSeconds() - started;
        GLuint samples = 0;
        platform::glext::getQueryObjectuiv(queries_[0], GL_QUERY_RESULT, &samples);
        // A round too short for the CPU clock to advance is left out. If none remain, the median
        // is 0 and printRow shows an efficiency of 0.
        if (cpu > 0.0) rates.push_back(samples / cpu);
    }
    glDeleteTextures(1, &texture);
    return median(rates);
}

// ---- report ---------------------------------------------------------------------

namespace {

// A row's frames (or scenes' shares of them).
struct Row {
    std::string name;
    std::vector<double> wall, cpu;
    double fragments = 0.0, offscreen = 0.0, fused = 0.0;  // sums

    void add(const TimedPart& p) {
        wall.push_back(p.wall);
        cpu.push_back(p.cpu);
        // The total already includes the offscreen and fused counts: 3 million in the window, 1
        // million offscreen and 0.5 million fused make 4.5 million.
        fragments += p.fragments[0] + p.fragments[1] + p.fusedExtra;
        offscreen += p.fragments[1];
        fused += p.fusedExtra;
    }
};

// A set's frames whole, and with fragments each of its scenes' parts of them.
struct SetRows {
    Row whole;
    // Indexed by place in the set, not by scene number.
    Row parts[kSceneCount];
    int sceneCount = 0;
};

std::string setName(const TimedFrame& frame) {
    std::string name = "set ";
    // The name is also the key that groups frames, so the same scenes in another render order form
    // another set.
    for (int i = 0; i < frame.sceneCount; ++i) name += (i ? "+" : "") + std::to_string(frame.scenes[i]);
    return frame.sceneCount ? name : "no scene";
}

void printRow(std::FILE* out, const Row& row, bool fragments, double rate) {
    const std::size_t n = row.cpu.size();
    std::fprintf(out, "%-30s %7zu frames   median %8.2f ms   95th %8.2f ms   CPU mean %8.2f ms   median %8.2f ms",
                 row.name.c_str(), n, median(row.wall) * 1000.0, percentile(row.wall, 0.95) * 1000.0,
                 mean(row.cpu) * 1000.0, median(row.cpu) * 1000.0);
    if (fragments) {
        const double perFrame = n ? 1.0 / static_cast<double>(n) : 0.0;
        // The CPU time the fragments would need at the probed rate: 2 million a frame at 100
        // million a second is 0.02 s, so a mean of 0.04 s prints 50 %.
        const double ideal = rate > 0.0 ? row.fragments * perFrame / rate : 0.0;
        std::fprintf(out, "   %7.2f Mpix (offscreen %5.2f, fused +%5.2f)   efficiency %4.0f %%",
                     row.fragments * perFrame * 1e-6, row.offscreen * perFrame * 1e-6, row.fused * perFrame * 1e-6,
                     mean(row.cpu) > 0.0 ? 100.0 * ideal / mean(row.cpu) : 0.0);
    }
    std::fprintf(out, "\n");
}

}  // namespace

void writeTimedemoTable(std::FILE* out, const std::vector<TimedFrame>& frames, const std::vector<TimedPart>& parts,
                        bool fragments, double rate) {
    if (fragments) {
        std::fprintf(out,
                     "%-30s %7s            frame time (wall)             CPU per frame (all threads)"
                     "        layer-fragments per frame (a fused pass: each layer's pixels), efficiency at the "
                     "probed rate\n",
                     "scene (its part), set (whole)", "frames");
    } else {
        std::fprintf(out,
                     "%-30s %7s            frame time (wall)             CPU per frame (all threads)"
                     "        (rows per scene: with --fragments)\n",
                     "set of scenes (whole frames)", "frames");
    }
    Row scenesRows[kSceneCount];
    std::vector<SetRows> sets;
    Row show;
    show.name = "show";
    for (const TimedFrame& frame : frames) {
        const std::string name = setName(frame);
        auto set = std::find_if(sets.begin(), sets.end(), [&](const SetRows& r) { return r.whole.name == name; });
        if (set == sets.end()) {
            sets.emplace_back();
            // Adding a set may move the vector's storage, so the iterator is taken afresh.
            set = sets.end() - 1;
            set->whole.name = name;
            set->sceneCount = frame.sceneCount;
            for (int i = 0; i < frame.sceneCount; ++i)
                set->parts[i].name = name + ": scene " + std::to_string(frame.scenes[i]);
        }
        TimedPart shares[kSceneCount];
        const TimedPart* own = frame.firstPart >= 0 ? parts.data() + frame.firstPart : nullptr;
        // Where no shares can be given, as for a frame with no scene, the frame still counts in
        // its set and in the show.
        if (fragments && attributeFrame(frame, own, shares)) {
            for (int i = 0; i < frame.sceneCount; ++i) {
                // The scene's row collects its shares across all sets, the set's only those from
                // this combination.
                scenesRows[frame.scenes[i]].add(shares[i]);
                set->parts[i].add(shares[i]);
            }
        }
        set->whole.add(frame.whole);
        show.add(frame.whole);
    }
    for (int k = 0; k < kSceneCount; ++k) {
        if (scenesRows[k].cpu.empty()) continue;
        scenesRows[k].name = sceneName(k);
        printRow(out, scenesRows[k], fragments, rate);
    }
    // A set of several scenes, then where its time goes.
    for (const SetRows& set : sets) {
        printRow(out, set.whole, fragments, rate);
        // A lone scene's part equals the whole, so its row would say the same twice. For larger
        // sets a part is printed only if it has as many frames as the set, which keeps the rows
        // comparable.
        if (set.sceneCount < 2) continue;
        for (int i = 0; i < set.sceneCount; ++i)
            if (set.parts[i].cpu.size() == set.whole.cpu.size()) printRow(out, set.parts[i], fragments, rate);
    }
    printRow(out, show, fragments, rate);
    if (fragments)
        std::fprintf(out, "fill rate (full-screen textured additive quads, same run): %.1f Mpix per CPU-second\n",
                     rate * 1e-6);
}

void Timedemo::report(int width, int height) {
    // Call it after the last endFrame and with the window's context current: the probe draws and
    // changes GL state.
    const double rate = countFragments_ ? probeFillRate(width, height) : 0.0;
    writeTimedemoTable(stdout, frames_, parts_, countFragments_, rate);
}
