// Names for screen readers, read through QAccessible on the real window as a reader gets them.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/ui/window_invariants.h"
#include "ui/accessible_names.h"
#include "ui/window_layout.h"

namespace sonteva::window_test {
namespace {

class AccessibleNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ShowAndActivate(w); }

    static std::string Read(QWidget* control, QAccessible::Text what = QAccessible::Name) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        return a == nullptr ? std::string("<no interface>") : a->text(what).toStdString();
    }
    std::string Name(std::string_view control) const { return Read(w.Control(control)); }

    CountedWarnings warnings;
    SontevaWindow w;
};

TEST_F(AccessibleNamesTest, EveryControlHasItsOwnName) {
    std::set<std::string> names;
    for (const layout::Control& c : layout::Controls()) {
        if (c.kind == layout::Kind::Label || c.kind == layout::Kind::Line) continue;
        const std::string name = Name(c.name);
        EXPECT_FALSE(name.empty()) << c.name;
        EXPECT_TRUE(names.insert(name).second) << c.name << " repeats " << name;
        // No caption made of the triangle characters: "▲", "◀", "▶", "▼".
        EXPECT_EQ(QString::fromStdString(name).indexOf(QRegularExpression(QStringLiteral("[\u25B2\u25B6\u25BC\u25C0]"))),
                  -1)
            << c.name;
    }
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
        {"cmdFLeftDn", "Move the frequency axis to lower frequencies"},
        {"cmdATopUp", "Move the amplitude plot's top up"},
    };
    for (const auto& [control, name] : expected) EXPECT_EQ(Name(control), name) << control;
    // The order box's text part, which takes the focus, is announced as the order box.
    EXPECT_EQ(Read(Find<QComboBox>(w, "cbOrder")->lineEdit()), "Filter order n");
    EXPECT_FALSE(Read(w.Control("cmdClearDigital"), QAccessible::Description).empty());
}

TEST_F(AccessibleNamesTest, StageInTheNamesFollowsTheShownStage) {
    Click(w.Control("optStage(1)"));
    ASSERT_EQ(w.State().Stage, 2);
    EXPECT_EQ(Name("tbd1"), "Analog numerator coefficient d1 of stage 2");
    EXPECT_EQ(Name("tba2"), "Digital denominator coefficient a2 of stage 2");
    EXPECT_EQ(Name("tbak1"), "Factored denominator coefficient a1 of stage 2");
    EXPECT_EQ(Name("frmAnalogCoefficients"), "Analog coefficients of stage 2");

    // An order of 2 has one stage: the shown stage walks back to 1, and the names with it.
    auto* combo = Find<QComboBox>(w, "cbOrder");
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QModelIndex two = list->model()->index(combo->findText(QStringLiteral("2")), 0);
    list->scrollTo(two);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(two).center());
    ASSERT_EQ(w.State().Stage, 1);
    EXPECT_EQ(Name("tbd1"), "Analog numerator coefficient d1 of stage 1");
    EXPECT_EQ(Name("tbk"), "Gain k of stage 1");
}

}  // namespace
}  // namespace sonteva::window_test
