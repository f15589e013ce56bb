// Names for screen readers, read through QAccessible on the real window as a reader gets them.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/window_invariants.h"
#include "ui/accessible_names.h"
#include "ui/window_layout.h"

namespace sonteva::window_test {
namespace {

// Reads names through Qt's accessibility interface on a shown, active window and compares them
// with the expected words. Each test gets its own window and drives it with mouse events, then
// reads again, so a name that depends on state is checked after the state has changed. Names and
// values are read from the controls, menus are opened by a context menu event and flattened into
// lines of text. The derived menu fixture reuses the same window and reading helpers.
class AccessibleNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ShowAndActivate(w); }

    // A control without an interface yields a marker text, so a comparison fails with a readable
    // message instead of dereferencing null.
    static std::string Read(QWidget* control, QAccessible::Text what = QAccessible::Name) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        return a == nullptr ? std::string("<no interface>") : a->text(what).toStdString();
    }
    std::string Name(std::string_view control) const { return Read(w.Control(control)); }

    // Declared before the window, so it is constructed first and destroyed last and exists for the
    // window's whole life, its construction and destruction included.
    CountedWarnings warnings;
    SontevaWindow w;
};

TEST_F(AccessibleNamesTest, EveryControlHasItsOwnName) {
    std::set<std::string> names;
    for (const layout::Control& c : layout::Controls()) {
        // Labels and lines are exempt from both checks: they may have no name, or share their
        // words with a control.
        if (c.kind == layout::Kind::Label || c.kind == layout::Kind::Line) continue;
        const std::string name = Name(c.name);
        EXPECT_FALSE(name.empty()) << c.name;
        // insert reports false when the name is already in the set, so the failure names the later
        // of the two controls in layout order.
        EXPECT_TRUE(names.insert(name).second) << c.name << " repeats " << name;
        // No caption made of the triangle characters: "▲", "◀", "▶", "▼".
        EXPECT_EQ(QString::fromStdString(name).indexOf(QRegularExpression(QStringLiteral("[\u25B2\u25B6\u25BC\u25C0]"))),
                  -1)
            << c.name;
    }
    // The opposite direction: a text whose control has been renamed or removed from the layout
    // fails here.
    for (const AccessibleText& t : AccessibleTexts())
        EXPECT_NE(layout::Find(t.control), nullptr) << t.control;
}

TEST_F(AccessibleNamesTest, NamesSayWhatAndWhichCoefficientOfWhichStage) {
    const std::pair<const char*, const char*> expected[] = {
        {"tbFc", "Corner frequency Fc in hertz"},
        {"tbFs", "Sample frequency Fs in hertz"},
        {"tbd1", "Analog numerator coefficient d1 of stage 1"},
        {"tbc2", "Analog denominator coefficient c2 of stage 1"},
        {"tbb0", "Digital numerator coefficient b0 of stage 1"},
        {"tba2", "Digital denominator coefficient a2 of stage 1"},
        {"tbk", "Gain k of stage 1"},
        {"pbFrequResp", "Amplitude plot"},
        {"pbPhaseResp", "Phase plot"},
        {"pbGrpDelay", "Group delay plot"},
        {"tbCoeffTxt", "Coefficient listing"},
        {"cbOrder", "Filter order n"},
        {"pbBlkDiag", "Block diagram of stage 1"},
        {"cmdFLeftDn", "Move the frequency axis to lower frequencies"},
        {"cmdATopUp", "Move the amplitude plot's top up"},
    };
    for (const auto& [control, name] : expected) EXPECT_EQ(Name(control), name) << control;
    // The order box's text part, which takes the focus, is announced as the order box.
    EXPECT_EQ(Read(Find<QComboBox>(w, "cbOrder")->lineEdit()), "Filter order n");
    // Only the presence of a description is required; its wording is free.
    EXPECT_FALSE(Read(w.Control("cmdClearDigital"), QAccessible::Description).empty());
}

TEST_F(AccessibleNamesTest, StageInTheNamesFollowsTheShownStage) {
    // The index in the control name counts from 0 and the stage from 1, so optStage(1) selects
    // stage 2.
    Click(w.Control("optStage(1)"));
    // Fatal, because the names below say nothing about following the stage if the click did not
    // change it.
    ASSERT_EQ(w.State().Stage, 2);
    EXPECT_EQ(Name("tbd1"), "Analog numerator coefficient d1 of stage 2");
    EXPECT_EQ(Name("tba2"), "Digital denominator coefficient a2 of stage 2");
    EXPECT_EQ(Name("tbak1"), "Factored denominator coefficient a1 of stage 2");
    EXPECT_EQ(Name("frmAnalogCoefficients"), "Analog coefficients of stage 2");
    Click(w.Control("cmdBlkDiagram"));
    EXPECT_EQ(Name("pbBlkDiag"), "Block diagram of stage 2");

    // An order of 2 has one stage: the shown stage walks back to 1, and the names with it.
    auto* combo = Find<QComboBox>(w, "cbOrder");
    // The list has to be open before its rows have a place on screen that can be clicked.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QModelIndex two = list->model()->index(combo->findText(QStringLiteral("2")), 0);
    // visualRect is in viewport coordinates, so the row is scrolled into view first; otherwise its
    // centre could lie outside the viewport and the click would miss it.
    list->scrollTo(two);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(two).center());
    ASSERT_EQ(w.State().Stage, 1);
    EXPECT_EQ(Name("tbd1"), "Analog numerator coefficient d1 of stage 1");
    EXPECT_EQ(Name("tbk"), "Gain k of stage 1");
}

// The order box reads as what it is; the order it holds is its value.
TEST_F(AccessibleNamesTest, OrderBoxIsNamedAndHoldsTheOrderAsItsValue) {
    auto* combo = Find<QComboBox>(w, "cbOrder");
    EXPECT_EQ(Read(combo), "Filter order n");
    EXPECT_EQ(Read(combo, QAccessible::Value), "3");
    // Changing the order must change the value alone: "3" becomes "5" while the name stays the
    // same.
    PickOrder(combo, QStringLiteral("5"));
    EXPECT_EQ(Read(combo), "Filter order n");
    EXPECT_EQ(Read(combo, QAccessible::Value), "5");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
}

// The right-click menus as a reader meets them: a popup menu named after what it belongs to,
// every entry read as its words, the shortcut apart.
class AccessibleMenusTest : public AccessibleNamesTest {
protected:
    // A failed ASSERT leaves the test body before its own close, so a menu still open is closed
    // here and cannot reach the next test.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    // Right-clicks the widget (for a scroll area, its viewport) and returns the menu that opens.
    static QMenu* RightClick(QWidget* target) {
        const QPoint at(60, 40);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        // sendEvent returns only after the handler has run, so the menu must open without
        // blocking; it is then already the active popup.
        QApplication::sendEvent(target, &event);
        // Null when no popup opened or when the popup is not a QMenu; the caller has to check.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Every entry of the menu and its submenus as the reader gets it: "name [accelerator]".
    static std::vector<std::string> Entries(QAccessibleInterface* menu) {
        std::vector<std::string> entries;
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            // Separators carry no words and are left out of the list.
            if (item->role() == QAccessible::Separator) continue;
            std::string entry = item->text(QAccessible::Name).toStdString();
            const QString keys = item->text(QAccessible::Accelerator);
            // An entry "Copy" with the accelerator "Ctrl+C" becomes "Copy [Ctrl+C]"; without one
            // the name stands alone.
            if (!keys.isEmpty()) entry += " [" + keys.toStdString() + "]";
            entries.push_back(entry);
            // The single child of an entry is its submenu, whose entries follow their parent,
            // indented by two more blanks per level: "Copy as", then "  CSV".
            if (item->childCount() == 1)
                for (const std::string& e : Entries(item->child(0))) entries.push_back("  " + e);
        }
        return entries;
    }
};

TEST_F(AccessibleMenusTest, PlotAndListingMenusAreNamedAndReadEntryByEntry) {
    struct MenuCase {
        // The button clicked first to bring up the control that is then right-clicked.
        const char* view;
        const char* control;
        std::string name;
        // Entries that must be present; the menu may hold others, and order is not checked.
        std::vector<std::string> someEntries;
    };
    const MenuCase cases[] = {
        {"cmdAmplResp", "pbFrequResp", "Amplitude plot menu", {"Save picture\u2026"}},
        {"cmdPhaseResp", "pbPhaseResp", "Phase plot menu", {"Save picture\u2026"}},
        {"cmdGrpDelay", "pbGrpDelay", "Group delay plot menu", {"Save picture\u2026"}},
        {"cmdCoeffTxt",
         "tbCoeffTxt",
         "Coefficient listing menu",
         {"Copy [Ctrl+C]", "Select All [Ctrl+A]", "Copy as", "  CSV", "Target check\u2026"}},
    };
    for (const MenuCase& c : cases) {
        Click(w.Control(c.view));
        QWidget* target = w.Control(c.control);
        // A scroll area is right-clicked on its viewport, the widget that lies under the pointer
        // there; any other control is used as it is.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
        QMenu* menu = RightClick(target);
        ASSERT_NE(menu, nullptr) << c.control;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(a, nullptr) << c.control;
        EXPECT_EQ(a->role(), QAccessible::PopupMenu) << c.control;
        EXPECT_FALSE(a->state().invisible) << c.control;
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
        const std::vector<std::string> entries = Entries(a);
        // Qt menu texts may carry the shortcut after a tab, so a tab in an entry means the
        // shortcut is being read as part of the name.
        for (const std::string& entry : entries)
            EXPECT_EQ(entry.find('\t'), std::string::npos) << c.control << ": " << entry;
        for (const std::string& entry : c.someEntries)
            EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end())
                << c.control << " lacks " << entry;
        // Closed before the next case, so that the active popup found there is that case's own
        // menu.
        menu->close();
    }
}

}  // namespace
}  // namespace sonteva::window_test
