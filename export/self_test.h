// --self-test N: test vectors inside a CMSIS-DSP export, so that the port checks itself on the
// target. Under #ifdef SONTEVA_SELF_TEST the text gains N input samples, the output that the
// bit-true model of the very format (export/target_check.h) gives for them, and a function
// int sonteva_self_test(void) that runs the inputs through the library from rest and returns
// how many outputs differ.
#pragma once

#include <string>
#include <vector>

#include "core/design_state.h"
#include "export/export.h"

namespace sonteva {

inline constexpr int kMostSelfTestSamples = 65536;

// Unitless, every sample a whole multiple of 2^-15 (each format's sample type holds it
// exactly): noise of peak 0.5 for the first half (the target check's first draw), then a step
// of 0.5.
std::vector<double> SelfTestInput(int samples);

// The names of the export the block refers to and builds on.
struct SelfTestNames {
    std::string array;   // sonteva_coeffs_q31; unused for a kernel, whose filter holds its own
    std::string name;    // q31: the block's arrays are sonteva_self_test_input_q31, ...
    std::string prefix;  // SONTEVA_Q31: of SONTEVA_Q31_NUM_STAGES, _POST_SHIFT, _SELF_TEST_SAMPLES
};

// Whether --self-test serves a format: the CMSIS-DSP ones and the error-feedback kernels
// (export/ef_kernel.h).
bool HasSelfTest(ExportFormat format);

// The block for a format of `s` as exported with `options`, ending with a newline; empty where
// options.selfTestSamples is 0 or the format has none (HasSelfTest).
std::string SelfTestBlock(ExportFormat format, const DesignState& s, const ExportOptions& options,
                          const SelfTestNames& names);

}  // namespace sonteva
