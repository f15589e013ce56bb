// Fuzzes the whole design path as a user reaches it: a session of edits (corner and sample
// frequency, ripple, preset, order, pass type, stage, hand-edited analog, digital and
// factored cells, views, navigation, group delay scale) taken by the window's own design
// session, with its rules, the echo of the shown cells through their boxes, the full redraw
// and the listing. After every edit the record must hold a designable filter in finite tables,
// and every redraw must hand the surfaces finite coordinates and write finite label texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/group_delay_scale.h"
#include "core/bilinear.h"
#include "core/design_check.h"
#include "core/factored.h"
#include "core/presets.h"
#include "listing/coefficient_listing.h"
#include "session/design_session.h"
#include "text/number_text.h"

namespace sonteva {
namespace {

std::string g_trail;  // the edits of the current input, printed with a failure

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "design path: %s\nafter the edits:\n%s", what.c_str(), g_trail.c_str());
    std::abort();
}

// A surface that takes part in the redraw like the window's, and refuses any coordinate or
// scale without a value. It also bounds the drawing of one redraw, so that a scale or a
// grid loop that ran away would be caught here rather than by the time-out.
class CheckingSurface final : public PlotSurface {
public:
    explicit CheckingSurface(const char* name) : name_(name) {}

    void Clear() override { drawn_ = 0; }
    void Line(float x1, float y1, float x2, float y2, Rgb) override {
        Check(x1, y1);
        Check(x2, y2);
    }
    void LineTo(float x, float y, Rgb) override { Check(x, y); }
    void SetPoint(float x, float y, Rgb) override { Check(x, y); }
    void SetPoint(float x, float y) override { Check(x, y); }
    void SetPenWidth(int width) override {
        if (width != 1) Fail(std::string(name_) + ": pen width " + std::to_string(width));
    }

private:
    // Frame, grid and the two curves of up to 1001 points each stay far below this.
    static constexpr long kMaxCallsPerRedraw = 20000;

    void Check(float x, float y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            Fail(std::string(name_) + ": coordinate not finite (" + std::to_string(x) + ", " +
                 std::to_string(y) + ")");
        for (float v : {ScaleLeft(), ScaleTop(), ScaleWidth(), ScaleHeight()})
            if (!std::isfinite(v)) Fail(std::string(name_) + ": scale not finite while drawing");
        if (ScaleWidth() == 0 || ScaleHeight() == 0)
            Fail(std::string(name_) + ": zero scale extent while drawing");
        if (++drawn_ > kMaxCallsPerRedraw) Fail(std::string(name_) + ": drawing does not end");
    }

    const char* name_;
    long drawn_ = 0;
};

bool ShowsNonFiniteWord(std::string_view text) {
    for (std::string_view word : {"nan", "NaN", "inf", "Inf", "INF", "NAN", "#IND"})
        if (text.find(word) != std::string_view::npos) return true;
    return false;
}

// The session's view: boxes and stage buttons as the headless view keeps them, and every
// redraw checked for finite label texts and a well-formed listing.
class CheckingView final : public HeadlessView {
public:
    explicit CheckingView(DesignSession& session) : HeadlessView(session), session_(session) {}

    void Redrawn(const RedrawResult& r) override {
        if (!r.frame || !r.groupDelay) Fail("no frame drawn with Fs > 0");
        for (const std::string* label :
             {&r.frame->fLeft, &r.frame->fRight, &r.frame->aTop, &r.frame->aBottom})
            CheckLabel(*label);
        for (const std::string& label : r.groupDelay->gd) CheckLabel(label);
        CheckListing(session_.State(), session_.Marks(), r.listing);
    }

    void ListingChanged(const std::string& listing) override {
        CheckListing(session_.State(), session_.Marks(), listing);
    }

    static void CheckLabel(const std::string& text) {
        if (text.find("not finite") != std::string::npos || ShowsNonFiniteWord(text))
            Fail("label \"" + text + "\"");
    }

    // The listing: its lines in the expected number and order, every value a number, and
    // " not finite" only where the listing divides: a factored numerator b(k,p)/b(k,0) whose
    // gain is so small that the quotient overflows (the factored boxes of that stage are red).
    static void CheckListing(const DesignState& s, const DesignMarks& marks,
                             const std::string& listing) {
        if (ShowsNonFiniteWord(listing)) Fail("listing shows a platform word for a non-number");
        std::vector<std::string_view> lines;
        std::string_view rest = listing;
        for (std::size_t at; (at = rest.find("\r\n")) != std::string_view::npos;) {
            lines.push_back(rest.substr(0, at));
            rest.remove_prefix(at + 2);
        }
        const int n = StagesInUse(s.Order);
        const std::size_t headed = 3 + 3 + std::size_t(marks.analogModified) +
                                   12 * std::size_t(n) + 2 * std::size_t(marks.digitalModified);
        bool anyZeroGain = false;
        for (int k = 1; k <= n; ++k) anyZeroGain = anyZeroGain || s.b(k, 0) == 0;
        if (anyZeroGain) {
            if (rest != "//   Not available, one or more b0 = 0" || lines.size() != headed)
                Fail("listing without its factored block is malformed");
        } else if (!rest.empty() || lines.size() != headed + 7 * std::size_t(n)) {
            Fail("listing has " + std::to_string(lines.size()) + " lines, expected " +
                 std::to_string(headed + 7 * std::size_t(n)));
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("not finite") == std::string_view::npos) continue;
            const std::size_t factoredStart = headed;
            const std::size_t offset = i - factoredStart;
            // Each factored stage: the k line, three b lines, three a lines.
            const bool quotientLine = i >= factoredStart && offset % 7 >= 1 && offset % 7 <= 3;
            const int stage = static_cast<int>(offset / 7) + 1;
            if (!quotientLine || FactoredOf(s, stage).has_value())
                Fail("listing line \"" + std::string(lines[i]) + "\"");
        }
    }

private:
    DesignSession& session_;
};

// The real session, started as the window starts it, on checking surfaces.
class Driven {
public:
    Driven() : view_(session_), freq_("amplitude"), phase_("phase"), delay_("group delay") {
        freq_.SetScaleTop(1);
        freq_.SetScaleHeight(-6);
        phase_.SetScaleTop(182);
        phase_.SetScaleHeight(-364);
        delay_.SetScaleTop(1);
        delay_.SetScaleHeight(-1);
        session_.Attach(view_, PlotSurfaces{freq_, phase_, delay_});
        session_.Load();
        session_.Activate();
    }

    DesignSession& Session() { return session_; }

    // -- what must hold between two edits --------------------------------------------------
    void CheckRecord() const {
        const DesignState& s = session_.State();
        if (s.CalculationRun) Fail("CalculationRun left set");
        if (s.Order < 1 || s.Order > kMaxOrder) Fail("Order " + std::to_string(s.Order));
        if (s.Stage < 1 || s.Stage > StagesInUse(s.Order))
            Fail("Stage " + std::to_string(s.Stage) + " of order " + std::to_string(s.Order));
        if (session_.SelectedStageButton() != s.Stage - 1 ||
            !session_.StageButtonIsEnabled(s.Stage - 1))
            Fail("the selected stage button does not show the stage");
        for (int i = 1; i < kStageCount; ++i)
            if (session_.StageButtonIsEnabled(i) != (i < s.Order / 2.0))
                Fail("stage button " + std::to_string(i) + " enabled against the order");
        for (const StageTable* t : {&s.a, &s.b, &s.c, &s.d})
            for (double v : t->cells)
                if (!std::isfinite(v)) Fail("a table holds a value that is not finite");
        for (int i = 1; i <= kStageCount; ++i)
            if (s.a(i, 0) != 1) Fail("a0 of stage " + std::to_string(i) + " is not 1");
        if (!(s.Fc > 0 && s.Fs > 0 && s.ChebydB > 0 && std::isfinite(s.Fc) &&
              std::isfinite(s.Fs) && std::isfinite(s.ChebydB)))
            Fail("Fc, Fs or ripple out of range");
        if (!DesignsAreFinite(s.Fc, s.Fs, s.ChebydB)) Fail("parameters in force not designable");
        if (s.g != PrewarpFactor(s.Fc, s.Fs) || !std::isfinite(s.g))
            Fail("g does not follow Fc and Fs");
        if (!(s.FLeft > 0 && std::isfinite(s.FLeft)) || s.FScaleSpan < 1 || s.FScaleSpan > 5)
            Fail("frequency axis out of range");
        if (!std::isfinite(s.ATop) || !(s.ASpan > 0 && std::isfinite(s.ASpan)))
            Fail("amplitude axis out of range");
        if (!std::isfinite(GDFullScale(s.GDScaleIdx)) || GDFullScale(s.GDScaleIdx) <= 0)
            Fail("group delay full scale " + std::to_string(s.GDScaleIdx));
        if (!std::isfinite(s.GrpDelayMax) || !std::isfinite(s.GrpDelayMin))
            Fail("group delay extremes not finite");
        const int views = int(s.AR) + int(s.PR) + int(s.GD) + int(s.BD) + int(s.CT);
        if (views != 1) Fail("view flags set: " + std::to_string(views));
        CheckingView::CheckListing(s, session_.Marks(), WriteCoefficientListing(s, session_.Marks()));
    }

private:
    DesignSession session_;
    CheckingView view_;
    CheckingSurface freq_;
    CheckingSurface phase_;
    CheckingSurface delay_;
};

// The navigation buttons as the fuzzer numbers them; the last number is a click on the plot.
constexpr std::array<Step, 14> kSteps = {
    Step::FLeftUp, Step::FLeftDown, Step::FSpanUp, Step::FSpanDown, Step::FcCenter,
    Step::ATopUp, Step::ATopDown, Step::ASpanShorter, Step::ASpanTaller, Step::Amplitude120dB,
    Step::Amplitude15dB, Step::GDTopUp, Step::GDTopDown, Step::GDFit};

// A box text: any double written in full (NaN and the infinities as the C library spells
// them, subnormals and the largest values exactly), a value as the program writes it, or
// any bytes typed as they come.
std::string BoxText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", in.ConsumeFloatingPoint<double>());
            return buf;
        }
        case 1:
            return NumToText(in.ConsumeFloatingPoint<double>());
        case 2: {
            // A mantissa and a decimal exponent: the values near the edges of what designs.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6ge%d",
                          in.ConsumeFloatingPointInRange<double>(-10, 10),
                          in.ConsumeIntegralInRange(-330, 330));
            return buf;
        }
        default:
            return in.ConsumeRandomLengthString(48);
    }
}

// Long enough for a working session: the fuzzer gets inputs of some thousand bytes.
constexpr int kMaxEditsPerInput = 500;

}  // namespace
}  // namespace sonteva

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonteva;
    FuzzedDataProvider in(data, size);
    g_trail.clear();
    // Every session starts from the window as it first shows itself.
    Driven driven;
    DesignSession& session = driven.Session();
    driven.CheckRecord();
    for (int edit = 0; edit < kMaxEditsPerInput && in.remaining_bytes() > 0; ++edit) {
        // The edit and its inputs first, so that a failure inside it prints it.
        const int kind = in.ConsumeIntegralInRange(0, 16);
        int which = 0;
        std::string text;
        switch (kind) {
            case 0: case 1: case 2: case 3: text = BoxText(in); break;
            case 4: which = in.ConsumeIntegralInRange(1, kMaxOrder); break;
            case 5: which = in.ConsumeIntegralInRange(0, 3); break;
            case 6: which = in.ConsumeBool() ? 1 : 0; break;
            case 7: which = in.ConsumeIntegralInRange(0, 4); break;
            case 9: which = in.ConsumeIntegralInRange(0, 5); text = BoxText(in); break;
            case 10: case 11: which = in.ConsumeIntegralInRange(0, 4); text = BoxText(in); break;
            case 14: which = in.ConsumeIntegralInRange(0, 4); break;
            case 15: case 16: which = in.ConsumeIntegralInRange(0, 14); break;
            default: break;
        }
        g_trail += "  edit " + std::to_string(kind) + " choice " + std::to_string(which) +
                   " text \"" + text + "\"\n";
        switch (kind) {
            case 0: session.EditText(Box::Fc, text); break;
            case 1: session.EditText(Box::Fs, text); break;
            case 2: session.EditText(Box::ChebydB, text); break;
            case 3: session.EditOrderText(text); break;
            case 4: session.PickOrder(std::to_string(which)); break;
            case 5: session.ChoosePreset(kPresetNames[static_cast<std::size_t>(which)]); break;
            case 6: session.SelectPassType(which != 0); break;
            case 7: session.ClickStageButton(which); break;
            case 8: session.SetAutoRecalc(!session.AutoRecalc()); break;
            // tbd0..tbd2, tbc0..tbc2
            case 9: session.EditText(static_cast<Box>(static_cast<int>(Box::d0) + which), text); break;
            // tbb0..tbb2, tba1, tba2
            case 10: session.EditText(static_cast<Box>(static_cast<int>(Box::b0) + which), text); break;
            // tbk, tbbk1, tbbk2, tbak1, tbak2
            case 11: session.EditText(static_cast<Box>(static_cast<int>(Box::k) + which), text); break;
            case 12: session.ReCalc(); break;
            case 13: session.ClearDigital(); break;
            case 14: session.ChooseView(static_cast<View>(which)); break;
            default:
                if (which < static_cast<int>(kSteps.size()))
                    session.Navigate(kSteps[static_cast<std::size_t>(which)]);
                else
                    session.Redraw();  // a click on the amplitude plot
                break;
        }
        driven.CheckRecord();
    }
    return 0;
}
