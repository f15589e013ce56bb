// arm_biquad_cascade_df1_q15, bit-true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/cmsis_stages.h"

namespace sonteva::target {

// Runs the cascade from rest on Q1.15 samples (-32768..32767) in place. Coefficients are Q1.15
// values (-32768..32767). Returns the number of outputs that were saturated.
std::int64_t RunCmsisDf1Q15(const CmsisFixedCascade& cascade, std::vector<std::int32_t>& samples);
// The same on samples[0..n), each stage from its state in states[0..stages), which it leaves as
// the block leaves it for the next block.
std::int64_t RunCmsisDf1Q15From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                std::int32_t* samples, std::size_t n);

// Four signals through the cascade side by side, one in each lane of samples[i], each lane
// exactly as RunCmsisDf1Q15From runs its signal; states[0..stages) keep the four lanes' states.
// Only for cascades whose sums fit 32 bits (Q15SumsFit32Bits), where the processor's four-lane
// integer operations hold them. Returns the saturations of the four lanes together.
using Q15Lanes = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
struct FixedDf1Lanes {
    Q15Lanes x1{}, x2{}, y1{}, y2{};
};
bool Q15SumsFit32Bits(const CmsisFixedCascade& cascade);
std::int64_t RunCmsisDf1Q15LanesFrom(const CmsisFixedCascade& cascade, FixedDf1Lanes* states,
                                     Q15Lanes* samples, std::size_t n);

}  // namespace sonteva::target
