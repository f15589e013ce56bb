/*
 * Replaces the listing box's context menu with one built afresh for each right click. The
 * constructor routes the box's request to Open, which takes the standard menu, lets AddCopyAs
 * append the export entries and then calls moreEntries_ if it is set. An export text is made only
 * when its entry is triggered, from the shared state_ and whatever marks_ returns at that moment.
 */
#include "ui/listing_copy_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>

#include <string>
#include <utility>

#include "export/export.h"
#include "export/optimize.h"
#include "ui/accessible_names.h"
#include "ui/target_check_dialog.h"

namespace sonteva {

// moreEntries may be empty, as Open tests it, but marks is called without a test when a copy entry
// is chosen, so it must be set.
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
    // The caller owns the standard menu. popup() returns while the menu is still showing, so
    // delete-on-close frees it rather than the end of this function.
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
    // One entry per format; the text is made when chosen, from the design as it is then.
    using Text = std::string (*)(ExportFormat, const DesignState&, const DesignMarks&);
    // Builds one submenu. With roundedOnly set, formats that fail IsRoundedFormat get no entry.
    const auto entries = [this](QMenu& submenu, bool roundedOnly, Text text) {
        for (const ExportFormatInfo& info : kExportFormats) {
            if (roundedOnly && !IsRoundedFormat(info.format)) continue;
            const QString title =
                QString::fromUtf8(info.title.data(), static_cast<qsizetype>(info.title.size()));
            const ExportFormat format = info.format;
            // format and text are captured by value because the handler runs long after this loop
            // and its locals are gone.
            connect(submenu.addAction(title), &QAction::triggered, this, [this, format, text] {
                QGuiApplication::clipboard()->setText(
                    QString::fromStdString(text(format, state_, marks_())));
            });
        }
    };
    entries(*menu.addMenu(QStringLiteral("Copy as")), false,
            [](ExportFormat f, const DesignState& s, const DesignMarks& m) { return ExportText(f, s, m); });
    // The rounded formats in their best arrangement on the target (--optimize).
    entries(*menu.addMenu(QStringLiteral("Copy as, optimized")), true,
            [](ExportFormat f, const DesignState& s, const DesignMarks& m) {
                return OptimizedExportText(f, s, m);
            });
    // Beside the texts: what their target's arithmetic makes of them.
    connect(menu.addAction(QStringLiteral("Target check…")), &QAction::triggered, this,
            [this] { ShowTargetCheck(state_, box_.window()); });
}

}  // namespace sonteva
