// Modelled from the CMSIS-DSP documentation of arm_biquad_cascade_df1_q31, "Biquad Cascade IIR
// Filters Using Direct Form I Structure", section "Scaling and Overflow Behavior":
// https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html
#include "target/cmsis_df1_q31.h"

#include <cstdlib>

#include "target/cascade_run.h"
#include "target/wrapping.h"

namespace sonteva::target {

namespace {

// Whether the 64-bit accumulator of some stage can overflow: each product of a coefficient c
// and a Q1.31 value is at most |c| 2^31, so where |b0| + |b1| + |b2| + |a1| + |a2| < 2^32 no
// partial sum of a stage reaches 2^63. It holds for nearly every cascade, whose sums are then
// formed without the overflow test (the same values: nothing wraps).
bool AccumulatorCanWrap(const CmsisFixedCascade& cascade) {
    for (const CmsisFixedStage& c : cascade.stages) {
        const std::int64_t sum = std::abs(std::int64_t{c.b0}) + std::abs(std::int64_t{c.b1}) +
                                 std::abs(std::int64_t{c.b2}) + std::abs(std::int64_t{c.a1}) +
                                 std::abs(std::int64_t{c.a2});
        if (sum >= (std::int64_t{1} << 32)) return true;
    }
    return false;
}

template <class Sum>
std::int64_t Run(const CmsisFixedCascade& cascade, FixedDf1State* states, std::int32_t* samples,
                 std::size_t n) {
    // "After all 5 multiply-accumulates are performed, the 2.62 accumulator is shifted by
    // postShift bits and the result truncated to 1.31 format by discarding the low 32 bits":
    // 2.62 to 1.31 drops 31 bits, postShift of them are kept.
    const int shift = 31 - cascade.postShift;
    std::int64_t wraps = 0;
    // State per stage {x[n-1], x[n-2], y[n-1], y[n-2]}, all Q1.31.
    RunCascadeFrom(cascade.stages.data(), states, cascade.stages.size(), samples, n,
                   [shift, &wraps](std::size_t, const CmsisFixedStage& c, FixedDf1State& s,
                                   std::int32_t v) {
        // "The accumulator has a 2.62 format and maintains full precision of the intermediate
        // multiplication results but provides only a single guard bit. Thus, if the
        // accumulator result overflows it wraps around rather than clip."
        Sum acc;
        acc.Add(std::int64_t{c.b0} * v);
        acc.Add(c.b1 * s.x1);
        acc.Add(c.b2 * s.x2);
        acc.Add(c.a1 * s.y1);
        acc.Add(c.a2 * s.y2);
        // Truncation: the low bits are discarded (towards minus infinity); the cast to 32 bits
        // keeps the low word, so an output beyond Q1.31 wraps too.
        const std::int64_t wide = acc.Value() >> shift;
        const std::int32_t y = LowWord(wide);
        wraps += acc.Wrapped() || wide != y;
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    });
    return wraps;
}

// The accumulator of a cascade that cannot wrap (AccumulatorCanWrap is false).
class BoundedSum {
public:
    void Add(std::int64_t term) { sum_ += term; }
    std::int64_t Value() const { return sum_; }
    static bool Wrapped() { return false; }

private:
    std::int64_t sum_ = 0;
};

}  // namespace

std::int64_t RunCmsisDf1Q31From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                std::int32_t* samples, std::size_t n) {
    if (AccumulatorCanWrap(cascade)) return Run<WrappingSum>(cascade, states, samples, n);
    return Run<BoundedSum>(cascade, states, samples, n);
}

std::int64_t RunCmsisDf1Q31(const CmsisFixedCascade& cascade, std::vector<std::int32_t>& samples) {
    std::vector<FixedDf1State> rest(cascade.stages.size());
    return RunCmsisDf1Q31From(cascade, rest.data(), samples.data(), samples.size());
}

}  // namespace sonteva::target
