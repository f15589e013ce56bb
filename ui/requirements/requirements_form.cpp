/*
 * Turns the typed requirements of a filter into a finished design or a refusal, and turns a design
 * back into requirement texts and a written report. DesignOfRequirements picks one of three
 * routes: a tolerance scheme, a band filter, or a low-pass or high-pass with one corner. Each
 * route parses the texts to numbers and returns either the design state with its low-pass flag, or
 * a message with the form fields to blame for it. RequirementsOf goes the other way, from a stored
 * scheme or band request to texts, and DesignReport lists the design's figures line by line,
 * ending with its stages. Nothing is kept between calls.
 */
#include "ui/requirements/requirements_form.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <complex>
#include <utility>

#include "core/design.h"
#include "core/design_check.h"
#include "core/prototypes.h"
#include "core/roots.h"
#include "core/tolerance.h"
#include "export/export_common.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

using Problem = RequirementsProblem;

// `digits` significant digits, no trailing zeros ("300", "1558.84867", "0.707107").
std::string Digits(double v, int digits) {
    std::array<char, 40> buf{};
    // to_chars writes no terminating zero, so the string is built from the range up to result.ptr.
    // The general format turns to an exponent when the number needs more places than digits
    // allows: 1234567 at 6 digits gives "1.23457e+06".
    const auto result =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, digits);
    return std::string(buf.data(), result.ptr);
}

// Maps the field a band check failed on to the form fields to mark. The six plain fields map one
// to one; whatever is left falls through to the pair that defines the band, which is F0 and Q for
// a notch and F1 and F2 otherwise.
std::vector<RequirementField> FieldsOf(BandField field, BandType type) {
    if (field == BandField::Family) return {RequirementField::Family};
    if (field == BandField::Order) return {RequirementField::Order};
    if (field == BandField::Ripple) return {RequirementField::Ripple};
    if (field == BandField::Attenuation) return {RequirementField::Attenuation};
    if (field == BandField::F0) return {RequirementField::F0};
    if (field == BandField::Q) return {RequirementField::Q};
    // The corners as a pair, and what fails at them: the sample frequency is the main
    // window's (always above 0) and a design that is not finite fails at its corners.
    if (type == BandType::Notch) return {RequirementField::F0, RequirementField::Q};
    return {RequirementField::F1, RequirementField::F2};
}

// Kinds other than band-stop and notch come out as band-pass, so a caller must have settled that
// the kind is a band one; DesignOfRequirements does so with IsBand.
BandType BandTypeOf(FilterKind kind) {
    switch (kind) {
        case FilterKind::BandStop: return BandType::BandStop;
        case FilterKind::Notch: return BandType::Notch;
        default: return BandType::BandPass;
    }
}

// All texts are parsed whatever the band type, and BandRequestProblem judges the request as a
// whole. The true in the result is the low-pass flag, which KindName ignores for a design with a
// band.
std::variant<RequirementsDesign, Problem> BandDesignOf(const Requirements& r, double Fs) {
    BandRequest request;
    request.type = BandTypeOf(r.kind);
    request.family = r.family;
    request.order = r.order;
    request.F1 = TextToNum(r.f1);
    request.F2 = TextToNum(r.f2);
    request.F0 = TextToNum(r.f0);
    request.Q = TextToNum(r.q);
    request.Fs = Fs;
    request.ChebydB = TextToNum(r.ripple);
    request.AttendB = TextToNum(r.attenuation);
    if (const std::optional<BandProblem> problem = BandRequestProblem(request))
        return Problem{FieldsOf(problem->field, request.type), problem->message};
    // The result of DesignBand is dereferenced without a test, which relies on the check above
    // having found no problem with this same request. Keep the check first, and do not change the
    // request in between.
    return RequirementsDesign{DesignBand(request)->state, true};
}

// Checks run from the corner to the losses to the finished numbers, and the first failure is the
// one reported. The comparisons are written negated, as !(fc > 0), so that a NaN fails them too
// instead of slipping through.
std::variant<RequirementsDesign, Problem> PassDesignOf(const Requirements& r, double Fs) {
    const bool chebyshev = r.family == kPresetChebyshev;
    const double fc = TextToNum(r.fc);
    // A family without a ripple leaves it alone: the main window keeps the one in force.
    const double ripple = ReadsRipple(r.family) ? TextToNum(r.ripple) : 1;
    // An attenuation the family does not read becomes 0 without its text being parsed, so leftover
    // text in that field has no effect.
    const double attenuation = ReadsAttenuation(r.family) ? TextToNum(r.attenuation) : 0;
    const std::string corner = "the corner frequency Fc = " + ShortestText(fc) + " Hz";
    if (!(fc > 0)) return Problem{{RequirementField::Fc}, corner + " is not above 0 Hz"};
    // The limit itself is refused: with Fs = 8000, an Fc of 4000 is a problem and 3999 is not.
    if (!(fc < Fs / 2))
        return Problem{{RequirementField::Fc},
                       corner + " is not below Fs/2 = " + ShortestText(Fs / 2) + " Hz"};
    // Only the Chebyshev family is tested here and in the next check; an elliptic ripple is judged
    // with its attenuation by FiniteZeroLossProblem.
    if (chebyshev && !(ripple > 0))
        return Problem{{RequirementField::Ripple},
                       "the ripple " + ShortestText(ripple) + " dB is not above 0 dB"};
    if (chebyshev && RippleRefusesOrder(ripple, r.order))
        return Problem{{RequirementField::Ripple, RequirementField::Order},
                       std::string(kRippleNeedsOrderTwo)};
    if (const std::optional<std::string> losses =
            FiniteZeroLossProblem(r.family, ripple, attenuation)) {
        // The loss check returns a message without a field, so the field is worked out here. An
        // elliptic ripple of 3 is outside the open range 0 to 3 and marks Ripple; with a ripple of
        // 1 the fault must lie with Attenuation. When both are wrong, Ripple is marked.
        const bool rippleWrong = r.family == kFamilyElliptic && !(ripple > 0 && ripple < 3);
        return Problem{{rippleWrong ? RequirementField::Ripple : RequirementField::Attenuation},
                       *losses};
    }
    if (!DesignsAreFinite(fc, Fs, ripple))
        return Problem{{RequirementField::Fc},
                       corner + " has no finite design at Fs = " + ShortestText(Fs) + " Hz"};
    DesignRequest request;
    request.filter = r.family;
    request.order = r.order;
    request.lowPass = r.kind == FilterKind::LowPass;
    request.Fc = fc;
    request.Fs = Fs;
    request.ChebydB = ripple;
    request.AttendB = attenuation;
    return RequirementsDesign{DesignFilter(request), request.lowPass};
}

// A scheme has no notch type, so Notch falls to LowPass along with LowPass itself. KindOf
// therefore undoes this mapping for the other four kinds but not for Notch.
SchemeType SchemeTypeOf(FilterKind kind) {
    switch (kind) {
        case FilterKind::HighPass: return SchemeType::HighPass;
        case FilterKind::BandPass: return SchemeType::BandPass;
        case FilterKind::BandStop: return SchemeType::BandStop;
        default: return SchemeType::LowPass;
    }
}

FilterKind KindOf(SchemeType type) {
    switch (type) {
        case SchemeType::HighPass: return FilterKind::HighPass;
        case SchemeType::BandPass: return FilterKind::BandPass;
        case SchemeType::BandStop: return FilterKind::BandStop;
        case SchemeType::LowPass: break;
    }
    return FilterKind::LowPass;
}

// The second edge is named only for band kinds, because SchemeDesignOf does not read its text for
// the others. An empty list means that no field of this form is to blame.
std::vector<RequirementField> FieldsOf(SchemeField field, bool band) {
    using F = RequirementField;
    switch (field) {
        case SchemeField::Family: return {F::Family};
        case SchemeField::PassEdges: return band ? std::vector{F::Pass1, F::Pass2} : std::vector{F::Pass1};
        case SchemeField::StopEdges: return band ? std::vector{F::Stop1, F::Stop2} : std::vector{F::Stop1};
        case SchemeField::RP: return {F::Ripple};
        case SchemeField::AS: return {F::Attenuation};
        case SchemeField::Order: return {F::Order};
        case SchemeField::Fs: break;  // the main window's, always above 0
    }
    return {};
}

std::variant<RequirementsDesign, Problem> SchemeDesignOf(const Requirements& r, double Fs) {
    ToleranceScheme t;
    t.type = SchemeTypeOf(r.kind);
    const bool band = IsBand(r.kind);
    // For a low-pass or high-pass the second edge is set to 0 and its text ignored, so what was
    // typed there for a band kind does no harm.
    t.pass = {TextToNum(r.pass1), band ? TextToNum(r.pass2) : 0};
    t.stop = {TextToNum(r.stop1), band ? TextToNum(r.stop2) : 0};
    t.RP = TextToNum(r.ripple);
    t.AS = TextToNum(r.attenuation);
    t.Fs = Fs;
    // A scheme is designed once: only one that has no design asks for its reason.
    if (std::optional<SchemeDesign> d = DesignFromScheme(t, r.family))
        return RequirementsDesign{std::move(d->state), t.type != SchemeType::HighPass};
    const std::optional<SchemeProblem> problem = SchemeProblemOf(t, r.family);
    // If no reason is found either, the caller still gets a Problem, with a general message and no
    // fields, so a failed design is not mistaken for a success.
    return Problem{problem ? FieldsOf(problem->field, band) : std::vector<RequirementField>{},
                   problem ? problem->message : "the tolerance scheme has no design"};
}

// Decibels to three decimals, as the exports' headers state margins.
std::string Decibels(double db) {
    std::array<char, 40> buf{};
    std::snprintf(buf.data(), buf.size(), "%.3f", db);
    const std::string text = buf.data();
    // A tiny negative value such as -0.0004 rounds to "-0.000"; the sign is dropped so that the
    // report shows a plain zero.
    return text == "-0.000" ? "0.000" : text;
}

// The order found, and each band's least margin and where it lies.
void AddSchemeLines(const DesignState& s, std::vector<std::string>& lines) {
    // The scheme is dereferenced without a test, so the caller must make sure there is one.
    // DesignReport calls this only when SchemeInForce holds.
    const ToleranceScheme& t = *s.scheme;
    const SchemeMargins m = MeasureMargins(s, t);
    // The order of a band design is twice that of its prototype: Order 8 is reported as a minimum
    // prototype order of 4.
    lines.push_back(s.band ? "Minimum prototype order for the tolerance scheme: " +
                                 std::to_string(s.Order / 2)
                           : "Minimum order for the tolerance scheme: " + std::to_string(s.Order));
    lines.push_back("Passband: loss " + Decibels(m.passLossDb) + " dB at most (RP " +
                    ShortestText(t.RP) + " dB), margin " + Decibels(m.passMarginDb) + " dB at " +
                    Digits(m.passWorstHz, 6) + " Hz");
    lines.push_back("Stopband: loss " + Decibels(m.stopLossDb) + " dB at least (AS " +
                    ShortestText(t.AS) + " dB), margin " + Decibels(m.stopMarginDb) + " dB at " +
                    Digits(m.stopWorstHz, 6) + " Hz");
    // The smaller margin decides, and a tie goes to the passband. With 0.012 dB in the passband
    // and 0.350 dB in the stopband, the line names the passband and its worst frequency.
    const bool passLeast = m.passMarginDb <= m.stopMarginDb;
    lines.push_back("Least margin: " + Decibels(passLeast ? m.passMarginDb : m.stopMarginDb) +
                    " dB, in the " + (passLeast ? "passband at " : "stopband at ") +
                    Digits(passLeast ? m.passWorstHz : m.stopWorstHz, 6) + " Hz");
}

// The lowPass flag counts only for a design without a band; otherwise the stored band type
// decides.
std::string KindName(const DesignState& s, bool lowPass) {
    if (!s.band) return lowPass ? "Low-pass" : "High-pass";
    switch (s.band->type) {
        case BandType::BandPass: return "Band-pass";
        case BandType::BandStop: return "Band-stop";
        case BandType::Notch: return "Notch";
    }
    return {};
}

// Describes one stage by its poles; stages count from 1. A single pole that is not finite makes
// the whole line say so, even if the other one is finite.
std::string StageLine(const DesignState& s, int stage) {
    std::vector<std::complex<double>> poles;
    bool finite = true;
    for (const StageRoot& root : DigitalStageRoots(s, stage)) {
        if (root.kind != RootKind::Pole) continue;
        if (root.root.place == RootPlace::Finite)
            poles.push_back(root.root.value);
        else
            finite = false;
    }
    const std::string head = "Stage " + std::to_string(stage) + ": ";
    // This must come before the test for an empty list: a stage whose poles are all non-finite
    // leaves the list empty too and would be reported as passing unchanged.
    if (!finite) return head + "poles not finite";
    if (poles.empty()) return head + "no poles (passes unchanged)";
    // Complex poles of a real stage come as a conjugate pair with the same frequency and Q, so the
    // first one speaks for both. Real poles are listed by their z values instead.
    if (poles.front().imag() != 0) {
        const RootFigures f = DigitalRootFigures(poles.front(), s.Fs);
        std::string line = head + "poles at " + Digits(f.frequency, 6) + " Hz";
        // Q is left out when the figures hold none, and an infinite one is written as a word.
        if (f.q) line += ", Q " + (std::isfinite(*f.q) ? Digits(*f.q, 6) : std::string("infinite"));
        return line;
    }
    std::string line = head + (poles.size() == 1 ? "real pole at z = " : "real poles at z = ");
    for (std::size_t i = 0; i < poles.size(); ++i)
        line += (i > 0 ? ", " : "") + Digits(poles[i].real(), 6);
    return line;
}

}  // namespace

// Decides both whether PassDesignOf parses the ripple text and whether RequirementsOf and
// DesignReport write it, so a family added here changes all three.
bool ReadsRipple(std::string_view family) {
    return family == kPresetChebyshev || family == kFamilyElliptic;
}

bool ReadsAttenuation(std::string_view family) { return HasFiniteZeros(family); }

std::variant<RequirementsDesign, RequirementsProblem> DesignOfRequirements(const Requirements& r,
                                                                           double Fs) {
    // The scheme question comes before the kind, so a band kind that asks for a scheme goes to
    // SchemeDesignOf and its corner texts are not used.
    if (AsksForScheme(r)) return SchemeDesignOf(r, Fs);
    return IsBand(r.kind) ? BandDesignOf(r, Fs) : PassDesignOf(r, Fs);
}

// A stored scheme takes precedence over a band request; a design with neither gives nullopt.
// Fields that do not apply keep the defaults of Requirements.
std::optional<Requirements> RequirementsOf(const DesignState& s) {
    if (s.scheme) {
        const ToleranceScheme& t = *s.scheme;
        Requirements r;
        r.kind = KindOf(t.type);
        if (!s.Filter.empty()) r.family = s.Filter;
        // Halves a band design's order, since the form holds the prototype order: 8 in the state
        // becomes 4 here.
        r.order = s.band ? s.Order / 2 : s.Order;
        r.minimumOrder = true;
        const bool band = IsBand(r.kind);
        r.pass1 = ShortestText(t.pass[0]);
        r.stop1 = ShortestText(t.stop[0]);
        if (band) {
            r.pass2 = ShortestText(t.pass[1]);
            r.stop2 = ShortestText(t.stop[1]);
        }
        r.ripple = ShortestText(t.RP);
        r.attenuation = ShortestText(t.AS);
        return r;
    }
    const std::optional<BandRequest> request = BandRequestOf(s);
    if (!request) return std::nullopt;
    Requirements r;
    switch (request->type) {
        case BandType::BandPass: r.kind = FilterKind::BandPass; break;
        case BandType::BandStop: r.kind = FilterKind::BandStop; break;
        case BandType::Notch: r.kind = FilterKind::Notch; break;
    }
    if (!request->family.empty()) r.family = request->family;
    if (request->type != BandType::Notch) {
        r.order = request->order;
        r.f1 = ShortestText(request->F1);
        r.f2 = ShortestText(request->F2);
    } else {
        r.f0 = ShortestText(request->F0);
        r.q = ShortestText(request->Q);
    }
    // Tests r.family, not the request's, so it must follow the assignment above: when the request
    // names no family, the default one decides which losses are written.
    if (ReadsRipple(r.family)) r.ripple = ShortestText(request->ChebydB);
    if (ReadsAttenuation(r.family)) r.attenuation = ShortestText(request->AttendB);
    return r;
}

std::vector<std::string> DesignReport(const DesignState& s, bool lowPass, bool edited) {
    std::vector<std::string> lines;
    const int stages = StagesInUse(s.Order);
    std::string head = KindName(s, lowPass);
    if (!s.Filter.empty()) head += ", " + s.Filter;
    if (ReadsRipple(s.Filter)) head += " " + ShortestText(s.ChebydB) + " dB";
    // The separator depends on whether a ripple was written just before: "0.5 dB, 60 dB" with
    // both, but only a space before "60 dB" when the attenuation stands alone.
    if (ReadsAttenuation(s.Filter)) head += (ReadsRipple(s.Filter) ? ", " : " ") + ShortestText(s.AttendB) + " dB";
    head += ", order " + std::to_string(s.Order);
    if (s.band && s.band->type != BandType::Notch)
        head += " (prototype order " + std::to_string(s.Order / 2) + ")";
    head += " in " + std::to_string(stages) + (stages == 1 ? " stage" : " stages");
    lines.push_back(head);
    if (edited) lines.emplace_back("Edited by hand in the main window");

    if (!s.band) {
        lines.push_back("Corner Fc = " + ShortestText(s.Fc) + " Hz, Fs = " + ShortestText(s.Fs) +
                        " Hz");
    } else {
        if (s.band->type == BandType::Notch)
            lines.push_back("F0 = " + ShortestText(s.band->F0) +
                            " Hz, Q = " + ShortestText(s.band->Q));
        else
            lines.push_back("Corners " + ShortestText(s.band->F1) + " Hz and " +
                            ShortestText(s.band->F2) + " Hz, centre Fc = " + Digits(s.Fc, 9) +
                            " Hz");
        // The corners measured on the response stand beside the requested ones. For a notch their
        // distance is added: 990 Hz and 1010 Hz give "20 Hz apart".
        if (const std::optional<BandCorners> m = MeasuredCorners(s)) {
            std::string measured = "-3 dB on the digital response: " + Digits(m->F1, 9) +
                                   " Hz and " + Digits(m->F2, 9) + " Hz";
            if (s.band->type == BandType::Notch)
                measured += " (" + Digits(m->F2 - m->F1, 6) + " Hz apart)";
            lines.push_back(measured);
        } else {
            lines.emplace_back("-3 dB on the digital response: not found on both sides of Fc");
        }
    }
    if (SchemeInForce(s)) AddSchemeLines(s, lines);
    for (int i = 1; i <= stages; ++i) lines.push_back(StageLine(s, i));
    return lines;
}

}  // namespace sonteva
