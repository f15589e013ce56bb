// One entry point to the modelled cascades (the five of CMSIS-DSP and this tool's two
// error-feedback kernels): the coefficients a target holds and a run of plain sample values
// through them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "target/cmsis_stages.h"
#include "target/error_feedback.h"

namespace sonteva::target {

enum class Arithmetic {
    Float32Df1,   // arm_biquad_cascade_df1_f32 (and any float loop of the same equation)
    Float32Df2T,  // arm_biquad_cascade_df2T_f32
    Q31Df1,       // arm_biquad_cascade_df1_q31
    Q31x64Df1,    // arm_biquad_cas_df1_32x64_q31
    Q15Df1,       // arm_biquad_cascade_df1_q15
    Q15ErrorFeedback,  // sonteva_q15_ef_process (target/error_feedback.h)
    Q31ErrorFeedback,  // sonteva_q31_ef_process
};

// 31 for the Q1.31 cascades, 15 for Q1.15, 0 for float.
int SampleFractionBits(Arithmetic arithmetic);
// Of the coefficients: 31 for Q1.31 (the error-feedback kernels' too), 15 for Q1.15, 0 for float.
int CoefficientFractionBits(Arithmetic arithmetic);

struct TargetCascade {
    Arithmetic arithmetic = Arithmetic::Float32Df1;
    std::vector<CmsisF32Stage> floats;  // the float cascades
    CmsisFixedCascade fixed;            // the fixed-point ones
    FloatContraction contraction = FloatContraction::Off;  // of the float cascades
};

struct TargetRun {
    std::vector<double> output;  // in units of full scale
    std::int64_t overflows = 0;  // wraps (Q1.31) or saturations (Q1.15); 0 for float
};

// Unitless, full scale 1. Runs `input` through the cascade from rest. The input is taken as the
// target's sample type holds it: rounded to float, or to the nearest step of the fixed-point
// format and limited to its range (values on the Q1.15 grid in [-1, 1) pass unchanged to
// every format).
TargetRun RunTarget(const TargetCascade& cascade, const std::vector<double>& input);

// The outputs of a run as the target holds them: floats, or multiples of `step` (2^-bits). Kept
// between runs, so that a measurement reads them without converting a whole run to double and
// its buffers are allocated once.
struct TargetSamples {
    std::vector<float> floats;          // the float cascades
    std::vector<std::int32_t> fixed;    // the fixed-point ones
    double step = 0;                    // of `fixed`; 0 for float
    std::int64_t overflows = 0;

    // The largest |output| in units of full scale; NaN where an output is not a number.
    double PeakMagnitude() const {
        if (step == 0) {
            double peak = 0;
            for (float v : floats) {
                if (std::isnan(v)) return v;
                peak = std::max(peak, static_cast<double>(std::abs(v)));
            }
            return peak;
        }
        std::int64_t peak = 0;
        for (std::int32_t v : fixed) peak = std::max(peak, std::abs(std::int64_t{v}));
        return static_cast<double>(peak) * step;
    }

    // Calls visit(i, output i in units of full scale) for every output, in order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        if (step == 0) {
            for (std::size_t i = 0; i < floats.size(); ++i) visit(i, static_cast<double>(floats[i]));
        } else {
            for (std::size_t i = 0; i < fixed.size(); ++i) visit(i, fixed[i] * step);
        }
    }
};

// RunTarget of input[0..n) into `out`, whose buffers are reused.
void RunTargetInto(const TargetCascade& cascade, const double* input, std::size_t n,
                   TargetSamples& out);

// A run of the cascade a block at a time: each block continues from the states the last one
// left, so a long signal needs buffers of one block only. The outputs are those of one run of
// the whole signal.
class TargetRunner {
public:
    // The cascade must outlive the runner.
    explicit TargetRunner(const TargetCascade& cascade);

    // The next n samples of the signal into `out` (its buffers reused); out.overflows counts
    // this block's.
    void Run(const double* input, std::size_t n, TargetSamples& out);
    // The same for samples on the Q1.15 grid given as whole steps of 2^-15, which every format
    // holds exactly: the test signals, without a rounding step.
    void Run(const std::int16_t* steps, std::size_t n, TargetSamples& out);

private:
    // Runs the n samples already in `out` (floats, or fixed of the format) in place.
    void RunPrepared(std::size_t n, TargetSamples& out);

    const TargetCascade& cascade_;
    std::vector<FixedDf1State> fixed_;
    std::vector<FloatDf1State> df1_;
    std::vector<FloatDf2TState> df2t_;
    std::vector<ErrorFeedbackState> ef_;
};

}  // namespace sonteva::target
