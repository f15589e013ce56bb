// arm_biquad_cascade_df2T_f32, bit-true: float32 with every operation rounded as the library's
// generic C path (every Cortex-M, and the host) computes it.
#pragma once

#include <cstddef>
#include <vector>

#include "target/cmsis_stages.h"

namespace sonteva::target {

// Runs the cascade from rest on the samples in place.
void RunCmsisDf2TF32(const std::vector<CmsisF32Stage>& stages, std::vector<float>& samples,
                     FloatContraction contraction = FloatContraction::Off);
// The same on samples[0..n), each stage from its state in states[0..stages), which it leaves as
// the block leaves it for the next block.
void RunCmsisDf2TF32From(const std::vector<CmsisF32Stage>& stages, FloatDf2TState* states,
                         float* samples, std::size_t n,
                         FloatContraction contraction = FloatContraction::Off);

}  // namespace sonteva::target
