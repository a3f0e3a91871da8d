// The soundtrack: instruments, mix, master and encoder (see soundtrack.h).
// Sections: instruments (patches, places) | mix | master | encoder
#include "soundtrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <vorbis/vorbisenc.h>

#include "composition.h"

namespace datagen {

namespace {

using music::Part;
using synth::FilterMode;
using synth::Wave;

// ---- instruments ---------------------------------------------------------------

// Tonal patches: wave, unison, detune, sub, noise, amp ADSR, filter mode, cutoff,
// q, filter ADSR, envelope octaves, key tracking, vibrato (Hz, cents, delay),
// width, level.
constexpr synth::TonalPatch kSub = {Wave::Sine, 1, 0, 0, 0, {0.004, 0.5, 0.9, 0.08}, FilterMode::LowPass, 400, 0.7,
                                    {0.001, 1, 1, 1}, 0, 0, 0, 0, 0, 0, 1.0};
// The filter envelope spans three octaves above the 220 Hz cutoff: before key tracking it opens to
// 220 * 2^3 = 1760 Hz and, with a sustain of 0, closes again in about 0.12 s, which gives each
// note its bite.
constexpr synth::TonalPatch kBass = {Wave::Saw, 2, 10, 0.5, 0, {0.002, 0.25, 0.7, 0.05}, FilterMode::LowPass, 220,
                                     1.1, {0.001, 0.12, 0.0, 0.1}, 3.0, 0.5, 0, 0, 0, 0.15, 0.8};
// One saw with a narrow, resonant filter (q 5). The sweep of 3.5 octaves starts near 300 * 2^3.5,
// about 3400 Hz, and falls back to 300 Hz while the note is still held.
constexpr synth::TonalPatch kAcid = {Wave::Saw, 1, 0, 0.3, 0, {0.002, 0.2, 0.6, 0.04}, FilterMode::LowPass, 300,
                                     5.0, {0.001, 0.16, 0.0, 0.1}, 3.5, 0.4, 0, 0, 0, 0, 0.7};
// The slow amp attack (0.6 s) and the slower filter attack (1.2 s) mean that a short note ends
// before the pad is fully open.
constexpr synth::TonalPatch kPad = {Wave::Saw, 7, 28, 0, 0.02, {0.6, 1.5, 0.85, 0.5}, FilterMode::LowPass, 1200, 0.8,
                                    {1.2, 2.0, 0.6, 0.6}, 1.5, 0.3, 0.3, 6, 0.5, 1.0, 0.35};
constexpr synth::TonalPatch kStab = {Wave::Saw, 5, 20, 0, 0, {0.002, 0.22, 0.25, 0.15}, FilterMode::LowPass, 1500,
                                     1.3, {0.001, 0.16, 0.15, 0.2}, 3.0, 0.3, 0, 0, 0, 0.9, 0.45};
constexpr synth::TonalPatch kArp = {Wave::Square, 2, 8, 0, 0, {0.001, 0.13, 0.2, 0.1}, FilterMode::LowPass, 1000, 2.5,
                                    {0.001, 0.09, 0.1, 0.08}, 3.0, 0.5, 0, 0, 0, 0.3, 0.4};
constexpr synth::TonalPatch kFlute = {Wave::Triangle, 2, 6, 0, 0.04, {0.04, 0.3, 0.85, 0.15}, FilterMode::LowPass, 3500,
                                      0.7, {0.03, 0.3, 0.7, 0.2}, 0.5, 0.3, 5.0, 16, 0.3, 0.3, 0.9};
constexpr synth::TonalPatch kLead = {Wave::Saw, 3, 14, 0, 0, {0.012, 0.35, 0.8, 0.2}, FilterMode::LowPass, 2600, 1.0,
                                     {0.01, 0.35, 0.5, 0.3}, 1.5, 0.6, 5.2, 18, 0.25, 0.5, 0.5};

// FM patches: ratio, index, sustained index, index decay, feedback, amp ADSR,
// chorus detune, level.
constexpr synth::FmPatch kKeys = {1.0, 2.5, 0.4, 0.4, 0.0, {0.002, 1.0, 0.35, 0.25}, 5, 0.5};
// The ratio of 3.5 is not a whole number, so the FM partials fall off the harmonic series and
// sound like struck metal. The amp sustain is 0: a held note still dies away.
constexpr synth::FmPatch kBell = {3.5, 3.0, 0.3, 0.5, 0.0, {0.001, 1.2, 0.0, 0.6}, 3, 0.45};
// With a sustained index of 0 the modulation fades out quickly, so a bright attack turns into a
// nearly plain tone.
constexpr synth::FmPatch kPluck = {2.0, 4.0, 0.0, 0.12, 0.1, {0.001, 0.5, 0.0, 0.4}, 0, 0.6};

// Drums: body (level, start Hz, end Hz, sweep, decay), noise (level, Hz, q,
// decay, mode), metal (level, Hz, decay), attack, drive, bursts, stereo, length,
// level.
constexpr synth::DrumPatch kKick = {1.0, 170, 50, 0.028, 0.2, 0.25, 4000, 0.7, 0.003, FilterMode::HighPass,
                                    0, 0, 1, 0.0004, 1.8, 1, 0, 0.7, 0.9};
constexpr synth::DrumPatch kSnare = {0.55, 200, 175, 0.015, 0.09, 0.8, 2500, 0.6, 0.13, FilterMode::HighPass,
                                     0, 0, 1, 0.0005, 1.2, 1, 0.3, 0.45, 0.6};
// No body and no metal, only band-passed noise in four bursts. With a level of 0 the other numbers
// of those two groups are fillers.
constexpr synth::DrumPatch kClap = {0, 0, 0, 1, 1, 1.0, 1400, 1.4, 0.12, FilterMode::BandPass,
                                    0, 0, 1, 0.0003, 0, 4, 0.6, 0.45, 0.7};
constexpr synth::DrumPatch kRim = {0.5, 1000, 820, 0.01, 0.018, 0.5, 3000, 2.0, 0.012, FilterMode::BandPass,
                                   0, 0, 1, 0.0002, 0, 1, 0, 0.12, 0.45};
constexpr synth::DrumPatch kClosedHat = {0, 0, 0, 1, 1, 0.55, 6000, 0.7, 0.032, FilterMode::HighPass,
                                         0.5, 410, 0.04, 0.0003, 0, 1, 0.4, 0.18, 0.35};
constexpr synth::DrumPatch kOpenHat = {0, 0, 0, 1, 1, 0.5, 6000, 0.7, 0.22, FilterMode::HighPass,
                                       0.5, 410, 0.25, 0.0005, 0, 1, 0.4, 0.9, 0.3};
constexpr synth::DrumPatch kShaker = {0, 0, 0, 1, 1, 0.7, 6500, 1.2, 0.035, FilterMode::BandPass,
                                      0, 0, 1, 0.007, 0, 1, 0.5, 0.15, 0.3};
constexpr synth::DrumPatch kRide = {0, 0, 0, 1, 1, 0.25, 6000, 0.7, 0.35, FilterMode::HighPass,
                                    0.7, 620, 0.7, 0.0004, 0, 1, 0.5, 1.6, 0.25};
constexpr synth::DrumPatch kCrash = {0, 0, 0, 1, 1, 0.85, 4200, 0.6, 0.7, FilterMode::HighPass,
                                     0.5, 530, 0.8, 0.0005, 0, 1, 1.0, 3.2, 0.6};
constexpr synth::DrumPatch kTom = {1.0, 230, 150, 0.06, 0.28, 0.12, 1500, 0.8, 0.025, FilterMode::BandPass,
                                   0, 0, 1, 0.0005, 1.2, 1, 0, 0.8, 0.7};
constexpr synth::DrumPatch kImpact = {1.0, 100, 33, 0.18, 1.0, 0.5, 700, 0.7, 0.35, FilterMode::LowPass,
                                      0, 0, 1, 0.0008, 2.0, 1, 0.8, 3.0, 0.9};

// How one part is played. At most one of the three patch pointers is set and it selects the
// renderer; a row with none set is played as the riser.
struct Instrument {
    Part part;
    const synth::TonalPatch* tonal;
    const synth::FmPatch* fm;
    const synth::DrumPatch* drum;
    // The gain is in decibels and scales the note's velocity. The pan is added to the note's own
    // pan, and the last two are send amounts into the shared delay and reverb buses.
    double gainDb, pan, delay, reverb;
    bool ducked;  // dips under the kick
};

// One row a part, in the order of music::Part.
constexpr Instrument kInstruments[music::kPartCount] = {
    {Part::Kick, nullptr, nullptr, &kKick, -3.6, 0, 0, 0.02, false},
    {Part::Snare, nullptr, nullptr, &kSnare, 5, 0.05, 0, 0.15, false},
    {Part::Clap, nullptr, nullptr, &kClap, 18.8, -0.05, 0, 0.2, false},
    {Part::Rim, nullptr, nullptr, &kRim, 7, 0.3, 0.1, 0.2, false},
    {Part::ClosedHat, nullptr, nullptr, &kClosedHat, 19, 0.25, 0, 0.05, false},
    {Part::OpenHat, nullptr, nullptr, &kOpenHat, 14, -0.2, 0, 0.08, false},
    {Part::Shaker, nullptr, nullptr, &kShaker, 29.7, 0.4, 0, 0.08, false},
    {Part::Ride, nullptr, nullptr, &kRide, 22.8, -0.35, 0, 0.1, false},
    {Part::Crash, nullptr, nullptr, &kCrash, 3, 0, 0, 0.25, false},
    {Part::Tom, nullptr, nullptr, &kTom, -4, 0, 0, 0.2, false},
    {Part::Impact, nullptr, nullptr, &kImpact, -4, 0, 0, 0.3, false},
    {Part::Riser, nullptr, nullptr, nullptr, 0, 0, 0, 0.3, false},
    {Part::Sub, &kSub, nullptr, nullptr, -7, 0, 0, 0, true},
    {Part::Bass, &kBass, nullptr, nullptr, -0.7, 0, 0, 0.02, true},
    {Part::Acid, &kAcid, nullptr, nullptr, -2.3, 0, 0.15, 0.05, true},
    {Part::Pad, &kPad, nullptr, nullptr, 3.3, 0, 0, 0.35, true},
    {Part::Stab, &kStab, nullptr, nullptr, 4.3, 0, 0.25, 0.25, true},
    {Part::Keys, nullptr, &kKeys, nullptr, 3, -0.15, 0.15, 0.3, true},
    {Part::Arp, &kArp, nullptr, nullptr, 0.3, 0.2, 0.35, 0.2, true},
    {Part::Lead, &kLead, nullptr, nullptr, 0.3, 0, 0.25, 0.25, false},
    {Part::Flute, &kFlute, nullptr, nullptr, -3, -0.1, 0.3, 0.35, false},
    {Part::Bell, nullptr, &kBell, nullptr, 1.7, 0.15, 0.3, 0.4, false},
    {Part::Pluck, nullptr, &kPluck, nullptr, 4, 0, 0, 0.45, false},
};

// The sweep range for notes whose row has no patch.
constexpr double kRiserFromHz = 300.0, kRiserToHz = 9000.0;

// ---- mix -----------------------------------------------------------------------

struct Buses {
    size_t frames;
    std::vector<float> left, right, duckedLeft, duckedRight, delay, reverb;
    explicit Buses(size_t n)
        : frames(n), left(n), right(n), duckedLeft(n), duckedRight(n), delay(n), reverb(n) {}
    // The two views hold raw pointers into the vectors, so they must not outlive this object or a
    // swap of its buffers.
    synth::Bus dry() { return {left.data(), right.data(), delay.data(), reverb.data(), frames}; }
    synth::Bus ducked() { return {duckedLeft.data(), duckedRight.data(), delay.data(), reverb.data(), frames}; }
};

// Renders one score note into the buses, combining the note's values with those of its part's row.
void play(const music::ScoreNote& n, size_t index, Buses& buses) {
    // The lookup is by position, not by the row's own part value, so a row out of order would give
    // notes the wrong instrument.
    const Instrument& in = kInstruments[static_cast<int>(n.part)];
    const double gain = synth::dbToGain(in.gainDb);
    // At velocity 1 the kick, with its -3.6 dB, is rendered at a level of about 0.66.
    synth::Note note{n.time, n.length, n.pitch, n.velocity * gain, n.bright, in.pan + n.pan, in.delay, in.reverb};
    const synth::Bus bus = in.ducked ? buses.ducked() : buses.dry();
    // Derived from the note's place in the score, so the seeds differ from note to note yet repeat
    // from run to run.
    const uint32_t seed = static_cast<uint32_t>(index) + 1u;
    if (in.tonal) synth::renderTonal(*in.tonal, note, bus);
    else if (in.fm) synth::renderFm(*in.fm, note, bus);
    else if (in.drum) synth::renderDrum(*in.drum, note, seed, bus);
    else synth::renderRiser(note, kRiserFromHz, kRiserToHz, seed, bus);
}

// The pump: the ducked voices fall by `depth` within 4 ms of each kick and come
// back over about 150 ms.
void duckUnderKicks(const std::vector<music::ScoreNote>& notes, Buses& buses) {
    // At full velocity the gain falls to 0.55, about -5 dB. kRecover is a time constant, not the
    // whole recovery: 150 ms after the kick a dip of about 0.06 is left.
    constexpr double kDepth = 0.45, kAttack = 0.004, kRecover = 0.07;
    std::vector<float> gain(buses.frames, 1.0f);
    for (const music::ScoreNote& n : notes) {
        if (n.part != Part::Kick) continue;
        const size_t s0 = static_cast<size_t>(n.time * kSampleRate);
        const double depth = kDepth * std::min(1.0, n.velocity);
        // After half a second the exponential has shrunk the dip to under 0.001, so the loop can
        // stop there. The second condition covers kicks close to the end of the buffer.
        for (size_t i = 0; i < static_cast<size_t>(0.5 * kSampleRate) && s0 + i < buses.frames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The first factor ramps the dip in, the second lets it decay once the ramp is done.
            // At velocity 1 the dip is 0 at the kick, 0.225 at 2 ms and 0.45 at 4 ms.
            const double dip = depth * std::min(1.0, t / kAttack) * std::exp(-std::max(0.0, t - kAttack) / kRecover);
            // Taking the lower gain rather than the product keeps kicks in quick succession from
            // pushing the voices below the depth of a single dip.
            gain[s0 + i] = std::min(gain[s0 + i], static_cast<float>(1.0 - dip));
        }
    }
    // From here on left and right hold all the direct sound. This must happen only once, as a
    // second pass would add the ducked voices again.
    for (size_t i = 0; i < buses.frames; ++i) {
        buses.left[i] += buses.duckedLeft[i] * gain[i];
        buses.right[i] += buses.duckedRight[i] * gain[i];
    }
}

// The dynamic arc, set every 64 samples (it moves over half a beat at the least).
void followArc(Buses& buses) {
    constexpr size_t kStep = 64;
    // The gain is read at the start of each block and held through it; the inner bound shortens
    // the last block when the length is no multiple of 64.
    for (size_t i = 0; i < buses.frames; i += kStep) {
        const float g = static_cast<float>(synth::dbToGain(music::levelAt(static_cast<double>(i) / kSampleRate)));
        for (size_t k = i; k < std::min(buses.frames, i + kStep); ++k) {
            buses.left[k] *= g;
            buses.right[k] *= g;
        }
    }
}

// The whole mix dips in the 100 ms before each accent, so that the accent stands
// clear of what was sounding (an earlier accent's tail too); it is back at full
// level on the accent's first sample, where the accent masks the step.
void clearBeforeAccents(const std::vector<music::ScoreNote>& notes, Buses& buses) {
    // The dip fades in from 160 to 100 ms before the accent, then holds at a gain of 0.3, about
    // -10.5 dB.
    constexpr double kDepth = 0.7, kFrom = 0.16, kFull = 0.10;
    std::vector<float> gain(buses.frames, 1.0f);
    double last = -1.0;
    for (const music::ScoreNote& n : notes) {
        // Accented notes struck together need only one pass. Since gains are combined by minimum,
        // a repeated pass would cost time but not change the result.
        if (!n.accent || n.time == last) continue;
        last = n.time;
        const size_t first = static_cast<size_t>(std::max(0.0, n.time - kFrom) * kSampleRate);
        // Rounded to the nearest sample and exclusive, so the accent's own first sample keeps its
        // gain.
        const size_t end = std::min(buses.frames, static_cast<size_t>(n.time * kSampleRate + 0.5));
        for (size_t i = first; i < end; ++i) {
            const double t = static_cast<double>(i) / kSampleRate - n.time;
            // A raised cosine, so the fade has no corners. At 130 ms before the accent it is
            // halfway: in = 0.5 and the gain is 1 - 0.7 * 0.5 = 0.65.
            const double in = t < -kFull ? 0.5 - 0.5 * std::cos(synth::kPi * (t + kFrom) / (kFrom - kFull)) : 1.0;
            gain[i] = std::min(gain[i], static_cast<float>(1.0 - kDepth * in));
        }
    }
    for (size_t i = 0; i < buses.frames; ++i) {
        buses.left[i] *= gain[i];
        buses.right[i] *= gain[i];
    }
}

// The order matters. Ducking comes before the effects, so echoes and reverb are not pumped; the
// accent dips and the arc come after them, so the returned tails follow both.
void mix(Buses& buses) {
    const std::vector<music::ScoreNote> notes = music::compose();
    for (size_t i = 0; i < notes.size(); ++i) play(notes[i], i, buses);
    duckUnderKicks(notes, buses);
    // The echo time is three quarters of a beat, about 0.357 s at 126 beats a minute. The tempo is
    // written out here, so the echoes stay in time only while it agrees with the score's.
    const double beat = 60.0 / 126.0;
    synth::applyDelay(buses.delay.data(), buses.frames, 0.75 * beat, 0.4, 0.6, buses.left.data(), buses.right.data());
    synth::applyReverb(buses.reverb.data(), buses.frames, 2.4, 0.5, buses.left.data(), buses.right.data());
    clearBeforeAccents(notes, buses);
    followArc(buses);
}

// ---- master --------------------------------------------------------------------

void scale(std::vector<float>& v, double gain) {
    const float g = static_cast<float>(gain);
    for (float& x : v) x *= g;
}

double loudness(const std::vector<float>& l, const std::vector<float>& r) {
    return synth::integratedLoudness(l.data(), r.data(), l.size());
}

// Compressor, then the gain into the limiter that lands the integrated loudness
// on the target: the limiter takes some loudness away, so the gain is measured
// after it and set again (three rounds settle it within 0.05 LU).
void master(std::vector<float>& left, std::vector<float>& right) {
    // The compressor's settings are absolute levels, so the mix is first brought to -20. It then
    // meets the same level whatever the instrument gains add up to: a mix measured at -26 is
    // raised by 6 dB, about a factor of 2.
    const double toStart = synth::dbToGain(-20.0 - loudness(left, right));
    scale(left, toStart);
    scale(right, toStart);
    synth::compress({-14.0, 2.0, 6.0, 0.03, 0.2, 0.0}, left.data(), right.data(), left.size());
    const synth::LimiterSettings limiter{synth::dbToGain(kPeakCeilingDb), 0.002, 0.06};
    // Measured once, on the compressed mix before any limiter gain. It stays valid for every round
    // because left and right do not change until the swap.
    const std::vector<float> peaks = synth::truePeaks(left.data(), right.data(), left.size());
    double gainDb = kLoudnessTarget - loudness(left, right);
    std::vector<float> l, r;
    // Each round starts again from the compressed mix, so limiting never piles up. If a gain of 6
    // dB comes out 0.8 below the target, the next round tries 6.8. The correction computed in the
    // last round is not applied.
    for (int round = 0; round < 3; ++round) {
        l = left;
        r = right;
        synth::limit(limiter, synth::dbToGain(gainDb), peaks, l.data(), r.data(), l.size());
        gainDb += kLoudnessTarget - loudness(l, r);
    }
    left.swap(l);
    right.swap(r);
}

// Seconds. The fade and silentFrom() both use these, so the reported time follows any change to
// the fade.
constexpr double kFadeAfterChord = 3.5, kFadeLength = 4.0;

// After the last chord has rung for a while, a fade to silence.
void fadeOut(std::vector<float>& left, std::vector<float>& right) {
    const double from = music::finalChordTime() + kFadeAfterChord, to = from + kFadeLength;
    // If the fade would start past the end of the buffer, the loop does not run and the sound is
    // left as it is.
    for (size_t i = static_cast<size_t>(from * kSampleRate); i < left.size(); ++i) {
        // Held at 1 once the fade is over, where the cosine gives a gain of 0, so the rest of the
        // buffer is silent. The halfway gain of 0.5 is reached 5.5 s after the chord.
        const double x = std::min(1.0, (static_cast<double>(i) / kSampleRate - from) / (to - from));
        const float g = static_cast<float>(0.5 + 0.5 * std::cos(synth::kPi * x));
        left[i] *= g;
        right[i] *= g;
    }
}

}  // namespace

// The time in seconds at which the fade reaches zero, 7.5 s after the last chord begins.
double silentFrom() { return music::finalChordTime() + kFadeAfterChord + kFadeLength; }

// Returns interleaved stereo, left sample first. The fade comes after mastering, so the loudness
// is set on the unfaded mix and the fade can only lower the finished peaks.
std::vector<float> synthesiseSoundtrack() {
    const size_t frames = static_cast<size_t>(kSoundtrackSeconds * kSampleRate);
    std::vector<float> left, right;
    {
        // The inner scope frees the ducked and send buffers before mastering allocates its own
        // working copies; the swaps keep the two finished channels without copying them.
        Buses buses(frames);
        mix(buses);
        left.swap(buses.left);
        right.swap(buses.right);
    }
    master(left, right);
    fadeOut(left, right);
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[i * 2] = left[i];
        out[i * 2 + 1] = right[i];
    }
    return out;
}

// ---- encoder ------------------------------------------------------------------

std::vector<uint8_t> encodeVorbis(const std::vector<float>& pcm, float quality) {
    std::vector<uint8_t> file;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A refused setting ends the whole program, so callers never receive an empty file for it.
    if (vorbis_encode_init_vbr(&vi, 2, kSampleRate, quality) != 0) {
        std::fprintf(stderr, "datagen: libvorbisenc refused stereo %d Hz at quality %.2f\n", kSampleRate,
                     static_cast<double>(quality));
        std::exit(1);
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Tidewater");
    vorbis_comment_add_tag(&vc, "ARTIST", "Brennic");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b657374);  // fixed serial: same bytes every run
    ogg_page og;
    ogg_packet op;
    // The page points into memory owned by the Ogg stream, which later calls reuse, so its bytes
    // are copied out at once.
    auto writePage = [&](const ogg_page& page) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        // The three headers must go in this order. The flush that follows closes their last page
        // even if it is not full, because the audio has to begin on a fresh page.
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og)) writePage(og);
    }
    const size_t frames = pcm.size() / 2;
    const size_t chunk = 4096;
    // There is no end condition here because one extra pass is needed to signal the end. 10000
    // frames are sent as 4096, 4096, 1808 and then 0; empty input makes just the pass with 0.
    for (size_t pos = 0;; pos += chunk) {
        // The test comes before the subtraction, which is unsigned and would wrap round once pos
        // is past the end.
        size_t n = pos < frames ? std::min(chunk, frames - pos) : 0;
        if (n > 0) {
            // The library owns this buffer and wants one array per channel, so the samples are
            // separated here.
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = pcm[(pos + i) * 2];
                buffer[1][i] = pcm[(pos + i) * 2 + 1];
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end of the stream
        // A chunk may yield no block or several, since the encoder chooses its own block sizes.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, which hands the
            // packets out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                // Pages are written only as they fill up; what remains at the end is flushed after
                // the loop.
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
        // Left only after draining, because the end mark itself releases the last blocks.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og)) writePage(og);
    // Cleared in reverse order of dependence: the block and the analysis state refer to the info,
    // so that goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return file;
}

std::vector<uint8_t> buildSoundtrack() { return encodeVorbis(synthesiseSoundtrack(), kVorbisQuality); }

}  // namespace datagen
