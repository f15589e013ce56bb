// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df1_f32, "Biquad Cascade IIR
// Filters Using Direct Form I Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html
// This file is compiled with -ffp-contract=off: each product and each sum is rounded to float on
// its own, as the scalar algorithm rounds them; where the library was built with contraction,
// the fused steps are spelled out below.
#include "target/cmsis_df1_f32.h"

#include "target/cascade_run.h"
#include "target/fused_multiply_add.h"

namespace sonteva::target {

namespace {

template <class Sum>
void Run(const std::vector<CmsisF32Stage>& stages, FloatDf1State* states, float* samples,
         std::size_t n, Sum sum) {
    // "Each Biquad stage has 4 state variables x[n-1], x[n-2], y[n-1], and y[n-2]".
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [sum](std::size_t, const CmsisF32Stage& c, FloatDf1State& s, float v) {
        const float y = sum(c, s, v);
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    });
}

// The sum as arm-none-eabi-gcc -O2 -mcpu=cortex-m4 -mfpu=fpv4-sp-d16 compiles it (read from the
// object code, and checked against it): b1 * x[n-1] rounded, then b0 * x[n] and each later
// product fused into the running sum by one vfma.
SONTEVA_FMA_CLONES void RunFused(const std::vector<CmsisF32Stage>& stages, FloatDf1State* states,
                                 float* samples, std::size_t n) {
    Run(stages, states, samples, n, [](const CmsisF32Stage& c, const FloatDf1State& s, float v) {
        float acc = FusedMultiplyAdd(c.b0, v, c.b1 * s.x1);
        acc = FusedMultiplyAdd(c.b2, s.x2, acc);
        acc = FusedMultiplyAdd(c.a1, s.y1, acc);
        return FusedMultiplyAdd(c.a2, s.y2, acc);
    });
}

}  // namespace

void RunCmsisDf1F32From(const std::vector<CmsisF32Stage>& stages, FloatDf1State* states,
                        float* samples, std::size_t n, FloatContraction contraction) {
    if (contraction == FloatContraction::On) {
        RunFused(stages, states, samples, n);
    } else {
        // "y[n] = b0 * x[n] + b1 * x[n-1] + b2 * x[n-2] + a1 * y[n-1] + a2 * y[n-2]", summed
        // from the left in float.
        Run(stages, states, samples, n, [](const CmsisF32Stage& c, const FloatDf1State& s, float v) {
            return c.b0 * v + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2;
        });
    }
}

void RunCmsisDf1F32(const std::vector<CmsisF32Stage>& stages, std::vector<float>& samples,
                    FloatContraction contraction) {
    std::vector<FloatDf1State> rest(stages.size());
    RunCmsisDf1F32From(stages, rest.data(), samples.data(), samples.size(), contraction);
}

}  // namespace sonteva::target
