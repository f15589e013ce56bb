// arm_biquad_cas_df1_32x64_q31, bit-true: Q1.31 data and coefficients, 64-bit output state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/cmsis_stages.h"

namespace sonteva::target {

// Runs the cascade from rest on Q1.31 samples in place. Returns the number of wraps (an
// accumulator that overflowed 64 bits, or a 1.63 state that could not hold the shifted sum).
std::int64_t RunCmsisDf1_32x64Q31(const CmsisFixedCascade& cascade,
                                  std::vector<std::int32_t>& samples);
// The same on samples[0..n), each stage from its state in states[0..stages), which it leaves as
// the block leaves it for the next block.
std::int64_t RunCmsisDf1_32x64Q31From(const CmsisFixedCascade& cascade, FixedDf1State* states,
                                      std::int32_t* samples, std::size_t n);

// floor(y * a / 2^32): a 1.63 state times a 1.31 coefficient, kept in the 2.62 accumulator's
// units. Exact, from the state's high and low words.
std::int64_t MultiplyStateByCoefficient(std::int64_t y, std::int32_t a);

}  // namespace sonteva::target
