// Analog prototype presets (Bessel table, Butterworth, Chebyshev) and their denormalisation
// to the corner frequency, low-pass or high-pass.
#pragma once

#include "core/design_state.h"

namespace sonteva {

// Hyperbolic helpers, computed by their exponential and logarithmic formulas.
double Sinh(double x);
double Cosh(double x);
double ArCosh(double x);  // defined for x >= 1
double ArSinh(double x);

// Rebuilds the analog tables c and d of all five stages from Filter, Order, ChebydB and Fc,
// so that Fc (Hz) is the -3 dB point of the cascade; stages above ceil(Order/2) become
// pass-through (1/1 in low-pass, s^2/s^2 in high-pass), and clears band. Touches nothing else.
void DesignPrototype(DesignState& s, bool lowPass);

}  // namespace sonteva
