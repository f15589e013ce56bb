/*
 * Builds a three-tab window over a design session and redraws its plots and figure labels when the
 * design changes. A session notification goes to Follow, which compares the session's current
 * values with the snapshot in drawn_ and calls Refresh on a difference; the Refresh methods read
 * the session state, run the companion calculations and hand the results to the plots and labels.
 * The window's own controls call the refresher of their page directly and leave drawn_ alone,
 * since the design has not changed. While hidden, the window just drops drawn_, and showEvent then
 * catches up. session_ turns null when the session closes, so code that reads the state tests it
 * first.
 */
#include "ui/companion/companion_window.h"
#include "ui/accessible_names.h"
#include "ui/keyboard_menus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

#include "ui/companion/noise_spectrum_plot.h"
#include "ui/companion/pole_zero_view.h"
#include "ui/companion/time_response_view.h"

namespace sonteva {

namespace {

// Puts line breaks between the lines but none after the last; an empty list gives an empty string.
QString Joined(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << QString::fromStdString(line);
    return out.join(QLatin1Char('\n'));
}

// A label of figures, read by a screen reader as what it shows: its title, then its lines
// (the name of a label stands in for its text, so the name carries both).
void ShowFigures(QLabel* label, const QString& title, const QString& text) {
    // The visible text keeps its blank lines and indents, while the spoken name drops them: title
    // "T" with the text "A\n\n B" is read as "T: A; B".
    label->setText(text);
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.trimmed();
    // With no lines left the name is the bare title, without a dangling colon. RefreshNoise relies
    // on this when it clears its figures.
    label->setAccessibleName(lines.isEmpty() ? title
                                             : title + QStringLiteral(": ") +
                                                   lines.join(QStringLiteral("; ")));
}

}  // namespace

CompanionWindow::CompanionWindow(DesignSession& session, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), session_(&session) {
    setObjectName(QStringLiteral("companionWindow"));
    setWindowTitle(QStringLiteral("Poles, zeros and time responses"));
    setAccessibleName(windowTitle());
    // The program ends with its main window, whatever this one does.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Made before the pages, because RefreshNoise asks tabs_ for the current page.
    tabs_ = new QTabWidget(this);
    tabs_->setAccessibleName(QStringLiteral("Companion views"));
    OpenMenusWithShiftF10(*this);
    tabs_->addTab(BuildPolesPage(), QStringLiteral("Poles and zeros"));
    tabs_->addTab(BuildResponsesPage(), QStringLiteral("Impulse and step response"));
    tabs_->addTab(BuildNoisePage(), QStringLiteral("Round-off noise"));
    // Connected after the pages are added, so the change of current tab that the first addTab
    // causes does not start a refresh. Later it is what fills the noise page, which Refresh passes
    // over while another tab is in front.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { RefreshNoise(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_);
    resize(860, 600);
    // Registered last, so a notification finds the widgets of the three pages already built.
    session_->AddListener(*this);
}

CompanionWindow::~CompanionWindow() {
    // SessionClosing has set session_ to null if the session went first; otherwise the session has
    // to forget this listener before the window is gone.
    if (session_ != nullptr) session_->RemoveListener(*this);
}

// Returns the page without a parent; addTab in the constructor takes ownership. The widgets kept
// in members are children of the page and die with it.
QWidget* CompanionWindow::BuildPolesPage() {
    auto* page = new QWidget;
    poleZero_ = new PoleZeroView(page);
    poleZero_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position in the view's own coordinates, but OpenMenu wants a global one.
    connect(poleZero_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { OpenMenu(*poleZero_, poleZero_->mapToGlobal(at)); });

    analog_ = new QCheckBox(QStringLiteral("Analog s-plane"), page);
    analog_->setAccessibleName(QStringLiteral("Show the analog s-plane"));
    analog_->setToolTip(QStringLiteral("The roots in s of the analog stages instead of the z plane"));
    fit_ = new QPushButton(QStringLiteral("Fit to view"), page);
    fit_->setAccessibleName(QStringLiteral("Fit all roots into the view"));
    unitCircle_ = new QPushButton(QStringLiteral("Unit circle"), page);
    unitCircle_->setAccessibleName(QStringLiteral("View the unit circle"));
    notes_ = new QLabel(page);
    notes_->setAccessibleName(QStringLiteral("Pole-zero notes"));
    notes_->setWordWrap(true);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* hint = new QLabel(QStringLiteral("× pole, ○ zero; a number beside a mark counts the "
                                           "roots there. Rest the mouse on a mark for its values."),
                            page);
    hint->setWordWrap(true);
    hint->setAccessibleName(QStringLiteral("How to read the plot"));
    connect(analog_, &QCheckBox::toggled, this, [this] { RefreshPoles(); });
    // The notes are fetched again whenever the view reports a change, so RefreshPoles does not set
    // them itself.
    connect(poleZero_, &PoleZeroView::viewChanged, this,
            [this] {
                ShowFigures(notes_, QStringLiteral("Pole-zero notes"),
                            poleZero_->Notes().join(QLatin1Char('\n')));
            });
    connect(fit_, &QPushButton::clicked, poleZero_, &PoleZeroView::FitToView);
    connect(unitCircle_, &QPushButton::clicked, poleZero_, &PoleZeroView::ShowUnitCircle);

    auto* side = new QVBoxLayout;
    side->addWidget(analog_);
    side->addWidget(fit_);
    side->addWidget(unitCircle_);
    side->addSpacing(8);
    side->addWidget(notes_);
    side->addWidget(hint);
    side->addStretch();
    auto* sideBox = new QWidget(page);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(190);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(poleZero_, 1);
    layout->addWidget(sideBox);
    return page;
}

// Both plots sit in one container, responses_, so that a saved picture holds the impulse and the
// step response together.
QWidget* CompanionWindow::BuildResponsesPage() {
    auto* page = new QWidget;
    responses_ = new QWidget(page);
    responses_->setObjectName(QStringLiteral("timeResponses"));
    responses_->setAccessibleName(QStringLiteral("Impulse and step response plots"));
    impulse_ = new TimeResponsePlot(QStringLiteral("Impulse response"), responses_);
    step_ = new TimeResponsePlot(QStringLiteral("Step response"), responses_);
    auto* plots = new QVBoxLayout(responses_);
    plots->setContentsMargins(0, 0, 0, 0);
    plots->addWidget(impulse_);
    plots->addWidget(step_);
    responses_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* w : {static_cast<QWidget*>(impulse_), static_cast<QWidget*>(step_)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position is mapped from the plot that was clicked, but the menu is opened for the
        // container that holds both.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](QPoint at) { OpenMenu(*responses_, w->mapToGlobal(at)); });
    }

    target_ = new QComboBox(page);
    NameComboForScreenReaders(*target_, QStringLiteral("Target arithmetic"));
    // "none" takes index 0, so a target's index in this box is one more than its index in
    // kTargetChoices. RefreshResponses undoes the shift.
    target_->addItem(QStringLiteral("none"));
    // The length is passed along because the text need not end in a null character.
    for (const companion::TargetChoice& c : companion::kTargetChoices)
        target_->addItem(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())));
    target_->setCurrentIndex(1);  // q15, whose rounding shows
    samples_ = new QSpinBox(page);
    samples_->setAccessibleName(QStringLiteral("Number of samples"));
    // The minimum, 0, is shown as "Auto"; RefreshResponses takes that value as a request to work
    // out the length itself.
    samples_->setRange(0, companion::kMaxResponseSamples);
    samples_->setSpecialValueText(QStringLiteral("Auto"));
    samples_->setToolTip(QStringLiteral("Auto: enough for the slowest pole to settle"));
    figures_ = new QLabel(page);
    figures_->setAccessibleName(QStringLiteral("Time response figures"));
    // Short lines of their own, not wrapped, in a box of fixed size: a label whose size may
    // change makes the window lay out again, at more cost than the whole redraw, every time
    // the figures change. Twelve lines hold the longest report.
    figures_->setFixedSize(214, figures_->fontMetrics().lineSpacing() * 12 + 4);
    figures_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Connected after the preset index and after samples_ and figures_ exist: an index change
    // arriving earlier would run RefreshResponses on null pointers.
    connect(target_, &QComboBox::currentIndexChanged, this, [this] { RefreshResponses(); });
    connect(samples_, &QSpinBox::valueChanged, this, [this] { RefreshResponses(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Target:"), target_);
    form->addRow(QStringLiteral("Samples:"), samples_);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addSpacing(8);
    side->addWidget(figures_);
    side->addStretch();
    auto* sideBox = new QWidget(page);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(230);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(responses_, 1);
    layout->addWidget(sideBox);
    return page;
}

QWidget* CompanionWindow::BuildNoisePage() {
    // Kept in a member, unlike the other two pages, because RefreshNoise compares it with the
    // current tab.
    noisePage_ = new QWidget;
    noisePlot_ = new NoiseSpectrumPlot(noisePage_);
    noisePlot_->setObjectName(QStringLiteral("noiseSpectrum"));
    noiseTarget_ = new QComboBox(noisePage_);
    NameComboForScreenReaders(*noiseTarget_, QStringLiteral("Target arithmetic of the noise spectrum"));
    // No "none" entry here, so the index of this box is directly the index in kTargetChoices.
    for (const companion::TargetChoice& c : companion::kTargetChoices)
        noiseTarget_->addItem(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())));
    noiseFigures_ = new QLabel(noisePage_);
    noiseFigures_->setAccessibleName(QStringLiteral("Round-off noise figures"));
    noiseFigures_->setFixedSize(214, noiseFigures_->fontMetrics().lineSpacing() * 9 + 4);
    noiseFigures_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    noiseFigures_->setWordWrap(true);
    noiseFigures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(noiseTarget_, &QComboBox::currentIndexChanged, this, [this] { RefreshNoise(); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Target:"), noiseTarget_);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addSpacing(8);
    side->addWidget(noiseFigures_);
    side->addStretch();
    auto* sideBox = new QWidget(noisePage_);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(230);
    auto* layout = new QHBoxLayout(noisePage_);
    layout->addWidget(noisePlot_, 1);
    layout->addWidget(sideBox);
    return noisePage_;
}

void CompanionWindow::RefreshNoise() {
    // Skipping the work behind another tab leaves nothing stale in sight: bringing the page to the
    // front calls this again through currentChanged.
    if (session_ == nullptr || tabs_->currentWidget() != noisePage_) return;
    // A combo box without a selection reports -1, which is taken as the first target instead of
    // indexing before the array.
    const companion::TargetChoice& choice =
        companion::kTargetChoices[static_cast<std::size_t>(std::max(0, noiseTarget_->currentIndex()))];
    const QString name = QString::fromUtf8(choice.name.data(), static_cast<qsizetype>(choice.name.size()));
    std::optional<companion::NoiseSpectrum> spectrum =
        companion::NoiseSpectrumOf(session_->State(), choice.format);
    // Without a spectrum the plot gets the reason as its message, and the figures are emptied so
    // that the SNRs of an earlier design do not stay beside it.
    if (!spectrum) {
        noisePlot_->SetSpectrum(std::nullopt, name,
                                QStringLiteral("No spectrum: a stage of the design is not stable, "
                                               "or a run is not finite."));
        ShowFigures(noiseFigures_, QStringLiteral("Round-off noise figures"), QString());
        return;
    }
    // Must come before SetSpectrum below, which moves the spectrum away. The SNRs are rounded to
    // one decimal, so 71.26 reads "71.3".
    ShowFigures(
        noiseFigures_, QStringLiteral("Round-off noise figures"),
        QStringLiteral("The %1 run minus the double run of the same stages on the target "
                       "check's first noise draw (8192 samples, peak 0.5), beside the predictor's "
                       "spectrum.\n\nSNR measured: %2 dB\nSNR predicted: %3 dB")
            .arg(name, QString::number(spectrum->measuredSnrDb, 'f', 1),
                 QString::number(spectrum->predictedSnrDb, 'f', 1)));
    noisePlot_->SetSpectrum(std::move(spectrum), name, QString());
}

// popup returns at once, so the menu lives on the heap and deletes itself on closing. The save
// action holds view by reference; view must therefore outlive the menu.
void CompanionWindow::OpenMenu(QWidget& view, QPoint globalPosition) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (&view == poleZero_) {
        menu->addAction(QStringLiteral("Fit to view"), poleZero_, &PoleZeroView::FitToView);
        QAction* circle =
            menu->addAction(QStringLiteral("Unit circle"), poleZero_, &PoleZeroView::ShowUnitCircle);
        // Follows the same rule as the button in RefreshPoles: the unit circle is offered in the z
        // plane alone.
        circle->setEnabled(!analog_->isChecked());
        menu->addSeparator();
    }
    const QString name = &view == poleZero_ ? QStringLiteral("poles-zeros")
                                            : QStringLiteral("time-responses");
    QAction* save = menu->addAction(QStringLiteral("Save picture\u2026"));
    // With no callback set the entry stays visible but greyed out. The callback is tested again
    // when triggered, as it may have been replaced while the menu was open.
    save->setEnabled(static_cast<bool>(savePicture_));
    connect(save, &QAction::triggered, this, [this, &view, name] {
        if (savePicture_) savePicture_(view, name);
    });
    menu->popup(globalPosition);
}

// Copies the values whose change calls for a redraw; a change in another field of the state goes
// unnoticed by Follow. The order must match the members of Inputs: the four tables share a type,
// as do Fs and Fc, so a swap would still compile.
CompanionWindow::Inputs CompanionWindow::InputsOf(const DesignState& s) const {
    return {s.a, s.b, s.c, s.d, s.Fs, s.Fc, s.Order, s.Stage};
}

void CompanionWindow::Follow() {
    if (session_ == nullptr) return;
    if (!isVisible()) {
        drawn_.reset();  // behind: the next show reads the design
        return;
    }
    // A notification that leaves these values as they were costs one comparison, while moving from
    // stage 2 to stage 3 redraws. A NaN in Fs or Fc never equals itself, so it redraws each time.
    if (drawn_ && *drawn_ == InputsOf(session_->State())) return;
    Refresh();
}

// drawn_ is empty before the first refresh and after a notification that came while hidden. Hiding
// and showing again with no news in between redraws nothing.
void CompanionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!drawn_) Refresh();
}

// Works on a hidden window too, and then the next show finds drawn_ set and does not repeat it.
// drawn_ is recorded even if the noise page was skipped, since the tab change covers that page.
void CompanionWindow::Refresh() {
    if (session_ == nullptr) return;
    RefreshPoles();
    RefreshResponses();
    RefreshNoise();
    drawn_ = InputsOf(session_->State());
}

void CompanionWindow::RefreshPoles() {
    if (session_ == nullptr) return;
    const DesignState& s = session_->State();
    const bool analog = analog_->isChecked();
    // Set on each refresh, so the button follows the plane that is drawn.
    unitCircle_->setEnabled(!analog);
    poleZero_->SetMap(companion::MapRoots(s, analog ? companion::Plane::S : companion::Plane::Z),
                      s.Stage, s.Fc);
}

void CompanionWindow::RefreshResponses() {
    if (session_ == nullptr) return;
    const DesignState& s = session_->State();
    const int index = target_->currentIndex();
    std::optional<ExportFormat> format;
    std::string_view targetName;
    // Index 1 picks kTargetChoices[0]. Index 0 ("none") and -1 (no selection) leave format and
    // targetName empty, so no target is asked for.
    if (index >= 1 && index <= static_cast<int>(std::size(companion::kTargetChoices))) {
        format = companion::kTargetChoices[index - 1].format;
        targetName = companion::kTargetChoices[index - 1].name;
    }
    const int wanted = samples_->value();
    // A count above 0 is used as it stands; 0 hands the choice to SettlingLength, so the automatic
    // length follows the design.
    const int n = wanted > 0 ? wanted : companion::SettlingLength(s);
    // Stored in the member, where Responses() exposes it until the next refresh; r below refers to
    // that member and is no copy.
    responsesData_ = companion::RunResponses(s, format, n);
    const companion::TimeResponses& r = responsesData_;
    const std::optional<double> dc = companion::DcGain(s);
    // A step that grows has no overshoot or settling to speak of.
    const companion::StepFigures figures =
        r.step.growsFrom ? companion::StepFigures{} : companion::MeasureStep(r.step.samples, dc);

    const QString name = QString::fromUtf8(targetName.data(), static_cast<qsizetype>(targetName.size()));
    // A fresh set of curves is filled on each refresh and then handed to the plot, so the set
    // given last time is not altered here.
    auto impulse = std::make_shared<TimeResponsePlot::Curves>();
    impulse->exact = r.impulse.samples;
    impulse->target = r.targetImpulse.samples;
    impulse->targetName = name;
    impulse->samples = r.samples;
    impulse->growsFrom = r.impulse.growsFrom;
    auto step = std::make_shared<TimeResponsePlot::Curves>();
    step->exact = r.step.samples;
    step->target = r.targetStep.samples;
    step->targetName = name;
    step->samples = r.samples;
    step->growsFrom = r.step.growsFrom;
    // The DC gain serves as the level of the step plot and is left out for a growing step. The
    // impulse plot is given no level.
    if (!r.step.growsFrom) step->level = dc;
    impulse_->SetCurves(std::move(impulse));
    step_->SetCurves(std::move(step));
    std::vector<std::string> lines = companion::FigureLines(r, dc, figures, s.Fs, targetName);
    // Marks a length that was worked out, not typed in. front() needs at least one line from
    // FigureLines.
    if (wanted == 0) lines.front() += " (auto)";
    ShowFigures(figures_, QStringLiteral("Time response figures"), Joined(lines));
}

}  // namespace sonteva
