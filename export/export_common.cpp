/*
 * Turns the design state into the two things an export text is made of: stages normalised to a0 =
 * 1 and comment lines that describe the design. ExportedStages gives the stages as divided by a0,
 * and TargetStages goes on from there to remove factors shared on the unit circle.
 * DesignCommentLines gathers plain lines, with band and scheme details where the state has them,
 * and AppendComment later puts the comment marks on. The number functions use std::to_chars, so
 * the texts do not change with the locale.
 */
#include "export/export_common.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/presets.h"
#include "core/tolerance.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

// A text from std::to_chars made a floating literal: digits alone ("1", "-3") get ".0".
template <class T, class... Format>
std::string LiteralText(T x, Format... format) {
    // 64 characters are ample for the 9 or 17 significant digits asked for here, so the result's
    // error code is not looked at.
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, format...);
    std::string text(buf.data(), result.ptr);
    // Infinity and NaN are left as to_chars writes them, since ".0" after "inf" would be no number
    // at all. A text such as "1e+20" already has its exponent and stays as it is.
    if (std::isfinite(x) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

ExportStage NormalisedStage(const DesignState& s, int k) {
    const double a0 = s.a(k, 0);
    ExportStage st{s.b(k, 0), s.b(k, 1), s.b(k, 2), a0, s.a(k, 1), s.a(k, 2)};
    // A stage with a0 = 0 is returned undivided and keeps that 0, by which later steps recognise
    // it. Otherwise a0 = 2 with b0 = 1 gives b0 = 0.5 and a0 = 1.
    if (a0 == 1 || a0 == 0) return st;
    return {st.b0 / a0, st.b1 / a0, st.b2 / a0, 1, st.a1 / a0, st.a2 / a0};
}

// About 1.4e-14, relative to the sum of the coefficient magnitudes: wide enough for a few rounding
// errors, far too narrow for a zero that merely lies near the pole.
constexpr double kCancelTolerance = 64 * std::numeric_limits<double>::epsilon();

// Whether a value that rounding in the transformation made from zero is zero, measured
// against the magnitudes it came from.
bool NearZero(double value, double scale) {
    return std::abs(value) <= kCancelTolerance * scale;
}

// A factor (1 - r z^-1), r = -1 or +1, that both polynomials share, divided out: a pole on the
// unit circle cancelled by a zero. Returns false when there is none.
bool DivideCommonUnitCircleFactor(ExportStage& st) {
    const double num = std::abs(st.b0) + std::abs(st.b1) + std::abs(st.b2);
    const double den = 1 + std::abs(st.a1) + std::abs(st.a2);
    // The tests below take the leading denominator coefficient as 1, which a stage stored with a0
    // = 0 does not have.
    if (st.a0 != 1) return false;
    if (st.b2 != 0 || st.a2 != 0) {
        // As r * r = 1, a polynomial has the root z = r when c0 + c1 * r + c2 is zero. With r =
        // -1, b = {0.5, 1, 0.5} and a = {1, 0.4, -0.6} both sum to zero, and the stage becomes b =
        // {0.5, 0.5}, a = {1, -0.6}.
        for (double r : {-1.0, 1.0}) {
            // B(z) = (1 - r z^-1)(b0 + q z^-1) has b2 = -r q, so q = -r b2; likewise for A.
            if (NearZero(st.b0 + st.b1 * r + st.b2, num) && NearZero(1 + st.a1 * r + st.a2, den)) {
                st = {st.b0, -r * st.b2, 0, 1, -r * st.a2, 0};
                return true;
            }
        }
        return false;
    }
    // First order with its pole on the unit circle (a1 = -r) and the same root in the numerator.
    if (NearZero(std::abs(st.a1) - 1, den) && NearZero(st.b1 - st.b0 * st.a1, num)) {
        st = {st.b0, 0, 0, 1, 0, 0};
        return true;
    }
    return false;
}

}  // namespace

// A reduced stage stays in its place, even as a plain gain, so the stage count and numbering still
// agree with the design.
std::vector<ExportStage> TargetStages(const DesignState& s, std::vector<int>* reduced) {
    std::vector<ExportStage> stages = ExportedStages(s);
    for (std::size_t k = 0; k < stages.size(); ++k) {
        bool any = false;
        while (DivideCommonUnitCircleFactor(stages[k])) any = true;
        // Each stage is recorded once, even if two factors went. The numbers are appended, so the
        // caller's vector should start empty.
        if (any && reduced) reduced->push_back(static_cast<int>(k) + 1);
    }
    return stages;
}

std::vector<std::string> ReducedStageLines(const std::vector<int>& reduced) {
    std::vector<std::string> lines;
    for (int k : reduced) {
        lines.push_back("Stage " + std::to_string(k) +
                        ": the pole on the unit circle (z = -1 or z = +1) that its zero there");
        lines.push_back("  cancels is divided out, so that rounding cannot leave it uncancelled");
    }
    return lines;
}

std::vector<ExportStage> ExportedStages(const DesignState& s) {
    std::vector<ExportStage> stages;
    for (int k = 1; k <= StagesInUse(s.Order); ++k) stages.push_back(NormalisedStage(s, k));
    return stages;
}

std::vector<int> UnrealisableStages(const DesignState& s) {
    std::vector<int> bad;
    for (int k = 1; k <= StagesInUse(s.Order); ++k) {
        const ExportStage st = NormalisedStage(s, k);
        const bool finite = std::isfinite(st.b0) && std::isfinite(st.b1) && std::isfinite(st.b2) &&
                            std::isfinite(st.a1) && std::isfinite(st.a2);
        // The stored a0 is tested as well, because NormalisedStage leaves such a stage undivided
        // and its coefficients may all be finite. The finite test catches a division that
        // overflows, such as 1e10 / 1e-300.
        if (s.a(k, 0) == 0 || !finite) bad.push_back(k);
    }
    return bad;
}

std::string DoubleText(double x) {
    return LiteralText(x, std::chars_format::general, 17);
}

std::string FloatText(float x) {
    return LiteralText(x, std::chars_format::general, 9);
}

float ToFloat(double x) {
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // NaN fails this comparison and passes through the cast as NaN.
    if (std::abs(x) > kMax) return x > 0 ? kInf : -kInf;
    return static_cast<float>(x);
}

std::string PrototypeText(const DesignState& s) {
    std::string text = s.Filter;
    const auto db = [](double v) { return WithoutBlanks(NumToText(v)) + " dB"; };
    // At most one of these names matches; any other prototype, such as Butterworth, is given by
    // its name alone.
    if (s.Filter == kPresetChebyshev) text += ' ' + db(s.ChebydB);
    if (s.Filter == kFamilyElliptic) text += ' ' + db(s.ChebydB) + " ripple, " + db(s.AttendB) + " stopband";
    if (s.Filter == kFamilyChebyshevII) text += ' ' + db(s.AttendB) + " stopband";
    return text;
}

namespace {

// A computed frequency in 9 significant digits, enough to read and short enough for a header.
std::string NineDigits(double x) {
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x,
                                      std::chars_format::general, 9);
    return std::string(buf.data(), result.ptr);
}

// The lines that state a band design: what it is, its corners (or F0 and Q) and its centre.
void AppendBandLines(std::vector<std::string>& lines, const DesignState& s, const BandShape& band) {
    const std::string rate = "Sample Rate = " + ShortestText(s.Fs) + " Hz";
    const std::string order = "Order = " + std::to_string(s.Order);
    // A notch is described by F0 and Q alone and has no prototype line. The width is F0 / Q: 50 Hz
    // with Q = 10 gives 5 Hz.
    if (band.type == BandType::Notch) {
        lines.push_back("Notch Filter, " + order);
        lines.push_back("Notch Frequency = " + ShortestText(band.F0) + " Hz, Q = " +
                        ShortestText(band.Q) + " (-3 dB width " + NineDigits(band.F0 / band.Q) +
                        " Hz), " + rate);
        return;
    }
    // A band transformation doubles the order of its prototype, so Order = 4 is reported with
    // prototype order 2.
    lines.push_back("Analog Prototype: " + PrototypeText(s) + ", " +
                    (band.type == BandType::BandPass ? "BPF" : "BSF") + ", " + order +
                    " (prototype order " + std::to_string(s.Order / 2) + ")");
    lines.push_back("Corner Frequencies (-3 dB) = " + ShortestText(band.F1) + " Hz and " +
                    ShortestText(band.F2) + " Hz, " + rate);
    lines.push_back("Centre Frequency = " + NineDigits(s.Fc) +
                    " Hz (the bilinear transformation is prewarped there)");
}

// The bands of a tolerance scheme in words: "passband 0-3400 Hz within 0.5 dB, stopband
// 4000-8000 Hz at least 60 dB down".
std::string SchemeText(const ToleranceScheme& t) {
    // The outermost bands run to 0 Hz and to half the sample rate, which the scheme does not store
    // as edges: Fs = 16000 gives 8000. Low-pass and high-pass schemes use only the first pass and
    // stop edge.
    const std::string top = ShortestText(t.Fs / 2);
    const auto range = [](const std::string& from, const std::string& to) { return from + "-" + to + " Hz"; };
    const std::string p0 = ShortestText(t.pass[0]), p1 = ShortestText(t.pass[1]);
    const std::string s0 = ShortestText(t.stop[0]), s1 = ShortestText(t.stop[1]);
    std::string pass, stop;
    switch (t.type) {
        case SchemeType::LowPass:
            pass = "passband " + range("0", p0);
            stop = "stopband " + range(s0, top);
            break;
        case SchemeType::HighPass:
            pass = "passband " + range(p0, top);
            stop = "stopband " + range("0", s0);
            break;
        case SchemeType::BandPass:
            pass = "passband " + range(p0, p1);
            stop = "stopbands " + range("0", s0) + " and " + range(s1, top);
            break;
        case SchemeType::BandStop:
            pass = "passbands " + range("0", p0) + " and " + range(p1, top);
            stop = "stopband " + range(s0, s1);
            break;
    }
    return pass + " within " + ShortestText(t.RP) + " dB, " + stop + " at least " +
           ShortestText(t.AS) + " dB down";
}

// The lines that state the tolerance scheme a design was made for, the order found and how the
// design meets the scheme, measured on its digital cascade.
void AppendSchemeLines(std::vector<std::string>& lines, const DesignState& s,
                       const ToleranceScheme& t) {
    lines.push_back("Tolerance scheme: " + SchemeText(t));
    const bool band = t.type == SchemeType::BandPass || t.type == SchemeType::BandStop;
    // The order of a band scheme is stated for the prototype, half of the design's own, and the
    // text says so to keep the two apart.
    const int order = band ? s.Order / 2 : s.Order;
    lines.push_back(std::string("Least order that meets it: ") + std::to_string(order) +
                    (band ? " (prototype order)" : "") + "; " + MarginsText(MeasureMargins(s, t), t));
}

}  // namespace

// The order of the lines is the order in the header: design, scheme, stage count, hand-edit marks,
// then notes on single stages. The lines carry no comment marks, so one list serves C and Python
// alike.
std::vector<std::string> DesignCommentLines(const DesignState& s, const DesignMarks& marks) {
    const int n = StagesInUse(s.Order);
    std::vector<std::string> lines;
    lines.push_back("Sonteva Multistage digital IIR filter");
    if (s.band) {
        AppendBandLines(lines, s, *s.band);
    } else {
        lines.push_back("Analog Prototype: " + PrototypeText(s) + ", " +
                        (marks.lowPass ? "LPF" : "HPF") + ", Order = " + std::to_string(s.Order));
        lines.push_back("Corner Frequency = " + ShortestText(s.Fc) +
                        " Hz, Sample Rate = " + ShortestText(s.Fs) + " Hz");
    }
    if (s.scheme) AppendSchemeLines(lines, s, *s.scheme);
    lines.push_back(std::to_string(n) + (n == 1 ? " second-order stage" : " second-order stages") +
                    " in cascade, stage 1 first");
    if (marks.analogModified) {
        lines.push_back(
            "Analog coefficients modified by hand, not representing the Analog Prototype");
    }
    if (marks.digitalModified) {
        lines.push_back(
            "Digital coefficients modified by hand, not representing the analog coefficients");
    }
    for (int k = 1; k <= n; ++k) {
        // These are the stages that NormalisedStage really divides. One with a0 = 0 is left out
        // here and gets the warning below instead.
        if (s.a(k, 0) != 1 && s.a(k, 0) != 0) {
            lines.push_back("Stage " + std::to_string(k) + " had a0 = " + ShortestText(s.a(k, 0)) +
                            "; its coefficients are divided by it");
        }
    }
    for (int k : UnrealisableStages(s)) {
        lines.push_back("WARNING: stage " + std::to_string(k) +
                        " has a0 = 0 or a coefficient that is not finite; it is no working filter");
    }
    return lines;
}

// The signs are those of ExportStage, so a1 and a2 can be printed as they are. The error-feedback
// kernels hold them negated and add them.
std::vector<std::string> SubtractedFeedbackConventionLines() {
    return {
        "Each stage, a0 = 1, feedback terms SUBTRACTED:",
        "  y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2]",
        "  H(z) = (b0 + b1*z^-1 + b2*z^-2) / (1 + a1*z^-1 + a2*z^-2)",
    };
}

// Each entry has to be a single line, since the mark is put only at its start.
void AppendComment(std::string& out, std::string_view mark, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.empty()) {
            // Blanks at the end of the mark are dropped, so an empty entry under "# " leaves "#"
            // and no trailing blank.
            std::string_view bare = mark;
            while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
            out += bare;
        } else {
            out += mark;
            out += line;
        }
        out += '\n';
    }
}

std::string FixedPointLiteral(std::int64_t v, int fractionBits) {
    // The shift is done in 64 bits, as 1 << 31 would not fit an int. With 15 fraction bits most is
    // 32767, and -32768 is written "(-32767 - 1)". Any value lower still would give that same
    // text, so v has to be in the type's range already.
    const std::int64_t most = (std::int64_t{1} << fractionBits) - 1;
    if (v < -most) return "(-" + std::to_string(most) + " - 1)";
    return std::to_string(v);
}

std::string InitialiserLines(const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i % 8 == 0 ? "    " : " ") + values[i] + ",";
        // The line ends after every eighth value and after the last, so ten values give a line of
        // eight and a line of two. Sixteen end with a single LF, and an empty list gives an empty
        // text.
        if (i % 8 == 7 || i + 1 == values.size()) out += "\n";
    }
    return out;
}

}  // namespace sonteva
