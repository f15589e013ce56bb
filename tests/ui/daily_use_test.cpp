// What a working session on the real window needs beyond the controls' own rules: frequencies
// typed with units, hand edits that survive a new corner. Driven like a user.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/ui/window_invariants.h"
#include "core/bilinear.h"
#include "text/number_text.h"

namespace sonteva::window_test {
namespace {

class DailyUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShowAndActivate(w);
        QApplication::setActiveWindow(&w);
    }

    CountedWarnings warnings;
    SontevaWindow w;
};

TEST_F(DailyUseTest, FrequenciesTakeTheirUnitsAndRefuseOtherTextAsTheyRead) {
    struct Typed {
        const char* box;
        const char* text;
        double Fc, Fs;  // in force afterwards
        bool red;
    };
    const Typed steps[] = {
        {"tbFs", "44.1k", 3500, 44100, false},
        {"tbFs", "48 kHz", 3500, 48000, false},
        {"tbFc", "2.4k", 2400, 48000, false},
        {"tbFc", "50 Hz", 50, 48000, false},
        {"tbFs", "48,000", 50, 48000, true},  // a digit-group comma: refused, not 48
        {"tbFs", "96000Hz", 50, 96000, false},
        // Typed key by key, "2.4 k" is taken on the way; the rest is refused.
        {"tbFc", "2.4 kHz please", 2400, 96000, true},
        {"tbFs", "1.5M", 2400, 1.5e6, false},
        {"tbFc", "1k", 1000, 1.5e6, false},
    };
    for (const Typed& t : steps) {
        SCOPED_TRACE(std::string(t.box) + " <- " + t.text);
        Type(Box(w, t.box), QString::fromLatin1(t.text));
        EXPECT_EQ(w.State().Fc, t.Fc);
        EXPECT_EQ(w.State().Fs, t.Fs);
        EXPECT_EQ(IsRed(Box(w, t.box)), t.red);
        // A refused box says why where the user points; an accepted one says nothing.
        EXPECT_EQ(Box(w, t.box)->toolTip().isEmpty(), !t.red);
        EXPECT_EQ(CheckInvariants(w), "");
    }
    // The prewarp follows what is in force.
    EXPECT_EQ(w.State().g, PrewarpFactor(1000, 1.5e6));
}

TEST_F(DailyUseTest, ACornerAtOrAboveHalfTheSampleRateIsRefusedAndSaysSo) {
    const DesignState before = w.State();
    const std::string listing = w.Listing();
    for (const char* text : {"24000", "24k", "30000"}) {
        SCOPED_TRACE(text);
        Paste(Box(w, "tbFc"), QString::fromLatin1(text));
        EXPECT_TRUE(IsRed(Box(w, "tbFc")));
        EXPECT_EQ(Box(w, "tbFc")->toolTip(), QString::fromUtf8("Fc must be below Fs/2 = 24 kHz"));
        EXPECT_EQ(w.State().Fc, before.Fc);
        EXPECT_EQ(w.Listing(), listing);
    }
    // The sample rate that would put the corner there is refused the same way...
    Paste(Box(w, "tbFs"), QStringLiteral("6k"));
    EXPECT_TRUE(IsRed(Box(w, "tbFs")));
    EXPECT_EQ(Box(w, "tbFs")->toolTip(), QString::fromUtf8("Fs must be above 2 Fc = 7 kHz"));
    EXPECT_EQ(w.State().Fs, 48000);
    EXPECT_EQ(w.Listing(), listing);
    // ...and taken once a corner below its half is typed: the corner's rule reads Fs again.
    Type(Box(w, "tbFc"), QStringLiteral("2k"));
    EXPECT_EQ(w.State().Fc, 2000);
    EXPECT_EQ(w.State().Fs, 6000);
    EXPECT_FALSE(IsRed(Box(w, "tbFs")));
    EXPECT_TRUE(Box(w, "tbFs")->toolTip().isEmpty());
    EXPECT_EQ(CheckInvariants(w), "");
}

TEST_F(DailyUseTest, ANewCornerKeepsAnalogHandEditsAndTransformsThemThere) {
    // A hand-tuned second stage of damping, on the order-3 Chebyshev of the start.
    Click(w.Control("optStage(1)"));
    Type(Box(w, "tbc1"), QStringLiteral("0.0002"));
    ASSERT_TRUE(w.Control("lblAnalogModified")->isVisible());
    ASSERT_EQ(w.State().Filter, "");
    DesignState edited = w.State();

    Type(Box(w, "tbFc"), QStringLiteral("2k"));
    const DesignState& s = w.State();
    EXPECT_EQ(s.Fc, 2000);
    EXPECT_TRUE(w.Control("lblAnalogModified")->isVisible());
    EXPECT_FALSE(w.Control("lblDigitalModified")->isVisible());
    for (int i = 1; i <= 5; ++i)
        for (int j = 0; j <= 2; ++j) {
            EXPECT_EQ(s.c(i, j), edited.c(i, j)) << i << j;
            EXPECT_EQ(s.d(i, j), edited.d(i, j)) << i << j;
        }
    EXPECT_EQ(TextToNum(Box(w, "tbc1")->text().toStdString()), 0.0002);
    // The digital stages are the kept analog ones transformed at the new corner, as Re-Calc
    // gives them (the shown stage's boxes hold fifteen digits).
    edited.Fc = 2000;
    edited.g = s.g;
    BilinearTransform(edited);
    for (int i = 1; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            EXPECT_NEAR(s.b(i, j), edited.b(i, j), 1e-14 * std::abs(edited.b(i, j))) << i << j;
            EXPECT_NEAR(s.a(i, j), edited.a(i, j), 1e-14 * std::abs(edited.a(i, j))) << i << j;
        }
    EXPECT_NE(s.a(1, 1), 0);

    // A preset designs again over the edits, as its button says.
    Click(w.Control("cmdButterw"));
    EXPECT_FALSE(w.Control("lblAnalogModified")->isVisible());
    EXPECT_EQ(CheckInvariants(w), "");
}

// Shift+F10 opens the menu of the control with the keyboard focus, as the Menu key does.
TEST_F(DailyUseTest, ShiftF10OpensTheListingsMenu) {
    Click(w.Control("cmdCoeffTxt"));
    auto* listing = Find<QPlainTextEdit>(w, "tbCoeffTxt");
    listing->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), listing);
    QTest::keyClick(listing, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->text();
    menu->close();
    EXPECT_TRUE(entries.contains(QStringLiteral("Copy as"))) << entries.join(", ").toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Target check\u2026")))
        << entries.join(", ").toStdString();
}

}  // namespace
}  // namespace sonteva::window_test
