// "Target check…" in the listing's right-click menu on the real window: it opens a read-only
// table of every rounded format's figures with the WARNING lines in red, for the design shown.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/optimize.h"
#include "export/target_check.h"
#include "tests/ui/window_invariants.h"
#include "ui/target_check_dialog.h"

namespace sonteva::window_test {
namespace {

class TargetCheckDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShowAndActivate(w);
        Click(w.Control("cmdCoeffTxt"));
        listing = Find<QPlainTextEdit>(w, "tbCoeffTxt");
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (dialog) dialog->close();
    }

    // Right-clicks the listing, picks "Target check…" and returns the dialog it opens.
    TargetCheckDialog* OpenDialog() {
        const QPoint at(40, 40);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, listing->viewport()->mapToGlobal(at));
        QApplication::sendEvent(listing->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return nullptr;
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Target check\u2026")) entry = a;
        if (entry == nullptr) return nullptr;
        entry->trigger();
        menu->close();
        dialog = w.findChild<TargetCheckDialog*>(QStringLiteral("targetCheckDialog"));
        return dialog;
    }

    CountedWarnings warnings;
    SontevaWindow w;
    QPlainTextEdit* listing = nullptr;
    TargetCheckDialog* dialog = nullptr;
};

// The start-up design moved to Fc = 48 Hz (Fc/Fs = 0.001) fails in Q1.15: the table has a row per
// rounded format with the check's figures, and each WARNING of the check is in red below it.
TEST_F(TargetCheckDialogTest, ShowsEveryRoundedFormatAndTheWarningsInRed) {
    QLineEdit* fc = Box(w, "tbFc");
    fc->setFocus();
    fc->selectAll();
    fc->insert(QStringLiteral("48"));
    ASSERT_EQ(w.State().Fc, 48);
    ASSERT_NE(OpenDialog(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    std::vector<TargetCheck> checks = CheckAllTargets(w.State(), Headroom::None);
    AddBestArrangements(checks, w.State(), Headroom::None);
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("targetCheckTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), static_cast<int>(checks.size()));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    int warned = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        const TargetCheck& c = checks[static_cast<std::size_t>(r)];
        EXPECT_EQ(table->item(r, 0)->text().toStdString(), ExportFormatInfoOf(c.format).name);
        EXPECT_EQ(table->item(r, 1)->text(), QString::number(c.snrDb, 'f', 1));
        EXPECT_EQ(table->item(r, 2)->text(), QString::number(c.overflows));
        // Beside the plain figures, those of the format's best arrangement.
        ASSERT_TRUE(c.bestSnrDb.has_value());
        EXPECT_EQ(table->item(r, 8)->text(), QString::number(*c.bestSnrDb, 'f', 1));
        EXPECT_EQ(table->item(r, 9)->text().toStdString(), c.bestArrangement);
        // The window's own red for refused texts (lifted on a dark palette).
        EXPECT_EQ(table->item(r, 0)->foreground().color() == kRedText, !c.warnings.empty());
        warned += !c.warnings.empty();
    }
    ASSERT_GT(warned, 0);  // Q1.15 drowns in its truncation noise down there

    auto* text = dialog->findChild<QTextEdit*>(QStringLiteral("targetCheckWarnings"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    const QString plain = text->toPlainText();
    const QString html = text->toHtml();
    for (const TargetCheck& c : checks) {
        for (const std::string& warning : c.warnings)
            EXPECT_TRUE(plain.contains(QString::fromStdString(warning))) << warning;
    }
    EXPECT_TRUE(html.contains(QStringLiteral("color:#ff0000"), Qt::CaseInsensitive)) << html.toStdString();

    // Tab leaves the table for the buttons: Copy is in reach of the keyboard.
    QApplication::setActiveWindow(dialog);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    for (int i = 0; i < 4 && next != nullptr && next->objectName() != "targetCheckCopy"; ++i) {
        QTest::keyClick(next, Qt::Key_Tab);
        next = QApplication::focusWidget();
    }
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QStringLiteral("targetCheckCopy"));

    // "Copy" puts the table and the warnings on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto* copy = dialog->findChild<QPushButton*>(QStringLiteral("targetCheckCopy"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(TargetCheckDialog::Headings().join(QLatin1Char('\t'))));
    EXPECT_TRUE(copied.contains(QStringLiteral("cmsis-q31x64\t")));
    EXPECT_TRUE(copied.contains(QStringLiteral("WARNING")));

    if (const char* dir = std::getenv("SONTEVA_SCREENSHOT_DIR")) {
        dialog->grab().save(QString::fromUtf8(dir) + QStringLiteral("/target_check_dialog.png"));
    }
}

}  // namespace
}  // namespace sonteva::window_test
