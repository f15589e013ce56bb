// The best realisation of a cascade on a target: the order of its stages, the pairing of their
// zeros with their poles and the scaling of their numerators that give the highest SNR with no
// overflow on any signal of the target check. Every order (up to 5! = 120) and every scaling of
// a small family is ranked by the predicted noise (each quantiser's round-off carried to the
// output, and the rounded coefficients' error to first order), for the design's pairing and for
// the pairing predicted best; the best of them are then run bit-true, and the one with the
// highest measured SNR among those that never overflow is chosen.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "target/biquad.h"
#include "target/target_model.h"

namespace sonteva::target {

// How the numerators are scaled: each stage's numerator by s_k, so that the partial cascade of
// stages 1..k (its gain times s_1..s_k, the "node") meets the rule.
enum class ScalingRule {
    None,    // as designed
    PeakAt,  // every partial cascade's peak gain, or the overshoot of the check's full-scale
             // onsets where higher, at -marginDb (raised or lowered)
    L1,      // every partial cascade's l1 norm at 1: no input of peak 1 can overflow
};

struct Scaling {
    ScalingRule rule = ScalingRule::None;
    double marginDb = 0;  // of PeakAt

    friend bool operator==(const Scaling&, const Scaling&) = default;
};

// The family searched: as designed; peak gains at 0, -0.1, -0.25, -0.5, -1, -2 and -3 dB; l1 norms at 1.
inline constexpr std::array<Scaling, 9> kScalings = {{
    {ScalingRule::None, 0},
    {ScalingRule::PeakAt, 0},
    {ScalingRule::PeakAt, 0.1},
    {ScalingRule::PeakAt, 0.25},
    {ScalingRule::PeakAt, 0.5},
    {ScalingRule::PeakAt, 1},
    {ScalingRule::PeakAt, 2},
    {ScalingRule::PeakAt, 3},
    {ScalingRule::L1, 0},
}};

struct Arrangement {
    std::vector<int> order;      // the design's stage indices (0-based) in run order: the poles
    std::vector<int> zeros;      // of each position, the design's stage whose numerator it takes
                                 // (its zeros and gain); as `order` in the design's pairing
    Scaling scaling;
    std::vector<double> scales;  // s_k of each position in run order
    double kept = 1;             // s_1..s_n: the gain left of the design's

    // The design's stages in this order and pairing with their numerators scaled.
    std::vector<Biquad> Apply(const std::vector<Biquad>& designStages) const;

    // Whether a position takes the numerator of another stage than its poles'.
    bool Repaired() const { return zeros != order; }
};

struct ArrangementSearch {
    Arrangement best;          // the plain arrangement where nothing measured better
    double snrDb = 0;          // measured bit-true on the check's noise
    double predictedSnrDb = 0; // PredictNoise of the same cascade
    bool overflows = false;    // whether even the best overflows (then nothing was found)
    int ranked = 0;            // arrangements predicted
    int pairings = 1;          // pairings of zeros with poles tried (1 where the zeros are alike)
    int simulated = 0;         // arrangements run bit-true
};

// The target cascade of stages in run order, rounded as the format rounds them.
using Quantiser = std::function<TargetCascade(const std::vector<Biquad>&)>;

// The scalings of one rule in kScalings (all of them for None: the whole family).
std::vector<Scaling> ScalingsOf(ScalingRule rule);

// The search for `stages` (the design's, in its order, as exported without scaling) on the
// arithmetic that `quantise` rounds for. Floats cannot overflow and scale relative to the
// signal: only their order and pairing are searched.
// Pairings matter only where the numerators differ in shape (finite zeros at different
// frequencies): the pairings are ranked in the order predicted best for the design's, and the
// orders of the best of them ranked in full.
// `scalings`: those tried (of the fixed-point arithmetics; empty: kScalings). `exhaustive`:
// every arrangement of every pairing run bit-true, none ruled out by the prediction (to test
// the ranking against).
ArrangementSearch FindBestArrangement(const std::vector<Biquad>& stages, Arithmetic arithmetic,
                                      const Quantiser& quantise,
                                      const std::vector<Scaling>& scalings = {},
                                      bool exhaustive = false);

}  // namespace sonteva::target
