#include "target/biquad.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "target/cascade_run.h"

namespace sonteva::target {

namespace {

// 3.14159265358979323846 rounded to double: the measurements want the circle itself, not the
// design's own value of pi.
constexpr double kCirclePi = 3.141592653589793;

// |b0 + b1 z^-1 + b2 z^-2|^2 on the unit circle, in phi = sin^2(w/2).
double SquaredMagnitude(double b0, double b1, double b2, double phi) {
    // Follows from cos w = 1 - 2 phi and cos 2w = 1 - 8 phi + 8 phi^2. For 1, 2, 1 at phi = 1 it
    // gives 16 - 32 + 16 = 0, the double zero at half the sample rate.
    const double sum = b0 + b1 + b2;
    return sum * sum - 4 * phi * (b1 * (b0 + b2) + 4 * b0 * b2) + 16 * b0 * b2 * phi * phi;
}

}  // namespace

double PhiOf(double nu) {
    const double half = std::sin(kCirclePi * nu);
    return half * half;
}

double SquaredCascadeAmplitude(const Biquad* first, const Biquad* last, double phi) {
    double m2 = 1;
    for (const Biquad* st = first; st != last; ++st) {
        // The leading 1 is a0. An empty range leaves the ratio at 1.
        m2 *= SquaredMagnitude(st->b0, st->b1, st->b2, phi) /
              SquaredMagnitude(1, st->a1, st->a2, phi);
    }
    return m2;
}

namespace {

// One sample through one stage, direct form I (a double, or a pair of them lane by lane).
template <class Sample, class State>
inline Sample Df1Step(const Biquad& st, State& s, Sample v) {
    const Sample y = st.b0 * v + st.b1 * s.x1 + st.b2 * s.x2 - st.a1 * s.y1 - st.a2 * s.y2;
    // The output is formed from the old state first, and each older value is overwritten before
    // the newer one.
    s.x2 = s.x1;
    s.x1 = v;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

}  // namespace

void RunDoubleFrom(const std::vector<Biquad>& stages, Df1State* states, double* samples,
                   std::size_t n) {
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [](std::size_t, const Biquad& st, Df1State& s, double v) {
                       return Df1Step(st, s, v);
                   });
}

void RunDoublePairFrom(const std::vector<Biquad>& stages, Df1PairState* states,
                       DoublePair* samples, std::size_t n) {
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [](std::size_t, const Biquad& st, Df1PairState& s, DoublePair v) {
                       return Df1Step(st, s, v);
                   });
}

void RunDouble(const std::vector<Biquad>& stages, std::vector<double>& samples) {
    std::vector<Df1State> rest(stages.size());
    RunDoubleFrom(stages, rest.data(), samples.data(), samples.size());
}

std::vector<double> ImpulseResponseMagnitudeSums(const std::vector<Biquad>& stages,
                                                 std::size_t n) {
    std::vector<double> sums(stages.size(), 0.0);
    std::vector<Df1State> states(stages.size());
    double* const sum = sums.data();
    // The step is passed by value, so it captures a pointer: copies still add to the same sums.
    // Here k counts through the whole cascade, not within a group of five.
    const auto step = [sum](std::size_t k, const Biquad& st, Df1State& s, double v) {
        const double y = Df1Step(st, s, v);
        sum[k] += std::abs(y);
        return y;
    };
    // A block at a time: the impulse and its response need no buffer of their whole length.
    std::array<double, 1024> block;
    for (std::size_t done = 0; done < n; done += block.size()) {
        const std::size_t m = std::min(block.size(), n - done);
        // The previous run left its output in the block, so it is cleared each time; only the
        // first block holds the impulse, and later ones continue its tail from the states.
        std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(m), 0.0);
        if (done == 0) block[0] = 1;
        RunCascadeFrom(stages.data(), states.data(), stages.size(), block.data(), m, step);
    }
    return sums;
}

std::vector<double> PartialCascadePeaks(const std::vector<Biquad>& stages,
                                        const std::vector<double>& input) {
    std::vector<double> peaks(stages.size(), 0.0);
    std::vector<Df1State> states(stages.size());
    double* const peak = peaks.data();
    const auto step = [peak](std::size_t k, const Biquad& st, Df1State& s, double v) {
        const double y = Df1Step(st, s, v);
        // A NaN fails the comparison and is stored. It stays because y1 feeds it into every later
        // output, even where a1 is 0.
        if (!(std::abs(y) <= peak[k])) peak[k] = std::abs(y);  // NaN is kept
        return y;
    };
    std::array<double, 1024> block;
    for (std::size_t done = 0; done < input.size(); done += block.size()) {
        const std::size_t m = std::min(block.size(), input.size() - done);
        // The run works in place, so the caller's input is copied.
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(done), m, block.begin());
        RunCascadeFrom(stages.data(), states.data(), stages.size(), block.data(), m, step);
    }
    return peaks;
}

}  // namespace sonteva::target
