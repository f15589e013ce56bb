// Modelled from the CMSIS-DSP documentation of arm_biquad_cas_df1_32x64_q31, "High Precision Q31
// Biquad Cascade Filter":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1__32x64.html
#include "target/cmsis_df1_32x64_q31.h"

#include "target/cascade_run.h"
#include "target/wrapping.h"

namespace sonteva::target {

std::int64_t MultiplyStateByCoefficient(std::int64_t y, std::int32_t a) {
    // y = hi 2^32 + lo with lo in 0..2^32-1: y a / 2^32 = hi a + lo a / 2^32, and the floor of
    // the sum is hi a + floor(lo a / 2^32) because hi a is a whole number. Neither product
    // leaves 64 bits.
    const std::int64_t hi = y >> 32;
    const auto lo = static_cast<std::int64_t>(static_cast<std::uint64_t>(y) & 0xFFFFFFFFu);
    return hi * a + ((lo * a) >> 32);
}

std::int64_t RunCmsisDf1_32x64Q31From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                      std::int32_t* samples, std::size_t n) {
    // "The filter coefficients are in 1.31 format and the state variables are in 1.63 format":
    // the 2.62 accumulator becomes a 1.63 state by a left shift of one bit, and postShift more
    // to undo the coefficients' scaling.
    const int toState = cascade.postShift + 1;
    std::int64_t wraps = 0;
    // "Each Biquad stage has 4 state variables x[n-1], x[n-2], y[n-1], and y[n-2]": the inputs
    // are Q1.31 samples, the outputs kept in 1.63.
    RunCascadeFrom(cascade.stages.data(), states, cascade.stages.size(), samples, n,
                   [toState, &wraps](std::size_t, const CmsisFixedStage& c, FixedDf1State& s,
                                     std::int32_t v) {
        // A 64-bit accumulator of 2.62 products with a single guard bit: it wraps around rather
        // than clip, as in arm_biquad_cascade_df1_q31.
        WrappingSum acc;
        acc.Add(std::int64_t{c.b0} * v);
        acc.Add(c.b1 * s.x1);
        acc.Add(c.b2 * s.x2);
        acc.Add(MultiplyStateByCoefficient(s.y1, c.a1));
        acc.Add(MultiplyStateByCoefficient(s.y2, c.a2));
        bool lost = false;
        const std::int64_t y = ShiftLeftWrapping(acc.Value(), toState, lost);
        wraps += acc.Wrapped() || lost;
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        // The output is the state truncated to 1.31: its high word, the low 32 bits discarded.
        return static_cast<std::int32_t>(y >> 32);
    });
    return wraps;
}

std::int64_t RunCmsisDf1_32x64Q31(const CmsisFixedCascade& cascade,
                                  std::vector<std::int32_t>& samples) {
    std::vector<FixedDf1State> rest(cascade.stages.size());
    return RunCmsisDf1_32x64Q31From(cascade, rest.data(), samples.data(), samples.size());
}

}  // namespace sonteva::target
