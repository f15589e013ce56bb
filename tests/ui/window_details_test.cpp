// Details of the window that a close look at each control found: the keyboard leaving the
// listing, painted label backgrounds, the group delay scale and its captions out to single
// precision, typed order texts, and the undo history of refused texts. Driven on the real window.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/group_delay_scale.h"
#include "tests/ui/window_invariants.h"
#include "text/number_text.h"
#include "ui/window_layout.h"

namespace sonteva::window_test {
namespace {

class WindowDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShowAndActivate(w);
        QApplication::setActiveWindow(&w);
    }

    void Paste(std::string_view name, const QString& text) {
        QLineEdit* box = Box(w, name);
        box->setFocus();
        box->selectAll();
        box->insert(text);
    }

    // The control that Tab (forward) or Shift+Tab reaches from the named one: the next in the
    // keyboard order that is shown, enabled and takes the focus by Tab, going round the end.
    QWidget* NextInKeyboardOrder(std::string_view from, bool forward) const {
        const auto order = layout::TabOrder();
        const auto n = static_cast<std::ptrdiff_t>(order.size());
        std::ptrdiff_t at = std::find(order.begin(), order.end(), from) - order.begin();
        for (std::ptrdiff_t step = 1; step < n; ++step) {
            const std::ptrdiff_t i = ((at + (forward ? step : -step)) % n + n) % n;
            QWidget* c = w.Control(order[static_cast<std::size_t>(i)]);
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) return c;
        }
        return nullptr;
    }

    CountedWarnings warnings;
    SontevaWindow w;
};

TEST_F(WindowDetailsTest, TabAndShiftTabMoveTheFocusOutOfTheListing) {
    Click(w.Control("cmdCoeffTxt"));
    auto* listing = Find<QPlainTextEdit>(w, "tbCoeffTxt");
    const QString text = listing->toPlainText();
    ASSERT_FALSE(text.isEmpty());
    for (const bool forward : {true, false}) {
        listing->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), listing);
        QTest::keyClick(listing, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(listing->toPlainText(), text) << (forward ? "Tab" : "Shift+Tab");
        QWidget* expected = NextInKeyboardOrder("tbCoeffTxt", forward);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << (forward ? "Tab" : "Shift+Tab") << " reached "
            << QApplication::focusWidget()->objectName().toStdString() << ", not "
            << expected->objectName().toStdString();
    }
}

// Each label drawn alone over a marker colour: behind the caption of a label marked clear the
// marker shows through between the letters, behind any other label's caption it never does.
TEST_F(WindowDetailsTest, OnlyLabelsMarkedClearLetTheBackgroundShowThrough) {
    const QRgb marker = qRgb(0xFF, 0x00, 0xFF);
    int checked = 0;
    for (const layout::Control& c : layout::Controls()) {
        if (c.kind != layout::Kind::Label) continue;
        auto* label = Find<QLabel>(w, c.name);
        if (label->text().trimmed().isEmpty()) continue;
        QImage image(label->size(), QImage::Format_RGB32);
        image.fill(marker);
        label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const int wrap = label->wordWrap() ? int{Qt::TextWordWrap} : 0;
        const QRect caption = label->fontMetrics().boundingRect(
                                  label->contentsRect(), static_cast<int>(label->alignment()) | wrap,
                                  label->text()) &
                              image.rect();
        int showingThrough = 0;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                if (image.pixel(x, y) == marker) ++showingThrough;
        if (c.flags & layout::kClear)
            EXPECT_GT(showingThrough, 0) << c.name;
        else
            EXPECT_EQ(showingThrough, 0) << c.name;
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// The frame's etched edge runs behind the two "modified" marks; it must not show through them.
TEST_F(WindowDetailsTest, ModifiedMarksAreNotStruckThroughByTheFrameEdge) {
    Paste("tbd1", QStringLiteral("2"));    // analog hand edit: shows the analog mark
    Paste("tbb1", QStringLiteral(".5"));   // digital hand edit: shows the digital mark
    for (const char* name : {"lblAnalogModified", "lblDigitalModified"}) {
        auto* mark = Find<QLabel>(w, name);
        ASSERT_TRUE(mark->isVisible()) << name;
        auto* frame = qobject_cast<QGroupBox*>(mark->parentWidget());
        ASSERT_NE(frame, nullptr) << name;
        const QImage image = frame->grab().toImage();
        const int edgeRow = QFontMetrics(frame->font()).height() / 2;
        const QRgb edge = frame->palette().color(QPalette::Mid).rgb();
        // Beside the mark the edge is drawn ...
        ASSERT_EQ(image.pixel(mark->x() + mark->width() + 3, edgeRow), edge) << name;
        // ... under its caption none of the edge's pixels show.
        const QRect caption =
            mark->fontMetrics()
                .boundingRect(mark->contentsRect(), static_cast<int>(mark->alignment()), mark->text())
                .translated(mark->pos());
        ASSERT_GT(caption.width(), 20) << name;
        int edgePixels = 0;
        for (int x = caption.left(); x <= caption.right(); ++x)
            if (image.pixel(x, edgeRow) == edge) ++edgePixels;
        EXPECT_EQ(edgePixels, 0) << name;
    }
}

// A unit delay with a negative first coefficient has a group delay down in the femtoseconds;
// the fit stops at the ladder's smallest scale, 1 ps.
TEST_F(WindowDetailsTest, GroupDelayFitOfDelaysBelowAPicosecondStopsAtTheLaddersEnd) {
    Click(w.Control("cmdNone"));
    Paste("tbb1", QStringLiteral("-.5"));
    Click(w.Control("cmdGrpDelay"));
    Click(w.Control("cmdGDFit"));
    EXPECT_EQ(GDFullScale(w.State().GDScaleIdx), 1E-12);
    EXPECT_EQ(Find<QLabel>(w, "lblGD10")->text(), QStringLiteral("1 ps"));
    EXPECT_EQ(CheckInvariants(w), "");
}

// Stepped down to the smallest scale, every group delay caption fits its label and the window.
TEST_F(WindowDetailsTest, GroupDelayCaptionsStayWholeDownToTheSmallestScale) {
    Click(w.Control("cmdGrpDelay"));
    QString top;
    for (int step = 0; step < 400; ++step) {
        Click(w.Control("cmdGDTopDn"));
        const QString now = Find<QLabel>(w, "lblGD10")->text();
        if (now == top) break;  // the smallest scale
        top = now;
        for (const char* name : {"lblGD10", "lblGD9", "lblGD6", "lblGD5", "lblGD4", "lblGD1", "lblGD0"}) {
            const QLabel* label = Find<QLabel>(w, name);
            if (!label->isVisible() || label->text().isEmpty()) continue;
            const QFontMetrics metrics = label->fontMetrics();
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width())
                << name << " " << Printable(label->text());
            EXPECT_LE(metrics.height(), label->contentsRect().height()) << name;
            EXPECT_TRUE(w.rect().contains(label->geometry())) << name;
            EXPECT_FALSE(ShowsGarbage(label->text())) << name << " " << Printable(label->text());
        }
    }
    EXPECT_EQ(top, QStringLiteral("1 ps")) << Printable(top);
}

// Only a pick from the list changes the order; a typed text ended by Return or by leaving the
// box changes nothing, whichever widget the keys went to.
TEST_F(WindowDetailsTest, TypedOrderTextEndedAnyWayChangesNothing) {
    auto* combo = Find<QComboBox>(w, "cbOrder");
    for (const bool viaTheCombo : {true, false}) {
        for (const bool byReturn : {true, false}) {
            QWidget* target = viaTheCombo ? static_cast<QWidget*>(combo) : combo->lineEdit();
            combo->lineEdit()->setFocus();
            combo->lineEdit()->selectAll();
            QTest::keyClicks(target, "5");
            if (byReturn)
                QTest::keyClick(target, Qt::Key_Return);
            else
                Box(w, "tbFc")->setFocus();
            EXPECT_EQ(w.State().Order, 3) << "via the combo " << viaTheCombo << ", Return "
                                          << byReturn;
            EXPECT_EQ(CheckInvariants(w), "");
        }
    }
    EXPECT_EQ(warnings.Count(), 0);
    // A pick by keyboard on the closed list still counts.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_NE(w.State().Order, 3);
    EXPECT_EQ(QString::number(w.State().Order), combo->currentText());
}

TEST_F(WindowDetailsTest, RefusedTextKeepsNoUndoHistoryAndTypingGoesOn) {
    QLineEdit* fc = Box(w, "tbFc");
    const double fcBefore = w.State().Fc;
    Paste("tbFc", QString(10000, QLatin1Char('7')));
    ASSERT_TRUE(IsRed(fc));
    EXPECT_FALSE(fc->isUndoAvailable());
    EXPECT_EQ(fc->text().size(), 10000);
    EXPECT_EQ(w.State().Fc, fcBefore);

    // Typing inside a refused text goes on at the cursor.
    Paste("tbFc", QStringLiteral("3500"));
    ASSERT_FALSE(IsRed(fc));
    fc->setCursorPosition(0);
    QTest::keyClicks(fc, "-");
    ASSERT_TRUE(IsRed(fc));
    EXPECT_FALSE(fc->isUndoAvailable());
    EXPECT_EQ(fc->cursorPosition(), 1);
    QTest::keyClicks(fc, "0");
    EXPECT_EQ(fc->text(), QStringLiteral("-03500"));
    QTest::keyClick(fc, Qt::Key_Backspace);
    QTest::keyClick(fc, Qt::Key_Backspace);
    EXPECT_FALSE(IsRed(fc));
    EXPECT_EQ(w.State().Fc, 3500);

    // A long accepted paste keeps no history either: its copies would pile up.
    Paste("tbFc", QString(10000, QLatin1Char(' ')) + QStringLiteral("3600"));
    ASSERT_FALSE(IsRed(fc));
    EXPECT_EQ(w.State().Fc, 3600);
    EXPECT_FALSE(fc->isUndoAvailable());

    // An accepted typed text can still be undone.
    fc->selectAll();
    QTest::keyClicks(fc, "4000");
    ASSERT_FALSE(IsRed(fc));
    EXPECT_TRUE(fc->isUndoAvailable());
    fc->undo();
    EXPECT_NE(fc->text(), QStringLiteral("4000"));
    EXPECT_EQ(w.State().Fc, TextToNum(fc->text().toStdString()));
}

}  // namespace
}  // namespace sonteva::window_test
