// The error-feedback direct-form-I cascades of the c-q15-ef and c-q31-ef kernels, bit-true.
//
// Each stage sums its five products of Q1.31 coefficients (times 2^-postShift, feedback terms
// added as in the CMSIS-DSP convention) and Q1.15 or Q1.31 samples in 64 bits, modulo 2^64 (a
// partial sum may pass 2^63 while the whole one fits: the whole one comes out right), plus the
// remainders its truncation dropped at the last two samples, fed back as 2 e[n-1] - e[n-2]
// ("fraction saving", second order): the truncation error reaches the output through
// (1 - z^-1)^2 / A(z) instead of 1 / A(z), whose gain is huge where the poles crowd z = 1 (low
// corner frequencies). The sum is cut to the sample's precision towards minus infinity, the
// dropped low bits kept as e[n] in [0, 2^shift); an output beyond the sample's range saturates
// (as the targets' SSAT does) and keeps no remainder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/cmsis_stages.h"

namespace sonteva::target {

// Per stage: its last two inputs and outputs, in the sample's format as whole multiples, and
// its last two remainders.
struct ErrorFeedbackState {
    std::int64_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::int64_t e1 = 0, e2 = 0;
};

// Runs samples[0..n) (whole multiples of 2^-sampleBits, sampleBits 15 or 31) through the cascade
// in place, each stage from its state in states[0..stages), which it leaves as the block leaves
// it. Returns the number of saturated outputs.
std::int64_t RunErrorFeedbackFrom(const CmsisFixedCascade& cascade, int sampleBits,
                                  ErrorFeedbackState* states, std::int32_t* samples, std::size_t n);

}  // namespace sonteva::target
