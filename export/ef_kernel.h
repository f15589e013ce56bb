// The error-feedback kernels c-q15-ef and c-q31-ef: one self-contained C99 file each with the
// coefficients and a direct-form-I cascade that feeds its truncation remainders back
// (target/error_feedback.h), behind sonteva_q15_ef_init / sonteva_q15_ef_process (q31 alike).
#pragma once

#include <string>
#include <vector>

#include "core/design_marks.h"
#include "core/design_state.h"
#include "export/export.h"
#include "export/export_common.h"
#include "target/cmsis_stages.h"

namespace sonteva {

// The coefficients a kernel holds for `stages`: Q1.31 multiples (feedback added) with the
// smallest postShift that puts every value into [-1, 1), as cmsis-q31 holds them (the kernels'
// target cascade, FormatCascade).
target::CmsisFixedCascade ErrorFeedbackCoefficients(const std::vector<ExportStage>& stages);

// The C file of the kernel (`sampleBits` 15 or 31) for the digital stages of `s` with the
// headroom of `options`, and its self-test where options.selfTestSamples is above 0.
std::string ErrorFeedbackKernelText(int sampleBits, const DesignState& s, const DesignMarks& marks,
                                    const ExportOptions& options);

}  // namespace sonteva
