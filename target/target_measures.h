// What a target's arithmetic does to a cascade, measured against a double run of the same
// stages: the SNR on noise, the headroom on a full-scale sine at the cascade's peak gain, the
// residue after the input stops, and the gains of the partial cascades that decide headroom.
// The signals are fixed and made here, so that every platform measures the same numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "target/biquad.h"
#include "target/target_model.h"

namespace sonteva::target {

// ---- the test signals -----------------------------------------------------------------------

inline constexpr int kNoiseSamples = 65536;
inline constexpr double kNoisePeak = 0.5;  // -6 dBFS
inline constexpr std::uint64_t kNoiseSeed = 16;
inline constexpr int kSineSamples = 8192;
inline constexpr double kSineNuGrid = 16777216;  // 2^24: the sine's f / fs is a multiple of 2^-24
inline constexpr int kSineFadeInSamples = 2048;  // raised-cosine onset, so no step rings
inline constexpr double kSineAmplitude = 32767.0 / 32768;  // full scale of Q1.15, exact everywhere
inline constexpr int kBurstSamples = 4096;
inline constexpr int kSilenceSamples = 16384;
inline constexpr int kResidueSamples = 4096;  // the last ones of the silence
inline constexpr int kNormSamples = 32768;    // length of the impulse responses for l1 norms
inline constexpr double kFloorDb = -300;      // dB figures are limited to +-300 dB

// Unitless. n samples of uniform noise of peak kNoisePeak: multiples of 2^-15 from -0.5 to 0.5,
// from a 64-bit SplitMix generator (the same numbers on every platform and library).
std::vector<double> UniformNoise(int n, std::uint64_t seed);

// Unitless. kSineSamples of a cosine of amplitude kSineAmplitude at nu = f / fs (0..0.5), faded
// in over kSineFadeInSamples, rounded to the Q1.15 grid. At nu = 0 it is a slowly rising DC
// level, at 0.5 the alternating full-scale sequence.
std::vector<double> FullScaleSine(double nu);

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

// ---- the runs -------------------------------------------------------------------------------

// The double run every target is compared with, on one of the signals above.
// Its output's storage goes back to a small pool of the thread when it is destroyed, for the
// next reference run: a check of several headrooms would otherwise map and fault in fresh pages
// for every run.
struct ReferenceRun {
    std::shared_ptr<const std::vector<double>> input;  // the fixed signals are shared, not copied
    std::vector<double> output;                        // of the double cascade

    ReferenceRun() = default;
    ReferenceRun(std::shared_ptr<const std::vector<double>> in, std::vector<double> out)
        : input(std::move(in)), output(std::move(out)) {}
    ReferenceRun(const ReferenceRun&) = default;
    ReferenceRun(ReferenceRun&&) noexcept = default;
    ReferenceRun& operator=(const ReferenceRun&) = default;
    ReferenceRun& operator=(ReferenceRun&&) noexcept = default;
    ~ReferenceRun();
};

// Uniform noise of kNoiseSamples.
ReferenceRun NoiseReference(const std::vector<Biquad>& stages);
// The full-scale sine at nu = f / fs.
ReferenceRun SineReference(const std::vector<Biquad>& stages, double sineNu);
// kBurstSamples of the noise, then kSilenceSamples of zeros.
ReferenceRun BurstReference(const std::vector<Biquad>& stages);

// All three.
struct ReferenceRuns {
    ReferenceRun noise, sine, burst;
};

ReferenceRuns RunReference(const std::vector<Biquad>& stages, double sineNu);

struct TargetMeasures {
    double snrDb = 0;            // on the noise; NaN where the double run is not finite
    std::int64_t overflows = 0;  // wraps or saturations on the sine
    double peakOutput = 0;       // largest |output| on the sine, full scale 1
    double residueDbfs = 0;      // largest |difference| over the last kResidueSamples, dBFS
};

TargetMeasures MeasureTarget(const TargetCascade& cascade, const ReferenceRuns& reference);

// The parts of MeasureTarget, one signal each: dB; the sine's overflows and peak; dBFS.
double MeasureSnr(const TargetCascade& cascade, const ReferenceRun& noise);

// The same figures without a ReferenceRun: the signal, the double run and the target's run go
// side by side a block at a time, and nothing of the signal's length is kept. Cheaper for one
// target; a reference run pays where several targets are measured on the same stages.
double MeasureSnrOnNoise(const TargetCascade& cascade, const std::vector<Biquad>& stages);
void MeasureHeadroomOnSine(const TargetCascade& cascade, double sineNu, std::int64_t& overflows,
                           double& peakOutput);
double MeasureResidueOnBurst(const TargetCascade& cascade, const std::vector<Biquad>& stages);
void MeasureHeadroom(const TargetCascade& cascade, const ReferenceRun& sine,
                     std::int64_t& overflows, double& peakOutput);
double MeasureResidue(const TargetCascade& cascade, const ReferenceRun& burst);

// dB of a power ratio limited to +-|kFloorDb|; NaN stays NaN.
double LimitedDb(double db);

}  // namespace sonteva::target
