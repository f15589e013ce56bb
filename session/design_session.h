// One running design: the design state, the window's choices as plain data (pass type,
// auto-recalc, the two hand-edit marks, the texts of the boxes, the stage buttons) and the
// rule of every user action. The window, the fuzzer and the tests drive it alike; it tells an
// observer what changed, in the order a window shows it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/display_mode.h"
#include "analysis/plot_surface.h"
#include "analysis/plot_types.h"
#include "core/design_marks.h"
#include "core/design_state.h"
#include "document/design_document.h"
#include "redraw/redraw.h"

namespace sonteva {

// The text boxes whose change the session takes: the frequencies, the ripple, the analog and
// digital cells of the shown stage and its factored form.
enum class Box {
    Fc, Fs, ChebydB,
    d0, d1, d2, c0, c1, c2,
    b0, b1, b2, a1, a2,
    k, bk1, bk2, ak1, ak2,
};
inline constexpr std::size_t kBoxCount = 19;

// The texts the boxes hold before the first design, by Box: the start-up frequencies and
// ripple, a plain second-order stage in the analog boxes, nothing in the digital ones.
inline constexpr std::array<std::string_view, kBoxCount> kStartTexts = {
    "3500", "48000", "3",
    "1", "0", "0", "1", "1.065", "1.9305",
    "", "", "", "", "",
    " ", "", "", "", "",
};
constexpr std::string_view StartText(Box box) { return kStartTexts[static_cast<std::size_t>(box)]; }

// The navigation buttons and the steps of the group delay scale.
enum class Step {
    FLeftDown, FLeftUp, FSpanDown, FSpanUp, FcCenter,
    ATopUp, ATopDown, ASpanShorter, ASpanTaller, Amplitude120dB, Amplitude15dB,
    GDTopUp, GDTopDown, GDFit,
};

// The captions of the two coefficient frames for a shown stage (1..5).
std::string AnalogFrameCaption(int stage);
std::string DigitalFrameCaption(int stage);

// What a view of the session is told. The two writes are synchronous re-entries: a box that
// is written, and a stage button that becomes selected, run their own rule inside the write,
// exactly as a user's edit would (a QLineEdit does so by emitting textChanged from setText).
class DesignObserver {
public:
    virtual ~DesignObserver() = default;

    // The box now reads text. Before returning, the view hands the text back to
    // DesignSession::EditText, also when the box read that text already.
    virtual void WriteBox(Box box, const std::string& text) = 0;
    // Stage button index (0..4) is now the selected one. Before returning, the view calls
    // DesignSession::StageButtonSelected(index).
    virtual void SelectStageButton(int index) = 0;

    // The box's text is accepted (true) or refused / no longer showing the tables (false).
    virtual void BoxAccepted(Box, bool) {}
    // Why a frequency box refuses its text, in words for its tooltip, after BoxAccepted(false).
    virtual void BoxHint(Box, const std::string&) {}
    // The order box now reads text (start-up only).
    virtual void OrderTextWritten(const std::string&) {}
    // The prewarp factor's caption.
    virtual void PrewarpShown(const std::string&) {}
    // Which preset buttons are bold, in the order of kPresetNames.
    virtual void PresetsMarked(const std::array<bool, 4>&) {}
    virtual void AnalogModifiedShown(bool) {}
    virtual void DigitalModifiedShown(bool) {}
    virtual void StageButtonEnabled(int, bool) {}
    // A new stage (1..5) is shown: the captions of the frames and subscripts follow it.
    virtual void StageShown(int) {}
    // The plots were redrawn: frame and group delay captions, and the new listing.
    virtual void Redrawn(const RedrawResult&) {}
    // The listing changed without a redraw.
    virtual void ListingChanged(const std::string&) {}
    // Another view was chosen (the state's view flags tell which); a redraw follows.
    virtual void ViewChanged() {}
    // The one modal warning; the action continues once it returns.
    virtual void Warned(std::string_view, std::string_view) {}
    // The input focus goes to "Re-Calc".
    virtual void ReCalcFocused() {}
    // Low- or high-pass is now the selected option (a restored design). The view may select
    // the option button; the session takes that selection as no change.
    virtual void PassTypeShown(bool /*lowPass*/) {}
    // "Re-Calc Digital after Analog Changements" is now ticked or not (a restored design).
    virtual void AutoRecalcShown(bool) {}
};

// How a session redraws: FullRedraw, or RedrawWithoutCurves for a driver that shows no plots.
using RedrawFunction = RedrawResult (*)(DesignState&, const PlotSurfaces&, const ListingMarks&);

// A further view that only follows the design (a companion window): told after the session's
// own view, it reads the state and never writes to the session.
class DesignListener {
public:
    virtual ~DesignListener() = default;
    // The plots were redrawn: the tables, the order or Fs may have changed.
    virtual void Redrawn() {}
    // Another stage (1..5) is shown, its boxes written (their echo may have changed its cells).
    virtual void StageShown(int) {}
    // The session is being destroyed: the listener must not read it any more.
    virtual void SessionClosing() {}
};

class DesignSession {
public:
    // A session before start-up: its own boxes and plots without a window (see Attach), with
    // the full redraw (defined in the sonteva_session library, which brings the curves).
    DesignSession();
    // The same with another redraw; the rules alone (sonteva_session_rules) need no curves.
    explicit DesignSession(RedrawFunction redraw);
    ~DesignSession();
    DesignSession(const DesignSession&) = delete;
    DesignSession& operator=(const DesignSession&) = delete;

    // The view that reflects this session and the three plots it draws on; both must outlive
    // the session.
    void Attach(DesignObserver& view, const PlotSurfaces& surfaces);

    // Listeners that follow the design beside the view, told in the order they were added.
    // A listener must be removed before it is destroyed; one that outlives the session is told
    // SessionClosing first.
    void AddListener(DesignListener& listener);
    void RemoveListener(DesignListener& listener);

    const DesignState& State() const { return s_; }
    DesignMarks Marks() const { return DesignMarks{lowPass_, analogModified_, digitalModified_}; }
    bool AutoRecalc() const { return autoRecalc_; }
    const std::string& Text(Box box) const { return texts_[static_cast<std::size_t>(box)]; }
    const std::string& OrderText() const { return orderText_; }
    int SelectedStageButton() const { return selectedStage_; }
    bool StageButtonIsEnabled(int index) const { return stageEnabled_.at(static_cast<std::size_t>(index)); }
    // The coefficient listing of the last redraw (or change of stage), CR LF line ends.
    const std::string& Listing() const { return listing_; }

    // -- start-up ---------------------------------------------------------------------------
    // The defaults; designs and draws nothing.
    void Load();
    // The first activation: the design of the defaults, shown and drawn.
    void Activate();

    // -- the user's actions -----------------------------------------------------------------
    // A box's text changed (typed, pasted, or written by the session itself).
    void EditText(Box box, std::string text);
    // Typing into the order box only stores its text; the ripple rule reads it.
    void EditOrderText(std::string text);
    // An entry of the order list was picked.
    void PickOrder(const std::string& entry);
    // Stage button index (0..4) became selected.
    void StageButtonSelected(int index);
    // A user's click on a stage button: a disabled or already selected button does nothing.
    void ClickStageButton(int index);
    // Low- or high-pass chosen; choosing the one in force does nothing.
    void SelectPassType(bool lowPass);
    void SetAutoRecalc(bool on) { autoRecalc_ = on; }
    void ChoosePreset(std::string_view filter);  // one of kPresetNames
    void ReCalc();
    void ClearDigital();
    void ChooseView(View view);
    void Navigate(Step step);
    // The full redraw (a click on the amplitude plot).
    void Redraw();

    // -- designs kept in files ----------------------------------------------------------------
    // Takes a whole saved design as it is: the record, the marks and auto-recalc, with every
    // double kept bit for bit (nothing is redesigned or transformed, and the boxes' echo does
    // not round the shown stage). The view then shows what a window that held this design
    // shows: box texts and colours, marks, presets, order, stage buttons, shown stage, view,
    // and a full redraw. `doc` must be one the window can hold (DocumentProblem is empty).
    void Restore(const DesignDocument& doc);
    // The design as a document, as it would be saved now.
    DesignDocument Document() const;

    // -- designs made beside the main window (the requirements window) ----------------------
    // Shows a design made outside the main window's own controls as a preset's design is
    // shown: the Fc and ripple boxes, the order box (the digital order), the stage buttons the
    // order uses with a used stage selected, the boxes of that stage, both marks hidden, the
    // curves, the listing and the listeners follow, and hand edits work on it as on any design.
    // `designed` holds Filter, Order, Fc and ChebydB for the session's Fs.
    //
    // A band design (DesignBand's state, core/bands.h) is taken whole: its tables, Fc (the
    // centre), Order and band bit for bit, as the command-line designer takes it (the boxes'
    // echo does not round the shown stage). No preset button is bold while it is shown. The main
    // window's own preset is kept meanwhile: a preset, an order, Low/High-Pass, a typed Fc or a
    // ripple that redesigns returns to the main window's design path with it (a notch has no
    // family to design a low-pass from).
    // A low- or high-pass design (no band: DesignFilter's state) is designed again on the main
    // window's own path, with `lowPass`, from its Filter, Order, Fc and ChebydB, so that it is
    // exactly what the main window's controls design, the echo of the shown stage included.
    // One made from a tolerance scheme (state.scheme) is shown whole, as a band is, with
    // `lowPass`: designed again it would no longer be the design of its scheme.
    //
    // The ripple of a Chebycheff or elliptic design is taken; another family leaves the ripple in force,
    // unless the ripple rule refuses that at the new order (it then becomes 3 dB). The
    // frequency axis is centred on a new Fc. Returns false and changes nothing when the
    // design's Fs is not the session's, its order is not 1..10, or DesignsAreFinite refuses
    // its Fc, as the Fc box would.
    bool TakeDesign(const DesignState& designed, bool lowPass);

private:
    // The rules of the boxes.
    void CornerEdited();
    void SampleFrequencyEdited();
    void RippleEdited();
    void AnalogCellEdited(double& cell, Box box, bool keepsPreset);
    void DigitalCellEdited(double& cell, Box box);
    void GainEdited();
    void FactoredEdited();

    // Named steps of the maths and of what the view shows; none sets or clears the flag.
    bool TakeSampleFrequency();
    void DesignAndShow();
    void KeepAnalogStages();
    void Transform();
    void ShowAnalogCoefficients();
    void ShowDigitalCoefficients();
    void ShowFactoredCoefficients();
    void ApplyFactoredCoefficients();
    void MarkPresetButtons();
    void MarkAnalogModified(bool shown);
    void MarkDigitalModified(bool shown);
    void ResetRippleToThree();
    void AfterAmplitudeStep(bool stepped);
    void WriteBox(Box box, const std::string& text);
    void Accept(Box box, bool accepted) { observer_->BoxAccepted(box, accepted); }
    double Value(Box box) const;

    // DesignAndShow as an action of its own: set, design, clear.
    void Redesign();

    // Band and tolerance-scheme designs shown beside the main window's own path.
    void ReturnToMainPath();
    bool BandSampleFrequencyEdited();
    void ShowOrder(int order);
    void ShowWhole(const DesignState& designed);

    DesignState s_;
    bool lowPass_ = true;
    bool autoRecalc_ = true;
    bool analogModified_ = false;
    bool digitalModified_ = false;
    std::array<std::string, kBoxCount> texts_;
    std::string orderText_;
    int selectedStage_ = 0;
    std::array<bool, 5> stageEnabled_{true, true, false, false, false};
    std::string listing_;
    bool restoring_ = false;  // Restore is writing the boxes: their texts only are stored
    // The main window's own preset while a band design is shown (its Filter is the band's).
    std::string mainPreset_;
    RedrawFunction redraw_;

    struct Headless;  // boxes, buttons and plots of a session without a window
    std::unique_ptr<Headless> headless_;
    DesignObserver* observer_ = nullptr;
    std::vector<DesignListener*> listeners_;
    std::optional<PlotSurfaces> surfaces_;
};

// A view without widgets: its boxes and stage buttons take what the session writes and run
// their rules at once, as the window's do. Drivers without a window derive from it to watch.
class HeadlessView : public DesignObserver {
public:
    explicit HeadlessView(DesignSession& session) : session_(session) {}
    void WriteBox(Box box, const std::string& text) override { session_.EditText(box, text); }
    void SelectStageButton(int index) override { session_.StageButtonSelected(index); }

private:
    DesignSession& session_;
};

}  // namespace sonteva
