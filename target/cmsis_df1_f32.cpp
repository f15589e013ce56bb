// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df1_f32, "Biquad Cascade IIR
// Filters Using Direct Form I Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html
// This file is compiled with -ffp-contract=off: each product and each sum is rounded to float on
// its own, as the scalar algorithm rounds them; a fused multiply-add would round once.
#include "target/cmsis_df1_f32.h"

#include "target/cascade_run.h"

namespace sonteva::target {

void RunCmsisDf1F32(const std::vector<CmsisF32Stage>& stages, std::vector<float>& samples) {
    // "Each Biquad stage has 4 state variables x[n-1], x[n-2], y[n-1], and y[n-2]".
    struct State {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    RunCascade<State>(stages.data(), stages.size(), samples.data(), samples.size(),
                      [](std::size_t, const CmsisF32Stage& c, State& s, float v) {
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

}  // namespace sonteva::target
