/*
 * Runs blocks of samples through one cascade, picked by its arithmetic, and leaves the outputs in
 * the target's own number format. Both Run overloads first convert the input into the float or the
 * fixed buffer of `out`; RunPrepared then filters that buffer in place. The filter states stay in
 * the runner between calls, so blocks must come in signal order, and a signal that is to start
 * from rest needs a new runner.
 */
#include "target/target_model.h"

#include <cmath>

#include "target/cmsis_df1_32x64_q31.h"
#include "target/cmsis_df1_f32.h"
#include "target/cmsis_df1_q15.h"
#include "target/cmsis_df1_q31.h"
#include "target/cmsis_df2t_f32.h"

namespace sonteva::target {

// 0 doubles as the mark of a float cascade: Run and RunPrepared branch on it. A fixed-point format
// without a case here would fall through to the final 0 and be run as float.
int SampleFractionBits(Arithmetic arithmetic) {
    switch (arithmetic) {
        case Arithmetic::Float32Df1:
        case Arithmetic::Float32Df2T: return 0;
        case Arithmetic::Q31Df1:
        case Arithmetic::Q31x64Df1: return 31;
        case Arithmetic::Q15Df1:
        case Arithmetic::Q15ErrorFeedback: return 15;
        case Arithmetic::Q31ErrorFeedback: return 31;
    }
    return 0;
}

int CoefficientFractionBits(Arithmetic arithmetic) {
    const int sample = SampleFractionBits(arithmetic);
    return arithmetic == Arithmetic::Q15ErrorFeedback ? 31 : sample;
}

namespace {

// With 15 bits, 0.5 becomes 16384 and -1.0 becomes -32768, while 1.0 would be 32768 and is limited
// to 32767.
void ToFixed(const double* input, std::size_t n, int bits, std::vector<std::int32_t>& out) {
    const double full = std::ldexp(1.0, bits);
    const double most = full - 1;
    const double least = -full;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double steps = input[i] * full;  // a power of two: exact
        // Negated so that NaN enters the branch too and becomes 0; casting a NaN to an integer
        // below would be undefined.
        if (!(steps <= most)) steps = std::isnan(steps) ? 0 : most;
        if (steps < least) steps = least;
        // To nearest, halves away from zero; the test signals are whole steps already.
        auto whole = static_cast<std::int64_t>(steps);
        // The cast cut toward zero, so the fraction has the sign of the value: -2.5 gives whole
        // -2, fraction -0.5 and the result -3. Both limits are whole numbers, so rounding cannot
        // leave the range.
        const double fraction = steps - static_cast<double>(whole);
        if (fraction >= 0.5) ++whole;
        if (fraction <= -0.5) --whole;
        out[i] = static_cast<std::int32_t>(whole);
    }
}

}  // namespace

// The state arrays get their sizes here only; stages added to the cascade afterwards would have no
// state.
TargetRunner::TargetRunner(const TargetCascade& cascade)
    : cascade_(cascade), fixed_(cascade.fixed.stages.size()), df1_(cascade.floats.size()),
      df2t_(cascade.floats.size()), ef_(cascade.fixed.stages.size()) {}

void TargetRunner::Run(const double* input, std::size_t n, TargetSamples& out) {
    const int bits = SampleFractionBits(cascade_.arithmetic);
    if (bits == 0) {
        out.floats.assign(input, input + n);
    } else {
        ToFixed(input, n, bits, out.fixed);
    }
    RunPrepared(n, out);
}

void TargetRunner::Run(const std::int16_t* steps, std::size_t n, TargetSamples& out) {
    const int bits = SampleFractionBits(cascade_.arithmetic);
    if (bits == 0) {
        out.floats.resize(n);
        // Exact: a 16-bit integer fits the 24-bit significand of a float, and the divisor is a
        // power of two.
        for (std::size_t i = 0; i < n; ++i) out.floats[i] = static_cast<float>(steps[i]) / 32768;
    } else {
        // Q1.15 to Q1.31 is a shift by 16 (as a product: the shift of a negative value is not
        // defined before C++20 here, and the product is exact).
        const std::int32_t scale = std::int32_t{1} << (bits - 15);
        out.fixed.resize(n);
        // The scale is 1 for 15 bits and 65536 for 31; the extreme -32768 * 65536 = -2^31 still
        // fits 32 bits.
        for (std::size_t i = 0; i < n; ++i) out.fixed[i] = steps[i] * scale;
    }
    RunPrepared(n, out);
}

void TargetRunner::RunPrepared(std::size_t n, TargetSamples& out) {
    out.overflows = 0;
    const int bits = SampleFractionBits(cascade_.arithmetic);
    if (bits == 0) {
        // A step of 0 tells the readers of TargetSamples to take `floats`; the other buffer is
        // emptied so that no outputs of an earlier run remain in it.
        out.step = 0;
        out.fixed.clear();
        if (cascade_.arithmetic == Arithmetic::Float32Df1) {
            RunCmsisDf1F32From(cascade_.floats, df1_.data(), out.floats.data(), n,
                               cascade_.contraction);
        } else {
            RunCmsisDf2TF32From(cascade_.floats, df2t_.data(), out.floats.data(), n,
                                cascade_.contraction);
        }
        return;
    }
    out.floats.clear();
    out.step = std::ldexp(1.0, -bits);
    std::int32_t* const samples = out.fixed.data();
    switch (cascade_.arithmetic) {
        case Arithmetic::Q31Df1:
            out.overflows = RunCmsisDf1Q31From(cascade_.fixed, fixed_.data(), samples, n);
            break;
        case Arithmetic::Q31x64Df1:
            out.overflows = RunCmsisDf1_32x64Q31From(cascade_.fixed, fixed_.data(), samples, n);
            break;
        case Arithmetic::Q15Df1:
            out.overflows = RunCmsisDf1Q15From(cascade_.fixed, fixed_.data(), samples, n);
            break;
        case Arithmetic::Q15ErrorFeedback:
        case Arithmetic::Q31ErrorFeedback:
            out.overflows = RunErrorFeedbackFrom(cascade_.fixed, bits, ef_.data(), samples, n);
            break;
        // Not reached by the float cascades, which returned above.
        default: break;
    }
}

void RunTargetInto(const TargetCascade& cascade, const double* input, std::size_t n,
                   TargetSamples& out) {
    TargetRunner(cascade).Run(input, n, out);
}

TargetRun RunTarget(const TargetCascade& cascade, const std::vector<double>& input) {
    TargetSamples samples;
    RunTargetInto(cascade, input.data(), input.size(), samples);
    TargetRun run;
    run.overflows = samples.overflows;
    run.output.resize(input.size());
    // The run left as many outputs as there were inputs, so the index stays inside `output`.
    samples.ForEach([&](std::size_t i, double v) { run.output[i] = v; });
    return run;
}

}  // namespace sonteva::target
