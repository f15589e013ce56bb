// The stages as CMSIS-DSP biquad cascade coefficient arrays: float32_t for the direct form I
// and II transposed cascades, q31_t and q15_t (with their postShift) for direct form I.
#pragma once

#include <string>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

// "static const float32_t sonteva_coeffs_f32[5 * SONTEVA_NUM_STAGES]", {b0, b1, b2, -a1, -a2}.
std::string CmsisF32Text(const DesignState& s, const DesignMarks& marks);

// "static const q31_t sonteva_coeffs_q31[5 * SONTEVA_NUM_STAGES]" and SONTEVA_POST_SHIFT.
std::string CmsisQ31Text(const DesignState& s, const DesignMarks& marks);

// "static const q15_t sonteva_coeffs_q15[6 * SONTEVA_NUM_STAGES]", {b0, 0, b1, b2, -a1, -a2}.
std::string CmsisQ15Text(const DesignState& s, const DesignMarks& marks);

}  // namespace sonteva
