// Whether two documents hold the same design, as a user would judge before being asked to
// save: the view (shown stage, axes, scales, which plot) is no change, and neither is the
// fifteen-digit echo that showing a stage leaves in its cells.
#pragma once

#include "document/design_document.h"

namespace sonteva {

// The frequencies, ripple, attenuation, order, family, band, scheme, marks and auto-recalc
// equal, and every coefficient cell equal to the fifteen significant digits its box shows.
bool SameDesign(const DesignDocument& a, const DesignDocument& b);

}  // namespace sonteva
