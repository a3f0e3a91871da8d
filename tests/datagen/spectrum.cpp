/*
 * Measures how the power of a sound is spread over frequency. One function windows a frame, runs
 * an in-place radix-2 FFT on it and returns squared magnitudes; the other adds those up over a
 * passage and reduces the sums to two ratios. No state is kept between calls.
 */
#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

std::vector<double> powerSpectrum(const float* s, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        a[i] = s[i] * (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x));
    }
    // Sorts the input into bit-reversed order, which the passes below need. j counts with its
    // carry running down from the top bit: for n = 8 it goes 4, 2, 6, 1, 5, 3, 7. Testing i < j
    // swaps each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> p(n / 2);
    for (size_t i = 0; i < n / 2; ++i) p[i] = std::norm(a[i]);
    return p;
}

SpectrumSummary summarise(const std::vector<float>& mono, int rate, double from, double to, double aboveHz) {
    constexpr size_t n = 4096;
    std::vector<double> mean(n / 2, 0.0);
    const size_t last = std::min(mono.size(), static_cast<size_t>(to * rate));
    // Whole frames only: a tail under 4096 samples is dropped, and a shorter passage yields zeros.
    for (size_t at = static_cast<size_t>(from * rate); at + n <= last; at += n) {
        const std::vector<double> p = powerSpectrum(&mono[at], n);
        for (size_t b = 0; b < p.size(); ++b) mean[b] += p[b];
    }
    double total = 0.0, weighted = 0.0, above = 0.0;
    // Bin 0 is a constant offset, not sound. The sums are not divided by the frame count, as it
    // cancels in both ratios.
    for (size_t b = 1; b < mean.size(); ++b) {
        const double hz = static_cast<double>(b) * rate / static_cast<double>(n);
        total += mean[b];
        weighted += hz * mean[b];
        if (hz > aboveHz) above += mean[b];
    }
    if (total <= 0.0) return {0.0, 0.0};
    return {weighted / total, above / total};
}
