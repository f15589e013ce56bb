// Bilinear transformation of the five analog stages into digital biquads, prewarped so that
// the digital corner lands on Fc.
#pragma once

#include "core/design_state.h"

namespace sonteva {

// Prewarp factor 1/tan(pi*Fc/Fs); frequencies in Hz.
double PrewarpFactor(double Fc, double Fs);

// Computes b and a of every stage from d, c, Fc and g with s = K(1 - 1/z)/(1 + 1/z),
// K = g*2*pi*Fc. A stage whose normaliser c0 + c1 K + c2 K^2 is zero, or whose results would
// not be finite, keeps its previous digital coefficients.
void BilinearTransform(DesignState& s);

}  // namespace sonteva
