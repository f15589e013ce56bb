// The command-line designer designs as the window does: a design session without widgets,
// set up by the steps a user takes in the window, so that its listing and its exports are the
// window's texts for the same parameters, byte for byte.
#pragma once

#include <string>

#include "core/design.h"
#include "document/design_document.h"

namespace sonteva {

// The design a window shows after a user sets `request` in it from its start-up design: the
// order picked from the list, the ripple, the sample frequency and the corner frequency typed,
// the pass type selected and the preset clicked, each step only where it changes what is in
// force. The shown stage (1) carries the fifteen-digit echo of its boxes, as in the window.
// The request must pass the window's checks (RippleRefusesOrder, DesignsAreFinite); an error
// names the values when the window still would not take them all.
ReadResult<DesignDocument> DesignedAsInTheWindow(const DesignRequest& request);

}  // namespace sonteva
