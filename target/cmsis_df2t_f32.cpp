// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df2T_f32, "Biquad Cascade IIR
// Filters Using a Direct Form II Transposed Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF2T.html
// The documentation gives d1 = b1 * x[n] + a1 * y[n] + d2 without an order of the two additions.
// The library's generic C path (Source/FilteringFunctions/arm_biquad_cascade_df2T_f32.c, the
// path every Cortex-M and the host compile) adds b1 * x[n] to d2 first and a1 * y[n] after:
//   d1 = b1 * x[n] + d2;  d1 += a1 * y[n];  d2 = b2 * x[n];  d2 += a2 * y[n]
// and so does this model. Its vectorised paths (Helium, Neon) group the sums otherwise.
// This file is compiled with -ffp-contract=off: each product and each sum is rounded to float on
// its own; where the library was built with contraction, the fused steps are spelled out below.
#include "target/cmsis_df2t_f32.h"

#include "target/cascade_run.h"
#include "target/fused_multiply_add.h"

namespace sonteva::target {

namespace {

void RunUnfused(const std::vector<CmsisF32Stage>& stages, FloatDf2TState* states, float* samples,
                std::size_t n) {
    // "Each Biquad stage has 2 state variables d1 and d2."
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [](std::size_t, const CmsisF32Stage& c, FloatDf2TState& s, float x) {
        const float y = c.b0 * x + s.d1;
        const float d1 = c.b1 * x + s.d2;
        s.d1 = d1 + c.a1 * y;
        const float d2 = c.b2 * x;
        s.d2 = d2 + c.a2 * y;
        return y;
    });
}

// The same statements as arm-none-eabi-gcc -O2 -mcpu=cortex-m4 -mfpu=fpv4-sp-d16 compiles them
// (read from the object code, and checked against it): y and the first part of d1 each one
// vfma; d1 += a1 * y one vfma; d2 = b2 * x + a2 * y rounds a2 * y and fuses b2 * x into the sum.
SONTEVA_FMA_CLONES void RunFused(const std::vector<CmsisF32Stage>& stages, FloatDf2TState* states, float* samples,
              std::size_t n) {
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [](std::size_t, const CmsisF32Stage& c, FloatDf2TState& s, float x) {
        const float y = FusedMultiplyAdd(c.b0, x, s.d1);
        s.d1 = FusedMultiplyAdd(c.a1, y, FusedMultiplyAdd(c.b1, x, s.d2));
        s.d2 = FusedMultiplyAdd(c.b2, x, c.a2 * y);
        return y;
    });
}

}  // namespace

void RunCmsisDf2TF32From(const std::vector<CmsisF32Stage>& stages, FloatDf2TState* states,
                         float* samples, std::size_t n, FloatContraction contraction) {
    if (contraction == FloatContraction::On) {
        RunFused(stages, states, samples, n);
    } else {
        RunUnfused(stages, states, samples, n);
    }
}

void RunCmsisDf2TF32(const std::vector<CmsisF32Stage>& stages, std::vector<float>& samples,
                     FloatContraction contraction) {
    std::vector<FloatDf2TState> rest(stages.size());
    RunCmsisDf2TF32From(stages, rest.data(), samples.data(), samples.size(), contraction);
}

}  // namespace sonteva::target
