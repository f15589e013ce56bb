#include "session/design_session.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "analysis/group_delay_scale.h"
#include "analysis/navigation.h"
#include "core/bands.h"
#include "core/bilinear.h"
#include "core/design_check.h"
#include "core/factored.h"
#include "core/presets.h"
#include "core/prototypes.h"
#include "listing/coefficient_listing.h"
#include "text/frequency_text.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

constexpr std::array<Box, 5> kFactoredBoxes = {Box::k, Box::bk1, Box::bk2, Box::ak1, Box::ak2};

// A surface that draws nowhere: the redraw still computes what it records in the state
// (group delay extremes and scale) and the listing.
class NoSurface final : public PlotSurface {
public:
    void Clear() override {}
    void Line(float, float, float, float, Rgb) override {}
    void LineTo(float, float, Rgb) override {}
    void SetPoint(float, float, Rgb) override {}
    void SetPoint(float, float) override {}
    void SetPenWidth(int) override {}
};

// Why a frequency box refuses a text that is no frequency, not above 0, or gives no finite
// design.
std::string FrequencyHint(std::string_view box) {
    return std::string(box) +
           ": a frequency above 0 in Hz, with k or M and Hz if wanted (48000, 48k, 2.4 kHz)";
}

}  // namespace

std::string AnalogFrameCaption(int stage) {
    return "Analog Coefficients Stage " + std::to_string(stage) + " ";
}

std::string DigitalFrameCaption(int stage) {
    return "Digital Coefficients Stage " + std::to_string(stage) + " ";
}

struct DesignSession::Headless {
    explicit Headless(DesignSession& session) : view(session) {
        // The window's initial vertical scales: +20 dB down to -100 dB, +-182 degrees, and a
        // group delay scale that the first redraw replaces.
        freq.SetScaleTop(1);
        freq.SetScaleHeight(-6);
        phase.SetScaleTop(182);
        phase.SetScaleHeight(-364);
        delay.SetScaleTop(1);
        delay.SetScaleHeight(-1);
    }
    HeadlessView view;
    NoSurface freq;
    NoSurface phase;
    NoSurface delay;
};

DesignSession::DesignSession(RedrawFunction redraw)
    : redraw_(redraw), headless_(std::make_unique<Headless>(*this)) {
    for (std::size_t i = 0; i < kBoxCount; ++i) texts_[i] = kStartTexts[i];
    observer_ = &headless_->view;
    surfaces_.emplace(PlotSurfaces{headless_->freq, headless_->phase, headless_->delay});
}

DesignSession::~DesignSession() {
    for (DesignListener* listener : std::vector<DesignListener*>(listeners_))
        listener->SessionClosing();
}

void DesignSession::Attach(DesignObserver& view, const PlotSurfaces& surfaces) {
    observer_ = &view;
    surfaces_.emplace(surfaces);
}

void DesignSession::AddListener(DesignListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void DesignSession::RemoveListener(DesignListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

double DesignSession::Value(Box box) const {
    // The frequency boxes take units and SI multipliers and refuse any other trailing text
    // (read as 0, which they refuse); every other box reads the leading number.
    if (box == Box::Fc || box == Box::Fs) return TextToFrequency(Text(box)).value_or(0);
    return TextToNum(Text(box));
}

void DesignSession::WriteBox(Box box, const std::string& text) {
    texts_[static_cast<std::size_t>(box)] = text;
    observer_->WriteBox(box, text);
}

// ---------------------------------------------------------------------------------------
// Start-up

void DesignSession::Load() {
    FormLoadDefaults(s_);
    // Held while the boxes are read: the sample frequency step starts no transformation.
    s_.CalculationRun = true;
    orderText_ = std::to_string(s_.Order);
    observer_->OrderTextWritten(orderText_);
    TakeSampleFrequency();
    s_.CalculationRun = false;
}

void DesignSession::Activate() { Redesign(); }

// ---------------------------------------------------------------------------------------
// Named steps

// Reads the sample frequency box: a value above 0 that designs is taken. The prewarp factor
// follows the Fc in force either way, so the transformation always prewarps at it.
bool DesignSession::TakeSampleFrequency() {
    const double v = Value(Box::Fs);
    // A sample frequency that puts the corner at or above Fs/2 has no digital design: the
    // prewarp maps the corner beyond the unit circle's half.
    const bool belowNyquist = !(v > 0) || s_.Fc < v / 2;
    const bool accepted = v > 0 && belowNyquist && DesignsAreFinite(s_.Fc, v, s_.ChebydB);
    if (accepted) s_.Fs = v;
    Accept(Box::Fs, accepted);
    if (!accepted)
        observer_->BoxHint(Box::Fs, belowNyquist ? FrequencyHint("Fs")
                                                 : "Fs must be above 2 Fc = " +
                                                       FormatEng(2 * s_.Fc) + "Hz");
    s_.g = PrewarpFactor(s_.Fc, s_.Fs);
    observer_->PrewarpShown(NumToText(s_.g));
    return accepted;
}

// The analog stages for the preset, shown; transformed when auto-recalc is on; the digital
// stages shown; a new group delay scale guess; everything redrawn. The caller holds the flag.
void DesignSession::DesignAndShow() {
    ReturnToMainPath();
    DesignPrototype(s_, lowPass_);
    ShowAnalogCoefficients();
    if (autoRecalc_) Transform();
    ShowDigitalCoefficients();
    s_.NextGDGuess = true;
    MarkAnalogModified(false);
    Redraw();
}

void DesignSession::Redesign() {
    s_.CalculationRun = true;
    DesignAndShow();
    s_.CalculationRun = false;
}

void DesignSession::Transform() {
    BilinearTransform(s_);
    MarkDigitalModified(false);
}

// Writing a cell's box stores TextToNum of its text back into the cell (the echo), so the
// shown stage keeps fifteen significant digits.
void DesignSession::ShowAnalogCoefficients() {
    const int n = s_.Stage;
    WriteBox(Box::d0, NumToText(s_.d(n, 0)));
    WriteBox(Box::d1, NumToText(s_.d(n, 1)));
    WriteBox(Box::d2, NumToText(s_.d(n, 2)));
    WriteBox(Box::c0, NumToText(s_.c(n, 0)));
    WriteBox(Box::c1, NumToText(s_.c(n, 1)));
    WriteBox(Box::c2, NumToText(s_.c(n, 2)));
}

void DesignSession::ShowDigitalCoefficients() {
    const int n = s_.Stage;
    WriteBox(Box::b0, NumToText(s_.b(n, 0)));
    WriteBox(Box::b1, NumToText(s_.b(n, 1)));
    WriteBox(Box::b2, NumToText(s_.b(n, 2)));
    WriteBox(Box::a1, NumToText(s_.a(n, 1)));
    WriteBox(Box::a2, NumToText(s_.a(n, 2)));
    ShowFactoredCoefficients();
}

void DesignSession::ShowFactoredCoefficients() {
    const std::optional<FactoredStage> f = FactoredOf(s_, s_.Stage);
    if (f) {
        WriteBox(Box::k, NumToText(f->k));
        WriteBox(Box::bk1, NumToText(f->bk1));
        WriteBox(Box::bk2, NumToText(f->bk2));
        WriteBox(Box::ak1, NumToText(f->ak1));
        WriteBox(Box::ak2, NumToText(f->ak2));
    }
    // Refused: the boxes keep their old texts, which no longer show this stage (b0 = 0).
    for (Box box : kFactoredBoxes) Accept(box, f.has_value());
}

void DesignSession::ApplyFactoredCoefficients() {
    const int n = s_.Stage;
    const FactoredStage f{Value(Box::k), Value(Box::bk1), Value(Box::bk2), Value(Box::ak1),
                          Value(Box::ak2)};
    if (!ApplyFactored(s_, n, f)) {
        // k times a ratio overflows: the tables keep the stage, and the factored boxes are
        // refused because they do not show it.
        if (s_.Fc > 0 && s_.Fs > 0)
            for (Box box : kFactoredBoxes) Accept(box, false);
        return;
    }
    WriteBox(Box::b0, NumToText(s_.b(n, 0)));
    WriteBox(Box::b1, NumToText(s_.b(n, 1)));
    WriteBox(Box::b2, NumToText(s_.b(n, 2)));
    WriteBox(Box::a1, NumToText(s_.a(n, 1)));
    WriteBox(Box::a2, NumToText(s_.a(n, 2)));
    for (Box box : kFactoredBoxes) Accept(box, true);
}

void DesignSession::MarkPresetButtons() {
    std::array<bool, 4> bold{};
    // A band design's Filter names its family, which no preset button designs.
    for (std::size_t i = 0; i < kPresetNames.size(); ++i)
        bold[i] = !s_.band && s_.Filter == kPresetNames[i];
    observer_->PresetsMarked(bold);
}

void DesignSession::MarkAnalogModified(bool shown) {
    analogModified_ = shown;
    observer_->AnalogModifiedShown(shown);
}

void DesignSession::MarkDigitalModified(bool shown) {
    digitalModified_ = shown;
    observer_->DigitalModifiedShown(shown);
}

void DesignSession::ResetRippleToThree() {
    observer_->Warned(kRippleNeedsOrderTwo, "Fehler");
    WriteBox(Box::ChebydB, "3");  // runs the ripple rule again, which takes 3
}

void DesignSession::Redraw() {
    RedrawResult r = redraw_(s_, *surfaces_, Marks());
    listing_ = r.listing;
    surfaces_->freq.SetPenWidth(1);
    observer_->Redrawn(r);
    // A copy: a listener may add or remove listeners while it is told.
    for (DesignListener* listener : std::vector<DesignListener*>(listeners_)) listener->Redrawn();
}

// ---------------------------------------------------------------------------------------
// The boxes

void DesignSession::EditText(Box box, std::string text) {
    texts_[static_cast<std::size_t>(box)] = std::move(text);
    if (restoring_) return;  // the restored record is already in force, bit for bit
    switch (box) {
        case Box::Fc: CornerEdited(); break;
        case Box::Fs: SampleFrequencyEdited(); break;
        case Box::ChebydB: RippleEdited(); break;
        // Only d0 keeps the preset: it scales the numerator and leaves the prototype's shape.
        case Box::d0: AnalogCellEdited(s_.d(s_.Stage, 0), box, true); break;
        case Box::d1: AnalogCellEdited(s_.d(s_.Stage, 1), box, false); break;
        case Box::d2: AnalogCellEdited(s_.d(s_.Stage, 2), box, false); break;
        case Box::c0: AnalogCellEdited(s_.c(s_.Stage, 0), box, false); break;
        case Box::c1: AnalogCellEdited(s_.c(s_.Stage, 1), box, false); break;
        case Box::c2: AnalogCellEdited(s_.c(s_.Stage, 2), box, false); break;
        case Box::b0: DigitalCellEdited(s_.b(s_.Stage, 0), box); break;
        case Box::b1: DigitalCellEdited(s_.b(s_.Stage, 1), box); break;
        case Box::b2: DigitalCellEdited(s_.b(s_.Stage, 2), box); break;
        case Box::a1: DigitalCellEdited(s_.a(s_.Stage, 1), box); break;
        case Box::a2: DigitalCellEdited(s_.a(s_.Stage, 2), box); break;
        case Box::k: GainEdited(); break;
        case Box::bk1:
        case Box::bk2:
        case Box::ak1:
        case Box::ak2: FactoredEdited(); break;
    }
}

void DesignSession::CornerEdited() {
    const double v = Value(Box::Fc);
    // Refused like any text that is not above 0: a corner at or above Fs/2, which the prewarp
    // cannot map, and a corner whose design would not be finite.
    const bool belowNyquist = !(v > 0) || !(s_.Fs > 0) || v < s_.Fs / 2;
    if (!(v > 0 && belowNyquist && DesignsAreFinite(v, s_.Fs, s_.ChebydB))) {
        Accept(Box::Fc, false);
        observer_->BoxHint(Box::Fc, belowNyquist ? FrequencyHint("Fc")
                                                 : "Fc must be below Fs/2 = " +
                                                       FormatEng(s_.Fs / 2) + "Hz");
        return;
    }
    s_.Fc = v;
    Accept(Box::Fc, true);
    if (s_.CalculationRun) return;
    // One recalculation from here to the end: re-centring the axis, the new prewarp factor and
    // the design all run under it, and only the design's redraw draws.
    s_.CalculationRun = true;
    CenterOnFc(s_);
    TakeSampleFrequency();
    if (analogModified_) KeepAnalogStages();
    else DesignAndShow();
    s_.CalculationRun = false;
}

// Analog stages edited by hand are the user's work, which no preset would design again (a
// hand-edited prototype has none: every stage would become pass-through). A new corner keeps
// them and, with auto-recalc on, transforms them prewarped at it, as Re-Calc would; the
// analog mark stays. A tolerance scheme no longer holds for the new prewarp.
void DesignSession::KeepAnalogStages() {
    s_.scheme.reset();
    if (autoRecalc_) Transform();
    ShowDigitalCoefficients();
    s_.NextGDGuess = true;
    Redraw();
}

void DesignSession::SampleFrequencyEdited() {
    const double before = s_.Fs;
    if (!BandSampleFrequencyEdited()) {
        if (TakeSampleFrequency() && !s_.CalculationRun) {
            s_.CalculationRun = true;
            Transform();
            ShowDigitalCoefficients();
            Redraw();
        }
        // The flag falls here in every case: also after a refused text, and also when the
        // test above found a recalculation holding it.
        s_.CalculationRun = false;
    }
    // A tolerance scheme is met at its own sample frequency: at another the design no longer
    // answers to it, and no header or mask claims it.
    if (s_.Fs != before) s_.scheme.reset();
}

void DesignSession::RippleEdited() {
    const double v = Value(Box::ChebydB);
    if (!(v > 0)) {
        Accept(Box::ChebydB, false);
        return;
    }
    // A ripple above 3 dB has a Chebyshev design only at order 2. The order box's text
    // decides, and so does the order in force, which typing into the box does not change.
    if (RippleRefusesOrder(v, TextToNum(orderText_)) || RippleRefusesOrder(v, s_.Order)) {
        ResetRippleToThree();
        return;
    }
    if (!DesignsAreFinite(s_.Fc, s_.Fs, v)) {
        Accept(Box::ChebydB, false);
        return;
    }
    s_.ChebydB = v;
    Accept(Box::ChebydB, true);
    // Another preset only keeps the ripple for when Chebyshev is chosen again. A Chebycheff
    // band design shown would no longer be the design of the ripple in force: the main path
    // takes over, as it does when its own preset is Chebycheff.
    if (s_.Filter == kPresetChebyshev || (s_.band && mainPreset_ == kPresetChebyshev))
        Redesign();
}

// The cell takes the text before the flag is tested: that is how a box written by the
// session echoes into the tables while a recalculation runs.
void DesignSession::AnalogCellEdited(double& cell, Box box, bool keepsPreset) {
    cell = Value(box);
    if (s_.CalculationRun) return;
    s_.CalculationRun = true;
    if (!keepsPreset) {
        s_.Filter.clear();
        MarkPresetButtons();
    }
    if (autoRecalc_) Transform();
    ShowDigitalCoefficients();
    MarkAnalogModified(true);
    Redraw();
    s_.CalculationRun = false;
}

void DesignSession::DigitalCellEdited(double& cell, Box box) {
    cell = Value(box);
    if (s_.CalculationRun) return;
    s_.CalculationRun = true;
    ShowFactoredCoefficients();
    MarkDigitalModified(true);
    Redraw();
    s_.CalculationRun = false;
}

void DesignSession::GainEdited() {
    if (Value(Box::k) == 0) {
        // A zero gain is b0 = 0: the text goes to b0 as it is, whose rule stores it, marks
        // the factored form unavailable and (outside a recalculation) redraws.
        WriteBox(Box::b0, Text(Box::k));
        Accept(Box::k, false);
        return;
    }
    Accept(Box::k, true);
    FactoredEdited();
}

void DesignSession::FactoredEdited() {
    if (s_.CalculationRun) return;
    s_.CalculationRun = true;
    ApplyFactoredCoefficients();
    MarkDigitalModified(true);
    Redraw();
    s_.CalculationRun = false;
}

// ---------------------------------------------------------------------------------------
// Buttons and choices

void DesignSession::ReCalc() {
    if (!s_.CalculationRun) {
        s_.CalculationRun = true;
        Transform();
        ShowDigitalCoefficients();
        Redraw();
    }
    // Re-Calc leaves the flag down in every case, also when it found it held and did nothing.
    s_.CalculationRun = false;
}

void DesignSession::ClearDigital() {
    if (!s_.CalculationRun) {
        s_.CalculationRun = true;
        for (int i = 1; i <= kStageCount; ++i) {
            for (int k = 0; k < 3; ++k) {
                s_.b(i, k) = k == 0 ? 1 : 0;
                s_.a(i, k) = k == 0 ? 1 : 0;
            }
        }
        ShowDigitalCoefficients();
        MarkDigitalModified(true);
        Redraw();
        s_.CalculationRun = false;
    }
    observer_->ReCalcFocused();
}

void DesignSession::ChoosePreset(std::string_view filter) {
    s_.band.reset();  // the main path, with this preset as its own
    s_.Filter = filter;
    MarkPresetButtons();
    Redesign();
}

void DesignSession::SelectPassType(bool lowPass) {
    if (lowPass == lowPass_) return;  // the selected option button takes no new selection
    lowPass_ = lowPass;
    Redesign();
}

void DesignSession::EditOrderText(std::string text) { orderText_ = std::move(text); }

void DesignSession::PickOrder(const std::string& entry) {
    orderText_ = entry;
    const double picked = TextToNum(entry);
    // The ripple in force counts too: a ripple text that was refused leaves the last accepted
    // ripple, which may be above 3 dB, in the design.
    const double ripple = std::max(Value(Box::ChebydB), s_.ChebydB);
    if (RippleRefusesOrder(ripple, picked)) {
        ResetRippleToThree();
        return;
    }
    if (!(picked >= 1 && picked <= kMaxOrder) || picked != std::floor(picked)) return;
    s_.Order = static_cast<int>(picked);
    // Downwards, so a selection above the new order walks down one button per pass, each
    // selection showing its stage.
    for (int i = 4; i >= 1; --i) {
        const bool used = i < s_.Order / 2.0;
        stageEnabled_[static_cast<std::size_t>(i)] = used;
        observer_->StageButtonEnabled(i, used);
        if (!used && selectedStage_ == i) observer_->SelectStageButton(i - 1);
    }
    Redesign();
}

void DesignSession::StageButtonSelected(int index) {
    if (restoring_) {
        selectedStage_ = index;  // Restore shows the stage itself
        return;
    }
    s_.CalculationRun = true;
    selectedStage_ = index;
    s_.Stage = static_cast<std::int16_t>(index + 1);
    observer_->StageShown(s_.Stage);
    const std::array<StageTable, 4> before = {s_.a, s_.b, s_.c, s_.d};
    ShowAnalogCoefficients();
    ShowDigitalCoefficients();
    // No redraw: the plots show the whole cascade. But the boxes' echo may have rounded the
    // shown cells in their last digit, and the listing prints fifteen digits of them.
    if (before != std::array<StageTable, 4>{s_.a, s_.b, s_.c, s_.d}) {
        listing_ = WriteCoefficientListing(s_, Marks());
        observer_->ListingChanged(listing_);
    }
    s_.CalculationRun = false;
    for (DesignListener* listener : std::vector<DesignListener*>(listeners_))
        listener->StageShown(s_.Stage);
}

void DesignSession::ClickStageButton(int index) {
    if (index < 0 || index >= kStageCount) return;
    if (!stageEnabled_[static_cast<std::size_t>(index)] || index == selectedStage_) return;
    observer_->SelectStageButton(index);
}

// ---------------------------------------------------------------------------------------
// Designs kept in files

void DesignSession::Restore(const DesignDocument& doc) {
    // While the boxes are written their change rules only store the texts: a rule would
    // redesign (the ripple with Chebycheff), transform, or round the shown stage to the
    // fifteen digits of its boxes, and the document's doubles must stay as they are.
    restoring_ = true;
    if (doc.state.band && !s_.band) mainPreset_ = s_.Filter;
    s_ = doc.state;
    s_.CalculationRun = false;
    lowPass_ = doc.marks.lowPass;
    autoRecalc_ = doc.autoRecalc;
    observer_->PassTypeShown(lowPass_);
    observer_->AutoRecalcShown(autoRecalc_);

    orderText_ = std::to_string(s_.Order);
    observer_->OrderTextWritten(orderText_);
    for (int i = 1; i < kStageCount; ++i) {
        const bool used = i < s_.Order / 2.0;
        stageEnabled_[static_cast<std::size_t>(i)] = used;
        observer_->StageButtonEnabled(i, used);
    }
    const int index = s_.Stage - 1;
    if (index != selectedStage_) observer_->SelectStageButton(index);
    selectedStage_ = index;
    observer_->StageShown(s_.Stage);

    WriteBox(Box::Fc, ShortestText(s_.Fc));
    WriteBox(Box::Fs, ShortestText(s_.Fs));
    WriteBox(Box::ChebydB, ShortestText(s_.ChebydB));
    for (Box box : {Box::Fc, Box::Fs, Box::ChebydB}) Accept(box, true);
    observer_->PrewarpShown(NumToText(s_.g));
    ShowAnalogCoefficients();
    ShowDigitalCoefficients();
    MarkPresetButtons();
    MarkAnalogModified(doc.marks.analogModified);
    MarkDigitalModified(doc.marks.digitalModified);
    restoring_ = false;

    ApplyAmplitudeScale(s_, surfaces_->freq);
    observer_->ViewChanged();
    Redraw();
}

DesignDocument DesignSession::Document() const {
    DesignDocument doc{s_, Marks(), autoRecalc_};
    doc.state.CalculationRun = false;
    return doc;
}

// ---------------------------------------------------------------------------------------
// Designs made beside the main window

bool DesignSession::TakeDesign(const DesignState& designed, bool lowPass) {
    const bool rippled = designed.Filter == kPresetChebyshev || designed.Filter == kFamilyElliptic;
    double ripple = rippled ? designed.ChebydB : s_.ChebydB;
    if (RippleRefusesOrder(ripple, designed.Order)) ripple = kChebyshevMaxRippleAnyOrder;
    if (s_.CalculationRun || designed.Fs != s_.Fs || designed.Order < 1 ||
        designed.Order > kMaxOrder || !(designed.Fc > 0) ||
        !DesignsAreFinite(designed.Fc, s_.Fs, ripple))
        return false;
    if (designed.band && !s_.band) mainPreset_ = s_.Filter;

    // The boxes' rules only store what is written here: the design is taken as it is, with
    // what it was made for (no tolerance scheme or attenuation of an earlier design stays).
    restoring_ = true;
    s_.AttendB = designed.AttendB;
    s_.scheme = designed.scheme;
    s_.ChebydB = ripple;
    WriteBox(Box::ChebydB, ShortestText(ripple));
    Accept(Box::ChebydB, true);
    restoring_ = false;
    if (designed.band || designed.scheme) {
        if (!designed.band && lowPass != lowPass_) {
            lowPass_ = lowPass;
            observer_->PassTypeShown(lowPass);
        }
        ShowWhole(designed);
        return true;
    }

    // Low- and high-pass: the steps of a typed corner, with the preset, order and pass type
    // set first, so that the main window's own path designs it.
    const bool newCorner = designed.Fc != s_.Fc;
    restoring_ = true;
    s_.band.reset();
    s_.Filter = designed.Filter;
    s_.Fc = designed.Fc;
    ShowOrder(designed.Order);
    WriteBox(Box::Fc, ShortestText(s_.Fc));
    Accept(Box::Fc, true);
    if (lowPass != lowPass_) {
        lowPass_ = lowPass;
        observer_->PassTypeShown(lowPass);
    }
    restoring_ = false;
    s_.CalculationRun = true;
    if (newCorner) CenterOnFc(s_);
    TakeSampleFrequency();
    MarkPresetButtons();
    DesignAndShow();
    s_.CalculationRun = false;
    return true;
}

// A band design leaves its family in Filter ("" for a notch); the main path designs with the
// preset it had before.
void DesignSession::ReturnToMainPath() {
    if (!s_.band) return;
    s_.band.reset();
    s_.Filter = mainPreset_;
    MarkPresetButtons();
}

// A band design not edited by hand keeps its corners at a new sample frequency: it is designed
// again there (the centre moves with Fs on the prewarped axis), where a transformation of its
// stages at the new Fs would move both corners. A sample frequency at which the band has no
// design (a corner at or above Fs/2) is refused like one that is not above 0. False where the
// rule of every other design applies.
bool DesignSession::BandSampleFrequencyEdited() {
    if (!s_.band || analogModified_ || s_.CalculationRun) return false;
    std::optional<BandRequest> request = BandRequestOf(s_);
    if (!request) return false;
    request->Fs = Value(Box::Fs);
    const std::optional<BandDesign> design = DesignBand(*request);
    if (!design || !DesignsAreFinite(design->state.Fc, request->Fs, s_.ChebydB)) {
        Accept(Box::Fs, false);
        observer_->BoxHint(Box::Fs, request->Fs > 0
                                        ? "Fs must put every corner of the band below Fs/2"
                                        : FrequencyHint("Fs"));
        return true;
    }
    s_.Fs = request->Fs;
    Accept(Box::Fs, true);
    ShowWhole(design->state);
    return true;
}

// The order box, the stage buttons the order uses and a used stage selected (the shown one
// where it is still used, else the highest used), without showing any boxes: the caller holds
// restoring_ so that the selection only stores.
void DesignSession::ShowOrder(int order) {
    s_.Order = order;
    orderText_ = std::to_string(order);
    observer_->OrderTextWritten(orderText_);
    for (int i = 1; i < kStageCount; ++i) {
        const bool used = i < order / 2.0;
        stageEnabled_[static_cast<std::size_t>(i)] = used;
        observer_->StageButtonEnabled(i, used);
    }
    const int index = std::min(selectedStage_, StagesInUse(order) - 1);
    if (index == selectedStage_) return;
    observer_->SelectStageButton(index);
    selectedStage_ = index;
    s_.Stage = static_cast<std::int16_t>(index + 1);
    observer_->StageShown(s_.Stage);
}

// A band's or a tolerance scheme's design: its tables, order, corner and band, shown as Restore
// shows a document's: the boxes' rules only store their texts, so no cell is rounded. The
// caller has taken its Fs and its pass type.
void DesignSession::ShowWhole(const DesignState& designed) {
    const bool newCentre = designed.Fc != s_.Fc;
    restoring_ = true;
    s_.Filter = designed.Filter;
    s_.band = designed.band;
    s_.Fc = designed.Fc;
    s_.g = PrewarpFactor(s_.Fc, s_.Fs);
    s_.a = designed.a;
    s_.b = designed.b;
    s_.c = designed.c;
    s_.d = designed.d;
    ShowOrder(designed.Order);
    WriteBox(Box::Fc, ShortestText(s_.Fc));
    Accept(Box::Fc, true);
    observer_->PrewarpShown(NumToText(s_.g));
    ShowAnalogCoefficients();
    ShowDigitalCoefficients();
    restoring_ = false;

    s_.CalculationRun = true;
    if (newCentre) CenterOnFc(s_);
    s_.NextGDGuess = true;
    MarkPresetButtons();
    MarkAnalogModified(false);
    MarkDigitalModified(false);
    Redraw();
    s_.CalculationRun = false;
}

// ---------------------------------------------------------------------------------------
// Views, navigation and the group delay scale

void DesignSession::ChooseView(View view) {
    SelectView(s_, view);
    observer_->ViewChanged();
    Redraw();
}

void DesignSession::AfterAmplitudeStep(bool stepped) {
    if (!stepped) return;
    ApplyAmplitudeScale(s_, surfaces_->freq);
    Redraw();
}

void DesignSession::Navigate(Step step) {
    switch (step) {
        case Step::FLeftDown: if (StepFLeftDown(s_)) Redraw(); break;
        case Step::FLeftUp: if (StepFLeftUp(s_)) Redraw(); break;
        case Step::FSpanDown: if (StepFSpanDown(s_)) Redraw(); break;
        case Step::FSpanUp: if (StepFSpanUp(s_)) Redraw(); break;
        case Step::FcCenter:
            CenterOnFc(s_);
            if (!s_.CalculationRun) Redraw();
            break;
        case Step::ATopUp: AfterAmplitudeStep(StepATopUp(s_)); break;
        case Step::ATopDown: AfterAmplitudeStep(StepATopDown(s_)); break;
        case Step::ASpanShorter: AfterAmplitudeStep(StepASpanShorter(s_)); break;
        case Step::ASpanTaller: AfterAmplitudeStep(StepASpanTaller(s_)); break;
        case Step::Amplitude120dB:
            PresetAmplitude120dB(s_);
            AfterAmplitudeStep(true);
            break;
        case Step::Amplitude15dB:
            PresetAmplitude15dB(s_);
            AfterAmplitudeStep(true);
            break;
        case Step::GDTopUp: if (StepGroupDelayScaleUp(s_)) Redraw(); break;
        case Step::GDTopDown: if (StepGroupDelayScaleDown(s_)) Redraw(); break;
        case Step::GDFit:
            // The fit needs the extremes of a fresh redraw in the view chosen again.
            RequestGroupDelayFit(s_);
            observer_->ViewChanged();
            Redraw();
            break;
    }
}

}  // namespace sonteva
