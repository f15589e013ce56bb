// The names of the analog prototype presets, as the state's Filter field, the listing and the
// window's buttons spell them.
#pragma once

#include <array>
#include <string_view>

namespace sonteva {

inline constexpr std::string_view kPresetNone = "None";
inline constexpr std::string_view kPresetBessel = "Bessel";
inline constexpr std::string_view kPresetButterworth = "Butterworth";
// Chebyshev, spelled as the user interface spells it throughout.
inline constexpr std::string_view kPresetChebyshev = "Chebycheff";

// The families with finite zeros: Chebyshev II (inverse Chebyshev: flat passband, equiripple
// stopband) and elliptic (Cauer: equiripple in both bands). They are designed from the command
// line, design documents and tolerance schemes; the window's four preset buttons are the
// names of kPresetNames.
inline constexpr std::string_view kFamilyChebyshevII = "Chebycheff II";
inline constexpr std::string_view kFamilyElliptic = "Elliptic";

inline constexpr std::array<std::string_view, 4> kPresetNames = {
    kPresetNone, kPresetBessel, kPresetButterworth, kPresetChebyshev};

// Passband ripple in dB above which the Chebyshev preset designs only order 2.
inline constexpr double kChebyshevMaxRippleAnyOrder = 3;

// What the window's warning box and the command-line designer say when the rule refuses.
inline constexpr std::string_view kRippleNeedsOrderTwo =
    "Chebycheff > 3 dB requires Filter Order = 2";

// The ripple rule as the ripple box and the order list apply it, whatever the preset: a
// ripple (dB) above 3 goes only with order 2.
constexpr bool RippleRefusesOrder(double chebydB, double order) {
    return chebydB > kChebyshevMaxRippleAnyOrder && order != 2;
}

// Whether the ripple rule lets this preset be designed at this order: a Chebyshev ripple
// above 3 dB goes only with order 2.
constexpr bool RippleAllowsOrder(std::string_view filter, double chebydB, int order) {
    return !(filter == kPresetChebyshev && RippleRefusesOrder(chebydB, order));
}

}  // namespace sonteva
