// The plain-text coefficient listing of the design, CR LF line ends.
#pragma once

#include <string>

#include "core/design_state.h"

namespace sonteva {

// What the listing reads from the window besides the state.
struct ListingMarks {
    bool lowPass = true;          // "Low-Pass" is selected
    bool analogModified = false;  // the analog "modified" marker is visible
    bool digitalModified = false; // the digital "modified" marker is visible
};

std::string WriteCoefficientListing(const DesignState& s, const ListingMarks& marks);

}  // namespace sonteva
