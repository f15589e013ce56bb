// arm_biquad_cascade_df1_q31, bit-true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/cmsis_stages.h"

namespace sonteva::target {

// Runs the cascade from rest on Q1.31 samples in place. Returns the number of wraps: outputs
// that did not fit Q1.31 and accumulators that overflowed 64 bits; both wrap around.
std::int64_t RunCmsisDf1Q31(const CmsisFixedCascade& cascade, std::vector<std::int32_t>& samples);
// The same on samples[0..n), each stage from its state in states[0..stages), which it leaves as
// the block leaves it for the next block.
std::int64_t RunCmsisDf1Q31From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                std::int32_t* samples, std::size_t n);

}  // namespace sonteva::target
