// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df1_f32, "Biquad Cascade IIR
// Filters Using Direct Form I Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html
// This file is compiled with -ffp-contract=off: each product and each sum is rounded to float on
// its own, as the scalar algorithm rounds them; a fused multiply-add would round once.
#include "target/cmsis_df1_f32.h"

#include "target/cascade_run.h"

namespace sonteva::target {

void RunCmsisDf1F32From(const std::vector<CmsisF32Stage>& stages, FloatDf1State* states,
                        float* samples, std::size_t n) {
    // "Each Biquad stage has 4 state variables x[n-1], x[n-2], y[n-1], and y[n-2]".
    RunCascadeFrom(stages.data(), states, stages.size(), samples, n,
                   [](std::size_t, const CmsisF32Stage& c, FloatDf1State& s, float v) {
        // "y[n] = b0 * x[n] + b1 * x[n-1] + b2 * x[n-2] + a1 * y[n-1] + a2 * y[n-2]", summed
        // from the left in float.
        const float y = c.b0 * v + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    });
}

void RunCmsisDf1F32(const std::vector<CmsisF32Stage>& stages, std::vector<float>& samples) {
    std::vector<FloatDf1State> rest(stages.size());
    RunCmsisDf1F32From(stages, rest.data(), samples.data(), samples.size());
}

}  // namespace sonteva::target
