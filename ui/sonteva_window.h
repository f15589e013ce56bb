// The one window SontevaN: builds its controls from the layout table, forwards every user
// event to the design session and shows what the session reports (box texts and their
// colours, marks, captions, plots, listing).
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/design_state.h"
#include "document/design_document.h"
#include "listing/coefficient_listing.h"
#include "session/design_session.h"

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

class DesignFiles;
class CompanionLauncher;
class OrderTextEdit;
class PlotMenu;
class QtPlotSurface;
class RequirementsLauncher;

class SontevaWindow : public QWidget, private DesignObserver {
    Q_OBJECT

public:
    explicit SontevaWindow(QWidget* parent = nullptr);
    ~SontevaWindow() override;

    // The window's one message: a modal warning with one OK button. Replaceable so that
    // tests and tools never block on a dialog.
    using WarningFunction =
        std::function<void(QWidget* parent, const QString& text, const QString& title)>;
    static WarningFunction& ShowWarning();

    // The design the window shows.
    const DesignSession& Session() const { return session_; }
    DesignSession& Session() { return session_; }
    const DesignState& State() const { return session_.State(); }

    // A control by its name ("tbFc", "optStage(2)", "lblIb(5)"), or nullptr.
    QWidget* Control(std::string_view name) const;

    // The coefficient listing of the last redraw, CR LF line ends.
    const std::string& Listing() const { return session_.Listing(); }

    // The full redraw (a click on the amplitude plot).
    void pbFrequResp_Click();

    // The right-click menu of the three plots; entries added to it show on every plot.
    PlotMenu& PlotContextMenu() const { return *plotMenu_; }

    // Shows a saved design as it is (DesignSession::Restore). Before the first show it takes
    // the place of the start-up design.
    void Restore(const DesignDocument& doc);
    // Open, Save, Save As, drops and the question before closing.
    DesignFiles& Files() const { return *files_; }

    // The companion window of poles, zeros and time responses, with the action that opens it
    // (for the plots' right-click menu).
    CompanionLauncher& Companion() const { return *companion_; }

    // The requirements window, which designs low-, high-, band-pass, band-stop and notch
    // filters from their requirements and hands them to this window's session, with the action
    // that opens it (for the plots' right-click menu).
    RequirementsLauncher& Requirements() const { return *requirements_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lookup and wiring.
    void LookUpControls();
    void ConnectHandlers();
    void NameForScreenReaders();  // names that follow the shown stage
    template <typename T>
    T* Get(std::string_view name) const;

    // What the session reports.
    void WriteBox(Box box, const std::string& text) override;
    void SelectStageButton(int index) override;
    void BoxAccepted(Box box, bool accepted) override;
    void BoxHint(Box box, const std::string& hint) override;
    void OrderTextWritten(const std::string& text) override;
    void PrewarpShown(const std::string& caption) override;
    void PresetsMarked(const std::array<bool, 4>& bold) override;
    void AnalogModifiedShown(bool shown) override;
    void DigitalModifiedShown(bool shown) override;
    void StageButtonEnabled(int index, bool enabled) override;
    void StageShown(int stage) override;
    void Redrawn(const RedrawResult& r) override;
    void ListingChanged(const std::string& listing) override;
    void ViewChanged() override;
    void Warned(std::string_view text, std::string_view title) override;
    void ReCalcFocused() override;
    void PassTypeShown(bool lowPass) override;
    void AutoRecalcShown(bool on) override;

    void SetListing();
    void ShowListing();

    DesignSession session_;
    bool listingShown_ = false;  // tbCoeffTxt holds the session's listing
    bool activated_ = false;
    bool restored_ = false;  // a saved design is shown: the first activation designs nothing
    DesignFiles* files_ = nullptr;

    std::unordered_map<std::string_view, QWidget*> byName_;
    std::vector<std::pair<QLabel*, QString>> subscripts_;  // label, digit before the stage

    std::array<QLineEdit*, kBoxCount> boxes_{};  // by Box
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
    PlotMenu* plotMenu_ = nullptr;
    CompanionLauncher* companion_ = nullptr;
    RequirementsLauncher* requirements_ = nullptr;
};

}  // namespace sonteva
