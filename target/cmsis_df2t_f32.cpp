// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df2T_f32, "Biquad Cascade IIR
// Filters Using a Direct Form II Transposed Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF2T.html
// This file is compiled with -ffp-contract=off: each product and each sum is rounded to float on
// its own; a fused multiply-add would round once.
#include "target/cmsis_df2t_f32.h"

#include "target/cascade_run.h"

namespace sonteva::target {

void RunCmsisDf2TF32From(const std::vector<CmsisF32Stage>& stages, FloatDf2TState* states,
                         float* samples, std::size_t n) {
    // "Each Biquad stage has 2 state variables d1 and d2."
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [](std::size_t, const CmsisF32Stage& c, FloatDf2TState& s, float x) {
        // y[n] = b0 * x[n] + d1
        // d1 = b1 * x[n] + a1 * y[n] + d2
        // d2 = b2 * x[n] + a2 * y[n]
        const float y = c.b0 * x + s.d1;
        s.d1 = c.b1 * x + c.a1 * y + s.d2;
        s.d2 = c.b2 * x + c.a2 * y;
        return y;
    });
}

void RunCmsisDf2TF32(const std::vector<CmsisF32Stage>& stages, std::vector<float>& samples) {
    std::vector<FloatDf2TState> rest(stages.size());
    RunCmsisDf2TF32From(stages, rest.data(), samples.data(), samples.size());
}

}  // namespace sonteva::target
