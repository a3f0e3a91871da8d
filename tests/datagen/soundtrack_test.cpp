// The soundtrack as the show plays it: an Ogg Vorbis file, stereo 44.1 kHz,
// longer than the show, with its accents on the sync events' start times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "onsets.h"
#include "pack_files.h"
#include "shell/score.h"

namespace {

// The defaults double as the failure result: a file that cannot be opened leaves zero channels,
// rate and samples for the tests to catch. mono holds one averaged sample per time step, so its
// size divided by rate is the length in seconds.
struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> mono;
    float peak = 0;  // largest magnitude of any channel, as decoded (before any clipping)
};

Decoded decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    // Format is read once, from the current logical stream (-1), and applied to every block that
    // follows.
    vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Zero means end of file and a negative value an error; both stop here, keeping what was
        // decoded so far.
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            float s = 0;
            for (int c = 0; c < d.channels; ++c) {
                s += pcm[c][i];
                d.peak = std::max(d.peak, std::fabs(pcm[c][i]));
            }
            d.mono.push_back(s / float(d.channels));
        }
    }
    ov_clear(&vf);
    return d;
}

// Decodes on the first call only; the tests share the result.
const Decoded& soundtrack() {
    static const Decoded d = decode(packDir("a") + "/meshes/Brennic-Tidewater.ogg");
    return d;
}

// Seconds become sample indices: 8 to 16 s at 44100 Hz is samples 352800 up to 705600. The end is
// clamped to the track and an empty range gives 0; from must not be negative.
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
    const double hits[] = {0.5, 0.73, 1.9};
    uint32_t noise = 1;
    for (double t : hits)
        for (size_t i = 0; i < size_t(0.2 * rate); ++i) {
            // The fixed seed and wrapping 32-bit arithmetic repeat the same noise every run. The
            // shift leaves 23 bits, which the next line scales to -1 up to just under 1.
            noise = noise * 1664525u + 1013904223u;
            s[size_t(t * rate) + i] += float(0.5 * std::exp(-double(i) / (0.05 * rate)) * ((noise >> 9) / 4194304.0 - 1));
        }
    OnsetFinder finder(s, rate);
    for (double t : hits) {
        Onset o = finder.strongestNear(t, 0.1);
        EXPECT_NEAR(o.time, t, 0.006);
        EXPECT_GT(o.rise, std::log(4.0));
    }
    // The window, 1.2 to 1.4 s, lies between the end of the second burst (0.93 s) and the third
    // hit.
    EXPECT_LT(finder.strongestNear(1.3, 0.1).rise, std::log(1.5));
}

TEST(Soundtrack, IsStereo44kAndALittleLongerThanTheShow) {
    const Decoded& d = soundtrack();
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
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
    // A peak of 0.891 is about -1 dB and 0.501 about -6 dB; pure silence gives minus infinity and
    // fails the lower bound.
    const double peakDb = 20 * std::log10(double(d.peak));
    EXPECT_LE(peakDb, -1.0) << "the soundtrack peaks at " << peakDb << " dBFS";
    EXPECT_GT(peakDb, -6.0) << "the soundtrack is mastered far below full scale";
}

TEST(Soundtrack, AccentsFallOnTheSyncEventStarts) {
    const Decoded& d = soundtrack();
    ASSERT_GT(d.mono.size(), size_t(44100 * 300));
    OnsetFinder finder(d.mono, int(d.rate));
    // A baseline from the track itself: an accent must beat both the fixed log 4 (about 1.39) and
    // this median plus 1.5.
    const double ordinary = finder.medianRise();
    for (const SyncEvent& event : kShowSyncEvents) {
        const double t = event.start;
        // The search reaches wider than the 0.030 s tolerance, so a stronger attack 0.1 s away is
        // picked and fails the test.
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
    // The later limits are fractions of groove, so it must be well above zero. A failed decode
    // stops here too, before end (then 0/0) is used.
    ASSERT_GT(groove, 0.02);
    EXPECT_LT(rms(d, 0, 4), 0.3 * groove) << "the opening is not quiet";
    EXPECT_GT(rms(d, 8, 16), 0.02 * groove) << "the opening is silent";
    EXPECT_LT(rms(d, end - 1, end), 0.05 * groove) << "the music stops abruptly";
    EXPECT_GT(rms(d, 300, 305), rms(d, end - 3, end)) << "no fade at the end";
}
