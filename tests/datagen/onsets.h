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
