// The one window SontevaN: builds its controls from the layout table, owns the design state
// and holds the event handlers that keep tables, boxes, plots and listing consistent.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/design_state.h"
#include "listing/coefficient_listing.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sonteva {

class OrderTextEdit;
class QtPlotSurface;

class SontevaWindow : public QWidget {
    Q_OBJECT

public:
    explicit SontevaWindow(QWidget* parent = nullptr);
    ~SontevaWindow() override;

    // The window's one message: a modal warning with one OK button. Replaceable so that
    // tests and tools never block on a dialog.
    using WarningFunction =
        std::function<void(QWidget* parent, const QString& text, const QString& title)>;
    static WarningFunction& ShowWarning();

    // The design state the window owns.
    const DesignState& State() const { return s_; }

    // A control by its name ("tbFc", "optStage(2)", "lblIb(5)"), or nullptr.
    QWidget* Control(std::string_view name) const;

    // The coefficient listing of the last redraw, CR LF line ends.
    const std::string& Listing() const { return listing_; }

    // The full redraw (a click on the amplitude plot).
    void pbFrequResp_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The event handlers, named after the control and the event they answer.

    // Start-up (also run by the constructor and the first show).
    void Form_Load();
    void Form_Activate();

    // Edit coordination.
    void tbFc_Change();
    void tbFs_Change();
    void tbChebydB_Change();
    void tbd0_Change();
    void tbd1_Change();
    void tbd2_Change();
    void tbc0_Change();
    void tbc1_Change();
    void tbc2_Change();
    void tbb0_Change();
    void tbb1_Change();
    void tbb2_Change();
    void tba1_Change();
    void tba2_Change();
    void tbk_Change();
    void tbbk1_Change();
    void tbbk2_Change();
    void tbak1_Change();
    void tbak2_Change();
    void cmdReCalc_Click();
    void cmdClearDigital_Click();
    void cmdNone_Click();
    void cmdBessel_Click();
    void cmdButterw_Click();
    void cmdCheby_Click();
    void optLHPass_Click(int index);

    // Stage and order.
    void cbOrder_Click();
    void optStage_Click(int index);

    // Views.
    void cmdAmplResp_Click();
    void cmdPhaseResp_Click();
    void cmdGrpDelay_Click();
    void cmdBlkDiagram_Click();
    void cmdCoeffTxt_Click();
    void ApplyDisplayMode();

    // Navigation and the group delay scale.
    void cmdFLeftDn_Click();
    void cmdFLeftUp_Click();
    void cmdFSpanDn_Click();
    void cmdFSpanUp_Click();
    void cmdFcCenter_Click();
    void cmdATopUp_Click();
    void cmdATopDn_Click();
    void cmdASpanDn_Click();
    void cmdASpanUp_Click();
    void cmd120dB_Click();
    void cmd15dB_Click();
    void cmdGDTopUp_Click();
    void cmdGDTopDn_Click();
    void cmdGDFit_Click();

    // Finds the created controls by name, groups the option buttons, sets the keyboard
    // order and the initial plot scales.
    void LookUpControls();
    void ConnectHandlers();
    void NameForScreenReaders();  // names that follow the shown stage
    template <typename T>
    T* Get(std::string_view name) const;

    // The design steps the handlers share.
    void DesignAnalogPrototype();
    void RunBilinearTransform();
    void ShowAnalogCoefficients();
    void ShowDigitalCoefficients();
    void ShowFactoredCoefficients();
    void ApplyFactoredCoefficients();
    void MarkPresetButton();
    void SelectPreset(std::string_view filter);
    void ChooseView(int view);  // a View of analysis/display_mode.h
    void AfterAmplitudeStep(bool stepped);
    bool RippleRuleRefuses(double ripple, double order) const;
    void ResetRippleToThree();

    // A hand edit of a coefficient box: store first, then (unless a recalculation runs)
    // refresh what depends on it.
    void AnalogEdited(double& cell, QLineEdit* box, bool keepsPreset);
    void DigitalEdited(double& cell, QLineEdit* box);
    void FactoredEdited();

    // Writes a box from the program; the box's change handler runs inside the write, also
    // when the text is unchanged, so the echo into the table always happens.
    void WriteBox(QLineEdit* box, const std::string& text);
    ListingMarks Marks() const;  // what the listing reads from the window
    void SetListing(std::string listing);
    void ShowListing();

    DesignState s_;
    std::string listing_;
    bool listingShown_ = false;  // tbCoeffTxt holds listing_
    bool activated_ = false;

    std::unordered_map<std::string_view, QWidget*> byName_;
    // The subscript labels in the order a change of stage rewrites them, each with the digit
    // written before the stage number (empty for the plain stage index).
    std::vector<std::pair<QLabel*, QString>> subscripts_;

    std::array<QLineEdit*, 3> tbd_{};
    std::array<QLineEdit*, 3> tbc_{};
    std::array<QLineEdit*, 3> tbb_{};
    std::array<QLineEdit*, 3> tba_{};  // [0] unused: a0 has no box
    QLineEdit* tbFc_ = nullptr;
    QLineEdit* tbFs_ = nullptr;
    QLineEdit* tbChebydB_ = nullptr;
    QLineEdit* tbk_ = nullptr;
    QLineEdit* tbbk1_ = nullptr;
    QLineEdit* tbbk2_ = nullptr;
    QLineEdit* tbak1_ = nullptr;
    QLineEdit* tbak2_ = nullptr;
    QComboBox* cbOrder_ = nullptr;
    OrderTextEdit* orderText_ = nullptr;  // the order box's text part
    QCheckBox* chkAutoCalc_ = nullptr;
    std::array<QRadioButton*, 5> optStage_{};
    std::array<QRadioButton*, 2> optLHPass_{};
    QButtonGroup* stageGroup_ = nullptr;
    QButtonGroup* passGroup_ = nullptr;
    std::array<QPushButton*, 4> presetButtons_{};
    QPushButton* cmdReCalc_ = nullptr;
    QLabel* lblAnalogModified_ = nullptr;
    QLabel* lblDigitalModified_ = nullptr;
    QLabel* lblTesk_ = nullptr;
    QLabel* lblg_ = nullptr;
    QLabel* lblFLeft_ = nullptr;
    QLabel* lblFRight_ = nullptr;
    QLabel* lblATop_ = nullptr;
    QLabel* lblABottom_ = nullptr;
    std::array<QLabel*, 11> lblGD_{};  // by number; 2, 3, 7, 8 do not exist
    QGroupBox* frmAnalog_ = nullptr;
    QGroupBox* frmDigital_ = nullptr;
    QtPlotSurface* pbFrequResp_ = nullptr;
    QtPlotSurface* pbPhaseResp_ = nullptr;
    QtPlotSurface* pbGrpDelay_ = nullptr;
    QtPlotSurface* pbBlkDiag_ = nullptr;
    QPlainTextEdit* tbCoeffTxt_ = nullptr;
};

}  // namespace sonteva
