#include "ui/target_check_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "export/optimize.h"
#include "ui/text_colours.h"

namespace sonteva {

namespace {

QString Number(double v, int decimals) {
    if (std::isnan(v)) return QStringLiteral("n/a");
    if (std::isinf(v)) return QStringLiteral("unbounded");
    return QString::number(v, 'f', decimals);
}

QString Name(ExportFormat format) {
    const std::string_view name = ExportFormatInfoOf(format).name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QStringList TargetCheckDialog::Headings() {
    return {QStringLiteral("Format"),          QStringLiteral("SNR (dB)"),
            QStringLiteral("Overflows"),       QStringLiteral("Largest output"),
            QStringLiteral("Worst-case gain"), QStringLiteral("Residue (dBFS)"),
            QStringLiteral("Coefficients (dB)"), QStringLiteral("Stable"),
            QStringLiteral("Optimized SNR (dB)"), QStringLiteral("Optimized arrangement")};
}

TargetCheckDialog::TargetCheckDialog(const std::vector<TargetCheck>& checks, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("targetCheckDialog"));
    setWindowTitle(QStringLiteral("Target check"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Every rounded export run bit-true in its target's arithmetic against a "
                       "double run of the same stages (eight draws of noise of peak 0.5, full-scale "
                       "sines at the passband's peaks faded in and starting abruptly, a "
                       "full-scale step, the residue after a noise burst). The last columns: the "
                       "SNR of the same stages in their best order and scaling (\"Copy as, "
                       "optimized\"). The check runs the stages as designed: a WARNING's "
                       "--headroom is an option of the command-line designer (save the design, "
                       "then sonteva-design --design FILE --headroom peak --format FORMAT); "
                       "\"Copy as, optimized\" scales the stages here."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    table_ = new QTableWidget(static_cast<int>(checks.size()), Headings().size(), this);
    table_->setObjectName(QStringLiteral("targetCheckTable"));
    table_->setHorizontalHeaderLabels(Headings());
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab leaves the table for the warnings and the buttons; the arrows move between cells.
    table_->setTabKeyNavigation(false);
    QString html;
    // The red of the window's own refused texts, lifted until it reads on a dark palette;
    // the table and the warnings stand on the palette's base colour.
    const QColor warningColour = ReadableRed(palette().color(QPalette::Base));
    for (std::size_t r = 0; r < checks.size(); ++r) {
        const TargetCheck& c = checks[r];
        const QStringList cells = {Name(c.format),
                                   Number(c.snrDb, 1),
                                   QString::number(c.overflows),
                                   Number(c.peakOutput, 6),
                                   Number(c.worstCaseGain, 3),
                                   Number(c.residueDbfs, 1),
                                   Number(c.coefficientDeviationDb, 6),
                                   c.Stable() ? QStringLiteral("yes") : QStringLiteral("no"),
                                   c.bestSnrDb ? Number(*c.bestSnrDb, 1) : QStringLiteral("n/a"),
                                   QString::fromStdString(c.bestArrangement)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col > 0 && col + 1 < cells.size())
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!c.warnings.empty()) item->setForeground(warningColour);
            table_->setItem(static_cast<int>(r), col, item);
        }
        for (const std::string& w : c.warnings) {
            html += QStringLiteral("<p style=\"color:%1; margin:0\">%2: %3</p>")
                        .arg(warningColour.name(), Name(c.format),
                             QString::fromStdString(w).toHtmlEscaped());
        }
    }
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();
    layout->addWidget(table_);

    warnings_ = new QTextEdit(this);
    warnings_->setObjectName(QStringLiteral("targetCheckWarnings"));
    warnings_->setReadOnly(true);
    warnings_->setTabChangesFocus(true);
    warnings_->setHtml(html.isEmpty() ? QStringLiteral("<p>No WARNING: every criterion passes.</p>")
                                      : html);
    layout->addWidget(warnings_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("targetCheckCopy"));
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(PlainText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for every column, within the screen.
    int width = table_->horizontalHeader()->length() + table_->frameWidth() * 2 +
                layout->contentsMargins().left() + layout->contentsMargins().right() + 24;
    if (const QScreen* shown = screen()) width = std::min(width, shown->availableGeometry().width() - 40);
    resize(std::max(840, width), 480);
}

QString TargetCheckDialog::PlainText() const {
    QString text = Headings().join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < table_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table_->columnCount(); ++c) cells << table_->item(r, c)->text();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text + QLatin1Char('\n') + warnings_->toPlainText() + QLatin1Char('\n');
}

void ShowTargetCheck(const DesignState& s, QWidget* parent) {
    std::vector<TargetCheck> checks = CheckAllTargets(s, Headroom::None);
    // Beside each plain figure, what --optimize gives for the format.
    AddBestArrangements(checks, s, Headroom::None);
    auto* dialog = new TargetCheckDialog(checks, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

}  // namespace sonteva
