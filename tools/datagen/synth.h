// The synthesiser the soundtrack is played on: a few voice types with envelopes
// and filters, drums made from oscillators and noise, two send effects and a
// master bus. It renders offline into float buffers at 44.1 kHz; nothing here
// knows the music (that is composition.h) or the file format (soundtrack.h).
//
// Sections: basics (pitch, noise, one-pole) | oscillators | envelope | filter |
// voices (tonal, FM) | drums | sends (delay, reverb) | master (compressor,
// limiter, loudness meter)
//
// Decisions
// - Oscillators do not alias: saw and square are read from band-limited tables,
//   one per half octave of fundamental, each holding only the harmonics that stay
//   under the Nyquist frequency for the highest note of its band. FM voices are
//   sines. Tables of 4096 samples are read with linear interpolation, whose
//   error stays more than 70 dB under the tone.
// - The filter is a state-variable filter in its trapezoidal (zero-delay) form:
//   stable when swept fast and at any resonance, with low, band and high outputs
//   of one state. Its cutoff is set every 16 samples while a voice sweeps it.
// - Envelopes: linear attack to 1 in `attack` seconds, then exponential decay
//   toward `sustain` with time constant `decay`; after the gate, exponential
//   release toward 0 with time constant `release`, from wherever the level was
//   (a note released during its attack does not jump).
// - Drums are parameter rows (kick, snare, clap, hats, crash, ride, tom, rim,
//   shaker, impact, riser): a pitch-swept sine, filtered noise and a bank of six
//   square waves at inharmonic ratios (the metal of hats and cymbals).
// - Sends are mono in, stereo out: a ping-pong delay whose time the score sets
//   from its tempo, and a reverb of eight delay lines mixed through a Hadamard
//   matrix with damping in the loop.
// - The master: a feed-forward compressor (stereo-linked, soft knee), then a
//   limiter that looks ahead, finds peaks between samples by 4x interpolation and
//   never lets a sample pass its ceiling; the loudness meter follows ITU-R
//   BS.1770 (K-weighting, 400 ms blocks, absolute and relative gates) so the
//   master can set its own integrated loudness.
//
// Determinism: no clock, no threads, no global state; noise comes from seeded
// xorshift generators, so the same calls give the same samples on every run.
// Limits: one sample rate (44.1 kHz); voices are rendered one note at a time into
// the caller's buffers, so there is no voice stealing and no polyphony limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---- basics --------------------------------------------------------------------

double midiHz(double note);
double dbToGain(double db);
double gainToDb(double gain);

// xorshift32: white noise in [-1, 1).
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next();
};

// One-pole low-pass (and the high-pass that is its remainder), for damping and
// for taking the rumble out of sends.
struct OnePole {
    float coefficient = 1.0f;
    float state = 0.0f;
    void setCutoff(double hz);
    float lowPass(float x);
    float highPass(float x) { return x - lowPass(x); }
};

// ---- oscillators ---------------------------------------------------------------

enum class Wave { Sine, Saw, Square, Triangle };

// Band-limited single cycles, built once on first use and shared read-only.
// `cycle` gives the table for a note of `hz`: kCycle + 1 samples (the last
// repeats the first, for interpolation).
constexpr int kCycle = 4096;
const float* cycle(Wave wave, double hz);

// A running oscillator: phase in cycles, `increment` cycles a sample.
struct Oscillator {
    const float* table = nullptr;
    double phase = 0.0;
    double increment = 0.0;
    void start(Wave wave, double hz, double startPhase);
    float next() {
        const float v = read(phase);
        phase += increment;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
    // Read without advancing, `offset` cycles ahead (phase modulation).
    float at(double offset) const {
        const double p = phase + offset;
        return read(p - static_cast<double>(static_cast<long>(p + 1024.0) - 1024));
    }

private:
    float read(double p) const {  // p in [0, 1)
        const double x = p * kCycle;
        const int i = static_cast<int>(x);
        return table[i] + (table[i + 1] - table[i]) * static_cast<float>(x - i);
    }
};

// ---- envelope ------------------------------------------------------------------

struct Adsr {
    double attack;   // s, linear rise to 1
    double decay;    // s, time constant toward sustain
    double sustain;  // 0..1
    double release;  // s, time constant toward 0 after the gate
};

// The envelope as a closed form: its level `t` seconds after the note starts,
// for a gate of `gate` seconds. The stepped Envelope below follows it.
double adsrLevel(const Adsr& adsr, double t, double gate);

// Sample by sample: gate on at construction, `release()` when the gate ends.
class Envelope {
public:
    explicit Envelope(const Adsr& adsr);
    float next();
    void release();
    // Under -60 dB and not coming back: released, or decayed to a zero sustain.
    bool finished() const { return level_ < 1e-3 && (released_ || (!attacking_ && adsr_.sustain < 1e-3)); }

private:
    Adsr adsr_;
    double level_ = 0.0;
    double attackStep_, decayFactor_, releaseFactor_;
    bool attacking_ = true, released_ = false;
};

// ---- filter --------------------------------------------------------------------

enum class FilterMode { LowPass, BandPass, HighPass };

class Svf {
public:
    // `q` 0.5 is soft, 0.707 flat (Butterworth), above 2 rings.
    void set(double hz, double q);
    // Band output is scaled to unit gain at the centre frequency.
    float process(float x, FilterMode mode);

private:
    float a1_ = 1, a2_ = 0, a3_ = 0, k_ = 1.414f;
    float ic1_ = 0, ic2_ = 0;
};

// ---- voices --------------------------------------------------------------------

// A stereo destination: the dry bus (left, right) and the two mono sends.
struct Bus {
    float* left;
    float* right;
    float* delaySend;
    float* reverbSend;
    size_t frames;
};

// Subtractive voice: up to seven detuned oscillators (and a sine an octave down)
// through a resonant filter with its own envelope; vibrato from an LFO.
struct TonalPatch {
    Wave wave;
    int unison;           // 1..7 oscillators
    double detuneCents;   // spread of the unison, edge to edge
    double subLevel;      // sine one octave down
    double noiseLevel;    // breath in the tone
    Adsr amp;
    FilterMode mode;
    double cutoffHz;      // before the envelope and key tracking
    double q;
    Adsr filterEnv;
    double envOctaves;    // how far the filter envelope opens
    double keyTrack;      // 1: the cutoff follows the pitch
    double vibratoHz, vibratoCents, vibratoDelay;
    double width;         // 0 mono .. 1 unison spread across the stereo field
    double level;
};

// FM voice: a sine carrier phase-modulated by a sine at `ratio` times its
// frequency, the index decaying from `index` toward `indexSustain`.
struct FmPatch {
    double ratio;
    double index, indexSustain, indexDecay;
    double feedback;      // the modulator's self-modulation (metallic edge)
    Adsr amp;
    double detuneCents;   // a second carrier for chorus, 0 for none
    double level;
};

struct Note {
    double time;        // s
    double length;      // s, the gate
    double pitch;       // MIDI note number (fractional allowed)
    double velocity;    // 0..1
    double bright;      // octaves added to the filter (tonal) or index scale (FM)
    double pan;         // -1 left .. 1 right
    double delaySend;   // share of the note sent to each effect
    double reverbSend;
};

void renderTonal(const TonalPatch& patch, const Note& note, const Bus& bus);
void renderFm(const FmPatch& patch, const Note& note, const Bus& bus);

// ---- drums ---------------------------------------------------------------------

struct DrumPatch {
    // body: a sine swept from `startHz` to `endHz` with time constant `sweep`
    double bodyLevel, startHz, endHz, sweep, bodyDecay;
    // noise through a filter
    double noiseLevel, noiseHz, noiseQ, noiseDecay;
    FilterMode noiseMode;
    // metal: six square waves at inharmonic ratios of `metalHz`, high-passed
    double metalLevel, metalHz, metalDecay;
    double attack;     // s, rise of everything
    double drive;      // soft saturation, 0 for none
    int bursts;        // clap: the noise restarts this many times, 9 ms apart
    double stereo;     // 0: the same noise both sides, 1: independent
    double length;     // s rendered
    double level;
};

void renderDrum(const DrumPatch& patch, const Note& note, uint32_t seed, const Bus& bus);

// A noise sweep that rises in pitch and level for the note's length, then stops.
void renderRiser(const Note& note, double fromHz, double toHz, uint32_t seed, const Bus& bus);

// ---- sends ---------------------------------------------------------------------

// Ping-pong: what enters comes back on the left after `seconds`, then on the
// right, and so on, each repeat `feedback` quieter and darker.
void applyDelay(const float* send, size_t frames, double seconds, double feedback, double wet, float* left,
                float* right);

// Decay to -60 dB in about `seconds`; `wet` scales what is added to the bus.
void applyReverb(const float* send, size_t frames, double seconds, double wet, float* left, float* right);

// ---- master --------------------------------------------------------------------

struct CompressorSettings {
    double thresholdDb, ratio, kneeDb, attack, release, makeupDb;
};
// In place on the stereo bus; the detector follows the louder channel.
void compress(const CompressorSettings& settings, float* left, float* right, size_t frames);

// The peak on and between samples, 4x interpolated (what a true-peak meter
// sees; a 32-tap interpolator, exact at its points for content up to about
// 19 kHz; between them a peak can stand up to 0.35 dB higher under 16 kHz).
double truePeak(const float* samples, size_t frames);
// The same at each sample (the peak at it and up to the next), the louder side.
std::vector<float> truePeaks(const float* left, const float* right, size_t frames);

// Peak limiter. The gain it applies, looking ahead, is never above the ceiling
// over the input's true peak at any sample near, so no sample passes `ceiling`
// (linear) and neither does a peak between samples; it recovers with `release`.
// Working offline, it has no delay: the look-ahead reads the future.
struct LimiterSettings {
    double ceiling, lookahead, release;
};
void limit(const LimiterSettings& settings, float* left, float* right, size_t frames);
// The same on the input scaled by `inputGain`, with the input's truePeaks()
// known, so that trying several gains on one signal costs one interpolation.
void limit(const LimiterSettings& settings, double inputGain, const std::vector<float>& peaks, float* left,
           float* right, size_t frames);

// Integrated loudness (LUFS) of a stereo signal, ITU-R BS.1770 with gating.
double integratedLoudness(const float* left, const float* right, size_t frames);

}  // namespace synth
