// Fuzzes the whole design path as a user reaches it: a session of edits (corner and sample
// frequency, ripple, preset, order, pass type, stage, hand-edited analog, digital and
// factored cells, views, navigation, group delay scale) taken through the same acceptance
// rules as the window's handlers, each followed by what the window runs after it: design,
// bilinear transformation, the echo of the shown cells through their boxes, the full redraw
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

#include "analysis/display_mode.h"
#include "analysis/group_delay_scale.h"
#include "analysis/navigation.h"
#include "core/bilinear.h"
#include "core/design_check.h"
#include "core/factored.h"
#include "core/presets.h"
#include "core/prototypes.h"
#include "redraw/redraw.h"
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

// The window as the handlers leave it: the record, the choices that live in controls, and
// the value of the boxes whose texts the handlers read again later.
class Session {
public:
    Session() : freq_("amplitude"), phase_("phase"), delay_("group delay") {
        FormLoadDefaults(s_);
        freq_.SetScaleTop(1);
        freq_.SetScaleHeight(-6);
        phase_.SetScaleTop(182);
        phase_.SetScaleHeight(-364);
        delay_.SetScaleTop(1);
        delay_.SetScaleHeight(-1);
        fsBox_ = s_.Fs;
        rippleBox_ = s_.ChebydB;
        orderBox_ = s_.Order;
        DesignAnalogPrototype();  // the first activation
    }

    const DesignState& State() const { return s_; }

    // -- the edits ------------------------------------------------------------------------

    void TypeFc(const std::string& text) {
        const double v = TextToNum(text);
        if (!(v > 0 && DesignsAreFinite(v, s_.Fs, s_.ChebydB))) return;  // red, Fc stays
        s_.Fc = v;
        s_.CalculationRun = true;
        CenterOnFc(s_);
        FsChanged();
        DesignAnalogPrototype();
        s_.CalculationRun = false;
    }

    void TypeFs(const std::string& text) {
        fsBox_ = TextToNum(text);
        FsChanged();
    }

    void TypeRipple(const std::string& text) {
        rippleBox_ = TextToNum(text);
        RippleChanged();
    }

    void TypeOrderText(const std::string& text) { orderBox_ = TextToNum(text); }

    void PickOrder(int picked) {
        orderBox_ = picked;
        const double ripple = std::max(rippleBox_, s_.ChebydB);
        if (RippleRefusesOrder(ripple, picked)) {
            ResetRippleToThree();
            return;
        }
        s_.Order = picked;
        // A selected stage above the new order walks down one button at a time.
        for (int i = 4; i >= 1; --i)
            if (!(i < s_.Order / 2.0) && s_.Stage == i + 1) SelectStage(i - 1);
        DesignAnalogPrototype();
    }

    void SelectPreset(std::string_view filter) {
        s_.Filter = filter;
        DesignAnalogPrototype();
    }

    void SelectPass(bool lowPass) {
        if (lowPass == lowPass_) return;  // the selected option button takes no new selection
        lowPass_ = lowPass;
        DesignAnalogPrototype();
    }

    void ClickStage(int index) {
        if (!(index < s_.Order / 2.0) && index != 0) return;  // disabled
        if (s_.Stage == index + 1) return;
        SelectStage(index);
    }

    void ToggleAutoCalc() { autoCalc_ = !autoCalc_; }

    // tbd0..tbc2: only d0 keeps the preset name.
    void TypeAnalogCell(bool numerator, int power, const std::string& text) {
        StageTable& t = numerator ? s_.d : s_.c;
        t(s_.Stage, power) = TextToNum(text);
        s_.CalculationRun = true;
        if (!(numerator && power == 0)) s_.Filter.clear();
        if (autoCalc_) RunBilinearTransform();
        ShowDigitalCoefficients();
        analogModified_ = true;
        Redraw();
        s_.CalculationRun = false;
    }

    // tbb0..tbb2, tba1, tba2.
    void TypeDigitalCell(bool numerator, int power, const std::string& text) {
        StageTable& t = numerator ? s_.b : s_.a;
        t(s_.Stage, power) = TextToNum(text);
        s_.CalculationRun = true;
        ShowFactoredCoefficients();
        digitalModified_ = true;
        Redraw();
        s_.CalculationRun = false;
    }

    // tbk, tbbk1, tbbk2, tbak1, tbak2.
    void TypeFactored(int which, const std::string& text) {
        const double v = TextToNum(text);
        if (which == 0 && v == 0) {
            // A zero gain is handed to b0 as it was typed.
            factoredBox_[0] = v;
            TypeDigitalCell(true, 0, text);
            return;
        }
        factoredBox_[static_cast<std::size_t>(which)] = v;
        s_.CalculationRun = true;
        const FactoredStage f{factoredBox_[0], factoredBox_[1], factoredBox_[2],
                              factoredBox_[3], factoredBox_[4]};
        if (ApplyFactored(s_, s_.Stage, f)) {
            for (int k = 0; k < 3; ++k) Echo(s_.b(s_.Stage, k));
            Echo(s_.a(s_.Stage, 1));
            Echo(s_.a(s_.Stage, 2));
        }
        digitalModified_ = true;
        Redraw();
        s_.CalculationRun = false;
    }

    void ReCalc() {
        s_.CalculationRun = true;
        RunBilinearTransform();
        ShowDigitalCoefficients();
        Redraw();
        s_.CalculationRun = false;
    }

    void ClearDigital() {
        s_.CalculationRun = true;
        for (int i = 1; i <= kStageCount; ++i)
            for (int k = 0; k < 3; ++k) s_.b(i, k) = s_.a(i, k) = k == 0 ? 1 : 0;
        ShowDigitalCoefficients();
        digitalModified_ = true;
        Redraw();
        s_.CalculationRun = false;
    }

    void ChooseView(View v) {
        SelectView(s_, v);
        Redraw();
    }

    void Navigate(int step) {
        switch (step) {
            case 0: if (StepFLeftUp(s_)) Redraw(); break;
            case 1: if (StepFLeftDown(s_)) Redraw(); break;
            case 2: if (StepFSpanUp(s_)) Redraw(); break;
            case 3: if (StepFSpanDown(s_)) Redraw(); break;
            case 4: CenterOnFc(s_); Redraw(); break;
            case 5: AmplitudeStep(StepATopUp(s_)); break;
            case 6: AmplitudeStep(StepATopDown(s_)); break;
            case 7: AmplitudeStep(StepASpanShorter(s_)); break;
            case 8: AmplitudeStep(StepASpanTaller(s_)); break;
            case 9: PresetAmplitude120dB(s_); AmplitudeStep(true); break;
            case 10: PresetAmplitude15dB(s_); AmplitudeStep(true); break;
            case 11: if (StepGroupDelayScaleUp(s_)) Redraw(); break;
            case 12: if (StepGroupDelayScaleDown(s_)) Redraw(); break;
            case 13: RequestGroupDelayFit(s_); Redraw(); break;
            default: Redraw(); break;  // a click on the amplitude plot
        }
    }

    // -- what must hold between two edits --------------------------------------------------

    void CheckRecord() const {
        if (s_.CalculationRun) Fail("CalculationRun left set");
        if (s_.Order < 1 || s_.Order > kMaxOrder) Fail("Order " + std::to_string(s_.Order));
        if (s_.Stage < 1 || s_.Stage > StagesInUse(s_.Order))
            Fail("Stage " + std::to_string(s_.Stage) + " of order " + std::to_string(s_.Order));
        for (const StageTable* t : {&s_.a, &s_.b, &s_.c, &s_.d})
            for (double v : t->cells)
                if (!std::isfinite(v)) Fail("a table holds a value that is not finite");
        for (int i = 1; i <= kStageCount; ++i)
            if (s_.a(i, 0) != 1) Fail("a0 of stage " + std::to_string(i) + " is not 1");
        if (!(s_.Fc > 0 && s_.Fs > 0 && s_.ChebydB > 0 && std::isfinite(s_.Fc) &&
              std::isfinite(s_.Fs) && std::isfinite(s_.ChebydB)))
            Fail("Fc, Fs or ripple out of range");
        if (!DesignsAreFinite(s_.Fc, s_.Fs, s_.ChebydB)) Fail("parameters in force not designable");
        if (s_.g != PrewarpFactor(s_.Fc, s_.Fs) || !std::isfinite(s_.g))
            Fail("g does not follow Fc and Fs");
        if (!(s_.FLeft > 0 && std::isfinite(s_.FLeft)) || s_.FScaleSpan < 1 || s_.FScaleSpan > 5)
            Fail("frequency axis out of range");
        if (!std::isfinite(s_.ATop) || !(s_.ASpan > 0 && std::isfinite(s_.ASpan)))
            Fail("amplitude axis out of range");
        if (!std::isfinite(GDFullScale(s_.GDScaleIdx)) || GDFullScale(s_.GDScaleIdx) <= 0)
            Fail("group delay full scale " + std::to_string(s_.GDScaleIdx));
        if (!std::isfinite(s_.GrpDelayMax) || !std::isfinite(s_.GrpDelayMin))
            Fail("group delay extremes not finite");
        const int views = int(s_.AR) + int(s_.PR) + int(s_.GD) + int(s_.BD) + int(s_.CT);
        if (views != 1) Fail("view flags set: " + std::to_string(views));
        CheckListing(WriteCoefficientListing(s_, Marks()));
    }

private:
    ListingMarks Marks() const { return ListingMarks{lowPass_, analogModified_, digitalModified_}; }

    // A box written by the program runs its handler at once, which stores what the box now
    // reads: the cell keeps its 15-digit text.
    static void Echo(double& cell) { cell = TextToNum(NumToText(cell)); }

    void ShowAnalogCoefficients() {
        for (int k = 0; k < 3; ++k) Echo(s_.d(s_.Stage, k));
        for (int k = 0; k < 3; ++k) Echo(s_.c(s_.Stage, k));
    }

    void ShowDigitalCoefficients() {
        for (int k = 0; k < 3; ++k) Echo(s_.b(s_.Stage, k));
        Echo(s_.a(s_.Stage, 1));
        Echo(s_.a(s_.Stage, 2));
        ShowFactoredCoefficients();
    }

    void ShowFactoredCoefficients() {
        const std::optional<FactoredStage> f = FactoredOf(s_, s_.Stage);
        if (!f) return;  // the boxes keep their texts, in red
        const std::array<double, 5> shown{f->k, f->bk1, f->bk2, f->ak1, f->ak2};
        for (std::size_t i = 0; i < shown.size(); ++i) factoredBox_[i] = TextToNum(NumToText(shown[i]));
    }

    void RunBilinearTransform() {
        BilinearTransform(s_);
        digitalModified_ = false;
    }

    void DesignAnalogPrototype() {
        s_.CalculationRun = true;
        DesignPrototype(s_, lowPass_);
        ShowAnalogCoefficients();
        if (autoCalc_) RunBilinearTransform();
        ShowDigitalCoefficients();
        s_.NextGDGuess = true;
        analogModified_ = false;
        Redraw();
        s_.CalculationRun = false;
    }

    void FsChanged() {
        const double v = fsBox_;
        if (v > 0 && DesignsAreFinite(s_.Fc, v, s_.ChebydB)) {
            s_.Fs = v;
            s_.g = PrewarpFactor(s_.Fc, s_.Fs);
            if (!s_.CalculationRun) {
                s_.CalculationRun = true;
                RunBilinearTransform();
                ShowDigitalCoefficients();
                Redraw();
            }
        } else {
            s_.g = PrewarpFactor(s_.Fc, s_.Fs);
        }
        s_.CalculationRun = false;
    }

    void ResetRippleToThree() {
        rippleBox_ = 3;
        RippleChanged();
    }

    void RippleChanged() {
        const double v = rippleBox_;
        if (!(v > 0)) return;
        if (RippleRefusesOrder(v, orderBox_) || RippleRefusesOrder(v, s_.Order)) {
            ResetRippleToThree();
            return;
        }
        if (!DesignsAreFinite(s_.Fc, s_.Fs, v)) return;
        s_.ChebydB = v;
        if (s_.Filter == kPresetChebyshev) DesignAnalogPrototype();
    }

    void SelectStage(int index) {
        s_.CalculationRun = true;
        s_.Stage = static_cast<std::int16_t>(index + 1);
        ShowAnalogCoefficients();
        ShowDigitalCoefficients();
        s_.CalculationRun = false;
    }

    void AmplitudeStep(bool stepped) {
        if (!stepped) return;
        ApplyAmplitudeScale(s_, freq_);
        Redraw();
    }

    void Redraw() {
        const RedrawResult r = FullRedraw(s_, PlotSurfaces{freq_, phase_, delay_}, Marks());
        freq_.SetPenWidth(1);
        if (!r.frame || !r.groupDelay) Fail("no frame drawn with Fs > 0");
        for (const std::string* label :
             {&r.frame->fLeft, &r.frame->fRight, &r.frame->aTop, &r.frame->aBottom})
            CheckLabel(*label);
        for (const std::string& label : r.groupDelay->gd) CheckLabel(label);
        CheckListing(r.listing);
    }

    static void CheckLabel(const std::string& text) {
        if (text.find("not finite") != std::string::npos || ShowsNonFiniteWord(text))
            Fail("label \"" + text + "\"");
    }

    // The listing: its lines in the expected number and order, every value a number, and
    // " not finite" only where the listing divides: a factored numerator b(k,p)/b(k,0) whose
    // gain is so small that the quotient overflows (the factored boxes of that stage are red).
    void CheckListing(const std::string& listing) const {
        if (ShowsNonFiniteWord(listing)) Fail("listing shows a platform word for a non-number");
        std::vector<std::string_view> lines;
        std::string_view rest = listing;
        for (std::size_t at; (at = rest.find("\r\n")) != std::string_view::npos;) {
            lines.push_back(rest.substr(0, at));
            rest.remove_prefix(at + 2);
        }
        const int n = StagesInUse(s_.Order);
        const std::size_t headed = 3 + 3 + std::size_t(analogModified_) + 12 * std::size_t(n) +
                                   2 * std::size_t(digitalModified_);
        bool anyZeroGain = false;
        for (int k = 1; k <= n; ++k) anyZeroGain = anyZeroGain || s_.b(k, 0) == 0;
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
            if (!quotientLine || FactoredOf(s_, stage).has_value())
                Fail("listing line \"" + std::string(lines[i]) + "\"");
        }
    }

    DesignState s_;
    CheckingSurface freq_;
    CheckingSurface phase_;
    CheckingSurface delay_;
    bool lowPass_ = true;
    bool autoCalc_ = true;
    bool analogModified_ = false;
    bool digitalModified_ = false;
    double fsBox_ = 0;
    double rippleBox_ = 0;
    double orderBox_ = 0;
    std::array<double, 5> factoredBox_{};
};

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

constexpr int kMaxEditsPerInput = 24;

}  // namespace
}  // namespace sonteva

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonteva;
    FuzzedDataProvider in(data, size);
    g_trail.clear();
    // Every session starts from the window as it first shows itself.
    static const Session kShown;
    Session session = kShown;
    session.CheckRecord();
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
            case 0: session.TypeFc(text); break;
            case 1: session.TypeFs(text); break;
            case 2: session.TypeRipple(text); break;
            case 3: session.TypeOrderText(text); break;
            case 4: session.PickOrder(which); break;
            case 5: session.SelectPreset(kPresetNames[static_cast<std::size_t>(which)]); break;
            case 6: session.SelectPass(which != 0); break;
            case 7: session.ClickStage(which); break;
            case 8: session.ToggleAutoCalc(); break;
            // tbd0..tbd2, tbc0..tbc2
            case 9: session.TypeAnalogCell(which < 3, which % 3, text); break;
            // tbb0..tbb2, tba1, tba2
            case 10: session.TypeDigitalCell(which < 3, which < 3 ? which : which - 2, text); break;
            case 11: session.TypeFactored(which, text); break;
            case 12: session.ReCalc(); break;
            case 13: session.ClearDigital(); break;
            case 14: session.ChooseView(static_cast<View>(which)); break;
            default: session.Navigate(which); break;
        }
        session.CheckRecord();
    }
    return 0;
}
