#include "ui/listing_copy_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>

#include <utility>

#include "export/export.h"
#include "export/optimize.h"
#include "ui/accessible_names.h"
#include "ui/target_check_dialog.h"

namespace sonteva {

ListingCopyMenu::ListingCopyMenu(QPlainTextEdit& box, const DesignState& state,
                                 std::function<DesignMarks()> marks,
                                 std::function<void(QMenu&)> moreEntries)
    : QObject(&box),
      box_(box),
      state_(state),
      marks_(std::move(marks)),
      moreEntries_(std::move(moreEntries)) {
    box_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&box_, &QWidget::customContextMenuRequested, this, &ListingCopyMenu::Open);
}

void ListingCopyMenu::Open(QPoint viewportPosition) {
    QMenu* menu = box_.createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddCopyAs(*menu);
    if (moreEntries_) moreEntries_(*menu);
    NameMenuForScreenReaders(*menu, box_.accessibleName() + QStringLiteral(" menu"));
    // A scroll area reports the position in its viewport's coordinates.
    menu->popup(box_.viewport()->mapToGlobal(viewportPosition));
}

void ListingCopyMenu::AddCopyAs(QMenu& menu) const {
    menu.addSeparator();
    QMenu* copyAs = menu.addMenu(QStringLiteral("Copy as"));
    for (const ExportFormatInfo& info : kExportFormats) {
        const QString title =
            QString::fromUtf8(info.title.data(), static_cast<qsizetype>(info.title.size()));
        const ExportFormat format = info.format;
        connect(copyAs->addAction(title), &QAction::triggered, this, [this, format] {
            // The text is made when chosen, from the design as it is then.
            QGuiApplication::clipboard()->setText(
                QString::fromStdString(ExportText(format, state_, marks_())));
        });
    }
    // The rounded formats in their best arrangement on the target (--optimize).
    QMenu* optimized = menu.addMenu(QStringLiteral("Copy as, optimized"));
    for (const ExportFormatInfo& info : kExportFormats) {
        if (!IsRoundedFormat(info.format)) continue;
        const QString title =
            QString::fromUtf8(info.title.data(), static_cast<qsizetype>(info.title.size()));
        const ExportFormat format = info.format;
        connect(optimized->addAction(title), &QAction::triggered, this, [this, format] {
            QGuiApplication::clipboard()->setText(
                QString::fromStdString(OptimizedExportText(format, state_, marks_())));
        });
    }
    // Beside the texts: what their target's arithmetic makes of them.
    connect(menu.addAction(QStringLiteral("Target check\u2026")), &QAction::triggered, this,
            [this] { ShowTargetCheck(state_, box_.window()); });
}

}  // namespace sonteva
