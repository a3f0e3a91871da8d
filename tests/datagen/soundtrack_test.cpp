// The soundtrack as the show plays it: an Ogg Vorbis file, stereo 44.1 kHz,
// longer than the show, with its accents on the sync events' start times,
// mastered as music is released (measured on the decoded file, loudness with
// ffmpeg's EBU R128 meter), bright where it grooves, silent before the show ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "composition.h"
#include "onsets.h"
#include "pack_files.h"
#include "shell/score.h"
#include "spectrum.h"

namespace {

// An unopened file leaves the defaults: no channels, rate 0, empty mono. Tests that divide by the
// rate or index the samples first assert that something was decoded.
struct Decoded {
    int channels = 0;
    long rate = 0;
    // One sample per frame, the mean of the channels, so material in opposite phase on the two
    // sides cancels here though it still counts in the peak.
    std::vector<float> mono;
    float peak = 0;  // largest magnitude of any channel, as decoded (before any clipping)
};

Decoded decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    // A non-zero result means that nothing was opened, so there is nothing to clear on this path.
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    for (;;) {
        float** pcm;
        int section;
        // Gives up to 4096 frames, one array per channel, in buffers that vorbisfile owns and
        // reuses on the next call. Zero marks the end and a negative value an error; both end the
        // loop, which keeps what was decoded so far.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            float s = 0;
            for (int c = 0; c < d.channels; ++c) {
                s += pcm[c][i];
                // Float output is not clamped, so a track that overshoots full scale shows a peak
                // above 1.0 here.
                d.peak = std::max(d.peak, std::fabs(pcm[c][i]));
            }
            d.mono.push_back(s / float(d.channels));
        }
    }
    // Also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return d;
}

std::string soundtrackPath() { return packDir("a") + "/meshes/Brennic-Tidewater.ogg"; }

const Decoded& soundtrack() {
    // Decoding several minutes of audio is slow, so the first caller does it and the other tests
    // in the process share the result.
    static const Decoded d = decode(soundtrackPath());
    return d;
}

// What ffmpeg's EBU R128 meter says of the decoded file, from its summary.
struct R128 {
    // NAN marks a reading that was not found. Comparisons with it are false, so a missing value
    // fails its expectation instead of passing as zero.
    double integrated = NAN, range = NAN, truePeak = NAN;
};

// Reads the number after the first label at or past from: atof skips the blanks and stops at the
// unit, so "I:   -14.1 LUFS" gives -14.1. A from of npos finds nothing and yields NAN.
double valueAfter(const std::string& text, size_t from, const char* label) {
    const size_t at = text.find(label, from);
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + std::char_traits<char>::length(label));
}

const R128& loudness() {
    static const R128 r = [] {
        R128 out;
        // ffmpeg writes its log, and the meter's summary with it, to stderr; 2>&1 brings that into
        // the pipe. The null output discards the audio.
        const std::string command =
            "ffmpeg -hide_banner -nostats -i '" + soundtrackPath() + "' -af ebur128=peak=true -f null - 2>&1";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        std::string text;
        char buffer[4096];
        // Reads until ffmpeg closes its end, so that it neither blocks on a full pipe nor loses
        // its reader before it prints the summary.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
        pclose(p);
        // The meter also logs running I: and LRA: values while it works; searching from the
        // summary skips those and finds the final ones.
        const size_t summary = text.find("Summary:");
        if (summary == std::string::npos) return out;
        out.integrated = valueAfter(text, summary, "I:");
        out.range = valueAfter(text, summary, "LRA:");
        // Goes to the true peak heading first, then to the value under it. The search is
        // case-sensitive, so "Peak:" does not match the heading itself.
        out.truePeak = valueAfter(text, text.find("True peak:", summary), "Peak:");
        return out;
    }();
    return r;
}

// Level of the mono mix over [from, to) seconds. The end is clamped to the track and an empty
// range gives 0; from must not be negative, as it is cast to an unsigned index.
double rms(const Decoded& d, double from, double to) {
    size_t a = size_t(from * d.rate), b = std::min(d.mono.size(), size_t(to * d.rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(d.mono[i]) * d.mono[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

}  // namespace

TEST(OnsetFinder, FindsHitsOnAPadAndNothingWhereThereIsNone) {
    // The finder itself, on a known signal: a soft chord with three hits.
    const int rate = 44100;
    std::vector<float> s(size_t(rate * 3), 0.0f);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(0.2 * std::sin(i * 2 * M_PI * 220 / rate) + 0.1 * std::sin(i * 2 * M_PI * 330 / rate));
    // Each burst lasts 0.2 s, so the first is over at 0.7 s, just before the second begins at 0.73
    // s.
    const double hits[] = {0.5, 0.73, 1.9};
    uint32_t noise = 1;
    for (double t : hits)
        for (size_t i = 0; i < size_t(0.2 * rate); ++i) {
            // A linear congruential generator, wrapping at 32 bits, gives the same noise in every
            // run. Its top 23 bits, divided by 4194304 and less 1, span -1 to just under 1.
            noise = noise * 1664525u + 1013904223u;
            s[size_t(t * rate) + i] += float(0.5 * std::exp(-double(i) / (0.05 * rate)) * ((noise >> 9) / 4194304.0 - 1));
        }
    OnsetFinder finder(s, rate);
    for (double t : hits) {
        // The search reaches 0.1 s to either side, so looking near 0.5 s cannot pick up the hit at
        // 0.73 s.
        Onset o = finder.strongestNear(t, 0.1);
        EXPECT_NEAR(o.time, t, 0.006);
        EXPECT_GT(o.rise, std::log(4.0));
    }
    // The second burst ends at 0.93 s and the third starts at 1.9 s, so only the steady chord lies
    // between 1.2 s and 1.4 s.
    EXPECT_LT(finder.strongestNear(1.3, 0.1).rise, std::log(1.5));
}

TEST(Soundtrack, IsStereo44kAndALittleLongerThanTheShow) {
    const Decoded& d = soundtrack();
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    // Stops here after a failed decode, before the division by the rate.
    ASSERT_GT(d.rate, 0);
    double seconds = double(d.mono.size()) / d.rate;
    EXPECT_GT(seconds, 314.5);
    EXPECT_LT(seconds, 330.0);
}

TEST(Soundtrack, LeavesHeadroomForLossyAudio) {
    // The video's audio is encoded again from the decoded track; a peak at full
    // scale would clip there.
    const Decoded& d = soundtrack();
    ASSERT_GT(d.mono.size(), 0u);
    const double peakDb = 20 * std::log10(double(d.peak));
    EXPECT_LE(peakDb, -1.0) << "the soundtrack peaks at " << peakDb << " dBFS";
    // Also catches a silent track: its peak of 0 gives minus infinity, which would pass the upper
    // limit alone.
    EXPECT_GT(peakDb, -6.0) << "the soundtrack is mastered far below full scale";
}

TEST(Soundtrack, AccentsFallOnTheSyncEventStarts) {
    const Decoded& d = soundtrack();
    ASSERT_GT(d.mono.size(), size_t(44100 * 300));
    OnsetFinder finder(d.mono, int(d.rate));
    // Rises are natural logs, so the margin of 1.5 below asks for a rise e^1.5, about 4.5 times,
    // the track's median one.
    const double ordinary = finder.medianRise();
    for (const SyncEvent& event : kShowSyncEvents) {
        const double t = event.start;
        // Searches 150 ms each way but accepts only 30 ms, so a stronger attack elsewhere in that
        // span fails the test.
        Onset o = finder.strongestNear(t, 0.15);
        EXPECT_NEAR(o.time, t, 0.030) << "the strongest attack near the event at " << t << " s";
        EXPECT_GT(o.rise, std::log(4.0)) << "no clear accent at " << t << " s";
        EXPECT_GT(o.rise, ordinary + 1.5) << "the accent at " << t << " s does not stand out";
    }
}

TEST(Soundtrack, OpensQuietlyAndEndsGently) {
    const Decoded& d = soundtrack();
    double groove = rms(d, 95, 110);
    double end = double(d.mono.size()) / d.rate;
    // The checks below are ratios to this groove, so they hold at any mastering level but mean
    // nothing if it is silent. An empty decode gives 0 and stops here, before end, then 0/0, is
    // used.
    ASSERT_GT(groove, 0.02);
    EXPECT_LT(rms(d, 0, 4), 0.3 * groove) << "the opening is not quiet";
    EXPECT_GT(rms(d, 8, 16), 0.02 * groove) << "the opening is silent";
    EXPECT_LT(rms(d, end - 1, end), 0.05 * groove) << "the music stops abruptly";
    EXPECT_GT(rms(d, 300, 305), rms(d, end - 3, end)) << "no fade at the end";
}

TEST(AccentReading, FindsAnAttackToTheMillisecondAndMeasuresItsRise) {
    // The reader itself, on a known signal: a chord, and hits 12 dB and more over it.
    const int rate = 44100;
    std::vector<float> s(static_cast<size_t>(rate * 2), 0.0f);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.1 * std::sin(i * 2 * M_PI * 220 / rate) + 0.05 * std::sin(i * 2 * M_PI * 330 / rate));
    const double hits[] = {0.5, 1.2};
    // Each hit is a decaying 90 Hz sine that starts at a phase of 1 radian, so its first sample
    // already jumps by 0.6 * sin(1), about 0.5. That puts the edge on a known sample.
    for (double t : hits)
        for (size_t i = 0; i < static_cast<size_t>(0.1 * rate); ++i)
            s[static_cast<size_t>(t * rate) + i] += static_cast<float>(0.6 * std::exp(-static_cast<double>(i) / (0.03 * rate)) *
                                                                       std::sin(i * 2 * M_PI * 90 / rate + 1.0));
    for (double t : hits) {
        const AccentReading r = readAccent(s, rate, t);
        EXPECT_NEAR(r.onset, t, 0.001);
        EXPECT_GT(r.riseDb, 10.0);
    }
    EXPECT_NEAR(readAccent(s, rate, 0.9).riseDb, 0.0, 0.5) << "a rise where nothing starts";
}

TEST(Soundtrack, EachAccentStartsOnItsEventAndStandsAboveWhatCameBefore) {
    const Decoded& d = soundtrack();
    ASSERT_GT(d.mono.size(), size_t(44100 * 300));
    for (int e = 0; e < kEventCount; ++e) {
        const double t = kShowSyncEvents[e].start;
        const AccentReading r = readAccent(d.mono, static_cast<int>(d.rate), t);
        // Tighter than the 30 ms allowed by the onset finder's test.
        EXPECT_NEAR(r.onset, t, 0.005) << "event " << e << ": the accent starts away from " << t << " s";
        EXPECT_GE(r.riseDb, 6.0) << "event " << e << " at " << t << " s: the accent is not 6 dB over the 100 ms before";
    }
}

TEST(Soundtrack, NothingFlamsAgainstAnAccent) {
    // No attack of its own in the 30 ms before an accent: windows starting from
    // 30 ms to 9 ms before it (so that they end before it).
    const Decoded& d = soundtrack();
    ASSERT_GT(d.mono.size(), size_t(44100 * 300));
    OnsetFinder finder(d.mono, static_cast<int>(d.rate));
    for (int e = 0; e < kEventCount; ++e) {
        const double t = kShowSyncEvents[e].start;
        // A centre 19.5 ms before the accent with a reach of 10.5 ms gives the window starts from
        // 30 ms to 9 ms before it. Moving either number could let the accent itself into the
        // search.
        const Onset o = finder.strongestNear(t - 0.0195, 0.0105);
        EXPECT_LT(o.rise, std::log(2.0)) << "event " << e << " at " << t << " s: an attack " << 1000.0 * (t - o.time)
                                         << " ms before it";
    }
}

TEST(Soundtrack, IsMasteredAsMusicIsReleased) {
    const R128& r = loudness();
    // If ffmpeg is missing or fails, the readings stay NAN; stopping here gives one clear message
    // instead of four obscure ones.
    ASSERT_FALSE(std::isnan(r.integrated)) << "ffmpeg's ebur128 gave no summary";
    EXPECT_NEAR(r.integrated, -14.0, 1.0) << "integrated loudness, LUFS";
    EXPECT_GE(r.range, 6.0) << "loudness range, LU: a wall, not an arc";
    EXPECT_LE(r.range, 12.0) << "loudness range, LU";
    EXPECT_LE(r.truePeak, -1.0) << "true peak, dBTP";
}

TEST(Soundtrack, IsSilentBeforeTheShowEnds) {
    const Decoded& d = soundtrack();
    // Ensures that the loop below has at least half a second to look at; on a shorter track it
    // could run zero times and pass.
    ASSERT_GT(d.mono.size(), size_t(44100 * 314));
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(313.5 * d.rate); i < d.mono.size(); ++i) peak = std::max(peak, std::fabs(d.mono[i]));
    // The small addend keeps the logarithm finite: complete silence reads -240 dB.
    EXPECT_LT(20.0 * std::log10(peak + 1e-12), -50.0) << "dBFS after 313.5 s";
}

TEST(Soundtrack, HasAirAndBrightGrooves) {
    const Decoded& d = soundtrack();
    const int rate = static_cast<int>(d.rate);
    ASSERT_GT(d.mono.size(), size_t(44100 * 300));
    EXPECT_GE(summarise(d.mono, rate, 0.0, 314.0, 2000.0).shareAbove, 0.05) << "share of the energy above 2 kHz";
    int grooves = 0;
    for (const music::SectionInfo& s : music::sections()) {
        const std::string name = s.name;
        if (name != "lake" && name != "mirror" && name != "peak" && name != "tunnel" && name != "pool") continue;
        ++grooves;
        // The 2000 Hz argument affects only shareAbove, not the centroid.
        EXPECT_GE(summarise(d.mono, rate, s.start, s.end, 2000.0).centroidHz, 1000.0)
            << "spectral centroid of the " << name << " groove";
    }
    // A section that is renamed or dropped would skip its brightness check unnoticed; the count
    // makes that a failure.
    EXPECT_EQ(grooves, 5);
}

TEST(Soundtrack, FitsItsSizeBudget) {
    std::vector<uint8_t> bytes;
    // Must stop on failure, as an empty buffer would satisfy the size limit.
    ASSERT_TRUE(readFile(soundtrackPath(), &bytes));
    EXPECT_LT(bytes.size(), 8u * 1024 * 1024);
}
