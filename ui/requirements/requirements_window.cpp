/*
 * Turns what the user types into a design and hands it to the session the main window works on. A
 * changed control leads to Apply, which reads the controls with Current, asks DesignOfRequirements
 * for a design or a refusal, and then either passes the state to TakeDesign or marks the boxes at
 * fault. In the other direction Follow writes the session's state into two labels and leaves the
 * input boxes alone. The flag filling_ keeps texts set by code from being taken for user input,
 * and shownKind_ with schemeEdges_ remembers each kind's tolerance edges while another kind is
 * shown. Build must run before Fill, and Fill before the window listens to the session.
 */
#include "ui/requirements/requirements_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <variant>

#include "export/export_common.h"
#include "ui/text_colours.h"
#include "ui/accessible_names.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Line breaks stand between lines only: no line is added at the end, which the fixed height of the
// report label would have to hold, and an empty list gives an empty text.
QString Joined(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << QString::fromStdString(line);
    return out.join(QLatin1Char('\n'));
}

// The longest read-out lines and reasons, for the fixed sizes of their labels: a label whose
// size follows its text would lay the window out again after every keystroke.
// head, hand edit, band, -3 dB points, a scheme's order and margins (four), five stages
constexpr int kReportLines = 13;
// The reason is word-wrapped, so a message wider than the label continues on the second line.
constexpr int kProblemLines = 2;
// Build measures this text in the window's font and gives both fixed labels that width plus 8
// pixels, so a longer read-out line needs a longer sample here.
const char* const kWidestLine =
    "-3 dB on the digital response: 19999.9999 Hz and 20000.0001 Hz (0.000166667 Hz apart)";

// The scheme edges (pass1, pass2, stop1, stop2) each kind starts from: the telephone band's
// edges for the low- and high-pass and the band-pass, a 50 Hz mains band-stop.
std::array<QString, 4> StartingEdges(FilterKind kind) {
    // The low- and high-pass have one edge of each sort, so their upper ones stay empty and their
    // rows hidden. The order of the edges sets the kind: a band-pass has its passband inside the
    // stop edges (200 < 300 < 3400 < 4000), a band-stop the reverse (40 < 49 < 51 < 60).
    switch (kind) {
        case FilterKind::LowPass: return {"3400", "", "4000", ""};
        case FilterKind::HighPass: return {"300", "", "200", ""};
        case FilterKind::BandPass: return {"300", "3400", "200", "4000"};
        case FilterKind::BandStop: return {"40", "60", "49", "51"};
        case FilterKind::Notch: break;
    }
    // Reached for a notch, which has no tolerance scheme: four empty texts.
    return {};
}

// The index into schemeEdges_ is the enumerator's own value, LowPass 0 to Notch 4, not the row in
// the combo box. A kind added to the enum needs a slot in that table too.
std::size_t KindIndex(FilterKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

// Starts from fixed example values, lays the shown design's own values over them where it was made
// from requirements, and fills the controls once. Nothing is applied meanwhile, so opening the
// window leaves the main window's design as it is.
RequirementsWindow::RequirementsWindow(DesignSession& session, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), session_(&session) {
    setObjectName(QStringLiteral("requirementsWindow"));
    setWindowTitle(QStringLiteral("Filter requirements"));
    setAccessibleName(windowTitle());
    // The program ends with its main window, whatever this one does.
    setAttribute(Qt::WA_QuitOnClose, false);
    Build();
    for (FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass, FilterKind::BandPass,
                            FilterKind::BandStop})
        schemeEdges_[KindIndex(kind)] = StartingEdges(kind);
    // The telephone speech band and a 50 Hz mains notch.
    Requirements start{.fc = ShortestText(session.State().Fc),
                       .f1 = "300",
                       .f2 = "3400",
                       .f0 = "50",
                       .q = "30",
                       .ripple = "1",
                       .attenuation = "60",
                       .minimumOrder = false,
                       .pass1 = {},
                       .pass2 = {},
                       .stop1 = {},
                       .stop2 = {}};
    // No value comes back for a design made from neither a band request nor a scheme; the window
    // then opens on the defaults of Requirements, a Butterworth band-pass of prototype order 2,
    // with the example texts.
    if (std::optional<Requirements> shown = RequirementsOf(session.State())) {
        // The shown design's values; the other kinds' boxes keep their starting texts.
        for (auto [text, fallback] : {std::pair{&shown->f1, &start.f1},
                                      {&shown->f2, &start.f2},
                                      {&shown->f0, &start.f0},
                                      {&shown->q, &start.q},
                                      {&shown->ripple, &start.ripple},
                                      {&shown->attenuation, &start.attenuation}})
            if (!text->empty()) *fallback = *text;
        // These have no empty state to test for, so the shown design's values are taken as they
        // are.
        start.kind = shown->kind;
        start.family = shown->family;
        start.order = shown->order;
        start.minimumOrder = shown->minimumOrder;
        // Only the shown kind's remembered edges are replaced; the others keep their examples for
        // when the user switches to them.
        if (shown->minimumOrder)
            schemeEdges_[KindIndex(shown->kind)] = {
                QString::fromStdString(shown->pass1), QString::fromStdString(shown->pass2),
                QString::fromStdString(shown->stop1), QString::fromStdString(shown->stop2)};
    }
    // A notch reads here with index 4, so the table needs a slot for it although the loop above
    // gives it no edges. Its edge boxes are hidden in any case.
    const std::array<QString, 4>& edges = schemeEdges_[KindIndex(start.kind)];
    start.pass1 = edges[0].toStdString();
    start.pass2 = edges[1].toStdString();
    start.stop1 = edges[2].toStdString();
    start.stop2 = edges[3].toStdString();
    Fill(start);
    // The size that shows every row of the kind shown, unscrolled.
    resize(findChild<QWidget*>(QStringLiteral("reqContent"))->sizeHint());
    // Comes last, so that the labels Follow writes to exist before the session can call it.
    session_->AddListener(*this);
}

// Unregisters so that the session keeps no reference to a destroyed window. A null session_ means
// there is none left to unregister from; Apply and Follow make the same test.
RequirementsWindow::~RequirementsWindow() {
    if (session_ != nullptr) session_->RemoveListener(*this);
}

// Creates the controls without values, lays them out and connects them. The content widget starts
// without a parent and gets its owner when the scroll area takes it. Object names matter: the
// constructor and FitRows find the content by "reqContent".
void RequirementsWindow::Build() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reqContent"));
    const auto box = [this, content](const char* name, const char* accessible,
                                     const char* description) {
        auto* b = new QLineEdit(content);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(QLatin1String(accessible));
        b->setAccessibleDescription(QLatin1String(description));
        // Wide enough for a centre written to all its digits.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("0000.00000000000")));
        // textChanged fires for setText as well as for typing, which is why code that writes to a
        // box must set filling_ first. Each keystroke is a full attempt at a design.
        connect(b, &QLineEdit::textChanged, this, [this] { Apply(); });
        return b;
    };
    // Adding the field to this row's layout makes the row its parent. ShowKind depends on that: it
    // hides a whole form row through the box's parentWidget().
    const auto withUnit = [content](QWidget* field, const char* unit) {
        auto* row = new QWidget(content);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(field, 1);
        auto* label = new QLabel(QLatin1String(unit), row);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("dB ")));
        h->addWidget(label);
        return row;
    };

    kind_ = new QComboBox(content);
    kind_->setObjectName(QStringLiteral("reqKind"));
    NameComboForScreenReaders(*kind_, QStringLiteral("Filter type"));
    // The items follow kFilterKinds entry by entry, because Current turns the selected index back
    // into a kind through the same table.
    for (const FilterKindName& k : kFilterKinds) kind_->addItem(FromView(k.name));
    family_ = new QComboBox(content);
    family_->setObjectName(QStringLiteral("reqFamily"));
    NameComboForScreenReaders(*family_, QStringLiteral("Prototype family"));
    // The shown text is itself the family's key: Current returns it as it stands and Fill selects
    // by it, so it must not be reworded here.
    for (std::string_view f : kRequirementFamilies) family_->addItem(FromView(f));
    order_ = new QSpinBox(content);
    order_->setObjectName(QStringLiteral("reqOrder"));
    // The range stays the same for each kind; ShowKind changes only the spoken description.
    // Whether an order suits a band is left to DesignOfRequirements.
    order_->setRange(1, kMaxOrder);
    minimumOrder_ = new QCheckBox(QStringLiteral("Minimum order"), content);
    minimumOrder_->setObjectName(QStringLiteral("reqMinimumOrder"));
    minimumOrder_->setAccessibleName(QStringLiteral("Minimum order for a tolerance scheme"));
    minimumOrder_->setAccessibleDescription(
        QStringLiteral("Finds the least order that meets passband and stopband edges and losses"));
    auto* orderRow = new QWidget(content);
    auto* orderLayout = new QHBoxLayout(orderRow);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    orderLayout->addWidget(order_);
    orderLayout->addSpacing(order_->fontMetrics().horizontalAdvance(QStringLiteral("00")));
    orderLayout->addWidget(minimumOrder_);
    orderLayout->addStretch();
    ripple_ = box("reqRipple", "Passband ripple in dB",
                  "Read for the Chebycheff and elliptic families; below 3 dB for a band");
    attenuation_ = box("reqAttenuation", "Stopband attenuation in dB",
                       "Read for the Chebycheff II and elliptic families");
    pass1_ = box("reqPass1", "Passband edge in Hz", "Where the passband loss may reach RP");
    pass2_ = box("reqPass2", "Upper passband edge in Hz", "The band's upper passband edge");
    stop1_ = box("reqStop1", "Stopband edge in Hz", "Where the stopband loss reaches AS");
    stop2_ = box("reqStop2", "Upper stopband edge in Hz", "The band's upper stopband edge");
    fc_ = box("reqFc", "Corner frequency Fc in Hz", "The -3 dB point of the low- or high-pass");
    f1_ = box("reqF1", "Lower corner frequency F1 in Hz", "The lower -3 dB point of the band");
    f2_ = box("reqF2", "Upper corner frequency F2 in Hz", "The upper -3 dB point of the band");
    f0_ = box("reqF0", "Notch frequency F0 in Hz", "The frequency the notch removes");
    q_ = box("reqQ", "Notch quality factor Q", "F0 over the notch's -3 dB width");
    fs_ = new QLabel(content);
    fs_->setObjectName(QStringLiteral("reqFs"));
    fs_->setAccessibleName(QStringLiteral("Sample frequency, the main window's"));
    fs_->setTextFormat(Qt::PlainText);

    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form_->addRow(QStringLiteral("Type:"), kind_);
    form_->addRow(QStringLiteral("Prototype:"), family_);
    // Captions kept as members are those ShowKind rewrites; the rows with a literal caption keep
    // theirs.
    orderCaption_ = new QLabel(content);
    form_->addRow(orderCaption_, orderRow);
    rippleCaption_ = new QLabel(content);
    form_->addRow(rippleCaption_, withUnit(ripple_, "dB"));
    attenuationCaption_ = new QLabel(content);
    form_->addRow(attenuationCaption_, withUnit(attenuation_, "dB"));
    form_->addRow(QStringLiteral("Corner Fc:"), withUnit(fc_, "Hz"));
    form_->addRow(QStringLiteral("Lower corner F1:"), withUnit(f1_, "Hz"));
    form_->addRow(QStringLiteral("Upper corner F2:"), withUnit(f2_, "Hz"));
    form_->addRow(QStringLiteral("Notch F0:"), withUnit(f0_, "Hz"));
    // The empty unit still takes the label's minimum width, so the Q box lines up with those that
    // have a unit.
    form_->addRow(QStringLiteral("Q:"), withUnit(q_, ""));
    pass1Caption_ = new QLabel(content);
    form_->addRow(pass1Caption_, withUnit(pass1_, "Hz"));
    form_->addRow(QStringLiteral("Upper passband edge:"), withUnit(pass2_, "Hz"));
    stop1Caption_ = new QLabel(content);
    form_->addRow(stop1Caption_, withUnit(stop1_, "Hz"));
    form_->addRow(QStringLiteral("Upper stopband edge:"), withUnit(stop2_, "Hz"));
    form_->addRow(QStringLiteral("Sample frequency:"), fs_);

    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(QLatin1String(kWidestLine)) + 8;
    problem_ = new QLabel(content);
    problem_->setObjectName(QStringLiteral("reqProblem"));
    problem_->setAccessibleName(QStringLiteral("Why the value is refused"));
    problem_->setWordWrap(true);
    problem_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setFixedSize(width, metrics.lineSpacing() * kProblemLines + 4);
    KeepCaptionRed(problem_);

    report_ = new QLabel(content);
    report_->setObjectName(QStringLiteral("reqReport"));
    report_->setAccessibleName(QStringLiteral("The design the main window shows"));
    report_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Plain labels: a selectable or framed one lays out and paints a text document, which
    // cost more than the main window's whole redraw at every keystroke.
    report_->setTextFormat(Qt::PlainText);
    report_->setFixedSize(width, metrics.lineSpacing() * kReportLines + 4);
    auto* shown = new QLabel(QStringLiteral("In the main window:"), content);
    shown->setObjectName(QStringLiteral("reqShown"));
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);

    auto* layout = new QVBoxLayout(content);
    layout->addLayout(form_);
    layout->addWidget(problem_);
    layout->addWidget(shown);
    layout->addWidget(report_);
    layout->addStretch();
    // On a screen smaller than the window its content scrolls; nothing is cut off or squeezed.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reqScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the window; scroll bars come only when the window is smaller than
    // the content's minimum.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Connected after the items were added, since the first addItem selects a row and would
    // signal. The order counts: the edges are swapped while shownKind_ still names the old kind,
    // and Apply runs last, on the new kind's texts.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        // Fill sets the edges and shownKind_ itself. Going on here would let SwapSchemeEdges reset
        // filling_ in the middle of Fill, and the texts set after it would be applied one by one.
        if (filling_) return;
        const FilterKind kind = Current().kind;
        SwapSchemeEdges(shownKind_, kind);
        shownKind_ = kind;
        ShowKind();
        FitRows();
        Apply();
    });
    connect(minimumOrder_, &QCheckBox::toggled, this, [this] {
        ShowKind();
        FitRows();
        Apply();
    });
    // A family only enables or disables controls and shows no new row, so the window need not be
    // fitted again.
    connect(family_, &QComboBox::currentIndexChanged, this, [this] {
        ShowKind();
        Apply();
    });
    connect(order_, &QSpinBox::valueChanged, this, [this] { Apply(); });
}

// Gives the line edit a refusal can mark, or null for the family and the order, which are not line
// edits of their own. ShowRefused leaves both out of its loop and reaches the order another way.
QLineEdit* RequirementsWindow::Box(RequirementField field) const {
    switch (field) {
        case RequirementField::Ripple: return ripple_;
        case RequirementField::Fc: return fc_;
        case RequirementField::F1: return f1_;
        case RequirementField::F2: return f2_;
        case RequirementField::F0: return f0_;
        case RequirementField::Q: return q_;
        case RequirementField::Attenuation: return attenuation_;
        case RequirementField::Pass1: return pass1_;
        case RequirementField::Pass2: return pass2_;
        case RequirementField::Stop1: return stop1_;
        case RequirementField::Stop2: return stop2_;
        case RequirementField::Family:
        case RequirementField::Order: break;
    }
    return nullptr;
}

// Takes a snapshot of the controls, hidden and disabled ones included, with texts unparsed. Which
// of them count is decided by ShowKind for display and DesignOfRequirements for the design.
Requirements RequirementsWindow::Current() const {
    Requirements r;
    // currentIndex() is -1 when nothing is selected; unclamped, the cast would make it a huge
    // index.
    r.kind = kFilterKinds[static_cast<std::size_t>(std::max(0, kind_->currentIndex()))].kind;
    r.family = family_->currentText().toStdString();
    r.order = order_->value();
    r.fc = fc_->text().toStdString();
    r.f1 = f1_->text().toStdString();
    r.f2 = f2_->text().toStdString();
    r.f0 = f0_->text().toStdString();
    r.q = q_->text().toStdString();
    r.ripple = ripple_->text().toStdString();
    r.attenuation = attenuation_->text().toStdString();
    r.minimumOrder = minimumOrder_->isChecked();
    r.pass1 = pass1_->text().toStdString();
    r.pass2 = pass2_->text().toStdString();
    r.stop1 = stop1_->text().toStdString();
    r.stop2 = stop2_->text().toStdString();
    return r;
}

// Writes a whole set of requirements without applying any of it. With filling_ set, Apply returns
// at once for each signal the setters send, so no half-filled mixture reaches the session.
void RequirementsWindow::Fill(const Requirements& r) {
    filling_ = true;
    for (std::size_t i = 0; i < kFilterKinds.size(); ++i)
        if (kFilterKinds[i].kind == r.kind) kind_->setCurrentIndex(static_cast<int>(i));
    // A text that matches no item leaves the selection as it was.
    family_->setCurrentText(QString::fromStdString(r.family));
    order_->setValue(r.order);
    fc_->setText(QString::fromStdString(r.fc));
    f1_->setText(QString::fromStdString(r.f1));
    f2_->setText(QString::fromStdString(r.f2));
    f0_->setText(QString::fromStdString(r.f0));
    q_->setText(QString::fromStdString(r.q));
    ripple_->setText(QString::fromStdString(r.ripple));
    attenuation_->setText(QString::fromStdString(r.attenuation));
    minimumOrder_->setChecked(r.minimumOrder);
    pass1_->setText(QString::fromStdString(r.pass1));
    pass2_->setText(QString::fromStdString(r.pass2));
    stop1_->setText(QString::fromStdString(r.stop1));
    stop2_->setText(QString::fromStdString(r.stop2));
    // The kind's handler returned early, so its bookkeeping is done here. ShowKind is called
    // outright for the same reason, and because an unchanged control sends no signal.
    shownKind_ = r.kind;
    ShowKind();
    filling_ = false;
}

// Grows the window to fit newly shown rows but does not shrink it when rows go, unless the screen
// is too small. For a hint of 600x700 and a window of 620x650 it wants 620x700; with 1366x728
// available and a frame of 16x39 the limit is 1350x689, so it becomes 620x689 and the content
// scrolls.
void RequirementsWindow::FitRows() {
    auto* content = findChild<QWidget*>(QStringLiteral("reqContent"));
    // Showing or hiding a row only marks the layout as out of date; without this the size hint
    // could still be that of the old rows.
    content->layout()->activate();
    QSize wanted = content->sizeHint().expandedTo(size());
    if (const QScreen* shown = screen()) {
        // The frame's own height and width besides the client area stay on the screen too.
        const QSize frame = frameGeometry().size() - geometry().size();
        wanted = wanted.boundedTo(shown->availableGeometry().size() - frame);
    }
    if (wanted != size()) resize(wanted);
}

// Puts the boxes' texts away under the old kind and brings out the new kind's. A low-pass edge
// changed from 3400 to 3000 gives way to 300, 3400, 200, 4000 for the band-pass, and 3000 is back
// on return to the low-pass.
void RequirementsWindow::SwapSchemeEdges(FilterKind from, FilterKind to) {
    if (from == to) return;
    QLineEdit* const boxes[] = {pass1_, pass2_, stop1_, stop2_};
    // Under a notch the hidden boxes still hold texts of no use to it, so there is nothing to
    // store.
    if (from != FilterKind::Notch)
        for (std::size_t i = 0; i < 4; ++i) schemeEdges_[KindIndex(from)][i] = boxes[i]->text();
    if (to == FilterKind::Notch) return;
    // Otherwise the first setText would apply one new edge together with three old ones.
    filling_ = true;
    for (std::size_t i = 0; i < 4; ++i) boxes[i]->setText(schemeEdges_[KindIndex(to)][i]);
    filling_ = false;
}

// Brings rows, captions and enabled states in line with the controls, without changing a value, so
// it may run at any time, also during Fill. A notch shows F0 and Q; a scheme its edges, two or
// four; otherwise a band shows F1 and F2, and a low- or high-pass Fc.
void RequirementsWindow::ShowKind() {
    const Requirements r = Current();
    const FilterKind kind = r.kind;
    const bool notch = kind == FilterKind::Notch;
    // IsBand counts the notch as a band, but its rows are its own, so it is taken out here. The Fc
    // row tests IsBand itself, as a notch has no Fc either.
    const bool band = IsBand(kind) && !notch;
    const bool scheme = AsksForScheme(r);
    form_->setRowVisible(fc_->parentWidget(), !IsBand(kind) && !scheme);
    form_->setRowVisible(f1_->parentWidget(), band && !scheme);
    form_->setRowVisible(f2_->parentWidget(), band && !scheme);
    form_->setRowVisible(f0_->parentWidget(), notch);
    form_->setRowVisible(q_->parentWidget(), notch);
    form_->setRowVisible(pass1_->parentWidget(), scheme);
    form_->setRowVisible(stop1_->parentWidget(), scheme);
    form_->setRowVisible(pass2_->parentWidget(), scheme && band);
    form_->setRowVisible(stop2_->parentWidget(), scheme && band);
    pass1Caption_->setText(band ? QStringLiteral("Lower passband edge:")
                                : QStringLiteral("Passband edge:"));
    stop1Caption_->setText(band ? QStringLiteral("Lower stopband edge:")
                                : QStringLiteral("Stopband edge:"));
    pass1_->setAccessibleName(band ? QStringLiteral("Lower passband edge in Hz")
                                   : QStringLiteral("Passband edge in Hz"));
    stop1_->setAccessibleName(band ? QStringLiteral("Lower stopband edge in Hz")
                                   : QStringLiteral("Stopband edge in Hz"));
    // A notch has no prototype: its family, order, losses and scheme are not read. A scheme
    // reads RP and AS for every family and finds the order itself.
    family_->setEnabled(!notch);
    // Disabling keeps the tick: AsksForScheme ignores it for a notch, and switching back to
    // another kind brings the scheme back.
    minimumOrder_->setEnabled(!notch);
    order_->setEnabled(!notch && !scheme);
    ripple_->setEnabled(!notch && (scheme || ReadsRipple(r.family)));
    attenuation_->setEnabled(!notch && (scheme || ReadsAttenuation(r.family)));
    rippleCaption_->setText(scheme ? QStringLiteral("Passband loss RP:") : QStringLiteral("Ripple:"));
    attenuationCaption_->setText(scheme ? QStringLiteral("Stopband loss AS:")
                                        : QStringLiteral("Attenuation:"));
    ripple_->setAccessibleName(scheme ? QStringLiteral("Largest passband loss RP in dB")
                                      : QStringLiteral("Passband ripple in dB"));
    attenuation_->setAccessibleName(scheme ? QStringLiteral("Smallest stopband loss AS in dB")
                                           : QStringLiteral("Stopband attenuation in dB"));
    orderCaption_->setText(band ? QStringLiteral("Prototype order:") : QStringLiteral("Order:"));
    order_->setAccessibleName(band ? QStringLiteral("Prototype order of the band")
                                   : QStringLiteral("Filter order"));
    order_->setAccessibleDescription(
        scheme ? QStringLiteral("The least order that meets the tolerance scheme")
        : band ? QStringLiteral("1 to 5; the digital filter has twice this order, in as many "
                                "stages")
               : QStringLiteral("1 to 10"));
}

// Runs the path from controls to main window. On a refusal by DesignOfRequirements it returns
// before TakeDesign, so the session keeps its last design while the user is still typing.
void RequirementsWindow::Apply() {
    if (filling_ || session_ == nullptr) return;
    const std::variant<RequirementsDesign, RequirementsProblem> outcome =
        DesignOfRequirements(Current(), session_->State().Fs);
    if (const auto* refused = std::get_if<RequirementsProblem>(&outcome)) {
        ShowRefused(refused->fields, refused->message);
        return;
    }
    const RequirementsDesign& design = std::get<RequirementsDesign>(outcome);
    if (AsksForScheme(Current())) {
        // The order found, in the box a given order would be typed into.
        filling_ = true;
        // A band's state carries the digital order 2N while the box shows the prototype's N: a
        // least order of 3 arrives as 6 and shows as 3. filling_ stops the box's valueChanged from
        // starting Apply again. The number stays when "Minimum order" is unticked and then serves
        // as the given order.
        order_->setValue(design.state.band ? design.state.Order / 2 : design.state.Order);
        filling_ = false;
    }
    if (!session_->TakeDesign(design.state, design.lowPass)) {
        // The main window refuses a centre it could not design every preset at.
        const Requirements r = Current();
        using F = RequirementField;
        // Here the notch counts as a band, unlike in ShowKind, so the choice below must test for
        // it before `band`. A band's centre follows from two boxes, hence both are marked.
        const bool band = IsBand(r.kind);
        const std::vector<F> fields = AsksForScheme(r) ? (band ? std::vector{F::Pass1, F::Pass2}
                                                               : std::vector{F::Pass1})
                                      : r.kind == FilterKind::Notch ? std::vector{F::F0}
                                      : band                        ? std::vector{F::F1, F::F2}
                                                                    : std::vector{F::Fc};
        ShowRefused(fields, "the main window has no finite design at Fc = " +
                                ShortestText(design.state.Fc) + " Hz");
        return;
    }
    // Success clears the marks and the reason left by an earlier refusal.
    ShowRefused({}, {});
}

// Sets the state of all boxes on each call, not just the refused ones, so a mark disappears as
// soon as its field is no longer in the list. An empty list with an empty message clears
// everything.
void RequirementsWindow::ShowRefused(const std::vector<RequirementField>& fields,
                                     const std::string& message) {
    const auto refused = [&fields](RequirementField f) {
        return std::find(fields.begin(), fields.end(), f) != fields.end();
    };
    for (RequirementField f :
         {RequirementField::Ripple, RequirementField::Attenuation, RequirementField::Fc,
          RequirementField::F1, RequirementField::F2, RequirementField::F0, RequirementField::Q,
          RequirementField::Pass1, RequirementField::Pass2, RequirementField::Stop1,
          RequirementField::Stop2})
        ShowTextRefused(Box(f), refused(f));
    // The order is typed into the spin box's inner line edit, which Qt creates as its child; that
    // is what takes the mark.
    if (auto* orderText = order_->findChild<QLineEdit*>())
        ShowTextRefused(orderText, refused(RequirementField::Order));
    const QString text = QString::fromStdString(message);
    // An unchanged reason is not set again, which spares the label work at each keystroke.
    if (problem_->text() != text) problem_->setText(text);
}

// Catches up on changes that came while the window was hidden. The base call comes first, and the
// widget already counts as visible here, so Follow does not put the work off again.
void RequirementsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (behind_) Follow();
}

// Writes the session's present state into the labels. It neither refills the boxes nor calls
// Apply, so a change made in the main window leaves the typed requirements standing and cannot
// start a loop of designs. While hidden it only notes in behind_ that it has work to do; several
// changes then cost one update.
void RequirementsWindow::Follow() {
    if (session_ == nullptr) return;
    if (!isVisible()) {
        behind_ = true;
        return;
    }
    behind_ = false;
    const DesignState& s = session_->State();
    const DesignMarks marks = session_->Marks();
    const QString fs =
        QString::fromStdString(ShortestText(s.Fs)) + QStringLiteral(" Hz, the main window's Fs");
    if (fs_->text() != fs) fs_->setText(fs);
    // A hand edit of either the analog or the digital side counts as edited in the report.
    const QString report =
        Joined(DesignReport(s, marks.lowPass, marks.analogModified || marks.digitalModified));
    if (report_->text() != report) report_->setText(report);
}

}  // namespace sonteva
