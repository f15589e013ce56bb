// Rounding the digital stages to float32, Q1.31 or Q1.15 as the CMSIS-DSP biquad cascades take
// them, and the check of what that rounding does to the amplitude and to the stability.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_state.h"
#include "export/export_common.h"

namespace sonteva {

enum class Quantisation { Float32, Q31, Q15 };

// "float32", "Q1.31", "Q1.15".
std::string_view QuantisationName(Quantisation q);

// The fraction bits of a fixed-point format: 31 for Q1.31, 15 for Q1.15; 0 for float32.
int FractionBits(Quantisation q);

// The stages in a fixed-point format: per stage {b0, b1, b2, -a1, -a2} times 2^-postShift,
// rounded to the nearest multiple of 2^-fractionBits and stored as that multiple.
struct FixedPointStages {
    int fractionBits = 31;  // 31 for Q1.31, 15 for Q1.15
    int postShift = 0;      // the smallest shift >= 0 that brings every value into [-1, 1)
    bool fits = true;       // false: even the largest shift the format allows leaves values outside
    std::vector<std::array<std::int64_t, 5>> stages;
};

// Largest postShift the CMSIS-DSP cascades accept: the accumulator is shifted right by
// fractionBits - postShift, which must not be negative.
int MaxPostShift(int fractionBits);

// Unitless. Rounds to Q1.<fractionBits> (31 or 15) with the smallest postShift >= 0 that puts
// every b0, b1, b2, -a1, -a2 of every stage times 2^-postShift into [-1, 1).
FixedPointStages QuantiseFixedPoint(const std::vector<ExportStage>& stages, int fractionBits);

// Unitless. The stages as the target computes with them, back in the design's own convention
// (feedback subtracted, a0 = 1): float32 values, or fixed-point values scaled by 2^postShift.
std::vector<ExportStage> QuantisedStages(const std::vector<ExportStage>& stages, Quantisation q);

// Whether a stage's poles lie strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
bool IsStable(const ExportStage& stage);

// Amplitude of the cascade at f (Hz) for the sample frequency fs (Hz), as a plain ratio.
double CascadeAmplitude(const std::vector<ExportStage>& stages, double f, double fs);

struct QuantisationCheck {
    double maxDeviationDb = 0;        // dB, largest |20 log10(|Hq| / |H|)| over the counted points
    int countedFrequencies = 0;       // points where the double cascade is above -140 dB
    std::vector<int> unstableStages;  // numbered from 1
    bool fits = true;  // fixed point: every value fits at some postShift (else it saturated)
};

// Frequencies of the check: 2000 points, log-spaced from fs*1E-5 up to just below fs/2 (Hz).
inline constexpr int kCheckFrequencies = 2000;
inline constexpr double kCheckFloorDb = -140;

// Compares the quantised cascade with the double one at the check frequencies (Hz, fs in Hz).
QuantisationCheck CheckQuantisation(const std::vector<ExportStage>& stages, double fs,
                                    Quantisation q);

// The report as comment lines (without comment marks): one line with the amplitude deviation
// and "all stages stable", or a WARNING line for each unstable stage, and a line saying that
// only the rounding of the coefficients is checked.
std::vector<std::string> QuantisationReportLines(const std::vector<ExportStage>& stages, double fs,
                                                 Quantisation q);

// The closing comment lines of a format that rounds the target stages (TargetStages with the
// stages it reduced): why those stages were reduced, an empty line, the quantisation report.
std::vector<std::string> RoundedTargetLines(const std::vector<ExportStage>& stages,
                                            const std::vector<int>& reduced, double fs,
                                            Quantisation q);

}  // namespace sonteva
