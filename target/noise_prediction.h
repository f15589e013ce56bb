// The round-off noise of a target cascade, predicted instead of run: each quantiser's error
// carried to the output through its noise transfer function, and the error of the rounded
// coefficients, against the output of the check's noise. Fast enough to rank every arrangement
// of a cascade's stages; the best few are then run bit-true.
//
// The noise gains are exact sums over the whole impulse response (a Lyapunov equation of the
// cascade in state-space form, solved by doubling), not sums over a run of some length: the
// slow poles of a corner near 0 Hz are covered however long they ring.
#pragma once

#include <array>
#include <vector>

#include "target/biquad.h"
#include "target/target_model.h"

namespace sonteva::target {

// Where the errors of a cascade's quantisers enter: at each stage's output, fed back through
// the stage's own poles (the direct-form-I cascades that keep their outputs at the sample's
// precision, and the float cascades), or passed on to the later stages only (the 32x64 cascade,
// whose states keep 1.63).
// Shaped: fed back like FedBack, but the error-feedback kernels add the remainders they drop back
// in, so the error enters as e[n] - 2 e[n-1] + e[n-2].
enum class ErrorPath { FedBack, PassedOn, Shaped };

// Where the errors of an arithmetic's quantisers enter.
ErrorPath ErrorPathOf(Arithmetic arithmetic);

// For a cascade of stages in run order: for each stage k, the energy (sum of squares) of the
// impulse response from an error added at its output to the cascade's output, and that path's
// gain at DC; and the energy of the whole cascade's impulse response. NaN where a stage's poles
// do not decay.
struct NoiseGains {
    std::vector<double> energy;
    std::vector<double> dc;
    double signalEnergy = 0;
    // For a constant error c_k entering at each stage from rest (a truncation's mean), the
    // output is sum c_k s_k[n], s_k the path's step response: its steady value sum c_k dc_k
    // minus a transient C A^n x, x = sum c_k v_k. `settle[k]` = C (I - A)^-1 v_k and
    // `transient[j][k]` = v_j' Q v_k give that transient's sum and energy.
    std::vector<double> settle;
    std::vector<std::vector<double>> transient;
};
NoiseGains CascadeNoiseGains(const std::vector<Biquad>& stages, ErrorPath path);

// Unitless. The mean power over the first `samples` outputs from rest of constant errors
// `means[k]` entering at each stage (their offsets through the paths' DC gains, and the
// transient with which the paths settle to them: a path of high DC gain followed by stages
// that block DC rings at start-up though it adds no offset).
double OffsetPower(const NoiseGains& gains, const std::vector<double>& means, int samples);

// The energy of the difference of two cascades' impulse responses, sum of (h_a - h_b)[n]^2.
double DifferenceEnergy(const std::vector<Biquad>& a, const std::vector<Biquad>& b);

// The autocorrelation of a cascade's impulse response at lags 0, 1 and 2, r[m] = sum of
// h[n] h[n + m]: through the cascade, a three-tap error e has the energy FirEnergy(r, e). NaN
// where a stage's poles do not decay.
std::array<double, 3> ImpulseAutocorrelation(const std::vector<Biquad>& stages);
double FirEnergy(const std::array<double, 3>& r, const std::array<double, 3>& e);

// The stages a target cascade runs, as double biquads (a0 = 1, feedback subtracted): its
// rounded coefficients exactly.
std::vector<Biquad> HeldStages(const TargetCascade& cascade);

// Unitless powers at the output for the check's noise input (uniform, peak kNoisePeak).
struct NoisePrediction {
    double signal = 0;       // of the double run of the exact stages
    double coefficient = 0;  // of the difference the rounded coefficients make
    double roundoff = 0;     // of the quantisers, their mean (truncation) included
    double snrDb = 0;        // signal over the sum of the two, limited to +-300 dB; NaN where
                             // a cascade does not decay
};

// The errors each stage's rounding adds at its output, before its path to the cascade's output:
// their variance and mean (unitless, full scale 1), for the check's noise input.
struct StageErrors {
    std::vector<double> variance;
    std::vector<double> mean;
};
StageErrors InjectedErrors(Arithmetic arithmetic, FloatContraction contraction,
                           const std::vector<Biquad>& exact);

// The power of the check's noise input: uniform from -kNoisePeak to kNoisePeak.
double NoiseInputPower();

// The round-off power alone, from the noise gains of the exact stages in run order (the
// ranking of arrangements needs no more): truncation to the sample's step for the fixed-point
// cascades, variance step^2 / 12 and mean -step / 2; rounding to nearest in float for the
// float cascades, in proportion to the power of the terms each stage sums.
double PredictRoundoff(Arithmetic arithmetic, FloatContraction contraction,
                       const std::vector<Biquad>& exact, const NoiseGains& gains);

// The whole prediction for a cascade and the exact stages it was rounded from (run order).
NoisePrediction PredictNoise(const TargetCascade& cascade, const std::vector<Biquad>& exact);

}  // namespace sonteva::target
