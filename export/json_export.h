// The whole design as JSON: parameters, the analog and digital tables of the stages in use and
// the hand-edit marks, with the convention of the digital tables as a field.
#pragma once

#include <string>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

std::string JsonText(const DesignState& s, const DesignMarks& marks);

}  // namespace sonteva
