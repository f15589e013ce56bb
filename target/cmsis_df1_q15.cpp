// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df1_q15, "Biquad Cascade IIR
// Filters Using Direct Form I Structure":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html
#include "target/cmsis_df1_q15.h"

#include <cstdlib>

#include "target/cascade_run.h"

namespace sonteva::target {

// The products of Q1.15 values are at most |c| 2^15, so where every stage's |b0| + |b1| + |b2| +
// |a1| + |a2| stays below 2^16 (nearly every cascade) the sums fit 32 bits and are formed there,
// the same values at less cost; otherwise in the documented 64 bits.
bool Q15SumsFit32Bits(const CmsisFixedCascade& cascade) {
    for (const CmsisFixedStage& c : cascade.stages) {
        const std::int64_t sum = std::abs(std::int64_t{c.b0}) + std::abs(std::int64_t{c.b1}) +
                                 std::abs(std::int64_t{c.b2}) + std::abs(std::int64_t{c.a1}) +
                                 std::abs(std::int64_t{c.a2});
        if (sum >= (std::int64_t{1} << 16)) return false;
    }
    return true;
}

namespace {

template <class Accumulator>
std::int64_t Run(const CmsisFixedCascade& cascade, FixedDf1State* states, std::int32_t* samples,
                 std::size_t n) {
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
        const auto q = [](std::int64_t value) { return static_cast<Accumulator>(value); };
        const Accumulator acc = q(c.b0) * q(v) + q(c.b1) * q(s.x1) + q(c.b2) * q(s.x2) +
                                q(c.a1) * q(s.y1) + q(c.a2) * q(s.y2);
        // Shifting right truncates towards minus infinity (the low bits are discarded), and
        // "finally, the result is saturated to 1.15 format".
        Accumulator y = acc >> shift;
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

}  // namespace

std::int64_t RunCmsisDf1Q15From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                std::int32_t* samples, std::size_t n) {
    if (Q15SumsFit32Bits(cascade)) return Run<std::int32_t>(cascade, states, samples, n);
    return Run<std::int64_t>(cascade, states, samples, n);
}

#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("sse4.1", "default"), flatten))
#endif
std::int64_t RunCmsisDf1Q15LanesFrom(const CmsisFixedCascade& cascade, FixedDf1Lanes* states,
                                     Q15Lanes* samples, std::size_t n) {
    // The statements of the model above, lane by lane: the 32-bit sum, the truncating shift,
    // and the saturation to 1.15 as a choice by the lanes' comparison masks (-1 where true).
    const int shift = 15 - cascade.postShift;
    Q15Lanes saturations{};
    RunCascadeFrom(cascade.stages.data(), states, cascade.stages.size(), samples, n,
                   [shift, &saturations](std::size_t, const CmsisFixedStage& c, FixedDf1Lanes& s,
                                         Q15Lanes v) {
        const Q15Lanes acc = c.b0 * v + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2;
        Q15Lanes y = acc >> shift;
        const Q15Lanes high = y > 32767;
        const Q15Lanes low = y < -32768;
        y = high ? Q15Lanes{} + 32767 : (low ? Q15Lanes{} - 32768 : y);
        saturations -= high + low;
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    });
    return std::int64_t{saturations[0]} + saturations[1] + saturations[2] + saturations[3];
}

std::int64_t RunCmsisDf1Q15(const CmsisFixedCascade& cascade, std::vector<std::int32_t>& samples) {
    std::vector<FixedDf1State> rest(cascade.stages.size());
    return RunCmsisDf1Q15From(cascade, rest.data(), samples.data(), samples.size());
}

}  // namespace sonteva::target
