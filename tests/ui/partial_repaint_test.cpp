// What the screen shows after a keystroke is repainted in parts: only the boxes, labels and
// plots that changed, their panels copied rather than drawn, the plots' pixels set when shown.
// Read back from the window's own backing store (the screen), never from a fresh rendering:
// after every user step the screen must be exactly what repainting the whole window gives,
// and exactly what the style's own drawing of every box gives.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/sonteva_window.h"
#include "ui/control_factory.h"
#include "ui/qt_plot_surface.h"
#include "ui/widgets/backed_label.h"
#include "ui/widgets/cached_box_panel.h"
#include "ui/widgets/number_shaping.h"

namespace sonteva {
namespace {

// The pixels the screen holds for the window now.
QImage Screen(QWidget& w) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

std::unique_ptr<SontevaWindow> ShownWindow() {
    SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) {};
    auto w = std::make_unique<SontevaWindow>();
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

void TypeInto(SontevaWindow& w, const char* box, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(w.Control(box));
    ASSERT_NE(e, nullptr) << box;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromLatin1(text));
}

void Click(SontevaWindow& w, const char* button) {
    auto* b = qobject_cast<QAbstractButton*>(w.Control(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

struct Step {
    const char* what;
    std::function<void(SontevaWindow&)> act;
};

// A session that reaches every kind of partial repaint: typed corners (the plot, the axis
// labels and a dozen boxes), refused text (a red box), focus moving between boxes, the other
// stages, the plots drawn while hidden and then shown, another order and pass type.
const std::vector<Step>& Session() {
    static const std::vector<Step> steps = {
        {"corner typed", [](SontevaWindow& w) { TypeInto(w, "tbFc", "2500"); }},
        {"stage 2", [](SontevaWindow& w) { Click(w, "optStage(1)"); }},
        {"refused a1", [](SontevaWindow& w) { TypeInto(w, "tba1", "1e"); }},
        {"a1 typed", [](SontevaWindow& w) { TypeInto(w, "tba1", "-1.5"); }},
        {"b0 typed", [](SontevaWindow& w) { TypeInto(w, "tbb0", "0.25"); }},
        {"phase view", [](SontevaWindow& w) { Click(w, "cmdPhaseResp"); }},
        {"corner in phase view", [](SontevaWindow& w) { TypeInto(w, "tbFc", "4000"); }},
        {"group delay view", [](SontevaWindow& w) { Click(w, "cmdGrpDelay"); }},
        {"amplitude view", [](SontevaWindow& w) { Click(w, "cmdAmplResp"); }},
        {"Chebyshev order 10",
         [](SontevaWindow& w) {
             Click(w, "cmdCheby");
             auto* order = qobject_cast<QComboBox*>(w.Control("cbOrder"));
             order->setCurrentIndex(order->findText(QStringLiteral("10")));
             emit order->activated(order->currentIndex());
         }},
        {"high-pass", [](SontevaWindow& w) { Click(w, "optLHPass(1)"); }},
        {"stage 5, analog c1 typed",
         [](SontevaWindow& w) {
             Click(w, "optStage(4)");
             TypeInto(w, "tbc1", "1.25");
         }},
        {"focus in Fs", [](SontevaWindow& w) { w.Control("tbFs")->setFocus(); }},
    };
    return steps;
}

TEST(PartialRepaint, EveryStepLeavesTheScreenAsRepaintingTheWholeWindowWould) {
    auto w = ShownWindow();
    for (const Step& step : Session()) {
        step.act(*w);
        const QImage shown = Screen(*w);
        w->repaint();
        EXPECT_TRUE(shown == Screen(*w)) << "after " << step.what;
    }
}

// A new drawing goes straight into the screen's pixels; the plot's own picture of it, made
// when read, must be exactly what the screen shows, for every plot that is shown.
TEST(PartialRepaint, APlotOnTheScreenIsItsOwnPicture) {
    auto w = ShownWindow();
    int compared = 0;
    for (const Step& step : Session()) {
        step.act(*w);
        const QImage screen = Screen(*w);
        for (const char* name : {"pbFrequResp", "pbPhaseResp", "pbGrpDelay"}) {
            auto* plot = qobject_cast<QtPlotSurface*>(w->Control(name));
            ASSERT_NE(plot, nullptr) << name;
            if (!plot->isVisible()) continue;
            const QRect area(plot->mapTo(w.get(), plot->contentsRect().topLeft()),
                             plot->DrawingSize());
            EXPECT_TRUE(screen.copy(area) ==
                        plot->Image().convertToFormat(QImage::Format_RGB32))
                << name << " after " << step.what;
            ++compared;
        }
    }
    EXPECT_GE(compared, static_cast<int>(Session().size()));
}

// The screens of one run of the session.
std::vector<QImage> ScreensOfTheSession(SontevaWindow& w) {
    std::vector<QImage> screens{Screen(w)};
    for (const Step& step : Session()) {
        step.act(w);
        screens.push_back(Screen(w));
    }
    return screens;
}

TEST(PartialRepaint, CopiedBoxPanelsAreTheStylesOwnDrawing) {
    std::vector<QImage> copied;
    long copies = 0;
    long drawn = 0;
    {
        auto w = ShownWindow();
        auto* style = dynamic_cast<CachedBoxPanelStyle*>(w->Control("tbFc")->style());
        ASSERT_NE(style, nullptr);
        const long copiesBefore = style->Copied();
        const long drawnBefore = style->Drawn();
        copied = ScreensOfTheSession(*w);
        copies = style->Copied() - copiesBefore;
        drawn = style->Drawn() - drawnBefore;
    }
    // Every box on the screen was a copy: the ground under the window's boxes is one colour.
    EXPECT_GT(copies, 100);
    EXPECT_EQ(drawn, 0);

    auto w = ShownWindow();
    for (QLineEdit* box : w->findChildren<QLineEdit*>())
        if (dynamic_cast<CachedBoxPanelStyle*>(box->style()) != nullptr) box->setStyle(nullptr);
    const std::vector<QImage> drawnByStyle = ScreensOfTheSession(*w);
    ASSERT_EQ(copied.size(), drawnByStyle.size());
    for (std::size_t i = 0; i < copied.size(); ++i)
        EXPECT_TRUE(copied[i] == drawnByStyle[i])
            << (i == 0 ? std::string("at start") : std::string("after ") + Session()[i - 1].what);
}

// A box is a copy only where the ground that its panel lets show through (the rounded
// corners) is one colour: a shaded ground or a spot beneath a corner makes the style draw it,
// a spot beneath the middle does not. Either way the screen is the style's own drawing.
TEST(PartialRepaint, ABoxIsACopyOnlyOverOneColourWhereItsPanelLetsTheGroundShowThrough) {
    struct Case {
        const char* ground;
        std::function<void(QWidget&)> make;  // the ground under a box at (10, 10)
        bool copied;
    };
    const auto shaded = [](QWidget& ground) {
        QPalette palette;
        QLinearGradient gradient(0, 0, 0, 40);
        gradient.setColorAt(0, Qt::yellow);
        gradient.setColorAt(1, Qt::darkCyan);
        palette.setBrush(QPalette::Window, gradient);
        ground.setPalette(palette);
        ground.setAutoFillBackground(true);
    };
    const auto spot = [](QRect where) {  // in the box's coordinates
        return [where](QWidget& ground) {
            auto* red = new QWidget(&ground);
            red->setGeometry(where.translated(10, 10));
            QPalette palette = red->palette();
            palette.setColor(QPalette::Window, Qt::red);
            red->setPalette(palette);
            red->setAutoFillBackground(true);
        };
    };
    const Case cases[] = {{"shaded", shaded, false},
                          {"spot beneath the middle", spot(QRect(40, 6, 30, 6)), true},
                          {"spot beneath a corner", spot(QRect(0, 0, 2, 2)), false}};
    for (const Case& c : cases) {
        const auto screenOfABox = [&c](bool cached, long* copies, long* drawn) {
            QWidget ground;
            ground.resize(160, 40);
            c.make(ground);
            auto* box = new QLineEdit(QStringLiteral("0.123456789"), &ground);
            box->setGeometry(10, 10, 137, 19);
            box->setFocusPolicy(Qt::NoFocus);
            CachedBoxPanelStyle* style = CachedBoxPanelStyleFor(box);
            if (cached) box->setStyle(style);
            const long copiedBefore = style->Copied();
            const long drawnBefore = style->Drawn();
            ground.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&ground));
            const QImage screen = Screen(ground);
            *copies = style->Copied() - copiedBefore;
            *drawn = style->Drawn() - drawnBefore;
            return screen;
        };
        long copies = 0;
        long drawn = 0;
        long unused = 0;
        const QImage cached = screenOfABox(true, &copies, &drawn);
        EXPECT_EQ(copies > 0, c.copied) << c.ground;
        EXPECT_EQ(drawn > 0, !c.copied) << c.ground;
        EXPECT_TRUE(cached == screenOfABox(false, &unused, &unused)) << c.ground;
    }
}

// Numbers (with their units) are laid out without shaping, every other text with it, and
// either way a box shows exactly what a box that always shapes shows: every pair of a number's
// characters (kerning and ligatures act on neighbours), long numbers, units, texts whose
// letters kern or join, and other scripts.
TEST(PartialRepaint, NumbersLaidOutWithoutShapingLookAsShaped) {
    QWidget ground;
    ground.resize(300, 60);
    auto* unshaped = new QLineEdit(&ground);
    auto* shaped = new QLineEdit(&ground);
    for (QLineEdit* box : {unshaped, shaped}) {
        box->setFont(FontFor(layout::Font{}));
        box->resize(137, 19);
        box->setFocusPolicy(Qt::NoFocus);  // neither shows a cursor
    }
    shaped->move(0, 30);
    KeepNumbersUnshaped(*unshaped);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    const auto sameLook = [&](const QString& text) {
        unshaped->setText(text);
        shaped->setText(text);
        return unshaped->grab().toImage() == shaped->grab().toImage();
    };
    const QString numberCharacters = QStringLiteral("0123456789+-.Ee ");
    for (QChar a : numberCharacters)
        for (QChar b : numberCharacters)
            EXPECT_TRUE(sameLook(QString(a) + b)) << (QString(a) + b).toStdString();
    for (const char* text : {"-1.23456789012345E-05", "+4.5e+3", "0.000999999999999999", "",
                             "100 kHz", "-20 dB", "2.5 \u00b5s", "5 GHz", "To", "AVATAR",
                             "1 To 2", "Wave 1e", "office", "F.", "\u03c9 = 2"})
        EXPECT_TRUE(sameLook(QString::fromUtf8(text))) << text;

    // The letters kern in the window's faces, so a box left without shaping would differ.
    QFont plain = shaped->font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    shaped->setFont(plain);
    EXPECT_FALSE(sameLook(QStringLiteral("AVATAR To")));
}

// A label leaves the strips of its box that neighbours overlap to them, so that a new caption
// does not repaint them: the screen stays what a label that keeps its whole box shows, also
// while a caption reaches under a neighbour that lets it show through (a widget that draws
// nothing) and after it left again, whether the caption came through FitToNeighbours or not.
TEST(PartialRepaint, ALabelLeavesAnOverlapToItsNeighbourOnlyWhileItsCaptionKeepsClear) {
    struct Scene {
        QWidget ground;
        BackedLabel* label;
        explicit Scene(bool leave) {
            ground.resize(160, 40);
            label = new BackedLabel(QStringLiteral("100 Hz"), &ground);
            label->setGeometry(8, 10, 57, 17);
            label->setFont(FontFor(layout::Font{}));
            (new QPushButton(QStringLiteral("<"), &ground))->setGeometry(64, 10, 25, 17);
            (new QWidget(&ground))->setGeometry(54, 4, 11, 30);  // draws nothing
            label->lower();
            if (leave) label->LeaveOverlapsToNeighbours();
            ground.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&ground));
        }
    };
    Scene leaving(true);
    Scene whole(false);
    EXPECT_EQ(leaving.label->contentsMargins(), QMargins(0, 0, 11, 0));
    for (const bool fitted : {false, true}) {
        for (const char* caption : {"2 kHz", "8888888888888888", "50 Hz", "", "100 mHz"}) {
            for (Scene* scene : {&leaving, &whole}) {
                scene->label->setText(QString::fromLatin1(caption));
                if (fitted) scene->label->FitToNeighbours();
            }
            EXPECT_TRUE(Screen(leaving.ground) == Screen(whole.ground)) << caption;
        }
    }
}

TEST(PartialRepaint, ATypedBoxIsShapedOnlyWhileItsTextNeedsIt) {
    auto w = ShownWindow();
    auto* a1 = qobject_cast<QLineEdit*>(w->Control("tba1"));
    const auto unshaped = [a1] {
        return (a1->font().styleStrategy() & QFont::PreferNoShaping) != 0;
    };
    EXPECT_TRUE(unshaped());
    TypeInto(*w, "tba1", "To");
    EXPECT_FALSE(unshaped());
    TypeInto(*w, "tba1", "-1.5E-3");
    EXPECT_TRUE(unshaped());
    // A unit's letters neither kern nor join with their neighbours here; "To" does.
    const QFont font = a1->font();
    EXPECT_TRUE(LaysOutAlikeUnshaped(font, QStringLiteral("100 kHz")));
    EXPECT_FALSE(LaysOutAlikeUnshaped(font, QStringLiteral("To")));
}

}  // namespace
}  // namespace sonteva
