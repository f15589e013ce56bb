// Whether a set of design parameters can be designed and transformed into finite tables.
#pragma once

#include "core/design_state.h"

namespace sonteva {

// True when every preset of kPresetNames (Chebyshev with ChebydB) at every order the ripple
// rule allows, low- and high-pass, designs and transforms to finite coefficients for Fc and Fs (Hz) with the prewarp factor computed from them. A new corner
// frequency, sample frequency or ripple is taken only when this holds, so that no later
// choice of preset, order or pass type can put a value that is not finite into the tables.
bool DesignsAreFinite(double Fc, double Fs, double ChebydB);

}  // namespace sonteva
