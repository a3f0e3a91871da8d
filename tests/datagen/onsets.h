// Finding accents in decoded audio: the strongest rise of high-frequency energy
// near a given time. Energy is taken over 256-sample windows every 64 samples,
// after a first difference (which weights the bright attack of a hit over the
// pad beneath it); a window's rise is its log energy over the loudest window
// that ended 10 to 40 ms earlier.
#pragma once

#include <vector>

struct Onset {
    double time;  // seconds, start of the window with the strongest rise
    double rise;  // natural log of the energy ratio
};

class OnsetFinder {
public:
    OnsetFinder(const std::vector<float>& mono, int rate);
    // The strongest rise whose window starts within [t - radius, t + radius].
    Onset strongestNear(double t, double radius) const;
    // Median rise over the whole track: what an ordinary moment looks like.
    double medianRise() const;

private:
    double riseAt(long frame) const;
    std::vector<double> energy_;  // per hop, log energy
    int rate_;
};

// An accent as a listener meets it at an expected time `t`: where the sound
// first climbs half way (in dB) from the loudest of what sounded 10 to 100 ms
// before to the peak of its first 30 ms (on a 1 ms RMS envelope), and how much
// louder its first 30 ms are than the 100 ms before `t` (RMS, dB).
struct AccentReading {
    double onset;
    double riseDb;
};
AccentReading readAccent(const std::vector<float>& mono, int rate, double t);

