// Band designs: the low-pass prototype of a family turned into a band-pass or a band-stop in the
// analog domain, and the second-order notch, as stages the rest of the program takes like any
// preset's.
//
// The analog stages are normalised to the centre: Fc holds the centre frequency, the stages are
// placed so that the bilinear transformation prewarped at Fc (core/bilinear.h, unchanged) puts
// the digital -3 dB points exactly on the requested corners. Every editing step of the main
// window (bilinear at Fc, hand edits, Re-Calc, the factored form) works on them as it does on a
// low-pass. For a band of prototype order N the state's Order is 2N and stages 1..N are in use;
// the stages above stay pass-through as a low-pass design leaves them.
//
// Usage, as the command-line designer and the requirements window do it:
//
//     BandRequest r;
//     r.type = BandType::BandPass;
//     r.family = kPresetButterworth;
//     r.order = 4;
//     r.F1 = 300;
//     r.F2 = 3400;
//     r.Fs = 8000;
//     if (const auto problem = BandRequestProblem(r)) show(problem->message);
//     else { const BandDesign d = *DesignBand(r); take(d.state); show(d.measured); }
//
// Low- and high-pass designs go through DesignFilter (core/design.h) as before.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/design_state.h"
#include "core/presets.h"

namespace sonteva {

// The largest prototype order of a band design: N second-order stages hold the 2N poles.
inline constexpr int kMaxBandOrder = 5;

// What a band design is asked for. F1 and F2 are read for a band-pass or band-stop, F0 and Q
// for a notch; family, order and ripple are not read for a notch.
struct BandRequest {
    BandType type = BandType::BandPass;
    std::string family{kPresetButterworth};  // Bessel, Butterworth, Chebycheff, Chebycheff II, Elliptic
    int order = 2;          // prototype order 1..kMaxBandOrder; the digital order is 2 * order
    double F1 = 300;        // Hz, lower -3 dB corner, 0 < F1 < F2
    double F2 = 3400;       // Hz, upper -3 dB corner, F2 < Fs / 2
    double F0 = 50;         // Hz, notch frequency, 0 < F0 < Fs / 2
    double Q = 30;          // notch: F0 over the -3 dB width, > 0, F0 / Q < Fs / 2
    double Fs = 48000;      // Hz, sample frequency, > 0
    double ChebydB = 1;     // dB, Chebycheff and elliptic ripple, 0 < ChebydB < 3
    double AttendB = 60;    // dB, Chebycheff II and elliptic stopband attenuation (see
                            // FiniteZeroLossesValid, core/prototypes.h)

    bool operator==(const BandRequest&) const = default;
};

// The value of a request that a refusal is about, so that a view can mark its box.
enum class BandField { Fs, Family, Order, Ripple, Corners, F0, Q, Design, Attenuation };

struct BandProblem {
    BandField field = BandField::Design;
    std::string message;  // one line, no option names: "the lower corner F1 = 400 Hz is not ..."
};

// The one reason a request cannot be designed, or none: a value out of its range (see
// BandRequest), the None prototype, a Chebycheff ripple of 3 dB or more (its -3 dB points are
// not defined), or values whose design is not finite and stable in double precision: corners
// within about 1e-8 Fs of 0 or of Fs / 2, where the poles round onto the unit circle.
std::optional<BandProblem> BandRequestProblem(const BandRequest& request);

// The names the command line and the documents give the band types: "bandpass", "bandstop",
// "notch"; and the type of such a name (exact, lower case).
std::string_view BandTypeName(BandType type);
std::optional<BandType> BandTypeNamed(std::string_view name);

// The -3 dB points of a band design's digital cascade, Hz.
struct BandCorners {
    double F1 = 0;
    double F2 = 0;
};

struct BandDesign {
    // The start-up state (view, stage 1) with the design: Filter the family ("" for a notch),
    // Order 2N (2 for a notch), Fc the centre (F0 for a notch), Fs, ChebydB the ripple of a
    // Chebycheff band (else the start-up 3 dB), g the prewarp factor at Fc, the analog and
    // digital tables and band.
    DesignState state;
    BandCorners measured;  // MeasuredCorners of the state
};

// The design of a request that BandRequestProblem accepts; none for one it refuses.
//
// Band-pass and band-stop: both corners prewarped, t = tan(pi F / Fs); the centre is
// Fc = Fs atan(sqrt(t1 t2)) / pi. With K the bilinear factor at Fc, the analog corners are
// W1 = K t1 and W2 = K t2, the centre W0 = sqrt(W1 W2) and the width B = W2 - W1 over the
// prototype's own -3 dB frequency. The prototype's poles (to full double precision, Bessel
// included) go through s -> (s^2 + W0^2) / (B s) (band-pass) or s -> B s / (s^2 + W0^2)
// (band-stop). Each stage holds one conjugate pole pair with its zeros: one at s = 0 and one at
// infinity (z = +1 and z = -1) for a band-pass, the pair at +-j W0 (on the unit circle at the
// centre) for a band-stop. The prototype's DC point is at 0 dB: the centre of a band-pass, DC
// and Fs / 2 of a band-stop, so that an even-order Chebycheff peaks at +ripple. A band-pass
// stage passes the centre at 0 dB; a band-stop stage's gains at DC and at Fs / 2 are
// reciprocal. Stages are ordered by rising Q, then by rising natural frequency.
//
// Notch: the stage (s^2 + W0^2) / (s^2 + B s + W0^2) prewarped at Fc = F0, with B such that the
// digital -3 dB points lie F0 / Q apart: the classical bilinear notch (scipy's iirnotch).
std::optional<BandDesign> DesignBand(const BandRequest& request);

// The -3 dB points of the digital cascade (stages 1..ceil(Order/2)) around Fc, measured against
// the prototype's DC point: the gain at Fc for a band-pass, at DC for a band-stop or notch.
// None for a state without a band, or when no point lies 3 dB down on either side of Fc.
std::optional<BandCorners> MeasuredCorners(const DesignState& s);

// The request a band state was designed from (family, order, ripple and Fs from the state);
// none for a state without a band.
std::optional<BandRequest> BandRequestOf(const DesignState& s);

}  // namespace sonteva
