// Tolerance schemes: the smallest order of a family that meets the passband and stopband edges
// and losses after the bilinear transformation, its design, and how the spare margin was used.
//
// Usage, as the command-line designer does it (a view does the same as the user types):
//
//     ToleranceScheme t;            // core/design_state.h
//     t.type = SchemeType::LowPass;
//     t.pass = {3400, 0};
//     t.stop = {4000, 0};
//     t.RP = 0.5;
//     t.AS = 60;
//     t.Fs = 16000;
//     if (const auto problem = SchemeProblemOf(t, kFamilyElliptic)) show(problem->message);
//     else { const SchemeDesign d = *DesignFromScheme(t, kFamilyElliptic); take(d.state); }
//
// Losses are measured against the highest gain of the passband: a design keeps the prototype's
// DC point at 0 dB, so an even-order Chebycheff or elliptic peaks at +RP and its losses count
// from there, as scipy's estimates count them from its passband maximum.
//
// The order: for Butterworth, Chebycheff, Chebycheff II and elliptic the order of scipy's
// buttord, cheb1ord, cheb2ord and ellipord (the same selectivity of the prewarped edges, the
// same band-stop passband edges moved to the least order, the same formulas). For Bessel, whose
// loss has no closed form, the smallest order whose prototype (the table of the presets) loses
// at most RP at the passband edge and at least AS at the stopband edge, both measured on its
// analog response, with the same selectivity.
//
// The design: the passband edges are met exactly (the loss there is RP: for a band-stop at the
// passband edges moved as scipy moves them, so the given ones keep a margin) and the stopband
// is exceeded; its -3 dB corners follow from the prototype's own RP point.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_state.h"

namespace sonteva {

// The passbands and stopbands of a scheme as intervals of frequency (Hz), from 0 to Fs/2: one
// of each for a low- or high-pass, two stopbands around a band-pass, two passbands around a
// band-stop.
struct SchemeBands {
    std::vector<std::array<double, 2>> pass;
    std::vector<std::array<double, 2>> stop;
};
SchemeBands BandsOf(const ToleranceScheme& scheme);

// The highest order a scheme may need: five second-order stages.
inline constexpr int kMaxSchemeOrder = kMaxOrder;      // low- and high-pass
inline constexpr int kMaxBandSchemeOrder = 5;          // band-pass and band-stop (prototype order)

enum class SchemeField { Fs, Family, PassEdges, StopEdges, RP, AS, Order };

struct SchemeProblem {
    SchemeField field = SchemeField::PassEdges;
    std::string message;  // one line, no option names
};

// The names of the scheme types: "lowpass", "highpass", "bandpass", "bandstop".
std::string_view SchemeTypeName(SchemeType type);

// The least order of the family that meets the scheme, unbounded for the four families scipy
// estimates; for Bessel the least order up to kMaxOrder, or kMaxOrder + 1 when none meets it.
// For a band the prototype order. Reads only values SchemeValueProblem accepts.
int MinimumOrder(const ToleranceScheme& scheme, std::string_view family);

// The one reason a scheme cannot be designed with this family: a value out of range, edges in
// the wrong order for the type, losses the family cannot take, or an order above the limit
// ("needs order 12; five stages hold order 10 at most").
std::optional<SchemeProblem> SchemeProblemOf(const ToleranceScheme& scheme, std::string_view family);

// How the design meets the scheme, measured on the digital cascade: each band's lobes found on a
// grid and their extremes searched to the precision of double.
struct SchemeMargins {
    double passLossDb = 0;   // the largest loss in the passband(s), dB (<= RP)
    double stopLossDb = 0;   // the smallest loss in the stopband(s), dB (>= AS)
    double passMarginDb = 0; // RP - passLossDb
    double stopMarginDb = 0; // stopLossDb - AS
    double peakDb = 0;       // the passband's highest gain, dB, the losses' reference
    double passWorstHz = 0;  // where the passband loses most
    double stopWorstHz = 0;  // where the stopband loses least
};

struct SchemeDesign {
    DesignState state;        // the design, its scheme recorded in state.scheme
    int order = 0;            // the order found (the prototype order of a band)
    SchemeMargins margins;
    std::array<double, 2> minus3dB{};  // Hz, the -3 dB point(s) of the result (the second for bands)
};

// The design of a scheme SchemeProblemOf accepts; none for one it refuses.
std::optional<SchemeDesign> DesignFromScheme(const ToleranceScheme& scheme, std::string_view family);

// The margins of a state against a scheme, measured as DesignFromScheme measures them.
SchemeMargins MeasureMargins(const DesignState& s, const ToleranceScheme& scheme);

// Whether the state answers to the tolerance scheme it carries: one made at the state's own
// sample frequency (a design moved to another Fs no longer does).
bool SchemeInForce(const DesignState& s);

// The passband's highest gain (dB) of a design made from a scheme, the level its losses count
// from: +ChebydB for a Chebycheff or elliptic prototype of even order (its DC point is 0 dB, its
// ripple peaks lie above it), else 0 dB. A state whose tables no family made (Filter empty) is
// taken at 0 dB.
double SchemeReferenceDb(const DesignState& s);

// One line saying how the spare margin was used: "passband edge met exactly (loss 0.5 dB),
// stopband exceeded by 3.21 dB (loss 63.21 dB)".
std::string MarginsText(const SchemeMargins& margins, const ToleranceScheme& scheme);

}  // namespace sonteva
