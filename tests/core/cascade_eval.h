// Straightforward complex evaluation of the analog and digital cascades, independent of the
// product's response code, for cross-checking designs.
#pragma once

#include <cmath>
#include <complex>

#include "core/design_state.h"

namespace sonteva::testing {

// Analog cascade of stages 1..n at angular frequency w (rad/s).
inline std::complex<double> AnalogAt(const DesignState& s, int n, double w) {
    const std::complex<double> jw(0, w);
    std::complex<double> h = 1;
    for (int i = 1; i <= n; ++i)
        h *= (s.d(i, 0) + s.d(i, 1) * jw + s.d(i, 2) * jw * jw) /
             (s.c(i, 0) + s.c(i, 1) * jw + s.c(i, 2) * jw * jw);
    return h;
}

// Analog cascade gain as s -> infinity (the high-pass reference).
inline double AnalogAtInfinity(const DesignState& s, int n) {
    double h = 1;
    for (int i = 1; i <= n; ++i) h *= s.d(i, 2) / s.c(i, 2);
    return h;
}

// Digital cascade of stages 1..n at theta = 2 pi f / Fs (rad/sample).
inline std::complex<double> DigitalAt(const DesignState& s, int n, double theta) {
    const std::complex<double> zi = std::polar(1.0, -theta);  // 1/z
    std::complex<double> h = 1;
    for (int i = 1; i <= n; ++i)
        h *= (s.b(i, 0) + s.b(i, 1) * zi + s.b(i, 2) * zi * zi) /
             (s.a(i, 0) + s.a(i, 1) * zi + s.a(i, 2) * zi * zi);
    return h;
}

inline double Db(std::complex<double> h) { return 20 * std::log10(std::abs(h)); }

}  // namespace sonteva::testing
