// The stages as CMSIS-DSP biquad cascade coefficient arrays: float32_t for the direct form I
// and II transposed cascades, q31_t (with the 32x64 variant) and q15_t with their postShift for
// direct form I.
#pragma once

#include <string>

#include "core/design_marks.h"
#include "core/design_state.h"
#include "export/export.h"

namespace sonteva {

// The text of one CMSIS format (cmsis-f32, cmsis-f32-df2t, cmsis-q31, cmsis-q31x64, cmsis-q15),
// the stages scaled for `headroom`:
//   float32_t sonteva_coeffs_f32[5 * SONTEVA_F32_NUM_STAGES], {b0, b1, b2, -a1, -a2}
//     (sonteva_coeffs_f32_df2t, SONTEVA_F32_DF2T_NUM_STAGES for the transposed cascade);
//   q31_t sonteva_coeffs_q31[5 * SONTEVA_Q31_NUM_STAGES] and SONTEVA_Q31_POST_SHIFT
//     (sonteva_coeffs_q31x64, SONTEVA_Q31X64_... for the 32x64 cascade);
//   q15_t sonteva_coeffs_q15[6 * SONTEVA_Q15_NUM_STAGES], {b0, 0, b1, b2, -a1, -a2}.
// Every format's names are its own, so a program can hold several exports of one design.
std::string CmsisText(ExportFormat format, const DesignState& s, const DesignMarks& marks,
                      const ExportOptions& options);

}  // namespace sonteva
