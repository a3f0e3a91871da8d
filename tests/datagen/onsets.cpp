/*
 * Turns mono samples into one log energy per hop at construction, then answers from that table
 * alone. The search near a time and the whole-track median both score hops through riseAt, so they
 * share its zero for hops it cannot judge.
 */
#include "onsets.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kHop = 64;
constexpr int kWindow = 256;
}  // namespace

OnsetFinder::OnsetFinder(const std::vector<float>& mono, int rate) : rate_(rate) {
    long frames = long(mono.size() > size_t(kWindow) ? (mono.size() - kWindow) / kHop : 0);
    energy_.resize(size_t(frames));
    for (long k = 0; k < frames; ++k) {
        double e = 0;
        for (int i = 1; i < kWindow; ++i) {
            double d = mono[size_t(k * kHop + i)] - mono[size_t(k * kHop + i - 1)];
            e += d * d;
        }
        // The small constant keeps the log finite in silence: zero energy gives about -20.7.
        energy_[size_t(k)] = std::log(e + 1e-9);
    }
}

double OnsetFinder::riseAt(long k) const {
    // Windows that ended 10 to 40 ms before this one started.
    long from = k - long((0.040 * rate_ + kWindow) / kHop), to = k - long((0.010 * rate_ + kWindow) / kHop);
    // At 48000 Hz the range is k - 34 to k - 11, so the first 34 hops lack history and score 0.
    if (from < 0 || k >= long(energy_.size())) return 0;
    double before = -1e9;
    for (long j = from; j <= to; ++j) before = std::max(before, energy_[size_t(j)]);
    return energy_[size_t(k)] - before;
}

Onset OnsetFinder::strongestNear(double t, double radius) const {
    long first = std::max(0L, long((t - radius) * rate_ / kHop));
    long last = long((t + radius) * rate_ / kHop);
    Onset best{t, -1e9};
    for (long k = first; k <= last; ++k) {
        double r = riseAt(k);
        if (r > best.rise) best = {double(k * kHop) / rate_, r};
    }
    return best;
}

double OnsetFinder::medianRise() const {
    std::vector<double> rises;
    for (long k = 0; k < long(energy_.size()); k += 7) rises.push_back(riseAt(k));
    if (rises.empty()) return 0;
    // With an even count this picks the upper of the two middle values.
    std::nth_element(rises.begin(), rises.begin() + rises.size() / 2, rises.end());
    return rises[rises.size() / 2];
}
