// The synthesiser's parts, each against what it promises: filter responses, the
// envelope's stages, oscillators without aliasing, voices at their pitch, a
// limiter that never passes its ceiling, the loudness meter's readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "spectrum.h"
#include "synth.h"

namespace {

using synth::FilterMode;
using synth::kSampleRate;
using synth::Wave;

constexpr double kPi = synth::kPi;

// The length is rounded down to whole samples; the phase is in radians.
std::vector<float> sine(double hz, double amplitude, double seconds, double phase = 0.0) {
    std::vector<float> s(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kSampleRate + phase));
    return s;
}

// Takes sample indices, not seconds, and does not clamp them: from must be below to, and to within
// the vector.
double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Reads exactly the first 32768 samples, so the vector must hold at least that many; anything
// later is ignored.
std::vector<double> spectrumOf(const std::vector<float>& s) { return powerSpectrum(s.data(), 32768); }

// Tied to the frame length in spectrumOf; change both together.
double binHz(size_t bin) { return static_cast<double>(bin) * kSampleRate / 32768.0; }

}  // namespace

// ---- filter --------------------------------------------------------------------

struct FilterCase {
    FilterMode mode;
    double cutoff, q, probe;
    // At the cutoff, a low-pass has a gain equal to its q: 4.0 gives 20 log10(4) = 12.04 dB and
    // 0.7071 gives -3.01 dB. Warping matters higher up: two octaves over 1000 Hz the plain
    // analogue curve gives -24.10 dB, the warped one -24.55 dB.
    double expectDb;  // the analogue prototype at the warped frequency
};

TEST(SynthFilter, RespondsAsItsPrototypeAtEachProbe) {
    const FilterCase cases[] = {
        {FilterMode::LowPass, 1000, 0.7071, 100, 0.0},     {FilterMode::LowPass, 1000, 0.7071, 1000, -3.01},
        {FilterMode::LowPass, 1000, 0.7071, 4000, -24.55}, {FilterMode::LowPass, 1000, 4.0, 1000, 12.04},
        {FilterMode::LowPass, 1000, 4.0, 500, 2.37},       {FilterMode::LowPass, 10000, 0.7071, 15000, -13.17},
        {FilterMode::HighPass, 1000, 0.7071, 250, -24.13}, {FilterMode::HighPass, 1000, 0.7071, 1000, -3.01},
        {FilterMode::HighPass, 1000, 0.7071, 10000, 0.0},  {FilterMode::BandPass, 2000, 2.0, 2000, 0.0},
        {FilterMode::BandPass, 2000, 2.0, 1000, -10.07},   {FilterMode::BandPass, 2000, 2.0, 8000, -18.63},
    };
    for (const FilterCase& c : cases) {
        // A new filter for each case, so no ringing carries over from the one before.
        synth::Svf f;
        f.set(c.cutoff, c.q);
        std::vector<float> in = sine(c.probe, 0.1, 0.5), out(in.size());
        for (size_t i = 0; i < in.size(); ++i) out[i] = f.process(in[i], c.mode);
        const size_t half = in.size() / 2;  // past the filter's settling
        // Both levels are taken over the same stretch, so the test tone's amplitude cancels and
        // only the gain remains.
        const double db = 20.0 * std::log10(rms(out, half, out.size()) / rms(in, half, in.size()));
        EXPECT_NEAR(db, c.expectDb, 0.15) << "mode " << static_cast<int>(c.mode) << ", cutoff " << c.cutoff
                                          << " Hz, q " << c.q << ", probed at " << c.probe << " Hz";
    }
}

TEST(SynthFilter, StaysStableWhenSweptFastAtHighResonance) {
    synth::Svf f;
    synth::Noise noise(7);
    float peak = 0.0f;
    for (int i = 0; i < kSampleRate; ++i) {
        // Retunes every 16 samples while the filter keeps its state. The cutoff holds 18000 Hz for
        // 1600 samples, then drops to 40 Hz for 1600, with no ramp between them.
        if (i % 16 == 0) f.set(i % 3200 < 1600 ? 18000.0 : 40.0, 20.0);
        peak = std::max(peak, std::fabs(f.process(0.5f * noise.next(), FilterMode::LowPass)));
    }
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_LT(peak, 50.0f);
}

// ---- envelope ------------------------------------------------------------------

struct EnvelopeCase {
    const char* stage;
    synth::Adsr adsr;
    // The gate is the moment of release and t the moment of reading, both in seconds from the
    // start.
    double gate, t, expect;
};

TEST(SynthEnvelope, PassesThroughEachStage) {
    // Decay and release are time constants, not durations. From the peak at 0.01 s, one decay
    // constant ends at 0.11 s with 0.5 + 0.5/e = 0.684; from a gate at 1.0 s, one release constant
    // ends at 1.2 s with 0.5/e = 0.184.
    const synth::Adsr a{0.01, 0.1, 0.5, 0.2};
    const EnvelopeCase cases[] = {
        {"half way up the attack", a, 1.0, 0.005, 0.5},
        {"the peak", a, 1.0, 0.01, 1.0},
        {"one decay constant on", a, 1.0, 0.11, 0.5 + 0.5 * std::exp(-1.0)},
        {"settled at the sustain", a, 1.0, 0.9, 0.5},
        {"one release constant after the gate", a, 1.0, 1.2, 0.5 * std::exp(-1.0)},
        {"long after the release", a, 1.0, 3.0, 0.0},
        {"released during the attack, from where it was", a, 0.005, 0.205, 0.5 * std::exp(-1.0)},
        {"no attack: full at once", {0.0, 0.1, 0.5, 0.2}, 1.0, 0.0, 1.0},
    };
    for (const EnvelopeCase& c : cases) {
        synth::Envelope env(c.adsr);
        const size_t gate = static_cast<size_t>(c.gate * kSampleRate);
        const size_t at = static_cast<size_t>(c.t * kSampleRate + 0.5);
        float level = 0.0f;
        for (size_t i = 0; i <= at; ++i) {
            // Release comes before the sample at the gate is drawn, so that sample is already the
            // first of the release. After the loop, level holds the value of sample number at.
            if (i == gate) env.release();
            level = env.next();
        }
        EXPECT_NEAR(level, c.expect, 0.003) << c.stage;
        // Asks the closed form about the times rounded to samples, not the ones in the table, so
        // both versions answer for the same instant.
        EXPECT_NEAR(synth::adsrLevel(c.adsr, static_cast<double>(at) / kSampleRate, static_cast<double>(gate) / kSampleRate),
                    c.expect, 0.003)
            << c.stage << " (closed form)";
    }
}

// ---- oscillators ---------------------------------------------------------------

// Share of the power that lies away from the harmonics of `hz` (more than 30 Hz
// from every multiple under Nyquist): what aliasing folds back.
double aliasShareDb(const std::vector<float>& s, double hz) {
    const std::vector<double> p = spectrumOf(s);
    double total = 0.0, away = 0.0;
    for (size_t b = 1; b < p.size(); ++b) {
        const double f = binHz(b);
        // At least the first harmonic: without the floor of 1, low bins would be matched to 0 Hz.
        // For 3520 Hz, power at 1000 Hz is measured from 3520, not from 0, and counts as away.
        const double nearest = std::max(1.0, std::round(f / hz)) * hz;
        total += p[b];
        // The 30 Hz margin keeps the window's widening of each harmonic out of the sum. Even at
        // 110 Hz, the lowest pitch tested, 50 Hz of every 110 between harmonics is still watched.
        if (std::fabs(f - nearest) > 30.0) away += p[b];
    }
    // The addend keeps the logarithm finite when nothing lies away from the harmonics; the result
    // is then -300 dB.
    return 10.0 * std::log10(away / total + 1e-30);
}

std::vector<float> oscillate(Wave wave, double hz) {
    synth::Oscillator osc;
    osc.start(wave, hz, 0.0);
    // As many samples as spectrumOf reads.
    std::vector<float> s(32768);
    for (float& x : s) x = osc.next();
    return s;
}

TEST(SynthOscillator, SawAndSquareStayFreeOfAliasesUpTheKeyboard) {
    struct Case {
        Wave wave;
        double hz;
    };
    // High pitches are the hard cases: the harmonics of a saw weaken as 1/n, and the higher the
    // note, the lower the number of the first one past Nyquist, so the stronger what would fold
    // back.
    const Case cases[] = {{Wave::Saw, 110.0},   {Wave::Saw, 1244.5},   {Wave::Saw, 3520.0}, {Wave::Saw, 6271.9},
                          {Wave::Square, 220.0}, {Wave::Square, 2793.8}, {Wave::Square, 7040.0}};
    for (const Case& c : cases)
        EXPECT_LT(aliasShareDb(oscillate(c.wave, c.hz), c.hz), -70.0)
            << "wave " << static_cast<int>(c.wave) << " at " << c.hz << " Hz";
}

TEST(SynthOscillator, TheAliasMeasureSeesANaiveSaw) {
    // A saw computed directly from its phase folds its harmonics back: the same
    // measure must see that, or the test above proves nothing.
    const double hz = 3520.0;
    std::vector<float> s(32768);
    for (size_t i = 0; i < s.size(); ++i) {
        const double phase = hz * static_cast<double>(i) / kSampleRate;
        s[i] = static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0);
    }
    // The 30 dB between this bound and the -70 dB above shows that the measure can tell the two
    // kinds of saw apart.
    EXPECT_GT(aliasShareDb(s, hz), -40.0);
}

// ---- voices --------------------------------------------------------------------

struct Rendered {
    // left must stay declared first: members are initialised in order of declaration, and the
    // others take their size from it.
    std::vector<float> left, right, delay, reverb;
    explicit Rendered(double seconds)
        : left(static_cast<size_t>(seconds * kSampleRate)), right(left.size()), delay(left.size()),
          reverb(left.size()) {}
    // Hands out raw pointers into the vectors, so the bus is good only while this object lives and
    // its vectors are not resized.
    synth::Bus bus() { return {left.data(), right.data(), delay.data(), reverb.data(), left.size()}; }
};

double strongestHz(const std::vector<float>& s) {
    // The search starts at bin 1 so that a constant offset cannot win; subtracting begin() then
    // still gives the true bin number.
    const std::vector<double> p = spectrumOf(s);
    return binHz(static_cast<size_t>(std::max_element(p.begin() + 1, p.end()) - p.begin()));
}

TEST(SynthVoice, TonalAndFmVoicesSoundTheirPitchWithinTheirEnvelope) {
    const synth::TonalPatch tonal = {Wave::Saw, 1, 0, 0, 0, {0.005, 0.2, 0.7, 0.05}, FilterMode::LowPass, 2000, 0.7,
                                     {0.001, 0.2, 0.5, 0.1}, 1.0, 0, 5, 10, 0.2, 0.5, 1.0};
    const synth::FmPatch fm = {2.0, 1.5, 0.2, 0.2, 0.0, {0.002, 0.5, 0.5, 0.05}, 0, 1.0};
    // MIDI note numbers: 12 steps double the frequency, so with A4 at 440 Hz these are 110, 440
    // and 880 Hz.
    const double pitches[] = {45.0, 69.0, 81.0};  // A2, A4, A5
    for (double pitch : pitches)
        for (int kind = 0; kind < 2; ++kind) {
            Rendered r(1.5);
            // Starts at 0.1 s and is released by 0.9 s at the latest, which leaves at least 0.55
            // s, eleven of the patches' 0.05 s releases, before the tail is measured at 1.45 s.
            const synth::Note note{0.1, 0.8, pitch, 1.0, 0.0, 0.0, 0.0, 0.0};
            if (kind == 0) synth::renderTonal(tonal, note, r.bus());
            else synth::renderFm(fm, note, r.bus());
            const double expect = synth::midiHz(pitch);
            EXPECT_NEAR(strongestHz(r.left), expect, expect * 0.01) << (kind ? "fm" : "tonal") << " note " << pitch;
            // Exact equality is right here: the buffers start at zero, and a voice must leave them
            // untouched before its note.
            EXPECT_EQ(r.left[static_cast<size_t>(0.09 * kSampleRate)], 0.0f) << "sounds before its start";
            EXPECT_LT(rms(r.left, static_cast<size_t>(1.45 * kSampleRate), r.left.size()),
                      0.01 * rms(r.left, static_cast<size_t>(0.2 * kSampleRate), static_cast<size_t>(0.8 * kSampleRate)))
                << "still sounds long after its release";
        }
}

TEST(SynthDrum, AKickSweepsDownToItsBodyPitch) {
    const synth::DrumPatch kick = {1.0, 160, 50, 0.03, 0.3, 0, 1000, 0.7, 0.01, FilterMode::HighPass,
                                   0, 0, 1, 0.0005, 0, 1, 0, 0.6, 1.0};
    Rendered r(0.7);
    synth::renderDrum(kick, {0.0, 0.1, 60.0, 1.0, 0.0, 0.0, 0.0, 0.0}, 1, r.bus());
    auto crossingsHz = [&r](double from, double to) {
        int n = 0;
        // Starts one sample in, because each step looks back at the sample before it.
        for (size_t i = static_cast<size_t>(from * kSampleRate) + 1; i < static_cast<size_t>(to * kSampleRate); ++i)
            n += (r.left[i - 1] < 0) != (r.left[i] < 0);
        // A tone crosses zero twice per cycle: 20 crossings in 0.2 s are 20 / 0.4 = 50 Hz.
        return n / (2.0 * (to - from));
    };
    // Over 20 ms one crossing is worth 25 Hz, so passing 110 Hz takes at least five.
    EXPECT_GT(crossingsHz(0.0, 0.02), 110.0);
    // Over 0.2 s one crossing is worth 2.5 Hz, so the tolerance allows for one more or fewer at
    // the edges.
    EXPECT_NEAR(crossingsHz(0.2, 0.4), 50.0, 4.0);
}

// ---- sends ---------------------------------------------------------------------

TEST(SynthDelay, EchoesLeftThenRightAtItsTime) {
    const size_t frames = kSampleRate;
    std::vector<float> send(frames, 0.0f), left(frames, 0.0f), right(frames, 0.0f);
    // A single impulse, so that each echo shows up as one distinct peak at a known offset from
    // sample 100.
    send[100] = 1.0f;
    synth::applyDelay(send.data(), frames, 0.25, 0.5, 1.0, left.data(), right.data());
    auto loudest = [](const std::vector<float>& s, size_t from, size_t to) {
        // Returns an index, not a level; of equal peaks the earliest wins.
        size_t best = from;
        for (size_t i = from; i < to; ++i)
            if (std::fabs(s[i]) > std::fabs(s[best])) best = i;
        return best;
    };
    const size_t d = kSampleRate / 4;
    // The search stops before the next echo on the left, due at 100 + 3d.
    EXPECT_NEAR(static_cast<double>(loudest(left, 0, d + 2000)), 100.0 + d, 3.0);
    EXPECT_NEAR(static_cast<double>(loudest(right, 0, 2 * d + 2000)), 100.0 + 2 * d, 3.0);
    EXPECT_LT(std::fabs(right[100 + d]), 1e-3f) << "the first echo is on the left only";
    // The later stretch holds the left side's second echo, at 100 + 3d, which must be weaker than
    // its first at 100 + d.
    EXPECT_LT(std::fabs(left[loudest(left, 2 * d + 2000, frames)]), std::fabs(left[loudest(left, 0, d + 2000)]))
        << "the echoes do not die away";
}

TEST(SynthReverb, DecaysAndSpreadsAcrossTheStereoField) {
    const size_t frames = 4 * kSampleRate;
    std::vector<float> send(frames, 0.0f), left(frames, 0.0f), right(frames, 0.0f);
    // A short burst of sine excites the reverb; the send is silent after it, so what comes later
    // is tail.
    for (size_t i = 0; i < 441; ++i) send[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    synth::applyReverb(send.data(), frames, 1.5, 1.0, left.data(), right.data());
    // The first 0.2 s against the last 0.2 s of four seconds.
    const double early = rms(left, 0, kSampleRate / 5), late = rms(left, frames - kSampleRate / 5, frames);
    // Without this, a reverb that put out nothing could not be told from one that decays well.
    EXPECT_GT(early, 1e-3);
    EXPECT_LT(20.0 * std::log10(late / early), -60.0) << "1.5 s reverb still loud after 3.8 s";
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = 0; i < frames / 2; ++i) {
        lr += static_cast<double>(left[i]) * right[i];
        ll += static_cast<double>(left[i]) * left[i];
        rr += static_cast<double>(right[i]) * right[i];
    }
    // The normalised correlation of the two sides: 1 if they are equal up to gain, near 0 if they
    // are unrelated. The absolute value also rejects one side being the other inverted.
    EXPECT_LT(std::fabs(lr) / std::sqrt(ll * rr), 0.5) << "the two sides are nearly the same";
}

// ---- master --------------------------------------------------------------------

// True peak by 16x windowed-sinc interpolation, independent of the limiter's own.
double finePeak(const std::vector<float>& s) {
    double peak = 0.0;
    // The sum reaches 31 samples back and 32 ahead, so the outermost samples are left out rather
    // than read past the ends.
    for (size_t i = 32; i + 33 < s.size(); ++i)
        for (int k = 0; k < 16; ++k) {
            // At f = 0 the sinc is 1 on the sample itself and 0 on its neighbours, so the plain
            // sample values are among the candidates.
            const double f = k / 16.0;
            double v = 0.0;
            for (int j = -31; j <= 32; ++j) {
                const double x = f - j;
                const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
                const double window = 0.5 + 0.5 * std::cos(kPi * x / 33.0);
                // Adding 31 before the cast keeps the unsigned value from going negative: for i =
                // 32 and j = -31 the index is 32 + 0 - 31 = 1.
                v += s[i + static_cast<size_t>(j + 31) - 31] * sinc * window;
            }
            peak = std::max(peak, std::fabs(v));
        }
    return peak;
}

// Windowed-sinc low-pass (101 taps): music's content, under 16 kHz.
std::vector<float> underSixteenKilohertz(const std::vector<float>& s) {
    constexpr int kHalfTaps = 50;
    // The cutoff in cycles per sample, the unit that the sinc below expects.
    const double fc = 16000.0 / kSampleRate;
    std::vector<float> out(s.size(), 0.0f);
    // The first and last 50 samples have no full set of neighbours and stay zero.
    for (size_t i = kHalfTaps; i + kHalfTaps < s.size(); ++i) {
        double v = 0.0;
        for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
            // At k = 0 the quotient would be 0/0; its limit is 2 * fc.
            const double h = k == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * k) / (kPi * k);
            v += h * (0.5 + 0.5 * std::cos(kPi * k / (kHalfTaps + 1.0))) * s[i + static_cast<size_t>(k + kHalfTaps) - kHalfTaps];
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

TEST(SynthLimiter, NeverPassesItsCeilingAndLeavesQuietPassagesAlone) {
    const double ceiling = synth::dbToGain(-2.0);
    struct Case {
        const char* what;
        std::vector<float> signal;
        bool band;  // content under 16 kHz: its peaks between samples are held too
    };
    std::vector<Case> cases;
    {
        std::vector<float> s = sine(1000, 2.0, 0.3);  // 6 dB over, then quiet
        std::vector<float> quiet = sine(1000, 0.1, 0.7);
        s.insert(s.end(), quiet.begin(), quiet.end());
        cases.push_back({"a loud sine, then a quiet one", s, true});
    }
    // A quarter of the rate at 45 degrees: every sample at 0.707 of the peak, which
    // lies between samples.
    cases.push_back({"peaks between samples", sine(kSampleRate / 4.0, 1.1, 0.3, kPi / 4), true});
    {
        std::vector<float> s(static_cast<size_t>(0.3 * kSampleRate), 0.0f);
        // Five times the ceiling of about 0.794 for one sample only: the gain must be down in time
        // for it, with nothing before it as a warning.
        s[s.size() / 2] = 4.0f;
        cases.push_back({"one loud sample", s, false});
    }
    {
        std::vector<float> s(static_cast<size_t>(0.3 * kSampleRate));
        synth::Noise n(3);
        for (float& x : s) x = 2.5f * n.next();
        cases.push_back({"loud noise to the Nyquist frequency", s, false});
        cases.push_back({"loud noise under 16 kHz", underSixteenKilohertz(s), true});
    }
    {
        std::vector<float> s(static_cast<size_t>(0.3 * kSampleRate));
        // Flat tops of 220 samples joined by jumps of 3.0, so the limiter meets both sudden edges
        // and sustained overload.
        for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 220) % 2 ? 1.5f : -1.5f;
        cases.push_back({"a hard square", s, false});
    }
    for (Case& c : cases) {
        std::vector<float> left = c.signal, right = c.signal;
        // Half of the left, so the left side sets the peak; the checks below read the left alone.
        for (float& x : right) x *= 0.5f;
        // limit works in place, so the input is kept for the comparison at the end.
        const std::vector<float> before = left;
        synth::limit({ceiling, 0.002, 0.05}, left.data(), right.data(), left.size());
        float samplePeak = 0.0f;
        for (float x : left) samplePeak = std::max(samplePeak, std::fabs(x));
        // No tolerance: the ceiling is a hard promise for the samples themselves, whatever their
        // spectrum.
        EXPECT_LE(samplePeak, static_cast<float>(ceiling)) << c.what;
        // The limiter finds peaks on a 4x grid (as a true-peak meter does); between
        // its points, content under 16 kHz can stand up to 0.35 dB higher.
        if (c.band) {
            // A peak lies at most an eighth of a sample from a 4x grid point. For the sine at a
            // quarter of the rate that is 0.196 radians, and cos(0.196) = 0.981 hides up to 0.17
            // dB; higher tones hide more.
            EXPECT_LE(20.0 * std::log10(finePeak(left) / ceiling), 0.35) << c.what << ": true peak over the ceiling";
        }
        // Compares pointers, not text, which picks out the first case, the only one with a quiet
        // passage to measure.
        if (c.what == cases.front().what) {
            // The quiet sine, 0.5 s after the loud one ends, passes untouched.
            const size_t at = static_cast<size_t>(0.8 * kSampleRate);
            EXPECT_NEAR(rms(left, at, at + 4410), rms(before, at, at + 4410), 1e-3) << c.what;
        }
    }
}

TEST(SynthCompressor, FollowsItsStaticCurve) {
    // Threshold -20 dB, ratio 4, and a knee 6 dB wide, from -23 to -17 dB.
    const synth::CompressorSettings s{-20.0, 4.0, 6.0, 0.002, 0.05, 0.0};
    struct Case {
        double inDb, expectOutDb;
    };
    // Above the knee, the excess is divided by 4: -10 dB is 10 over and leaves 2.5 over, -17.5 dB.
    // At the threshold the knee's parabola takes off 0.75 * 3 * 3 / (2 * 6) = 0.56 dB. At -30 dB
    // nothing changes.
    const Case cases[] = {{-30.0, -30.0}, {-20.0, -20.0 - 0.75 * 9.0 / 12.0}, {-10.0, -17.5}, {0.0, -15.0}};
    for (const Case& c : cases) {
        std::vector<float> left = sine(1000, synth::dbToGain(c.inDb), 0.5), right = left;
        synth::compress(s, left.data(), right.data(), left.size());
        float peak = 0.0f;
        // Reads only the second half, once the gain has settled; the attack's overshoot at the
        // start would otherwise set the peak.
        for (size_t i = left.size() / 2; i < left.size(); ++i) peak = std::max(peak, std::fabs(left[i]));
        EXPECT_NEAR(synth::gainToDb(peak), c.expectOutDb, 0.3) << "in at " << c.inDb << " dB";
    }
}

TEST(SynthLoudness, ReadsSinesAndGatesSilenceAndQuietPassages) {
    struct Case {
        const char* what;
        double leftDb, rightDb, laterDb;  // the first 5 s on each side, then 5 s on both
        double expectLufs;
    };
    // An amplitude of 1e-10: not zero, but far under the absolute gate of -70 LUFS.
    const double silent = -200.0;
    // One side alone has half the power, 3.01 dB less. The relative gate lies 10 LU under the mean
    // of what passes the absolute one: with -36 that mean is about -22.9, so the gate at -32.9
    // drops the quiet part. With -26 the gate is near -32, so both halves count: 10 log10((1 +
    // 0.251) / 2) = -2.04 dB, giving -22.0.
    const Case cases[] = {
        {"1 kHz at -20 dBFS on both sides", -20.0, -20.0, -20.0, -20.0},
        {"on one side only", -20.0, silent, silent, -23.01},
        {"then silence (under the absolute gate)", -20.0, -20.0, silent, -20.0},
        {"then 16 dB quieter (under the relative gate)", -20.0, -20.0, -36.0, -20.0},
        {"then 6 dB quieter (counted)", -20.0, -20.0, -26.0, -22.0},
    };
    for (const Case& c : cases) {
        std::vector<float> left = sine(1000, synth::dbToGain(c.leftDb), 5.0);
        std::vector<float> right = sine(1000, synth::dbToGain(c.rightDb), 5.0);
        const std::vector<float> later = sine(1000, synth::dbToGain(c.laterDb), 5.0);
        // The first part holds 5000 whole cycles, so the second joins it in phase, without a click
        // that would add to the reading.
        left.insert(left.end(), later.begin(), later.end());
        right.insert(right.end(), later.begin(), later.end());
        EXPECT_NEAR(synth::integratedLoudness(left.data(), right.data(), left.size()), c.expectLufs, 0.15) << c.what;
    }
}
