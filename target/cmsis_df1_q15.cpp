// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df1_q15, "Biquad Cascade IIR
// Filters Using Direct Form I Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html
#include "target/cmsis_df1_q15.h"

#include "target/cascade_run.h"

namespace sonteva::target {

std::int64_t RunCmsisDf1Q15From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                std::int32_t* samples, std::size_t n) {
    // "postShift ... shifted by postShift bits to truncate the result to 1.15 format by
    // discarding the low 16 bits": the 2.30 sum keeps 15 - postShift bits fewer.
    const int shift = 15 - cascade.postShift;
    std::int64_t saturations = 0;
    // The documented cascade feeds the output of one stage to the next; each stage keeps
    // {x[n-1], x[n-2], y[n-1], y[n-2]} in Q1.15.
    RunCascadeFrom(cascade.stages.data(), states, cascade.stages.size(), samples, n,
                   [shift, &saturations](std::size_t, const CmsisFixedStage& c,
                                         FixedDf1State& s, std::int32_t v) {
        // "Both coefficients and state variables are represented in 1.15 format and
        // multiplications yield a 2.30 result. The 2.30 intermediate results are accumulated in
        // a 64-bit accumulator in 34.30 format": no overflow can occur in the sum.
        const std::int64_t acc = std::int64_t{c.b0} * v + c.b1 * s.x1 + c.b2 * s.x2 +
                                 c.a1 * s.y1 + c.a2 * s.y2;
        // Shifting right truncates towards minus infinity (the low bits are discarded), and
        // "finally, the result is saturated to 1.15 format".
        std::int64_t y = acc >> shift;
        if (y > 32767) {
            y = 32767;
            ++saturations;
        } else if (y < -32768) {
            y = -32768;
            ++saturations;
        }
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        return static_cast<std::int32_t>(y);
    });
    return saturations;
}

std::int64_t RunCmsisDf1Q15(const CmsisFixedCascade& cascade, std::vector<std::int32_t>& samples) {
    std::vector<FixedDf1State> rest(cascade.stages.size());
    return RunCmsisDf1Q15From(cascade, rest.data(), samples.data(), samples.size());
}

}  // namespace sonteva::target
