// Soundtrack synthesis and Vorbis encoding.
// Sections: score (accents, intensity, chords) | voices | mix | reverb | encoder
#include "soundtrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <vorbis/vorbisenc.h>

namespace datagen {

// ---- score --------------------------------------------------------------------

double accentTime(size_t a) { return kShowSyncEvents[a].start; }

namespace {

constexpr double kPi = 3.14159265358979323846;
// The events of the middle scenes fall about 1.905 s apart: four beats at 126
// beats a minute. The soft beat runs on that grid, anchored at 93.78 s.
constexpr double kBeat = 0.47625;
constexpr double kGridAnchor = 93.78;

// Overall energy over the show, following the scene windows: quiet opening,
// the lake, the mirror, the blob and face scenes at full groove, a calmer reef
// that builds again, driving tunnel and pool, creatures, then the finale fades.
const double kIntensity[][2] = {
    {0, 0.0},    {8, 0.15},    {17, 0.2},   {31.9, 0.35}, {62.2, 0.5},  {92.5, 0.72}, {123.5, 0.55},
    {150, 0.42}, {175, 0.7},   {215.1, 0.85}, {245.1, 0.8}, {275, 0.85}, {291.6, 0.6}, {308, 0.3},
    {318, 0.0},
};

double intensityAt(double t) {
    const size_t n = sizeof(kIntensity) / sizeof(kIntensity[0]);
    if (t <= kIntensity[0][0]) return kIntensity[0][1];
    for (size_t i = 1; i < n; ++i)
        if (t <= kIntensity[i][0]) {
            double a = (t - kIntensity[i - 1][0]) / (kIntensity[i][0] - kIntensity[i - 1][0]);
            return kIntensity[i - 1][1] + (kIntensity[i][1] - kIntensity[i - 1][1]) * a;
        }
    return kIntensity[n - 1][1];
}

double smooth(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// D minor: i - VI - III - VII, voiced close (MIDI notes), roots an octave down.
const int kChords[4][4] = {{50, 53, 57, 62}, {50, 53, 58, 62}, {48, 53, 57, 60}, {48, 52, 55, 60}};
const int kRoots[4] = {38, 34, 41, 36};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Score {
    std::vector<double> accents;  // sorted

    Score() {
        for (size_t a = 0; a < kAccentCount; ++a) accents.push_back(accentTime(a));
        std::sort(accents.begin(), accents.end());
    }

    // The chord moves on at every accent and every two bars in between.
    int chordAt(double t) const {
        size_t passed = size_t(std::upper_bound(accents.begin(), accents.end(), t) - accents.begin());
        double since = passed ? t - accents[passed - 1] : t;
        return int((passed + size_t(since / (8 * kBeat))) % 4);
    }

    double distanceToAccent(double t) const {
        auto it = std::lower_bound(accents.begin(), accents.end(), t);
        double d = 1e9;
        if (it != accents.end()) d = *it - t;
        if (it != accents.begin()) d = std::min(d, t - *(it - 1));
        return d;
    }
};

// ---- voices -------------------------------------------------------------------

struct Noise {
    uint32_t s = 0x9e3779b9u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// One cycle of a soft saw (12 harmonics), read with linear interpolation.
struct Wavetable {
    static constexpr int kSize = 4096;
    float table[kSize + 1];
    Wavetable() {
        for (int i = 0; i <= kSize; ++i) {
            double ph = 2 * kPi * i / kSize, v = 0;
            for (int h = 1; h <= 12; ++h) v += std::sin(h * ph) / (h * (1 + 0.15 * h));
            table[i] = float(v * 0.6);
        }
    }
    float at(double phase) const {  // phase in cycles, 0..1
        double p = phase * kSize;
        int i = int(p);
        float f = float(p - i);
        return table[i] + (table[i + 1] - table[i]) * f;
    }
};

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
};

// A plucked bell-like note, added into the dry mix and (scaled) the reverb send.
void addPluck(Stereo& dry, Stereo* send, double sendGain, double start, double hz, double level,
              double decay, double pan, double bright) {
    size_t s0 = size_t(std::max(0.0, start) * kSampleRate);
    size_t len = size_t(decay * 4.5 * kSampleRate);
    float gl = float(level * std::sqrt(1 - pan)), gr = float(level * std::sqrt(pan));
    float sg = float(sendGain);
    double w = 2 * kPi * hz / kSampleRate;
    const double fall = std::exp(-1.0 / (decay * kSampleRate));
    double env = 1;
    for (size_t i = 0; i < len && s0 + i < dry.l.size(); ++i) {
        double rise = std::min(i / (0.004 * kSampleRate), 1.0);
        double e = env * rise;
        env *= fall;
        double ph = w * double(i);
        float v = float(e * (std::sin(ph + bright * e * std::sin(2 * ph)) + 0.2 * e * std::sin(3 * ph)));
        dry.l[s0 + i] += v * gl;
        dry.r[s0 + i] += v * gr;
        if (send) {
            send->l[s0 + i] += v * gl * sg;
            send->r[s0 + i] += v * gr * sg;
        }
    }
}

// A singing lead note: slow attack (no hard edge to compete with the accents),
// gentle vibrato, released over 0.4 s.
void addLead(Stereo& dry, Stereo& send, double start, double hz, double length, double level) {
    size_t s0 = size_t(start * kSampleRate);
    size_t len = size_t((length + 0.4) * kSampleRate);
    double ph = 0;
    for (size_t i = 0; i < len && s0 + i < dry.l.size(); ++i) {
        double t = double(i) / kSampleRate;
        double env = std::min(t / 0.08, 1.0) * (t < length ? 1.0 : std::exp(-(t - length) / 0.12));
        double vib = 1 + 0.004 * std::sin(2 * kPi * 5.2 * t) * std::min(t / 0.4, 1.0);
        ph += 2 * kPi * hz * vib / kSampleRate;
        float v = float(level * env * (std::sin(ph) + 0.25 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph)));
        dry.l[s0 + i] += v * 0.8f;
        dry.r[s0 + i] += v;
        send.l[s0 + i] += v * 0.6f;
        send.r[s0 + i] += v * 0.6f;
    }
}

void addKick(Stereo& out, double start, double level, double decay) {
    size_t s0 = size_t(start * kSampleRate);
    size_t len = size_t(decay * 5 * kSampleRate);
    double ph = 0;
    for (size_t i = 0; i < len && s0 + i < out.l.size(); ++i) {
        double t = double(i) / kSampleRate;
        double hz = 44 + 120 * std::exp(-t / 0.035);
        ph += 2 * kPi * hz / kSampleRate;
        double env = std::min(t / 0.0015, 1.0) * std::exp(-t / decay);
        float v = float(std::sin(ph) * env * level);
        out.l[s0 + i] += v;
        out.r[s0 + i] += v;
    }
}

// Bright noise burst: white noise minus its low part, with a fast attack.
void addNoiseHit(Stereo& out, double start, double level, double decay, uint32_t seed, double lowCut) {
    Noise n;
    n.s ^= seed * 2654435761u;
    size_t s0 = size_t(start * kSampleRate);
    size_t len = size_t(decay * 5 * kSampleRate);
    float lowL = 0, lowR = 0;
    const float a = float(lowCut);
    for (size_t i = 0; i < len && s0 + i < out.l.size(); ++i) {
        double t = double(i) / kSampleRate;
        double env = std::min(t / 0.001, 1.0) * std::exp(-t / decay) * level;
        float xl = n.next(), xr = n.next();
        lowL += a * (xl - lowL);
        lowR += a * (xr - lowR);
        out.l[s0 + i] += float((xl - lowL) * env);
        out.r[s0 + i] += float((xr - lowR) * env);
    }
}

// ---- reverb -------------------------------------------------------------------

struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
    explicit Comb(size_t n) : buf(n, 0.0f) {}
    float process(float x, float feedback, float damp) {
        float y = buf[pos];
        store = y * (1 - damp) + store * damp;
        buf[pos] = x + store * feedback;
        pos = (pos + 1) % buf.size();
        return y;
    }
};

struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    explicit Allpass(size_t n) : buf(n, 0.0f) {}
    float process(float x) {
        float b = buf[pos];
        float y = b - x;
        buf[pos] = x + b * 0.5f;
        pos = (pos + 1) % buf.size();
        return y;
    }
};

void reverb(const Stereo& send, Stereo& out, float wet) {
    const size_t combL[4] = {1116, 1277, 1422, 1617}, apL[2] = {556, 441};
    std::vector<Comb> cl, cr;
    std::vector<Allpass> al, ar;
    for (size_t d : combL) {
        cl.emplace_back(d);
        cr.emplace_back(d + 23);
    }
    for (size_t d : apL) {
        al.emplace_back(d);
        ar.emplace_back(d + 23);
    }
    for (size_t i = 0; i < send.l.size(); ++i) {
        float in = (send.l[i] + send.r[i]) * 0.15f;
        float yl = 0, yr = 0;
        for (int k = 0; k < 4; ++k) {
            yl += cl[k].process(in, 0.84f, 0.3f);
            yr += cr[k].process(in, 0.84f, 0.3f);
        }
        for (int k = 0; k < 2; ++k) {
            yl = al[k].process(yl);
            yr = ar[k].process(yr);
        }
        out.l[i] += yl * wet;
        out.r[i] += yr * wet;
    }
}

}  // namespace

// ---- mix ----------------------------------------------------------------------

std::vector<float> synthesiseSoundtrack() {
    const size_t frames = size_t(kSoundtrackSeconds * kSampleRate);
    const Score score;
    Stereo dry(frames), send(frames);

    // Pad: four notes, two detuned voices each, gliding into each new chord,
    // through a two-pole low-pass that opens with the intensity.
    {
        static const Wavetable wave;
        double phase[8] = {0, 0.13, 0.27, 0.41, 0.55, 0.69, 0.83, 0.97};
        double hz[8];
        for (int v = 0; v < 8; ++v) hz[v] = midiHz(kChords[0][v / 2]);
        float lpL1 = 0, lpL2 = 0, lpR1 = 0, lpR2 = 0;
        double target[8] = {0}, level = 0, cutoff = 0;
        for (size_t i = 0; i < frames; ++i) {
            if (i % 256 == 0) {  // control rate
                double t = double(i) / kSampleRate;
                int chord = score.chordAt(t);
                for (int v = 0; v < 8; ++v)
                    target[v] = midiHz(kChords[chord][v / 2] + (v % 2 ? 0.07 : -0.07));
                double in = intensityAt(t);
                level = (0.11 + 0.05 * in) * smooth(0, 7, t) * (1 - smooth(300, 317.5, t));
                double hzCut = 350 + 2600 * in * in;
                cutoff = 1 - std::exp(-2 * kPi * hzCut / kSampleRate);
            }
            float l = 0, r = 0;
            for (int v = 0; v < 8; ++v) {
                hz[v] += (target[v] - hz[v]) * 0.0005;
                phase[v] += hz[v] / kSampleRate;
                phase[v] -= std::floor(phase[v]);
                float s = wave.at(phase[v]);
                if (v % 2) r += s; else l += s;
            }
            float c = float(cutoff);
            lpL1 += c * (l - lpL1);
            lpL2 += c * (lpL1 - lpL2);
            lpR1 += c * (r - lpR1);
            lpR2 += c * (lpR1 - lpR2);
            float g = float(level);
            dry.l[i] += lpL2 * g;
            dry.r[i] += lpR2 * g;
            send.l[i] += lpL2 * g * 0.5f;
            send.r[i] += lpR2 * g * 0.5f;
        }
    }

    // The soft beat on the grid: arpeggio on eighths, bass on beats, hats on
    // off-beats, kicks on beats 1 and 3 at full intensity; all kept away from
    // the accents so that those stand clear.
    {
        const double eighth = kBeat / 2;
        long first = long(std::floor((0 - kGridAnchor) / eighth));
        long last = long(std::ceil((kSoundtrackSeconds - kGridAnchor) / eighth));
        static const int pattern[8] = {0, 2, 1, 3, 2, 1, 3, 2};
        for (long k = first; k <= last; ++k) {
            double t = kGridAnchor + k * eighth;
            if (t < 0 || t > kSoundtrackSeconds - 1) continue;
            double in = intensityAt(t);
            double fade = 1 - smooth(298, 314, t);
            double away = score.distanceToAccent(t);
            int chord = score.chordAt(t);
            long step = ((k % 8) + 8) % 8;
            double arp = smooth(0.3, 0.5, in) * fade;
            if (arp > 0.01 && away > 0.06) {
                int note = kChords[chord][pattern[step]] + 12 + (step >= 4 && in > 0.6 ? 12 : 0);
                double level = 0.075 * arp * (step % 2 ? 0.75 : 1.0);
                addPluck(dry, &send, 0.8, t, midiHz(note), level, 0.16, step % 2 ? 0.3 : 0.7, 0.6);
            }
            double bass = smooth(0.4, 0.6, in) * fade;
            if (bass > 0.01 && step % 2 == 0 && away > 0.1)
                addPluck(dry, nullptr, 0, t, midiHz(kRoots[chord]), 0.2 * bass, 0.3, 0.5, 0.3);
            double hats = smooth(0.55, 0.75, in) * fade;
            if (hats > 0.01 && step % 2 == 1 && away > 0.08)
                addNoiseHit(dry, t, 0.05 * hats, 0.025, uint32_t(k * 7 + 1), 0.7);
            if (in > 0.65 && step % 4 == 0 && away > 0.2) addKick(dry, t, 0.3 * fade, 0.12);
        }
    }

    // A lead that sings over the fuller sections: a phrase of eight half-bar
    // notes drawn from the chord under it, an octave above the pad, resting
    // every other phrase so that it comes and goes.
    {
        static const int phrase[8] = {3, 2, 1, 2, 0, 1, 2, 3};
        static const double sections[][2] = {{70.5, 92.0}, {176.0, 214.0}, {220.0, 244.0}, {268.0, 290.0}};
        const double half = 2 * kBeat;
        for (const auto& sec : sections)
            for (long k = long(std::ceil((sec[0] - kGridAnchor) / half)); kGridAnchor + k * half < sec[1]; ++k) {
                double t = kGridAnchor + k * half;
                long step = ((k % 16) + 16) % 16;
                if (step >= 8 || score.distanceToAccent(t) < 0.12) continue;  // rest, or leave room
                int note = kChords[score.chordAt(t)][phrase[step]] + 12;
                double fade = smooth(sec[0], sec[0] + 4, t) * (1 - smooth(sec[1] - 4, sec[1], t));
                addLead(dry, send, t, midiHz(note), half * 0.85, 0.045 * fade);
            }
    }

    // Sparkles in the quiet opening: slow high bell notes, no sharp attack.
    for (int k = 0; k < 12; ++k) {
        double t = 2.5 + k * 2.6;
        int chord = score.chordAt(t);
        addPluck(dry, &send, 1.6, t, midiHz(kChords[chord][k % 4] + 24), 0.03 * smooth(0, 6, t), 0.8,
                 (k % 3) / 2.0, 0.2);
    }

    // A last chord under the credits, rolled slowly and left to ring out.
    for (int n = 0; n < 4; ++n)
        addPluck(dry, &send, 1.5, 303.0 + 0.35 * n, midiHz(kChords[0][n] + 12), 0.05, 2.2, 0.2 + 0.2 * n, 0.3);

    // Accents: kick, bright noise hit and a stab of the chord that starts here.
    for (size_t a = 0; a < kAccentCount; ++a) {
        double t = accentTime(a);
        double strength = 0.65 + 0.35 * intensityAt(t);
        addKick(dry, t, 0.85 * strength, 0.22);
        addNoiseHit(dry, t, 0.42 * strength, 0.07, uint32_t(1000 + a), 0.25);
        addNoiseHit(send, t, 0.3 * strength, 0.12, uint32_t(2000 + a), 0.25);
        int chord = score.chordAt(t + 0.001);
        for (int n = 0; n < 4; ++n)
            addPluck(dry, &send, 0.7, t, midiHz(kChords[chord][n] + 12), 0.05 * strength, 0.5,
                     0.2 + 0.2 * n, 1.0);
    }

    reverb(send, dry, 0.3f);

    // Level: bring the whole track to a fixed loudness, then round off the few
    // peaks (the accents' first cycles) with a soft knee instead of letting
    // them set the level, and leave headroom under full scale: the encoder's
    // error adds about 1.6 dB to the noise hits' peaks, and the video's audio is
    // encoded once more from the decoded track. Fixed numbers, so the level never
    // depends on chance.
    double power = 0;
    for (size_t i = 0; i < frames; ++i) power += double(dry.l[i]) * dry.l[i] + double(dry.r[i]) * dry.r[i];
    const float gain = float(0.13 / std::sqrt(power / (2.0 * frames) + 1e-12));
    const float master = 0.7f;  // the knee tops out at 0.95: -3.5 dBFS before encoding
    auto knee = [](float x) {
        const float start = 0.6f, room = 0.35f;
        float a = std::fabs(x);
        if (a <= start) return x;
        return std::copysign(start + room * std::tanh((a - start) / room), x);
    };
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[i * 2] = knee(dry.l[i] * gain) * master;
        out[i * 2 + 1] = knee(dry.r[i] * gain) * master;
    }
    return out;
}

// ---- encoder ------------------------------------------------------------------

std::vector<uint8_t> encodeVorbis(const std::vector<float>& pcm, float quality) {
    std::vector<uint8_t> file;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kSampleRate, quality) != 0) {
        std::fprintf(stderr, "datagen: libvorbisenc refused stereo %d Hz at quality %.2f\n", kSampleRate,
                     double(quality));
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
    auto writePage = [&](const ogg_page& page) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og)) writePage(og);
    }
    const size_t frames = pcm.size() / 2;
    const size_t chunk = 4096;
    for (size_t pos = 0;; pos += chunk) {
        size_t n = pos < frames ? std::min(chunk, frames - pos) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = pcm[(pos + i) * 2];
                buffer[1][i] = pcm[(pos + i) * 2 + 1];
            }
        }
        vorbis_analysis_wrote(&vd, int(n));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og)) writePage(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return file;
}

std::vector<uint8_t> buildSoundtrack() { return encodeVorbis(synthesiseSoundtrack(), 0.2f); }

}  // namespace datagen
