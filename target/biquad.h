// One second-order stage in double and the amplitude of a cascade of them: the reference the
// targets' arithmetic is measured against.
#pragma once

#include <cstddef>
#include <vector>

namespace sonteva::target {

// a0 = 1, feedback subtracted: y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct Biquad {
    double b0 = 1;
    double b1 = 0;
    double b2 = 0;
    double a1 = 0;
    double a2 = 0;
};

// Unitless, 0..1. sin^2(pi nu) for the frequency nu = f / fs (0..0.5): the variable in which the
// amplitude below is written.
double PhiOf(double nu);

// |H|^2 of the stages [first, last) on the unit circle at phi = sin^2(pi f / fs), as a plain
// ratio. Written in phi so that near DC, where low-pass poles crowd z = 1, b0 + b1 + b2 is formed
// once instead of as the difference of terms near 1.
double SquaredCascadeAmplitude(const Biquad* first, const Biquad* last, double phi);

inline double SquaredCascadeAmplitude(const std::vector<Biquad>& stages, double phi) {
    return SquaredCascadeAmplitude(stages.data(), stages.data() + stages.size(), phi);
}

// The stages in double, direct form I, from rest, on `samples` in place: the reference run.
void RunDouble(const std::vector<Biquad>& stages, std::vector<double>& samples);

// What a stage keeps between samples (and between blocks of a long run), from rest at 0.
struct Df1State {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The same on samples[0..n), each stage from its state in states[0..stages), which it leaves as
// the block leaves it for the next block.
void RunDoubleFrom(const std::vector<Biquad>& stages, Df1State* states, double* samples,
                   std::size_t n);

// Two signals through the same stages side by side, one in each lane of a pair: each lane is
// computed exactly as RunDoubleFrom computes its signal (the same products and sums in the same
// order), and the processor's two-lane operations run both for about the price of one.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

struct Df1PairState {
    DoublePair x1{}, x2{}, y1{}, y2{};
};

void RunDoublePairFrom(const std::vector<Biquad>& stages, Df1PairState* states,
                       DoublePair* samples, std::size_t n);

// The impulse response of the stages from rest over n samples: for each k the sum of |output| of
// stages 1..k, in sample order (the l1 norms of the partial cascades, truncated at n).
std::vector<double> ImpulseResponseMagnitudeSums(const std::vector<Biquad>& stages,
                                                 std::size_t n);

// The largest |output| of each partial cascade (stages 1..k) on `input`, run from rest: the
// node peaks a signal drives, transients included.
std::vector<double> PartialCascadePeaks(const std::vector<Biquad>& stages,
                                        const std::vector<double>& input);

}  // namespace sonteva::target
