#include "ui/sonteva_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "analysis/display_mode.h"
#include "core/presets.h"
#include "ui/accessible_names.h"
#include "ui/block_diagram.h"
#include "ui/companion/companion_launcher.h"
#include "ui/control_factory.h"
#include "ui/design_files.h"
#include "ui/keyboard_menus.h"
#include "ui/listing_copy_menu.h"
#include "ui/plot_menu.h"
#include "ui/plot_readout_tips.h"
#include "ui/qt_plot_surface.h"
#include "ui/requirements/requirements_launcher.h"
#include "ui/save_picture.h"
#include "ui/text_colours.h"
#include "ui/undo_history.h"
#include "ui/widgets/backed_label.h"
#include "ui/widgets/number_shaping.h"
#include "ui/widgets/order_text_edit.h"
#include "ui/window_layout.h"

namespace sonteva {

namespace {

// No number text needs more characters than this (the longest the program writes has 22).
constexpr qsizetype kLongestNumberText = 64;

// Red marks a refused text (or one that no longer shows the tables); such a text keeps no
// undo history, and neither does an accepted text longer than any number needs: a paste whose
// copies in the history would otherwise pile up, one per paste.
// Black stands for the palette's own text colour, red for a red readable on the box's base.
void SetTextColour(QLineEdit* box, const QColor& colour) {
    if (colour == kRed || box->text().size() > kLongestNumberText) ForgetUndoHistory(*box);
    ShowTextRefused(box, colour == kRed);
}

void SetBold(QWidget* w, bool bold) {
    if (w == nullptr || w->font().bold() == bold) return;
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

void SetCaption(QLabel* label, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (label->text() == t) return;
    SetLabelText(*label, t);
    if (auto* backed = dynamic_cast<BackedLabel*>(label)) backed->FitToNeighbours();
}

}  // namespace

SontevaWindow::WarningFunction& SontevaWindow::ShowWarning() {
    static WarningFunction show = [](QWidget* parent, const QString& text, const QString& title) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box.exec();
    };
    return show;
}

SontevaWindow::SontevaWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(ToQString(layout::kWindowName));
    setWindowTitle(ToQString(layout::kWindowCaption));
    // Fixed single border: system menu and minimise, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(layout::ToPixels(layout::kClientWidth), layout::ToPixels(layout::kClientHeight));
    setFont(FontFor(layout::Font{}));
    LookUpControls();
    session_.Attach(*this, PlotSurfaces{*pbFrequResp_, *pbPhaseResp_, *pbGrpDelay_});
    ConnectHandlers();
    session_.Load();
    NameForScreenReaders();
}

SontevaWindow::~SontevaWindow() = default;

QWidget* SontevaWindow::Control(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void SontevaWindow::NameForScreenReaders() {
    NameControlsForScreenReaders([this](std::string_view name) { return Control(name); },
                                 State().Stage);
}

template <typename T>
T* SontevaWindow::Get(std::string_view name) const {
    return qobject_cast<T*>(Control(name));
}

void SontevaWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activated_) return;
    activated_ = true;
    if (const QScreen* screen = this->screen(); screen != nullptr && isWindow())
        move(screen->availableGeometry().center() - rect().center());
    pbBlkDiag_->ShowPicture(BlockDiagramPicture(devicePixelRatioF()));
    if (!restored_) {
        session_.Activate();
        lblTesk_->show();  // the brand, until the next redraw
    }
    files_->DesignStarted();
}

void SontevaWindow::Restore(const DesignDocument& doc) {
    restored_ = true;
    session_.Restore(doc);
}

void SontevaWindow::pbFrequResp_Click() { session_.Redraw(); }

// ---------------------------------------------------------------------------------------
// Lookup and wiring

void SontevaWindow::LookUpControls() {
    byName_ = CreateControls(*this);

    for (std::size_t i = 0; i < kBoxCount; ++i) boxes_[i] = Get<QLineEdit>(layout::kBoxNames[i]);
    cbOrder_ = Get<QComboBox>("cbOrder");
    orderText_ = static_cast<OrderTextEdit*>(cbOrder_->lineEdit());
    chkAutoCalc_ = Get<QCheckBox>("chkAutoCalc");
    stageGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < optStage_.size(); ++i) {
        optStage_[i] = Get<QRadioButton>(layout::kStageButtons[i]);
        stageGroup_->addButton(optStage_[i], static_cast<int>(i));
    }
    passGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < optLHPass_.size(); ++i) {
        optLHPass_[i] = Get<QRadioButton>(layout::kPassButtons[i]);
        passGroup_->addButton(optLHPass_[i], static_cast<int>(i));
    }
    for (std::size_t i = 0; i < presetButtons_.size(); ++i)
        presetButtons_[i] = Get<QPushButton>(layout::kPresetButtons[i]);
    cmdReCalc_ = Get<QPushButton>("cmdReCalc");
    lblAnalogModified_ = Get<QLabel>("lblAnalogModified");
    lblDigitalModified_ = Get<QLabel>("lblDigitalModified");
    lblTesk_ = Get<QLabel>("lblTesk");
    lblg_ = Get<QLabel>("lblg");
    lblFLeft_ = Get<QLabel>("lblFLeft");
    lblFRight_ = Get<QLabel>("lblFRight");
    lblATop_ = Get<QLabel>("lblATop");
    lblABottom_ = Get<QLabel>("lblABottom");
    for (int i : layout::kGroupDelayLabels)
        lblGD_[static_cast<std::size_t>(i)] =
            Get<QLabel>((QStringLiteral("lblGD") + QString::number(i)).toStdString());
    frmAnalog_ = Get<QGroupBox>("frmAnalogCoefficients");
    frmDigital_ = Get<QGroupBox>("frmDigitalCoefficients");
    pbFrequResp_ = Get<QtPlotSurface>("pbFrequResp");
    pbPhaseResp_ = Get<QtPlotSurface>("pbPhaseResp");
    pbGrpDelay_ = Get<QtPlotSurface>("pbGrpDelay");
    pbBlkDiag_ = Get<QtPlotSurface>("pbBlkDiag");
    tbCoeffTxt_ = Get<QPlainTextEdit>("tbCoeffTxt");
    NameScrollBarsForScreenReaders(*tbCoeffTxt_, QStringLiteral("the coefficient listing"));
    for (const layout::Subscript& s : layout::StageSubscripts())
        subscripts_.emplace_back(Get<QLabel>(s.control), ToQString(s.digit));

    // The initial vertical scales: +20 dB down to -100 dB, +-182 degrees, and a group delay
    // scale that the first redraw replaces.
    pbFrequResp_->SetScaleTop(1);
    pbFrequResp_->SetScaleHeight(-6);
    pbPhaseResp_->SetScaleTop(182);
    pbPhaseResp_->SetScaleHeight(-364);
    pbGrpDelay_->SetScaleTop(1);
    pbGrpDelay_->SetScaleHeight(-1);

    // Keyboard order; an option-button group takes one stop, at its selected button.
    const auto order = layout::TabOrder();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(Control(order[i]), Control(order[i + 1]));
    for (QButtonGroup* group : {stageGroup_, passGroup_})
        for (QAbstractButton* b : group->buttons())
            b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    boxes_[static_cast<std::size_t>(Box::Fc)]->setFocus();
}

void SontevaWindow::ConnectHandlers() {
    DesignSession& s = session_;
    for (std::size_t i = 0; i < kBoxCount; ++i) {
        const Box box = static_cast<Box>(i);
        connect(boxes_[i], &QLineEdit::textChanged, this,
                [&s, box](const QString& text) { s.EditText(box, text.toStdString()); });
    }
    const auto onClick = [this](std::string_view name, auto action) {
        connect(Get<QPushButton>(name), &QPushButton::clicked, this, action);
    };
    onClick("cmdReCalc", [&s] { s.ReCalc(); });
    onClick("cmdClearDigital", [&s] { s.ClearDigital(); });
    for (std::size_t i = 0; i < kPresetNames.size(); ++i)
        onClick(layout::kPresetButtons[i], [&s, i] { s.ChoosePreset(kPresetNames[i]); });
    for (const ViewButton& button : ViewButtons())
        onClick(button.control, [&s, view = button.view] { s.ChooseView(view); });
    for (const layout::StepButton& button : layout::StepButtons())
        onClick(button.control, [&s, step = button.step] { s.Navigate(step); });

    // Selecting an option button, by the user or by the program, runs the group's rule at
    // once; the button that became selected is the group's one tab stop.
    connect(stageGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        optStage_[static_cast<std::size_t>(id)]->setFocusPolicy(on ? Qt::StrongFocus
                                                                   : Qt::ClickFocus);
        if (on) session_.StageButtonSelected(id);
    });
    connect(passGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        optLHPass_[static_cast<std::size_t>(id)]->setFocusPolicy(on ? Qt::StrongFocus
                                                                    : Qt::ClickFocus);
        if (on) session_.SelectPassType(id == 0);
    });
    connect(chkAutoCalc_, &QCheckBox::toggled, this, [&s](bool on) { s.SetAutoRecalc(on); });
    // Typed text only counts for the ripple rule; only a pick from the list changes the order.
    // The combo box also reports the end of a typed edit that matches an entry as an
    // activation, which must change nothing.
    connect(orderText_, &QLineEdit::textChanged, this,
            [&s](const QString& text) { s.EditOrderText(text.toStdString()); });
    connect(cbOrder_, &QComboBox::activated, this, [this](int) {
        if (!orderText_->EndingTypedEdit()) session_.PickOrder(cbOrder_->currentText().toStdString());
    });
    connect(pbFrequResp_, &QtPlotSurface::clicked, this, &SontevaWindow::pbFrequResp_Click);

    auto* readouts = new PlotReadoutTips(State(), this);
    readouts->Watch(*pbFrequResp_, PlottedQuantity::Amplitude);
    readouts->Watch(*pbPhaseResp_, PlottedQuantity::Phase);
    readouts->Watch(*pbGrpDelay_, PlottedQuantity::GroupDelay);
    files_ = new DesignFiles(*this);
    new ListingCopyMenu(*tbCoeffTxt_, State(), [this] { return session_.Marks(); },
                        [files = files_](QMenu& menu) { files->AddEntries(menu); });
    plotMenu_ = new PlotMenu(*this);
    plotMenu_->AttachToPlots([this](std::string_view name) { return Control(name); });
    files_->AddEntries(plotMenu_->Menu());
    companion_ = new CompanionLauncher(*this, session_);
    companion_->SetSavePicture(
        [this](QWidget& view, const QString&) { SavePictureWithDialog(view, this); });
    plotMenu_->AddAction(companion_->Action());
    OpenMenusWithShiftF10(*this);
    requirements_ = new RequirementsLauncher(*this, session_);
    plotMenu_->AddAction(requirements_->Action());
}

// ---------------------------------------------------------------------------------------
// Reflection of what the session reports

void SontevaWindow::WriteBox(Box box, const std::string& text) {
    QLineEdit* b = boxes_[static_cast<std::size_t>(box)];
    const QString t = QString::fromStdString(text);
    if (b->text() == t) {
        emit b->textChanged(t);  // same text: the change rule still stores the echo
    } else {
        b->setText(t);
        // A frequency written by the program (a restored design, a band's centre) may be longer
        // than its box: it shows its leading digits, not its last ones. The session writes no
        // other box so long, and the ripple box while the user types into it.
        if (box == Box::Fc || box == Box::Fs) b->setCursorPosition(0);
    }
}

void SontevaWindow::SelectStageButton(int index) {
    optStage_[static_cast<std::size_t>(index)]->setChecked(true);  // runs its rule at once
}

void SontevaWindow::BoxAccepted(Box box, bool accepted) {
    QLineEdit* b = boxes_[static_cast<std::size_t>(box)];
    SetTextColour(b, accepted ? kBlack : kRed);
    if (accepted && !b->toolTip().isEmpty()) {
        b->setToolTip({});
        b->setAccessibleDescription({});
    }
}

void SontevaWindow::BoxHint(Box box, const std::string& hint) {
    QLineEdit* b = boxes_[static_cast<std::size_t>(box)];
    b->setToolTip(QString::fromStdString(hint));
    b->setAccessibleDescription(QString::fromStdString(hint));
}

void SontevaWindow::OrderTextWritten(const std::string& text) {
    const QString t = QString::fromStdString(text);
    cbOrder_->setCurrentIndex(cbOrder_->findText(t));
    cbOrder_->setEditText(t);
}

void SontevaWindow::PrewarpShown(const std::string& caption) {
    lblg_->setText(QString::fromStdString(caption));
}

void SontevaWindow::PresetsMarked(const std::array<bool, 4>& bold) {
    for (std::size_t i = 0; i < bold.size(); ++i) SetBold(presetButtons_[i], bold[i]);
}

void SontevaWindow::AnalogModifiedShown(bool shown) { lblAnalogModified_->setVisible(shown); }

void SontevaWindow::DigitalModifiedShown(bool shown) { lblDigitalModified_->setVisible(shown); }

void SontevaWindow::StageButtonEnabled(int index, bool enabled) {
    optStage_[static_cast<std::size_t>(index)]->setEnabled(enabled);
}

void SontevaWindow::StageShown(int stage) {
    frmDigital_->setTitle(QString::fromStdString(DigitalFrameCaption(stage)));
    frmAnalog_->setTitle(QString::fromStdString(AnalogFrameCaption(stage)));
    const QString n = QString::number(stage);
    for (const auto& [label, digit] : subscripts_) label->setText(digit + n);
    NameForScreenReaders();
}

void SontevaWindow::Redrawn(const RedrawResult& r) {
    if (r.frame) {
        SetCaption(lblFLeft_, r.frame->fLeft);
        SetCaption(lblFRight_, r.frame->fRight);
        SetCaption(lblATop_, r.frame->aTop);
        SetCaption(lblABottom_, r.frame->aBottom);
    }
    if (r.groupDelay)
        for (std::size_t i = 0; i < lblGD_.size(); ++i)
            if (lblGD_[i] != nullptr) SetCaption(lblGD_[i], r.groupDelay->gd[i]);
    SetListing();
    lblTesk_->hide();
}

void SontevaWindow::ListingChanged(const std::string&) { SetListing(); }

void SontevaWindow::SetListing() {
    listingShown_ = false;
    // Laying out the text box costs more than the rest of a redraw; while the listing view
    // is hidden nobody sees the box, so it takes the text when it is shown.
    if (!tbCoeffTxt_->isHidden()) ShowListing();
}

void SontevaWindow::ShowListing() {
    QString text = QString::fromStdString(session_.Listing());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    tbCoeffTxt_->setPlainText(text);
    listingShown_ = true;
}

void SontevaWindow::ViewChanged() {
    const DesignState& s = State();
    for (const ViewRule& rule : DisplayModeTable())
        if (QWidget* w = Control(rule.control)) w->setVisible(IsVisible(rule, s));
    for (const ViewButton& button : ViewButtons()) SetBold(Control(button.control), IsBold(button, s));
    if (!tbCoeffTxt_->isHidden() && !listingShown_) ShowListing();
    if (s.BD) pbBlkDiag_->ShowPicture(BlockDiagramPicture(devicePixelRatioF()));
}

void SontevaWindow::Warned(std::string_view text, std::string_view title) {
    ShowWarning()(this, ToQString(text), ToQString(title));
}

void SontevaWindow::ReCalcFocused() { cmdReCalc_->setFocus(); }

void SontevaWindow::PassTypeShown(bool lowPass) {
    optLHPass_[lowPass ? 0 : 1]->setChecked(true);  // the session takes it as no change
}

void SontevaWindow::AutoRecalcShown(bool on) { chkAutoCalc_->setChecked(on); }

}  // namespace sonteva
