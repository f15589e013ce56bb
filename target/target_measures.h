// What a target's arithmetic does to a cascade, measured against a double run of the same
// stages: the SNR on noise, overflows on noise and on full-scale sines at the passband's peaks
// and a full-scale step, the residue after the input stops, and the gains of the partial
// cascades that decide headroom.
// The signals are fixed and made here, so that every platform measures the same numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "target/biquad.h"
#include "target/cmsis_df1_q15.h"
#include "target/target_model.h"

namespace sonteva::target {

// ---- the test signals -----------------------------------------------------------------------

// The SNR and the noise's overflows are those of the worst of kNoiseDraws independent draws:
// one draw alone can miss the rare run of samples that drives a stage over full scale.
inline constexpr int kNoiseDraws = 8;
inline constexpr int kNoiseDrawSamples = 8192;  // all draws together as long as one of 65536
inline constexpr double kNoisePeak = 0.5;       // -6 dBFS
inline constexpr std::uint64_t kNoiseSeed = 16;  // of the first draw; draw d has seed 16 + d
inline constexpr int kSineSamples = 8192;
inline constexpr double kSineNuGrid = 16777216;  // 2^24: the sine's f / fs is a multiple of 2^-24
inline constexpr int kSineFadeInSamples = 2048;  // raised-cosine onset, so no step rings
inline constexpr int kAbruptSineSamples = 4096;  // the onset's overshoot is over by then
inline constexpr int kStepSamples = 8192;
inline constexpr double kSineAmplitude = 32767.0 / 32768;  // full scale of Q1.15, exact everywhere
inline constexpr int kBurstSamples = 4096;
inline constexpr int kSilenceSamples = 16384;
inline constexpr int kResidueSamples = 4096;  // the last ones of the silence
inline constexpr int kNormSamples = 32768;    // length of the impulse responses for l1 norms
inline constexpr double kFloorDb = -300;      // dB figures are limited to +-300 dB
inline constexpr int kMostPassbandPeaks = 8;
inline constexpr double kPassbandPeakDepth = 0.5;  // of the highest |H|: peaks within 6 dB

// Unitless. n samples of uniform noise of peak kNoisePeak: multiples of 2^-15 from -0.5 to 0.5,
// from a 64-bit SplitMix generator (the same numbers on every platform and library).
std::vector<double> UniformNoise(int n, std::uint64_t seed);

// The full-scale signals on which a fixed-point target must not overflow, each of peak
// kSineAmplitude on the Q1.15 grid.
enum class SignalShape {
    FadedSine,   // a cosine at nu faded in over kSineFadeInSamples, kSineSamples long
    AbruptSine,  // the same cosine from its first sample at full scale, kAbruptSineSamples long
    Step,        // full scale from the first sample on, kStepSamples long
};
struct FullScaleSignal {
    SignalShape shape = SignalShape::Step;
    double nu = 0;  // f / fs of the sines, 0..0.5 on the 2^-24 grid

    friend bool operator==(const FullScaleSignal&, const FullScaleSignal&) = default;
};

// The signals for a cascade whose passband peaks at `peaks` (f / fs): at each peak the faded
// and the abrupt sine (at 0 the step stands for both: a faded-in DC level is a slow step), then
// the step.
std::vector<FullScaleSignal> OverflowSignals(const std::vector<double>& peaks);

// The samples of each signal as whole steps of 2^-15 (every sample is on the Q1.15 grid): the
// cosine of each frequency and the fade computed once for all the signals that share them.
std::vector<std::vector<std::int16_t>> SignalSteps(const std::vector<FullScaleSignal>& signals);

// Unitless. The samples of a full-scale signal.
std::vector<double> SignalSamples(const FullScaleSignal& signal);

// For each partial cascade (stages 1..k), the largest |output| the signals that start at full
// scale (the abrupt sines and the step; `signalSteps` are the SignalSteps of `signals`) drive it
// to, run from rest, per unit of their amplitude kSineAmplitude: the gain a node needs room for,
// onsets and overshoot included. A faded-in sine rises no higher than its steady peak, which the
// peak gain of the partial cascade covers: it is not run.
std::vector<double> OnsetNodePeaks(const std::vector<Biquad>& stages,
                                   const std::vector<FullScaleSignal>& signals,
                                   const std::vector<std::vector<std::int16_t>>& signalSteps);

// ---- the gains of the partial cascades --------------------------------------------------------

struct PartialCascadeGains {
    std::vector<double> peak;  // largest |H| of stages 1..k over 0..fs/2, k = 1..n
    std::vector<double> l1;    // sum of |h[n]| of stages 1..k over kNormSamples
    double peakNu = 0;         // f / fs where the whole cascade's |H| is largest
};

PartialCascadeGains MeasureGains(const std::vector<Biquad>& stages);

// The parts of MeasureGains: the peaks (and where the whole cascade peaks), the l1 norms.
std::vector<double> PartialPeakGains(const std::vector<Biquad>& stages, double& peakNu);
std::vector<double> PartialL1Norms(const std::vector<Biquad>& stages);

// Unitless. Factors s_1..s_n for the numerators of the stages such that every partial cascade's
// gain times s_1..s_k is at most 1 while each stage's output stays as large as that allows
// (s_1..s_k = min(1, 1 / gain_k)): the precision of every node is kept, not only the last one.
std::vector<double> NodeScales(const std::vector<double>& partialGains);

// f / fs (0..0.5, on the 2^-24 grid), ascending: the local maxima of the whole cascade's |H|
// within 6 dB of the highest (at most kMostPassbandPeaks of the highest), the band edges
// included where |H| falls away from them; always holds peakNu of PartialPeakGains. Empty
// where |H| is not finite.
std::vector<double> PassbandPeaks(const std::vector<Biquad>& stages, double peakNu);

// ---- the measures ---------------------------------------------------------------------------

// Buffers of a block of a run, reused by every measure of one check run.
struct MeasureScratch {
    std::vector<std::vector<std::int16_t>> noise;    // each draw, made at the first run of it
    std::vector<std::int16_t> input;                 // whole steps of 2^-15
    std::vector<double> exact;
    std::vector<DoublePair> exactPairs;   // the double runs of two inputs side by side
    std::vector<Q15Lanes> lanes;          // four Q1.15 runs side by side
    TargetSamples run;
};

// Each measure runs its signal through the target a block at a time from rest and, where it
// compares, through the double run of `stages` beside it: nothing of the signal's length is kept.

struct NoiseFigures {
    double snrDb = 0;            // of the worst draw; NaN where the double run is not finite,
                                 // or where no stages were given
    std::uint64_t worstSeed = kNoiseSeed;
    std::int64_t overflows = 0;  // wraps or saturations over all draws
    double peakOutput = 0;       // largest |output| over all draws
};

// The noise draws; without `stages` (nullptr) the overflows and the peak alone.
NoiseFigures MeasureNoise(const TargetCascade& cascade, const std::vector<Biquad>* stages,
                          MeasureScratch& scratch);

struct SignalFigures {
    std::int64_t overflows = 0;  // wraps or saturations
    double peakOutput = 0;       // largest |output|, full scale 1
};

// A full-scale signal given as its SignalSteps.
SignalFigures MeasureSignal(const TargetCascade& cascade, const std::vector<std::int16_t>& steps,
                            MeasureScratch& scratch);

// dBFS: the largest |difference| over the last kResidueSamples of the burst's silence.
double MeasureResidue(const TargetCascade& cascade, const std::vector<Biquad>& stages,
                      MeasureScratch& scratch);

// dB of a power ratio limited to +-|kFloorDb|; NaN stays NaN.
double LimitedDb(double db);

}  // namespace sonteva::target
