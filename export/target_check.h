// The target check of the rounded formats: the numbers a text prints, run bit-true through the
// model of the arithmetic they are meant for (target/), against a double run of the same stages;
// the figures, the WARNING lines with the fixes that measurably help, the headroom scaling, and
// the check as comment lines or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_state.h"
#include "export/export.h"
#include "export/export_common.h"
#include "export/quantisation.h"
#include "target/target_model.h"

namespace sonteva {

// The limits of the check's criteria.
inline constexpr double kMinimumSnrDb = 40;
inline constexpr double kMaximumResidueDbfs = -80;

// "none", "peak", "l1": as the command line names them.
std::string_view HeadroomName(Headroom headroom);

// The name of kHeadroomNames, or nothing.
std::optional<Headroom> HeadroomNamed(std::string_view name);

// The target stages of `s` (TargetStages, `reduced` receiving the stages it reduced) with their
// numerators scaled for the headroom, the node of each partial cascade kept as large as the
// headroom allows. `kept` receives the gain left of the design's (<= 1; 1 for Headroom::None).
std::vector<ExportStage> HeadroomStages(const DesignState& s, Headroom headroom,
                                        std::vector<int>* reduced = nullptr,
                                        double* kept = nullptr);

// One full-scale signal of the check: a sine faded in or starting abruptly at a peak of the
// passband, or the step.
struct TargetSignalCheck {
    std::string name;            // "the full-scale sine at 1080.87 Hz faded in", ...
    double hz = 0;               // the sine's frequency; 0 for the step
    double gainDb = 0;           // the cascade's gain there
    double peakOutput = 0;       // largest |output|, full scale 1
    std::int64_t overflows = 0;  // wraps or saturations
};

struct TargetCheck {
    ExportFormat format = ExportFormat::CmsisQ31;
    Headroom headroom = Headroom::None;
    FpContract contract = FpContract::Off;  // of the float formats
    double gainKept = 1;             // of the design's gain, after the headroom scaling
    double snrDb = 0;                // of the worst of the noise draws, peak 0.5
    std::uint64_t noiseSeed = 0;     // of that draw
    std::int64_t overflows = 0;      // wraps or saturations on the noise and every signal
    double peakOutput = 0;           // largest |output| on them, full scale 1
    std::vector<TargetSignalCheck> signalChecks;  // the full-scale signals, in the order run
    double sineHz = 0;               // where the cascade's gain peaks
    double peakGainDb = 0;           // that peak gain
    double worstCaseGain = 0;        // largest l1 norm of the partial cascades
    double residueDbfs = 0;          // after the input stops
    double coefficientDeviationDb = 0;
    std::vector<int> unstableStages;  // after rounding, numbered from 1
    std::vector<std::string> lines;   // the check as comment lines (without comment marks)
    std::vector<std::string> warnings;  // its WARNING lines, also in `lines`
    // What --optimize would choose (export/optimize.h), where it was asked for: the SNR of its
    // export and the arrangement in a few words.
    std::optional<double> bestSnrDb;
    std::string bestArrangement;

    bool Stable() const { return unstableStages.empty(); }
};

// The cascade of a rounded format's target holding `stages` exactly as the format prints them,
// and the arithmetic that runs it.
target::TargetCascade FormatCascade(ExportFormat format, const std::vector<ExportStage>& stages,
                                    FpContract contract = FpContract::Off);
target::Arithmetic FormatArithmetic(ExportFormat format);

// The header lines of a float format that name the build its figures hold for and how to
// build the code so that they hold.
std::vector<std::string> FloatBuildLines(FpContract contract);

// Whether a check's WARNINGs may name --optimize as a fix: not where the stages checked are
// already what --optimize gave (nor in the checks its search makes).
enum class OptimizeFix { Named, NotNamed };

// The check of one rounded format (IsRoundedFormat) of `s`.
TargetCheck CheckTarget(ExportFormat format, const DesignState& s, Headroom headroom,
                        FpContract contract = FpContract::Off,
                        OptimizeFix optimize = OptimizeFix::Named);

// The check of every rounded format, in the order of kExportFormats.
std::vector<TargetCheck> CheckAllTargets(const DesignState& s, Headroom headroom,
                                         FpContract contract = FpContract::Off);

// The closing comment lines of a rounded format's text: why stages were reduced, the headroom,
// the quantisation report and the target check with its WARNING lines.
std::vector<std::string> RoundedFormatLines(ExportFormat format, const DesignState& s,
                                            Headroom headroom,
                                            FpContract contract = FpContract::Off,
                                            OptimizeFix optimize = OptimizeFix::Named);

// JSON of checks: one object, or an array when `asArray`. LF at the end.
std::string TargetCheckJson(const std::vector<TargetCheck>& checks, bool asArray);

// The first `samples` outputs of an impulse or a step of height kTimeResponseHeight through
// the double cascade and through each format's model, divided by that height: CSV
// "n,double,<format>..." with LF line ends.
inline constexpr double kTimeResponseHeight = 0.5;  // exact in every format
std::string TimeResponseCsv(const DesignState& s, Headroom headroom,
                            const std::vector<ExportFormat>& formats, int samples, bool step,
                            FpContract contract = FpContract::Off);

// The impulse and the step response of the cascade, as the CSV above runs them: the first
// `samples` outputs for an input of height kTimeResponseHeight, divided by that height, of the
// double cascade and of one rounded format's model (none when `format` is not rounded).
struct TimeResponseRuns {
    std::vector<double> impulse;        // double cascade
    std::vector<double> step;
    std::vector<double> targetImpulse;  // the format's model, dequantised; empty without one
    std::vector<double> targetStep;
    std::int64_t targetOverflows = 0;   // wraps or saturations of both target runs
};
TimeResponseRuns RunTimeResponses(const DesignState& s, Headroom headroom,
                                  std::optional<ExportFormat> format, int samples,
                                  FpContract contract = FpContract::Off);

}  // namespace sonteva
