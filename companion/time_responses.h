// The impulse and step responses of the digital cascade as the companion window shows them:
// how many samples it takes to settle, the double run and a target's run of the same stages,
// cut where a growing response leaves any drawable range, and the figures read off them
// (DC gain, overshoot, 1 % settling time, the target's largest deviation from double).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_state.h"
#include "export/export.h"

namespace sonteva::companion {

inline constexpr int kMinResponseSamples = 16;
inline constexpr int kMaxResponseSamples = 65536;

// Samples, 16..65536. Enough for the slowest pole of the digital stages in use to decay to
// 1e-4 of its start with room for a repeated pole: 1.5 ln(1e-4) / ln(r) for the largest pole
// radius r < 1. A cascade with a pole on or outside the unit circle, or no finite pole, never
// settles; it gets 1024 samples, enough to show how it grows or rings.
int SettlingLength(const DesignState& s);

// The same from the largest pole radius alone (>= 0; not finite counts as outside).
int SettlingLengthForRadius(double largestRadius);

// Largest |z| of the finite poles of the digital stages in use; nullopt without any.
std::optional<double> LargestPoleRadius(const DesignState& s);

// Unitless. A response beyond this magnitude is no longer drawn or measured: the stage grows
// without bound, and a plot of it would only show the growth.
inline constexpr double kGrowthLimit = 1e6;

// One response, cut before the first sample that is not finite or beyond kGrowthLimit.
struct Response {
    std::vector<double> samples;    // the samples before the cut
    std::optional<int> growsFrom;   // the first sample cut off, when any was
};

// Response of `run` (any values) cut as above.
Response CutGrowth(std::vector<double> run);

// The target formats the companion runs, by the name a user reads in its list.
struct TargetChoice {
    ExportFormat format;
    std::string_view name;
};
inline constexpr TargetChoice kTargetChoices[] = {
    {ExportFormat::CmsisQ15, "q15"},
    {ExportFormat::CmsisQ31, "q31"},
    {ExportFormat::CmsisQ31x64, "q31x64"},
    {ExportFormat::CmsisF32, "float32 DF1"},
    {ExportFormat::CmsisF32Df2T, "float32 DF2T"},
    {ExportFormat::CQ15ErrorFeedback, "q15 error feedback"},
    {ExportFormat::CQ31ErrorFeedback, "q31 error feedback"},
};

struct TimeResponses {
    int samples = 0;
    Response impulse;
    Response step;
    Response targetImpulse;  // empty without a target
    Response targetStep;
    std::int64_t targetOverflows = 0;
};

// The responses of `samples` (clamped to 1..kMaxResponseSamples) samples of the design's
// digital stages, as the target check runs them (no headroom scaling), with one target format.
TimeResponses RunResponses(const DesignState& s, std::optional<ExportFormat> target, int samples);

// Unitless. The gain at z = 1 of the digital stages in use, H(1) = prod (b0+b1+b2)/(a0+a1+a2);
// nullopt where a stage's value there is not a finite number (a pole at z = 1, 0/0).
// A factor (1 - z^-1) in both polynomials of a stage cancels (the pass-through high-pass
// stage) and is divided out first.
std::optional<double> DcGain(const DesignState& s);

struct StepFigures {
    // Percent above the final value, >= 0; nullopt without a final value to measure against.
    std::optional<double> overshootPercent;
    // First sample from which the step stays within 1 % of its final value, nullopt when the
    // run ends outside that band (or has no samples).
    std::optional<int> settlingSamples;
};

// The figures of a step response settling at `finalValue` (the DC gain). Overshoot is
// (max y - final) / final for a positive final value (mirrored for a negative one); the band is
// 1 % of |final|, or, for a final value of 0 (a high-pass), 1 % of the largest |y|.
StepFigures MeasureStep(const std::vector<double>& step, std::optional<double> finalValue);

// Unitless. Largest |a[i] - b[i]| over the samples both runs have; nullopt when they share none.
std::optional<double> LargestDeviation(const std::vector<double>& a, const std::vector<double>& b);

// The figures beside the plot, one line each, as the window prints them. Fs in Hz.
std::vector<std::string> FigureLines(const TimeResponses& r, std::optional<double> dcGain,
                                     const StepFigures& figures, double Fs,
                                     std::string_view targetName);

// A number for a read-out: 6 significant digits, no exponent where it reads well.
std::string Number(double v);

}  // namespace sonteva::companion
