// One second-order stage folded into the running magnitude, delay or phase of every point of
// a pass at once: plain loops over columns that the compiler vectorises (and, where the
// processor has AVX2, runs in a wider instruction set chosen at run time). Every operation
// and its order are those of the point-by-point evaluation, so the magnitudes and delays come
// out bit for bit the same.
#pragma once

#include <cstddef>
#include <vector>

#include "core/design_state.h"

namespace sonteva {

// Analog stage: (d0 + d1 s + d2 s^2) / (c0 + c1 s + c2 s^2).
struct AnalogStageCoefficients {
    double d0, d1, d2, c0, c1, c2;
};

// Digital stage: (b0 + b1/z + b2/z^2) / (1 + a1/z + a2/z^2).
struct DigitalStageCoefficients {
    double b0, b1, b2, a1, a2;
};

AnalogStageCoefficients AnalogStage(const DesignState& s, int k);
DigitalStageCoefficients DigitalStage(const DesignState& s, int k);

// cos(theta), sin(theta), cos(2 theta), sin(2 theta) of every point (theta in radians per
// sample).
struct UnitCircleColumns {
    const double* cos1;
    const double* sin1;
    const double* cos2;
    const double* sin2;
};

// The running product of every stage's numerator times the conjugate of its denominator:
// its angle is the cascade's phase. A factor to which the one-argument arctangent rule gives
// no phase (real part not a number, or 0 with an imaginary part that is 0 or not a number)
// enters as 1. irregular[i] != 0 where a stage's product was too large or too small (or not
// finite) to keep the angle exact in the running product; such a point needs the point query.
struct PhaseProduct {
    std::vector<double> re, im, irregular;

    void Reset(std::size_t n) {
        re.assign(n, 1.0);
        im.assign(n, 0.0);
        irregular.assign(n, 0.0);
    }
};

// omega in rad/s, omega2 = omega * omega; m (magnitude), t (delay in seconds) and the phase
// product are updated in place for points 0..n-1.
void AnalogMagnitudeStage(const AnalogStageCoefficients& c, const double* omega,
                          const double* omega2, double* m, std::size_t n);
void AnalogDelayStage(const AnalogStageCoefficients& c, const double* omega, const double* omega2,
                      double* t, std::size_t n);
void AnalogPhaseStage(const AnalogStageCoefficients& c, const double* omega, const double* omega2,
                      PhaseProduct& z, std::size_t n);

// t counts samples here.
void DigitalMagnitudeStage(const DigitalStageCoefficients& c, const UnitCircleColumns& u,
                           double* m, std::size_t n);
void DigitalDelayStage(const DigitalStageCoefficients& c, const UnitCircleColumns& u, double* t,
                       std::size_t n);
void DigitalPhaseStage(const DigitalStageCoefficients& c, const UnitCircleColumns& u,
                       PhaseProduct& z, std::size_t n);

// The transcendental functions of a whole column, vectorised (SLEEF) where it is installed:
// each result within an ulp of the exact value, so within an ulp or two of the standard
// library's.
// angle[i] = atan2(y[i], x[i]) in radians.
void Atan2Columns(const double* y, const double* x, double* angle, std::size_t n);
// These three give a point the same bits wherever it stands in the column.
// out[i] = 10^x[i].
void Exp10Columns(const double* x, double* out, std::size_t n);
// out[i] = log10(v[i]).
void Log10Columns(const double* v, double* out, std::size_t n);
// sin[i] = sin(theta[i]), cos[i] = cos(theta[i]).
void SinCosColumns(const double* theta, double* sin, double* cos, std::size_t n);

}  // namespace sonteva
