// Small scalar helpers every scene reaches for.
#pragma once

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

inline double clamp01(double x) {
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

inline double clampTo(double x, double low, double high) {
    return x < low ? low : (x > high ? high : x);
}
