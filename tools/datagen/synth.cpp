// The synthesiser's parts (see synth.h for what each does and why).
// Sections: basics | oscillators | envelope | filter | tonal voice | FM voice |
// drums | riser | delay | reverb | compressor | limiter | loudness
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace synth {

// ---- basics --------------------------------------------------------------------

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
// The floor of 1e-12 reads as -240 dB, so digital silence gives a finite level and the compressor
// can work on it.
double gainToDb(double gain) { return 20.0 * std::log10(std::max(gain, 1e-12)); }

// Xorshift maps a state of zero to zero for ever, so the state must not be zero. The top 24 bits
// fit a float exactly: 0 gives -1 and 16777215 gives just under 1.
float Noise::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// Only the coefficient changes and the filter's memory stays. At 4500 Hz and 44.1 kHz the exponent
// is -0.641, so each sample closes about 0.47 of the distance to the input.
void OnePole::setCutoff(double hz) {
    coefficient = static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / kSampleRate));
}

float OnePole::lowPass(float x) {
    state += coefficient * (x - state);
    return state;
}

namespace {

// Adds a mono sample to a bus position with its pan and sends.
struct Placement {
    float left, right, delay, reverb;
};

// Pan keeps the power constant: a centred note has an angle of 45 degrees and both sides get
// exactly `gain`, while a note hard to one side gets 1.41 times `gain` there and nothing on the
// other. The sends do not depend on the pan.
Placement place(double gain, double pan, double delaySend, double reverbSend) {
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    return {static_cast<float>(gain * std::cos(angle) * std::sqrt(2.0)),
            static_cast<float>(gain * std::sin(angle) * std::sqrt(2.0)), static_cast<float>(gain * delaySend),
            static_cast<float>(gain * reverbSend)};
}

// Everything is added, so notes may overlap and be rendered in any order. The sends take the
// average of the two sides before panning. There is no bounds check here: callers keep i inside
// the bus by looping only up to framesFor.
void addStereo(const Bus& bus, size_t i, float l, float r, const Placement& p) {
    bus.left[i] += l * p.left;
    bus.right[i] += r * p.right;
    const float mono = 0.5f * (l + r);
    bus.delaySend[i] += mono * p.delay;
    bus.reverbSend[i] += mono * p.reverb;
}

// Rounds to the nearest frame; a negative time starts at frame 0.
size_t startFrame(double time) { return static_cast<size_t>(std::max(0.0, time) * kSampleRate + 0.5); }

// How many frames of a note to render: its length, cut at the end of the bus.
size_t framesFor(size_t start, double seconds, size_t busFrames) {
    // This test must come before the subtraction, which is unsigned and would wrap to a huge count
    // for a note starting past the end.
    if (start >= busFrames) return 0;
    return std::min(static_cast<size_t>(seconds * kSampleRate), busFrames - start);
}

// A phase that depends only on the note, so unison voices start apart but the
// same note always sounds the same.
double notePhase(const Note& note, int voice) {
    // Time counts in milliseconds and pitch in sixteenths of a semitone, so two notes that agree
    // to that precision get the same phases. The result is in cycles, from 0 to just under 1.
    const uint32_t h = static_cast<uint32_t>(note.time * 1000.0) * 2654435761u ^
                       static_cast<uint32_t>(note.pitch * 16.0 + voice * 7919) * 40503u;
    return static_cast<double>(h % 10007u) / 10007.0;
}

}  // namespace

// ---- oscillators ---------------------------------------------------------------

namespace {

constexpr int kBands = 22;  // half octaves of fundamental from 20 Hz
constexpr int kWaves = 4;

// 440 Hz lies 4.46 octaves above 20 Hz, so it falls in band 8, which runs from 320 to 452.5 Hz.
// Frequencies below 20 Hz share band 0 and very high ones share the last band.
int bandFor(double hz) {
    const int band = static_cast<int>(std::floor(2.0 * std::log2(std::max(hz, 20.0) / 20.0)));
    return std::clamp(band, 0, kBands - 1);
}

// Harmonics a band may hold: all that stay under Nyquist for its highest note.
int harmonicsFor(int band) {
    // Band 8 tops out at 452.5 Hz, and 22050 / 452.5 gives 48 harmonics; for a 440 Hz note the
    // highest is then 21120 Hz. The lower limit keeps the fundamental in every band, the upper one
    // keeps harmonics within what kCycle samples can represent.
    const double top = 20.0 * std::pow(2.0, (band + 1) / 2.0);
    return std::clamp(static_cast<int>(0.5 * kSampleRate / top), 1, kCycle / 2 - 1);
}

// Amplitude of harmonic h in each wave (sine phase), Fourier series.
double harmonicAmplitude(Wave wave, int h) {
    switch (wave) {
        case Wave::Sine: return h == 1 ? 1.0 : 0.0;
        // With every harmonic positive, this sums to a ramp that falls from 1 to -1 over the
        // cycle.
        case Wave::Saw: return (2.0 / kPi) / h;
        case Wave::Square: return h % 2 ? (4.0 / kPi) / h : 0.0;
        // Odd harmonics alternate in sign: h / 2 is 0 for h = 1 (plus), 1 for h = 3 (minus) and 2
        // for h = 5 (plus). Without the alternation the sum would not be a triangle.
        case Wave::Triangle: return h % 2 ? (8.0 / (kPi * kPi)) / (h * h) * ((h / 2) % 2 ? -1.0 : 1.0) : 0.0;
    }
    return 0.0;
}

// One block of memory holds every wave in turn, each split into bands of kCycle + 1 samples. It
// never changes size after construction, so the pointers handed out by get stay valid as long as
// the object.
class Tables {
public:
    Tables() : data_(static_cast<size_t>(kWaves * kBands * (kCycle + 1)), 0.0f) {
        for (int w = 0; w < kWaves; ++w) build(static_cast<Wave>(w));
    }
    const float* get(Wave wave, int band) const {
        return &data_[(static_cast<size_t>(wave) * kBands + static_cast<size_t>(band)) * (kCycle + 1)];
    }

private:
    // Each sample sums its harmonics by the sine recurrence; a band's table is the
    // running sum at that band's harmonic count.
    void build(Wave wave) {
        for (int i = 0; i < kCycle; ++i) {
            const double x = 2.0 * kPi * i / kCycle;
            // The recurrence is sin((h+1)x) = 2 cos(x) sin(hx) - sin((h-1)x), so each further
            // harmonic costs one multiplication and one subtraction instead of a call to sin.
            const double twoCos = 2.0 * std::cos(x);
            double previous = 0.0, current = std::sin(x), sum = 0.0;
            // Starts from the highest band because it holds the fewest harmonics, and counts only
            // grow as the band falls, so one rising sum serves all of them. Neighbouring bands can
            // share a count (bands 18 to 21 all hold one harmonic), so several tables may be
            // written at the same h.
            int band = kBands - 1;
            for (int h = 1; band >= 0; ++h) {
                sum += harmonicAmplitude(wave, h) * current;
                while (band >= 0 && harmonicsFor(band) == h) row(wave, band--)[i] = static_cast<float>(sum);
                const double next = twoCos * current - previous;
                previous = current;
                current = next;
            }
        }
        // The extra last sample repeats the first, so a reader that interpolates between a sample
        // and its successor needs no wrap at the end of the cycle.
        for (int band = 0; band < kBands; ++band) row(wave, band)[kCycle] = row(wave, band)[0];
    }
    // Casting away const is legal because data_ is not itself const and only build, called from
    // the constructor, writes through it.
    float* row(Wave wave, int band) { return const_cast<float*>(get(wave, band)); }
    std::vector<float> data_;
};

const Tables& tables() {
    // Built on the first call and then kept, so the first note pays for all the tables.
    static const Tables t;
    return t;
}

double wrap(double phase) { return phase - std::floor(phase); }

}  // namespace

// A sine has a single harmonic and its table is the same in every band, so band 0 serves any
// frequency.
const float* cycle(Wave wave, double hz) { return tables().get(wave, wave == Wave::Sine ? 0 : bandFor(hz)); }

// The table is chosen once, from this frequency. Code that later changes the increment, as vibrato
// does, moves the pitch but keeps the table. Phase counts in cycles, not radians.
void Oscillator::start(Wave wave, double hz, double startPhase) {
    table = cycle(wave, hz);
    phase = wrap(startPhase);
    increment = hz / kSampleRate;
}


// ---- envelope ------------------------------------------------------------------

double adsrLevel(const Adsr& a, double t, double gate) {
    // The attack is a straight line, the decay an exponential whose `decay` is a time constant.
    // With attack 0.01, decay 0.2 and sustain 0.5, the level at 0.21 s is 0.5 + 0.5 * 0.368 =
    // 0.68. An attack of zero never enters the first branch, so nothing is divided by zero.
    auto held = [&a](double u) {
        if (u < a.attack) return u / a.attack;
        return a.sustain + (1.0 - a.sustain) * std::exp(-(u - a.attack) / a.decay);
    };
    if (t <= gate) return held(t);
    // The release falls from the level reached at the gate, so a note let go during its attack
    // does not jump to the peak or the sustain.
    return held(gate) * std::exp(-(t - gate) / a.release);
}

// Turns the times of the patch into per-sample steps, so next needs no exponential in its usual
// path. Decay and release are held to at least 0.1 ms to avoid a division by zero.
Envelope::Envelope(const Adsr& adsr)
    : adsr_(adsr),
      attackStep_(adsr.attack > 0 ? 1.0 / (adsr.attack * kSampleRate) : 1.0),
      decayFactor_(std::exp(-1.0 / (std::max(adsr.decay, 1e-4) * kSampleRate))),
      releaseFactor_(std::exp(-1.0 / (std::max(adsr.release, 1e-4) * kSampleRate))) {
    if (adsr.attack <= 0) {
        level_ = 1.0;
        attacking_ = false;
    }
}

float Envelope::next() {
    // The level is read before it advances, so a note with an attack starts at exactly 0 and one
    // without starts at 1.
    const float out = static_cast<float>(level_);
    if (released_) {
        level_ *= releaseFactor_;
    } else if (attacking_) {
        level_ += attackStep_;
        if (level_ >= 1.0) {
            // Past the peak within this sample: what is left decays already.
            const double over = (level_ - 1.0) / attackStep_;
            // If the step is 0.3 and the level goes from 0.9 to 1.2, the peak was passed 0.2 / 0.3
            // = 0.67 of a sample ago, so 0.67 of a sample of decay is applied. This keeps the
            // curve on that of adsrLevel whatever the attack length.
            level_ = adsr_.sustain + (1.0 - adsr_.sustain) * std::pow(decayFactor_, over);
            attacking_ = false;
        }
    } else {
        level_ = adsr_.sustain + (level_ - adsr_.sustain) * decayFactor_;
    }
    return out;
}

// The level itself is left alone, so the fall starts from wherever the envelope stands, even
// mid-attack.
void Envelope::release() {
    released_ = true;
    attacking_ = false;
}

// ---- filter --------------------------------------------------------------------

void Svf::set(double hz, double q) {
    // The tangent grows without bound toward half the sample rate, so the cutoff stops at 0.49 of
    // it. Only coefficients are written here; the two integrator states stay, which lets a voice
    // move its cutoff while it sounds.
    const double g = std::tan(kPi * std::clamp(hz, 10.0, 0.49 * kSampleRate) / kSampleRate);
    const double k = 1.0 / std::max(q, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    a1_ = static_cast<float>(a1);
    a2_ = static_cast<float>(g * a1);
    a3_ = static_cast<float>(g * g * a1);
    k_ = static_cast<float>(k);
}

// A trapezoidal state-variable filter: v1 is the band-pass and v2 the low-pass output, solved
// together with no delay in the loop. Each integrator state becomes twice its output less its old
// value. Multiplying v1 by k_ gives the band-pass unit gain at its centre for any q.
float Svf::process(float x, FilterMode mode) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode) {
        case FilterMode::LowPass: return v2;
        case FilterMode::BandPass: return k_ * v1;
        case FilterMode::HighPass: return x - k_ * v1 - v2;
    }
    return v2;
}

// ---- tonal voice ---------------------------------------------------------------

namespace {

constexpr int kControlStep = 16;  // samples between filter updates

double tonalCutoff(const TonalPatch& p, const Note& note, double envelope) {
    // Everything adds up in octaves. With cutoff 800 Hz, envOctaves 2, envelope 0.5, keyTrack 0.5,
    // pitch 72 and no brightness, the sum is 1 + 0.5 = 1.5 octaves, or about 2263 Hz.
    const double octaves = p.envOctaves * envelope + note.bright + p.keyTrack * (note.pitch - 60.0) / 12.0;
    return std::clamp(p.cutoffHz * std::pow(2.0, octaves), 30.0, 18000.0);
}

// Seconds a voice sounds after its gate, until the envelope is under -60 dB
// (where it is cut: under the rest of the music that is silence).
double tailSeconds(const Adsr& a) { return a.release * 6.9; }

}  // namespace

void renderTonal(const TonalPatch& p, const Note& note, const Bus& bus) {
    const size_t s0 = startFrame(note.time);
    // The tail is added before the cut, so a note near the end of the bus loses its tail first.
    const size_t n = framesFor(s0, note.length + tailSeconds(p.amp), bus.frames);
    if (n == 0) return;
    const double hz = midiHz(note.pitch);
    // The upper limit is the size of the arrays below.
    const int voices = std::clamp(p.unison, 1, 7);
    std::array<Oscillator, 7> osc;
    std::array<float, 7> panL{}, panR{};
    for (int v = 0; v < voices; ++v) {
        // Runs from -0.5 to 0.5, so detuneCents is the distance between the outermost voices:
        // three voices at 20 cents lie at -10, 0 and +10. A single voice stays in tune and in the
        // middle.
        const double spread = voices > 1 ? static_cast<double>(v) / (voices - 1) - 0.5 : 0.0;
        osc[static_cast<size_t>(v)].start(p.wave, hz * std::pow(2.0, spread * p.detuneCents / 1200.0),
                                          notePhase(note, v));
        const double angle = (spread * p.width + 0.5) * kPi / 2.0;
        // The factor sqrt(2 / voices) keeps the summed power steady as voices are added; one
        // centred voice comes out at gain 1 on each side.
        panL[static_cast<size_t>(v)] = static_cast<float>(std::cos(angle) * std::sqrt(2.0 / voices));
        panR[static_cast<size_t>(v)] = static_cast<float>(std::sin(angle) * std::sqrt(2.0 / voices));
    }
    Oscillator sub;
    sub.start(Wave::Sine, hz * 0.5, 0.0);
    // Seeded from the start frame, so the same note gets the same noise whenever it is rendered;
    // the added 1 keeps a note at frame 0 from seeding zero.
    Noise noise(static_cast<uint32_t>(s0) * 747796405u + 1u);
    Envelope amp(p.amp), filterEnv(p.filterEnv);
    Svf filterL, filterR;
    const Placement where = place(p.level * note.velocity, note.pan, note.delaySend, note.reverbSend);
    const size_t gate = static_cast<size_t>(note.length * kSampleRate);
    const double vibratoStep = 2.0 * kPi * p.vibratoHz / kSampleRate;
    // The unbent increments are kept because each vibrato update multiplies from them; bending the
    // current value instead would accumulate and drift off pitch.
    std::array<double, 7> baseIncrement{};
    for (int v = 0; v < voices; ++v) baseIncrement[static_cast<size_t>(v)] = osc[static_cast<size_t>(v)].increment;
    for (size_t i = 0; i < n; ++i) {
        if (i == gate) {
            amp.release();
            filterEnv.release();
        }
        // Advances on every sample although its value is used on one in 16, otherwise the filter
        // envelope would run 16 times too slowly.
        const float fe = filterEnv.next();
        // True at i = 0, so both filters have coefficients before their first sample.
        if (i % kControlStep == 0) {
            const double cutoff = tonalCutoff(p, note, fe);
            filterL.set(cutoff, p.q);
            filterR.set(cutoff, p.q);
            if (p.vibratoCents > 0) {
                const double t = static_cast<double>(i) / kSampleRate;
                // The vibrato swells in over 0.3 s: with a delay of 0.2 s it is at half depth 0.35
                // s into the note.
                const double depth = std::clamp((t - p.vibratoDelay) / 0.3, 0.0, 1.0) * p.vibratoCents;
                const double bend = std::pow(2.0, depth * std::sin(vibratoStep * static_cast<double>(i)) / 1200.0);
                for (int v = 0; v < voices; ++v)
                    osc[static_cast<size_t>(v)].increment = baseIncrement[static_cast<size_t>(v)] * bend;
            }
        }
        float l = 0.0f, r = 0.0f;
        for (int v = 0; v < voices; ++v) {
            const float s = osc[static_cast<size_t>(v)].next();
            l += s * panL[static_cast<size_t>(v)];
            r += s * panR[static_cast<size_t>(v)];
        }
        // The sub oscillator and the noise are the same on both sides and go through the filters
        // with the unison voices. Vibrato does not touch the sub.
        const float common = static_cast<float>(p.subLevel) * sub.next() + static_cast<float>(p.noiseLevel) * noise.next();
        const float a = amp.next();
        addStereo(bus, s0 + i, filterL.process(l + common, p.mode) * a, filterR.process(r + common, p.mode) * a, where);
        if (amp.finished()) break;
    }
}

// ---- FM voice ------------------------------------------------------------------

void renderFm(const FmPatch& p, const Note& note, const Bus& bus) {
    const size_t s0 = startFrame(note.time);
    const size_t n = framesFor(s0, note.length + tailSeconds(p.amp), bus.frames);
    if (n == 0) return;
    const double hz = midiHz(note.pitch);
    Oscillator carrier, chorus, modulator;
    carrier.start(Wave::Sine, hz, 0.0);
    // The detuned second carrier starts a quarter cycle ahead of the first.
    chorus.start(Wave::Sine, hz * std::pow(2.0, p.detuneCents / 1200.0), 0.25);
    modulator.start(Wave::Sine, hz * p.ratio, 0.0);
    Envelope amp(p.amp);
    const double indexScale = std::pow(2.0, note.bright);
    const double indexFall = std::exp(-1.0 / (p.indexDecay * kSampleRate));
    // Holds only the part of the modulation index above its sustain and decays to zero, so the
    // total runs from p.index down to p.indexSustain.
    double index = p.index - p.indexSustain;
    float fed = 0.0f;
    const float chorusLevel = p.detuneCents != 0.0 ? 0.7f : 0.0f;
    // Dividing by 1 + chorusLevel keeps the two carriers together from peaking higher than one
    // alone would.
    const Placement where = place(p.level * note.velocity / (1.0 + chorusLevel), note.pan, note.delaySend,
                                  note.reverbSend);
    const size_t gate = static_cast<size_t>(note.length * kSampleRate);
    for (size_t i = 0; i < n; ++i) {
        if (i == gate) amp.release();
        // The modulator is shifted by its own previous output. Dividing by 2 pi turns radians into
        // cycles, the unit of the oscillator's phase; reading with an offset and advancing are
        // separate steps, so the offset does not build up.
        const float m = modulator.at(p.feedback * fed / (2.0 * kPi));
        modulator.next();
        fed = m;
        // Brightness scales the index rather than a filter: each unit of note.bright doubles it
        // and so adds overtones. An index of 2 swings the carrier's phase by up to 0.32 of a
        // cycle.
        const double depth = (p.indexSustain + index) * indexScale / (2.0 * kPi);
        index *= indexFall;
        const float a = amp.next();
        const float c = carrier.at(depth * m) + chorusLevel * chorus.at(depth * m);
        carrier.next();
        chorus.next();
        addStereo(bus, s0 + i, c * a, c * a, where);
        if (amp.finished()) break;
    }
}

// ---- drums ---------------------------------------------------------------------

namespace {

// Inharmonic ratios of the six square waves in a metallic voice.
constexpr double kMetalRatios[6] = {1.0, 1.483, 1.800, 2.546, 2.630, 3.897};

// The noise envelope: one decay, or a clap's bursts (each restarting the noise
// level, 9 ms apart) before the last, long one.
double noiseEnvelope(const DrumPatch& p, double t) {
    constexpr double kBurstGap = 0.009;
    // With three bursts the noise restarts at 0, 9 and 18 ms; the first two fall with a 2.5 ms
    // time constant and the third with noiseDecay. At 8 ms the first burst is down to about 4
    // percent. A count of 0 or 1 gives the plain decay.
    const int last = std::max(p.bursts, 1) - 1;
    const int burst = std::min(static_cast<int>(t / kBurstGap), last);
    const double since = t - burst * kBurstGap;
    return std::exp(-since / (burst < last ? 0.0025 : p.noiseDecay));
}

}  // namespace

void renderDrum(const DrumPatch& p, const Note& note, uint32_t seed, const Bus& bus) {
    const size_t s0 = startFrame(note.time);
    const size_t n = framesFor(s0, p.length, bus.frames);
    if (n == 0) return;
    // Different multipliers and offsets give two separate streams from one seed, and the offsets
    // keep a seed of 0 from producing a zero state.
    Noise noiseA(seed * 2654435761u + 17u), noiseB(seed * 2246822519u + 29u);
    std::array<Oscillator, 6> metal;
    // The starting phases are spread by a tenth of a cycle, so the edges of the six squares do not
    // all coincide on the first sample.
    for (size_t k = 0; k < metal.size(); ++k) metal[k].start(Wave::Square, p.metalHz * kMetalRatios[k], 0.1 * k);
    Svf filterL, filterR, metalFilter;
    filterL.set(p.noiseHz, p.noiseQ);
    filterR.set(p.noiseHz, p.noiseQ);
    // The metal part keeps a high-pass of at least 2 kHz and does not follow the note's
    // brightness.
    metalFilter.set(std::max(p.noiseHz, 2000.0), 0.7);
    const double bright = std::pow(2.0, note.bright);
    if (note.bright != 0.0) {
        filterL.set(p.noiseHz * bright, p.noiseQ);
        filterR.set(p.noiseHz * bright, p.noiseQ);
    }
    const Placement where = place(p.level * note.velocity, note.pan, note.delaySend, note.reverbSend);
    const float stereo = static_cast<float>(p.stereo);
    // Dividing by tanh(drive) leaves an input of 1 at 1 while lifting quieter ones: at drive 2, an
    // input of 0.5 comes out at 0.76 / 0.96 = 0.79.
    const double drive = p.drive > 0 ? std::tanh(p.drive) : 1.0;
    const double pitch = std::pow(2.0, (note.pitch - 60.0) / 12.0);  // 60 plays the patch as written
    // The last quarter of the length fades out, so a long tail is never cut.
    const double fadeFrom = 0.75 * p.length, fadeSpan = 0.25 * p.length;
    double bodyPhase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double fade = t < fadeFrom ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (t - fadeFrom) / fadeSpan);
        const double rise = (p.attack > 0 ? std::min(t / p.attack, 1.0) : 1.0) * fade;
        const double bodyHz = (p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.sweep)) * pitch;
        // The phase is summed sample by sample because the frequency keeps changing; multiplying
        // the current frequency by t would give the wrong pitch during the sweep. From 200 to 50
        // Hz with a sweep of 0.03 s, the body is at about 105 Hz after 30 ms.
        bodyPhase += bodyHz / kSampleRate;
        const double body = p.bodyLevel * std::sin(2.0 * kPi * bodyPhase) * std::exp(-t / p.bodyDecay);
        const float a = noiseA.next(), b = noiseB.next();
        const double noiseEnv = p.noiseLevel * noiseEnvelope(p, t);
        double metalSum = 0.0;
        if (p.metalLevel > 0)
            for (Oscillator& m : metal) metalSum += m.next();
        const double metalOut = p.metalLevel * metalFilter.process(static_cast<float>(metalSum / 6.0), FilterMode::HighPass) *
                                std::exp(-t / p.metalDecay);
        double l = body + noiseEnv * filterL.process(a, p.noiseMode) + metalOut;
        // A stereo of 0 gives the right side the same noise as the left, 1 gives it a fully
        // separate stream, and values between blend the two.
        double r = body + noiseEnv * filterR.process(a + stereo * (b - a), p.noiseMode) + metalOut;
        if (p.drive > 0) {
            l = std::tanh(p.drive * l) / drive;
            r = std::tanh(p.drive * r) / drive;
        }
        // Attack and fade are applied after the drive, so they change only the volume and not the
        // amount of distortion, and the fade really reaches silence.
        addStereo(bus, s0 + i, static_cast<float>(l * rise), static_cast<float>(r * rise), where);
    }
}

// ---- riser ---------------------------------------------------------------------

void renderRiser(const Note& note, double fromHz, double toHz, uint32_t seed, const Bus& bus) {
    const size_t s0 = startFrame(note.time);
    const size_t n = framesFor(s0, note.length, bus.frames);
    if (n == 0) return;
    Noise noiseA(seed * 2654435761u + 3u), noiseB(seed * 2246822519u + 5u);
    Svf filterL, filterR;
    const Placement where = place(note.velocity, note.pan, note.delaySend, note.reverbSend);
    // The closing fade of 5 ms is about 220 frames, or the whole note if that is shorter. It is at
    // least 1 here, so the division below holds.
    const size_t fade = std::min(n, static_cast<size_t>(0.005 * kSampleRate));
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        if (i % kControlStep == 0) {
            // The sweep covers equal octaves in equal times: from 200 to 3200 Hz it is at 800 Hz
            // halfway. Both ends must be above zero.
            const double hz = fromHz * std::pow(toHz / fromHz, x);
            filterL.set(hz, 2.5);
            // The slight offset of the right filter, with its own noise, sets the two sides apart.
            filterR.set(hz * 1.03, 2.5);
        }
        // The square makes the swell late: halfway through the level is only a quarter.
        const double level = x * x * std::min(1.0, static_cast<double>(n - i) / static_cast<double>(fade));
        const float l = filterL.process(noiseA.next(), FilterMode::BandPass);
        const float r = filterR.process(noiseB.next(), FilterMode::BandPass);
        addStereo(bus, s0 + i, static_cast<float>(l * level), static_cast<float>(r * level), where);
    }
}

// ---- delay ---------------------------------------------------------------------

void applyDelay(const float* send, size_t frames, double seconds, double feedback, double wet, float* left,
                float* right) {
    // At least one sample, since the loop reads and writes the line at pos.
    const size_t length = std::max<size_t>(1, static_cast<size_t>(seconds * kSampleRate + 0.5));
    std::vector<float> lineL(length, 0.0f), lineR(length, 0.0f);
    OnePole darkL, darkR, lowCut;
    darkL.setCutoff(4500.0);
    darkR.setCutoff(4500.0);
    lowCut.setCutoff(250.0);
    // Each hop takes the square root, so a round trip (left, right, left) loses `feedback`.
    const float hop = static_cast<float>(std::sqrt(feedback)), w = static_cast<float>(wet);
    size_t pos = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float outL = lineL[pos], outR = lineR[pos];
        // The input enters the left line only, so the first echo is on the left after `seconds`,
        // the next on the right, and so on in turn. Both outputs were read before these writes,
        // which makes each delay exactly `length` frames. The low-passes sit in the loop, so every
        // hop is duller than the last.
        lineL[pos] = lowCut.highPass(send[i]) + hop * darkR.lowPass(outR);
        lineR[pos] = hop * darkL.lowPass(outL);
        left[i] += w * outL;
        right[i] += w * outR;
        if (++pos == length) pos = 0;
    }
}

// ---- reverb --------------------------------------------------------------------

namespace {

constexpr int kLines = 8;
// These are frames, about 32 to 63 ms. All are prime, so echoes of different lines seldom land on
// the same frame and the tail stays dense instead of ringing.
constexpr size_t kLineLengths[kLines] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};

// In-place 8-point Hadamard transform, scaled to keep energy.
void hadamard(std::array<float, kLines>& v) {
    // Three rounds of sums and differences over pairs 1, 2 and 4 apart mix every line into every
    // other.
    for (int span = 1; span < kLines; span *= 2)
        for (int i = 0; i < kLines; i += 2 * span)
            for (int j = i; j < i + span; ++j) {
                const float a = v[static_cast<size_t>(j)], b = v[static_cast<size_t>(j + span)];
                v[static_cast<size_t>(j)] = a + b;
                v[static_cast<size_t>(j + span)] = a - b;
            }
    // This is 1 / sqrt(8). Without it each pass round the reverb's loop would raise the energy
    // eightfold.
    for (float& x : v) x *= 0.35355339f;
}

// Passes every frequency at the same level but smears it in time, which thickens an impulse
// without colouring it. The buffer's size is the delay and must not be zero.
struct Allpass {
    std::vector<float> buffer;
    size_t pos = 0;
    float process(float x, float g) {
        const float delayed = buffer[pos];
        const float w = x + g * delayed;
        buffer[pos] = w;
        if (++pos == buffer.size()) pos = 0;
        return delayed - g * w;
    }
};

}  // namespace

void applyReverb(const float* send, size_t frames, double seconds, double wet, float* left, float* right) {
    std::array<std::vector<float>, kLines> lines;
    std::array<size_t, kLines> pos{};
    std::array<float, kLines> gain{};
    std::array<OnePole, kLines> damping;
    for (int k = 0; k < kLines; ++k) {
        const size_t len = kLineLengths[k];
        lines[static_cast<size_t>(k)].assign(len, 0.0f);
        // Each line loses 60 dB in `seconds`, in proportion to its length, so long and short lines
        // die away together. For 1433 frames and 2 s the gain per pass is 0.89. The damping comes
        // on top, so high frequencies fade sooner.
        gain[static_cast<size_t>(k)] = static_cast<float>(std::pow(10.0, -3.0 * len / (seconds * kSampleRate)));
        damping[static_cast<size_t>(k)].setCutoff(6500.0);
    }
    Allpass diffuse[2] = {{std::vector<float>(347, 0.0f)}, {std::vector<float>(113, 0.0f)}};
    std::vector<float> predelay(static_cast<size_t>(0.018 * kSampleRate), 0.0f);
    size_t prePos = 0;
    OnePole lowCut;
    lowCut.setCutoff(220.0);
    const float w = static_cast<float>(wet);
    std::array<float, kLines> v{};
    for (size_t i = 0; i < frames; ++i) {
        // Reading before overwriting the same slot delays the input by the full 18 ms buffer.
        const float in = predelay[prePos];
        predelay[prePos] = lowCut.highPass(send[i]);
        if (++prePos == predelay.size()) prePos = 0;
        const float x = diffuse[1].process(diffuse[0].process(in, 0.6f), 0.6f);
        for (size_t k = 0; k < kLines; ++k) v[k] = lines[k][pos[k]];
        // Even lines feed the left and odd lines the right, with alternating signs, so the two
        // sides differ. The taps must be taken before the mixing below, which overwrites v.
        left[i] += w * (v[0] - v[2] + v[4] - v[6]);
        right[i] += w * (v[1] - v[3] + v[5] - v[7]);
        hadamard(v);
        for (size_t k = 0; k < kLines; ++k) {
            // Energy stays bounded because the mixing preserves it and each gain is below 1. The
            // input enters with alternating sign from line to line.
            lines[k][pos[k]] = damping[k].lowPass(v[k] * gain[k]) + (k % 2 ? -x : x);
            if (++pos[k] == lines[k].size()) pos[k] = 0;
        }
    }
}

// ---- compressor ----------------------------------------------------------------

namespace {

// Gain (dB) for a detector level (dB): none under the knee, 1/ratio above.
double compressorGainDb(const CompressorSettings& s, double levelDb) {
    const double over = levelDb - s.thresholdDb;
    // The slope is negative: at ratio 4 it is -0.75, so a level 8 dB over the threshold, above a 6
    // dB knee, is turned down by 6 dB.
    const double slope = 1.0 / s.ratio - 1.0;
    if (2.0 * over <= -s.kneeDb) return 0.0;
    if (2.0 * over >= s.kneeDb) return slope * over;
    const double x = over + s.kneeDb / 2.0;
    // The curve meets both straight parts: with ratio 4 and knee 6, it gives 0 at 3 dB under the
    // threshold and -2.25 dB at 3 dB over. A knee of 0 never gets here, as one of the tests above
    // is then true.
    return slope * x * x / (2.0 * s.kneeDb);
}

}  // namespace

// The detector holds each peak and lets it fall with the release, so a steady
// tone reads as its peak, not as the ripple of its cycles; the gain then moves
// toward the curve's value with the attack and release times.
void compress(const CompressorSettings& s, float* left, float* right, size_t frames) {
    const double attack = std::exp(-1.0 / (s.attack * kSampleRate));
    const double release = std::exp(-1.0 / (s.release * kSampleRate));
    const double makeup = dbToGain(s.makeupDb);
    double gainDb = 0.0, level = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        // The louder side drives one shared gain, so compression does not shift the stereo image.
        level = std::max(static_cast<double>(std::max(std::fabs(left[i]), std::fabs(right[i]))), level * release);
        const double target = compressorGainDb(s, gainToDb(level));
        // A target below the current gain means more reduction and takes the attack time;
        // otherwise the gain recovers with the release time.
        const double coefficient = target < gainDb ? attack : release;
        gainDb = target + (gainDb - target) * coefficient;
        const float g = static_cast<float>(dbToGain(gainDb) * makeup);
        left[i] *= g;
        right[i] *= g;
    }
}

// ---- limiter -------------------------------------------------------------------

namespace {

constexpr int kHalf = 16;  // the 4x interpolator reads samples -15..16 around a point
constexpr int kTaps = 2 * kHalf;
constexpr size_t kReach = kHalf;

// Power series of the modified Bessel function, each term made from the one before; 30 terms are
// ample for the argument of 8 used here.
double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Kaiser-windowed sinc taps for the values at 1/4, 2/4 and 3/4 between samples.
struct Interpolator {
    std::array<std::array<float, kTaps>, 3> taps;
    Interpolator() {
        constexpr double kBeta = 8.0;
        for (size_t phase = 0; phase < 3; ++phase) {
            const double f = (static_cast<double>(phase) + 1.0) / 4.0;
            double sum = 0.0;
            for (int k = 0; k < kTaps; ++k) {
                // Never zero, because f is a fraction and k is whole, so the division by x needs
                // no special case.
                const double x = f - (k - (kHalf - 1));
                const double r = x / (kHalf + 0.5);
                const double window = besselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(kBeta);
                const double tap = std::sin(kPi * x) / (kPi * x) * window;
                taps[phase][static_cast<size_t>(k)] = static_cast<float>(tap);
                sum += tap;
            }
            // Taps that add up to 1 keep a constant signal at its own level at each in-between
            // point.
            for (float& t : taps[phase]) t = static_cast<float>(t / sum);
        }
    }
    // The largest magnitude at sample i and between it and the next.
    float peakAfter(const float* x, size_t frames, size_t i) const {
        const float here = std::fabs(x[i]);
        // The first 15 and the last 16 samples lack neighbours for the full set of taps, so there
        // the sample's own magnitude stands for the peak.
        if (i + 1 < static_cast<size_t>(kHalf) || i + kHalf >= frames) return here;
        const float* base = x + i + 1 - kHalf;
        float a = 0.0f, b = 0.0f, c = 0.0f;
        for (size_t k = 0; k < static_cast<size_t>(kTaps); ++k) {
            a += taps[0][k] * base[k];
            b += taps[1][k] * base[k];
            c += taps[2][k] * base[k];
        }
        return std::max({here, std::fabs(a), std::fabs(b), std::fabs(c)});
    }
};

const Interpolator& interpolator() {
    static const Interpolator i;
    return i;
}

// Each sample's minimum over itself and the next `span - 1` (a monotonic queue).
std::vector<float> minimumAhead(const std::vector<float>& x, size_t span) {
    // Walks from the end. Indices whose value is no smaller than the new one can never be a
    // minimum again and are dropped, so the front is always the smallest still in range, and the
    // work is linear in the length. For 1, 0.5, 1, 0.8 and a span of 2 the result is 0.5, 0.5,
    // 0.8, 0.8. The span must be at least 1.
    std::vector<float> out(x.size());
    std::deque<size_t> queue;
    for (size_t k = x.size(); k-- > 0;) {
        while (!queue.empty() && x[queue.back()] >= x[k]) queue.pop_back();
        queue.push_back(k);
        while (queue.front() >= k + span) queue.pop_front();
        out[k] = x[queue.front()];
    }
    return out;
}

}  // namespace

double truePeak(const float* x, size_t frames) {
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) peak = std::max(peak, static_cast<double>(interpolator().peakAfter(x, frames, i)));
    return peak;
}

// Takes the larger peak of the two sides, so the limiter gives both the same gain. Peaks scale
// with the signal, so one measurement can serve several input gains.
std::vector<float> truePeaks(const float* left, const float* right, size_t frames) {
    std::vector<float> peaks(frames);
    const Interpolator& ip = interpolator();
    for (size_t i = 0; i < frames; ++i) peaks[i] = std::max(ip.peakAfter(left, frames, i), ip.peakAfter(right, frames, i));
    return peaks;
}

// The gain is the minimum needed over the look-ahead, released slowly, then
// averaged over the look-ahead: every sample of that average is a minimum taken
// over a span that holds the sample it lands on, so it never exceeds that
// sample's need. The minimum also reaches the interpolator's half width to
// either side, so around a peak the gain is flat where the peak between samples
// is made, and the output's true peak is the gain times the input's.
void limit(const LimiterSettings& s, double inputGain, const std::vector<float>& peaks, float* left, float* right,
           size_t frames) {
    if (frames == 0) return;
    const size_t span = std::max<size_t>(1, static_cast<size_t>(s.lookahead * kSampleRate));
    std::vector<float> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double peak = inputGain * peaks[i];
        // With a ceiling of 0.7 and a peak of 1.4, the gain needed is 0.5.
        need[i] = peak > s.ceiling ? static_cast<float>(s.ceiling / peak) : 1.0f;
    }
    std::vector<float> held = minimumAhead(need, span + 2 * kReach);
    // After this shift, held[i] is the minimum from i - 16 to i + span + 15. The resize then drops
    // the surplus at the end.
    held.insert(held.begin(), kReach, held.front());  // it looks kReach samples back as well
    held.resize(frames);
    const double recover = 1.0 - std::exp(-1.0 / (s.release * kSampleRate));
    float r = 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        // Drops to a lower need at once but climbs back gradually, and never rises above held[i],
        // which the averaging below relies on.
        r = std::min(held[i], static_cast<float>(r + (1.0 - r) * recover));
        held[i] = r;
    }
    // Before the start the gain is taken as the first sample's, which is already
    // the minimum over the first look-ahead.
    double sum = static_cast<double>(span) * held[0];
    const float top = static_cast<float>(s.ceiling);
    for (size_t i = 0; i < frames; ++i) {
        // A running sum over the last `span` gains: the newest enters and the oldest leaves, so
        // the cost per sample does not depend on the look-ahead. Frames before the start count as
        // held[0].
        sum += held[i] - (i >= span ? held[i - span] : held[0]);
        const float g = static_cast<float>(inputGain * sum / static_cast<double>(span));
        // The gain already keeps peaks under the ceiling, so this catches what rounding leaves
        // over.
        left[i] = std::clamp(left[i] * g, -top, top);
        right[i] = std::clamp(right[i] * g, -top, top);
    }
}

void limit(const LimiterSettings& s, float* left, float* right, size_t frames) {
    limit(s, 1.0, truePeaks(left, right, frames), left, right, frames);
}

// ---- loudness ------------------------------------------------------------------

namespace {

// A second-order filter with its coefficients already divided by a0. Each instance carries its own
// state, so every channel needs its own pair.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting (a high shelf for the head, a high-pass),
// designed for the sample rate from their analogue parameters.
std::array<Biquad, 2> kWeighting() {
    // The tangent corrects for the warping of frequency in the bilinear transform, so the corner
    // lands where the analogue design puts it.
    const double shelfK = std::tan(kPi * 1681.974450955533 / kSampleRate);
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double q1 = 0.7071752369554196;
    const double a0 = 1.0 + shelfK / q1 + shelfK * shelfK;
    Biquad shelf{(vh + vb * shelfK / q1 + shelfK * shelfK) / a0, 2.0 * (shelfK * shelfK - vh) / a0,
                 (vh - vb * shelfK / q1 + shelfK * shelfK) / a0, 2.0 * (shelfK * shelfK - 1.0) / a0,
                 (1.0 - shelfK / q1 + shelfK * shelfK) / a0};
    const double passK = std::tan(kPi * 38.13547087602444 / kSampleRate);
    const double q2 = 0.5003270373238773;
    const double b0 = 1.0 + passK / q2 + passK * passK;
    Biquad pass{1.0, -2.0, 1.0, 2.0 * (passK * passK - 1.0) / b0, (1.0 - passK / q2 + passK * passK) / b0};
    return {shelf, pass};
}

// Mean square of the K-weighted signal (both channels summed) per 100 ms.
std::vector<double> weightedPowerPer100ms(const float* left, const float* right, size_t frames) {
    const size_t step = kSampleRate / 10;
    std::array<Biquad, 2> l = kWeighting(), r = kWeighting();
    std::vector<double> power;
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double a = l[1].process(l[0].process(left[i]));
        const double b = r[1].process(r[0].process(right[i]));
        sum += a * a + b * b;
        // Writes one value per 4410 frames; an incomplete last segment is dropped.
        if ((i + 1) % step == 0) {
            power.push_back(sum / static_cast<double>(step));
            sum = 0.0;
        }
    }
    return power;
}

// The offset is the one defined for K-weighted loudness: a power of 0.1 reads -10.69 LUFS. The
// floor gives silence a finite value of about -200.7.
double powerToLufs(double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-20)); }

}  // namespace

double integratedLoudness(const float* left, const float* right, size_t frames) {
    const std::vector<double> segments = weightedPowerPer100ms(left, right, frames);
    std::vector<double> blocks;  // 400 ms, overlapping by 300 ms
    // The first block needs four segments, so anything shorter than 400 ms has no blocks and reads
    // as silence.
    for (size_t i = 3; i < segments.size(); ++i)
        blocks.push_back((segments[i - 3] + segments[i - 2] + segments[i - 1] + segments[i]) / 4.0);
    auto gatedMean = [&blocks](double gateLufs) {
        double sum = 0.0;
        size_t count = 0;
        for (double b : blocks)
            if (powerToLufs(b) > gateLufs) {
                sum += b;
                ++count;
            }
        // If no block passes the gate the mean is 0, which powerToLufs turns into its floor.
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    // Two passes: the first drops blocks at or under -70 LUFS, and its mean sets a gate 10 dB
    // lower for the second. If the first mean is -14, quiet passages at or under -24 do not count.
    // Averages are taken of powers, not of decibels.
    const double relativeGate = powerToLufs(gatedMean(-70.0)) - 10.0;
    return powerToLufs(gatedMean(relativeGate));
}

}  // namespace synth
