// --optimize: the best realisation of a design for a rounded format (target/arrangement.h),
// as a design state whose digital tables hold the stages in the chosen order with their
// numerators scaled, so that the format's text and its target check are those of the
// arrangement; and the header lines that say what was chosen and what it gained.
#pragma once

#include <string>
#include <vector>

#include "core/design_state.h"
#include "core/design_marks.h"
#include "export/export.h"
#include "export/target_check.h"
#include "target/arrangement.h"

namespace sonteva {

struct OptimizedDesign {
    DesignState state;               // the arrangement's tables, stage 1 first
    Headroom headroom = Headroom::None;  // to export `state` with: the plain one's where the
                                         // plain export measured best
    target::ArrangementSearch search;
    bool arranged = false;           // whether `state` is the arrangement (else the plain design)
    std::vector<int> stageNumbers;   // the design's stage numbers (from 1) in run order: the poles
    std::vector<int> zeroNumbers;    // of each position, the design's stage whose zeros it takes
    double plainSnrDb = 0;           // the check's SNR of the plain export (its headroom)
    double snrDb = 0;                // the check's SNR of the arrangement's export
    TargetCheck check;               // the arrangement's target check (where arranged)
    std::vector<std::string> lines;  // the header lines (without comment marks)
};

// The search for a rounded format (IsRoundedFormat) of `s`; `headroom` is the plain export's,
// against which the gain is stated, and picks the scalings tried (none: every one of
// target::kScalings; peak: the peak margins; l1: the l1 norms). Where no arrangement runs without overflow, the state is
// the plain one and the lines say so.
// `plain`, where the caller has it, is the plain export's check (CheckTarget of the same
// format, headroom and contract), which is then not run again.
OptimizedDesign OptimizeForFormat(ExportFormat format, const DesignState& s, Headroom headroom,
                                  FpContract contract = FpContract::Off,
                                  const TargetCheck* plain = nullptr);

// The text of a rounded format in its best arrangement, as --optimize prints it (with the test
// vectors of --self-test, where `selfTestSamples` is above 0).
std::string OptimizedExportText(ExportFormat format, const DesignState& s, const DesignMarks& marks,
                                Headroom headroom = Headroom::None,
                                FpContract contract = FpContract::Off, int selfTestSamples = 0);

// Fills each check's bestSnrDb and bestArrangement (export/target_check.h) with what
// --optimize gives for its format.
void AddBestArrangements(std::vector<TargetCheck>& checks, const DesignState& s, Headroom headroom,
                         FpContract contract = FpContract::Off);

// What --optimize chose, in one line for JSON and the dialog: "stages 2, 1, 4, 3; numerators
// at -0.1 dB peak".
std::string ArrangementText(const target::Arrangement& a);

}  // namespace sonteva
