// The listing's right-click menu on the real window: Qt's own entries stay, and "Copy as"
// puts the design in each export format on the clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>

#include "export/export.h"
#include "export/optimize.h"
#include "tests/ui/window_invariants.h"

namespace sonteva::window_test {
namespace {

class ListingCopyMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShowAndActivate(w);
        Click(w.Control("cmdCoeffTxt"));
        listing = Find<QPlainTextEdit>(w, "tbCoeffTxt");
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    // Right-clicks the listing and returns the menu that opens.
    QMenu* OpenMenu() {
        const QPoint at(40, 40);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, listing->viewport()->mapToGlobal(at));
        QApplication::sendEvent(listing->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QMenu* SubMenu(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions())
            if (a->menu() != nullptr && a->text() == title) return a->menu();
        return nullptr;
    }

    DesignMarks Marks() const { return MarksOf(w); }

    CountedWarnings warnings;
    SontevaWindow w;
    QPlainTextEdit* listing = nullptr;
};

TEST_F(ListingCopyMenuTest, QtsOwnEntriesStayBesideCopyAs) {
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    int own = 0;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->menu() == nullptr) ++own;
    EXPECT_GE(own, 4);  // copy, select all and the others of a text box
    QMenu* copyAs = SubMenu(menu, QStringLiteral("Copy as"));
    ASSERT_NE(copyAs, nullptr);
    ASSERT_EQ(copyAs->actions().size(), static_cast<qsizetype>(kExportFormats.size()));
    for (std::size_t i = 0; i < kExportFormats.size(); ++i)
        EXPECT_EQ(copyAs->actions()[static_cast<qsizetype>(i)]->text().toStdString(),
                  kExportFormats[i].title);
}

// Each entry copies its format of the design as it is when chosen, marks included.
TEST_F(ListingCopyMenuTest, EveryFormatReachesTheClipboard) {
    // A hand edit, so the digital "modified" mark is part of the design's report.
    QLineEdit* b1 = Box(w, "tbb1");
    b1->setFocus();
    b1->selectAll();
    b1->insert(QStringLiteral(".25"));
    Click(w.Control("cmdCoeffTxt"));
    ASSERT_TRUE(Marks().digitalModified);
    const QString shown = listing->toPlainText();
    for (const ExportFormatInfo& info : kExportFormats) {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << info.name;
        QMenu* copyAs = SubMenu(menu, QStringLiteral("Copy as"));
        ASSERT_NE(copyAs, nullptr) << info.name;
        QAction* entry = nullptr;
        for (QAction* a : copyAs->actions())
            if (a->text().toStdString() == info.title) entry = a;
        ASSERT_NE(entry, nullptr) << info.name;
        entry->trigger();
        menu->close();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  ExportText(info.format, w.State(), Marks()))
            << info.name;
    }
    // Copying leaves the listing as it was.
    EXPECT_EQ(listing->toPlainText(), shown);
}

// "Copy as, optimized" puts each rounded format in its best arrangement on the clipboard, as
// --optimize prints it; the other formats have no such entry.
TEST_F(ListingCopyMenuTest, EveryRoundedFormatReachesTheClipboardOptimized) {
    QLineEdit* fc = Box(w, "tbFc");
    fc->setFocus();
    fc->selectAll();
    fc->insert(QStringLiteral("480"));  // Chebycheff order 3 at Fc/Fs = 0.01
    QMenu* first = OpenMenu();
    ASSERT_NE(first, nullptr);
    QMenu* entries = SubMenu(first, QStringLiteral("Copy as, optimized"));
    ASSERT_NE(entries, nullptr);
    std::size_t rounded = 0;
    for (const ExportFormatInfo& info : kExportFormats) rounded += IsRoundedFormat(info.format);
    EXPECT_EQ(entries->actions().size(), static_cast<qsizetype>(rounded));
    first->close();
    for (const ExportFormatInfo& info : kExportFormats) {
        if (!IsRoundedFormat(info.format)) continue;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << info.name;
        QAction* entry = nullptr;
        for (QAction* a : SubMenu(menu, QStringLiteral("Copy as, optimized"))->actions())
            if (a->text().toStdString() == info.title) entry = a;
        ASSERT_NE(entry, nullptr) << info.name;
        entry->trigger();
        menu->close();
        const std::string copied = QGuiApplication::clipboard()->text().toStdString();
        EXPECT_EQ(copied, OptimizedExportText(info.format, w.State(), Marks())) << info.name;
        EXPECT_NE(copied.find("Optimized (--optimize): "), std::string::npos) << info.name;
    }
}

}  // namespace
}  // namespace sonteva::window_test
