// The plain-text coefficient listing of the design, CR LF line ends.
#pragma once

#include <string>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

// What the listing reads from the window besides the state.
using ListingMarks = DesignMarks;

std::string WriteCoefficientListing(const DesignState& s, const ListingMarks& marks);

}  // namespace sonteva
