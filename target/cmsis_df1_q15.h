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

}  // namespace sonteva::target
