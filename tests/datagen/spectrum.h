// Power spectra for the sound tests: one frame under a Blackman-Harris window
// (side lobes under -92 dB, so a quiet alias or hiss is not hidden by a loud
// tone's leakage), and a passage's mean spectrum, with its power-weighted
// centroid and the share of its power above a frequency.
#pragma once

#include <cstddef>
#include <vector>

// `n` samples from `samples` (n a power of two); power at bins 0 .. n/2 - 1,
// bin b at b * rate / n Hz.
std::vector<double> powerSpectrum(const float* samples, size_t n);

struct SpectrumSummary {
    double centroidHz;  // sum of f * power over sum of power
    double shareAbove;  // of the power, above the frequency asked for
};
// Frames of 4096 samples, end to end, over [from, to) seconds of `mono`.
SpectrumSummary summarise(const std::vector<float>& mono, int rate, double from, double to, double aboveHz);
