/*
 * Measures hits in mono samples in two separate ways. OnsetFinder computes its log energies once,
 * in the constructor, and later queries only compare entries of that table without touching the
 * audio again. readAccent keeps no state: it slides a short RMS envelope around the expected time
 * and takes its loudness ratio straight from the samples through rmsOver.
 */
#include "onsets.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kHop = 64;
constexpr int kWindow = 256;
}  // namespace

OnsetFinder::OnsetFinder(const std::vector<float>& mono, int rate) : rate_(rate) {
    // The size check guards the unsigned subtraction, which would wrap on short input. 1000
    // samples give (1000 - 256) / 64 = 11 frames.
    long frames = long(mono.size() > size_t(kWindow) ? (mono.size() - kWindow) / kHop : 0);
    energy_.resize(size_t(frames));
    for (long k = 0; k < frames; ++k) {
        double e = 0;
        for (int i = 1; i < kWindow; ++i) {
            double d = mono[size_t(k * kHop + i)] - mono[size_t(k * kHop + i - 1)];
            e += d * d;
        }
        // The small floor keeps the logarithm finite in digital silence.
        energy_[size_t(k)] = std::log(e + 1e-9);
    }
}

// Adding kWindow turns a limit on where a window ends into one on where it starts: at 44100 Hz,
// frame 100 is compared with frames 69 to 90.
double OnsetFinder::riseAt(long k) const {
    // Windows that ended 10 to 40 ms before this one started.
    long from = k - long((0.040 * rate_ + kWindow) / kHop), to = k - long((0.010 * rate_ + kWindow) / kHop);
    // Frames without full history or past the end count as no rise, so strongestNear can leave its
    // upper bound unclamped.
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
    std::nth_element(rises.begin(), rises.begin() + rises.size() / 2, rises.end());
    return rises[rises.size() / 2];
}

namespace {

double rmsOver(const std::vector<float>& x, int rate, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
    const size_t b = std::min(x.size(), static_cast<size_t>(to * rate));
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(x[i]) * x[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

}  // namespace

AccentReading readAccent(const std::vector<float>& mono, int rate, double t) {
    const long half = rate / 2000;  // the envelope's window: 1 ms, centred
    const long from = static_cast<long>((t - 0.1) * rate), to = static_cast<long>((t + 0.03) * rate);
    if (from - half < 0 || to + half >= static_cast<long>(mono.size())) return {t, 0.0};
    std::vector<double> env(static_cast<size_t>(to - from));
    double sum = 0.0;
    for (long i = from - half; i < from + half; ++i) sum += static_cast<double>(mono[static_cast<size_t>(i)]) * mono[static_cast<size_t>(i)];
    for (long i = from; i < to; ++i) {
        const double in = mono[static_cast<size_t>(i + half)], out = mono[static_cast<size_t>(i - half)];
        // Rounding in the running sum can leave it just below zero, hence the clamp before the
        // root.
        sum += in * in - out * out;
        env[static_cast<size_t>(i - from)] = std::sqrt(std::max(sum, 0.0) / (2.0 * half));
    }
    const size_t atT = static_cast<size_t>(static_cast<long>(t * rate) - from);
    const size_t tenBefore = static_cast<size_t>(rate / 100) < atT ? atT - static_cast<size_t>(rate / 100) : 0;
    const double before = *std::max_element(env.begin(), env.begin() + static_cast<long>(tenBefore));
    const double peak = *std::max_element(env.begin() + static_cast<long>(atT), env.end());
    // The geometric mean lies half way in dB: 0.01 and 1 give 0.1, or -20 dB between -40 and 0.
    const double threshold = std::sqrt(std::max(before, 1e-9) * peak);
    // Starting 30 ms before t lets an early hit be found.
    const size_t search = atT - static_cast<size_t>(0.03 * rate);
    size_t k = search;
    while (k < env.size() && env[k] <= threshold) ++k;
    return {static_cast<double>(from + static_cast<long>(k)) / rate,
            20.0 * std::log10(rmsOver(mono, rate, t, t + 0.03) / std::max(rmsOver(mono, rate, t - 0.1, t), 1e-9))};
}

