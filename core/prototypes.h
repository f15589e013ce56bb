// Analog prototype presets (Bessel table, Butterworth, Chebyshev), the Chebycheff II and
// elliptic prototypes with their finite zeros, and their denormalisation to the corner
// frequency, low-pass or high-pass.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_state.h"

namespace sonteva {

// Hyperbolic helpers, computed by their exponential and logarithmic formulas.
double Sinh(double x);
double Cosh(double x);
double ArCosh(double x);  // defined for x >= 1
double ArSinh(double x);

// Whether a family's prototype has zeros on the imaginary axis (Chebycheff II, elliptic).
bool HasFiniteZeros(std::string_view family);

// Whether a family with finite zeros can be designed with these losses (dB): a Chebycheff II
// needs an attenuation above 10 log10(2) dB, an elliptic a ripple above 0 and below 3 dB and an
// attenuation more than 10 log10(2) dB above the ripple, so that the -3 dB point measured
// against the prototype's DC point lies between its passband and its stopband.
bool FiniteZeroLossesValid(std::string_view family, double rippleDb, double attenuationDb);

// The one reason why FiniteZeroLossesValid refuses, as one line without option names ("an
// elliptic design needs an attenuation more than 3.01 dB above its ripple ..."); none when the
// losses are valid or the family has no finite zeros.
std::optional<std::string> FiniteZeroLossProblem(std::string_view family, double rippleDb,
                                                 double attenuationDb);

// The normalised low-pass prototype of a family with finite zeros, to full double precision:
// -3 dB (against DC) at 1 rad/s, DC at 0 dB (an even-order elliptic peaks at +ripple).
struct PrototypeRoots {
    // One pole of each conjugate pair (the upper) and the real pole with imaginary part 0.
    std::vector<std::complex<long double>> poles;
    // w > 0 of each zero pair +-j w (rad/s); an odd order has one zero at infinity besides.
    std::vector<long double> zeros;
};

// Chebycheff II (stopband equiripple at attenuationDb) or elliptic (passband ripple rippleDb,
// stopband attenuationDb) of order n = 1..10; none for another family, order or invalid losses.
std::optional<PrototypeRoots> FiniteZeroPrototype(std::string_view family, int n,
                                                  double rippleDb, double attenuationDb);

// Pairs pole pairs with zero pairs: the pole pairs in falling Q (the ones nearest the axis
// first) each take the nearest zero pair +-j w not yet taken (distance in the s-plane from the
// upper pole to +j w). Returns, per pole, the index of its zero pair, or -1 once the zeros are
// all taken (those poles get the zeros at infinity, or at 0 and infinity in a band-pass).
std::vector<int> NearestZeroPairs(const std::vector<std::complex<long double>>& poles,
                                  const std::vector<long double>& zeros);

// Rebuilds the analog tables c and d of all five stages from Filter, Order, ChebydB, AttendB
// and Fc, so that Fc (Hz) is the -3 dB point of the cascade; stages above ceil(Order/2) become
// pass-through (1/1 in low-pass, s^2/s^2 in high-pass), and clears band and scheme. Touches nothing else.
// A Chebycheff II or elliptic stage holds its zero pair as d0 + d2 s^2 and is 0 dB at DC
// (low-pass) or at infinity (high-pass); an odd order's first-order stage is stage 1.
void DesignPrototype(DesignState& s, bool lowPass);

}  // namespace sonteva
