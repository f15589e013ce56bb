// What every export text shares: the digital stages as a recursion with a0 = 1, locale-free
// number texts that read back to the same value, and the comment lines that state the design.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

// One digital second-order stage normalised to a0 = 1, so that
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct ExportStage {
    double b0 = 1;
    double b1 = 0;
    double b2 = 0;
    double a0 = 1;  // 1, or 0 for a stage stored with a0 = 0 (no recursion)
    double a1 = 0;
    double a2 = 0;
};

// The stages 1..ceil(Order/2) of `s`. A stage whose a0 is not 1 (edited by hand) is divided
// through by a0; a stage with a0 = 0 is no recursion and is taken as stored.
std::vector<ExportStage> ExportedStages(const DesignState& s);

// The stages as a target with rounded coefficients should run them. The bilinear transformation
// leaves a first-order stage in second-order form with a factor (1 + z^-1) in both its
// numerator and its denominator (and a pass-through stage with two such factors, or two
// (1 - z^-1)); each such factor is divided out, a stage (b0 + b1 z^-1 + b2 z^-2) /
// (1 + a1 z^-1 + a2 z^-2) becoming (b0 + b2 z^-1) / (1 + a2 z^-1). Kept, a pole on the unit
// circle would no longer be cancelled by its zero once the coefficients are rounded.
// `reduced`, when given, receives the numbers (from 1) of those stages.
std::vector<ExportStage> TargetStages(const DesignState& s, std::vector<int>* reduced = nullptr);

// Comment lines naming the stages that TargetStages reduced, and why.
std::vector<std::string> ReducedStageLines(const std::vector<int>& reduced);

// The stages among them (numbered from 1) that have a0 = 0 or a coefficient that is not finite
// after the division by a0: no array can hold them as a working filter.
std::vector<int> UnrealisableStages(const DesignState& s);

// Unitless. 17 significant digits, which read back to the same double; always with a point or
// an exponent ("1.0", "2.5e-07") so that it is a floating literal in C and Python.
std::string DoubleText(double x);
// Unitless. 9 significant digits, which read back to the same float; the same literal rules.
std::string FloatText(float x);
// Unitless. The float nearest to x; beyond the float range the infinity of its sign (a plain
// conversion would be undefined there).
float ToFloat(double x);
// An integer literal of a fixed-point type with `fractionBits` (15: int16_t / q15_t, 31:
// int32_t / q31_t); the most negative value as an expression, since its magnitude alone does
// not fit the type in C.
std::string FixedPointLiteral(std::int64_t v, int fractionBits);
// C initialiser lines of `values`, eight to a line, each line indented by four blanks and each
// value followed by a comma.
std::string InitialiserLines(const std::vector<std::string>& values);

// The prototype as the listing names it: "Chebycheff 3 dB", "Butterworth".
std::string PrototypeText(const DesignState& s);

// The comment lines (without comment marks) that state the design: prototype, pass type,
// order, Fc, Fs, the number of stages and the hand-edit marks; plus a warning for each stage
// that UnrealisableStages names. A band design states its band (BPF, BSF: both corners and the
// centre; a notch: F0, Q and its -3 dB width) in place of the pass type and Fc.
std::vector<std::string> DesignCommentLines(const DesignState& s, const DesignMarks& marks);

// The difference equation of one stage with a0 = 1 and the feedback terms subtracted, as
// scipy's sosfilt and a direct-form I or II (transposed) loop use it.
std::vector<std::string> SubtractedFeedbackConventionLines();

// Appends each line with `mark` ("// ", "# ") before it and LF after it; an empty line gets
// the mark without its trailing blank.
void AppendComment(std::string& out, std::string_view mark, const std::vector<std::string>& lines);

}  // namespace sonteva
