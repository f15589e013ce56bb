// The window on the desktops users have: light and dark palettes (also switched while the
// window runs), another default font, and screens too small for the window. Driven on the
// real window.
#include <QApplication>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/ui/window_invariants.h"
#include "ui/companion/companion_launcher.h"
#include "ui/companion/companion_window.h"
#include "ui/control_factory.h"
#include "ui/screen_fit.h"
#include "ui/target_check_dialog.h"
#include "ui/text_colours.h"
#include "ui/window_layout.h"

namespace sonteva::window_test {
namespace {

// ---------------------------------------------------------------------------------------
// Palettes

struct DesktopPalette {
    const char* name;
    QPalette palette;
    bool light;
};

QPalette DarkPalette(QColor window, QColor base, QColor button, QColor disabledText) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(110));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(125));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xE4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, disabledText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// The default light palette, one like Adwaita dark through the gtk3 platform theme (boxes on
// #242424) and one like a dark qt6ct colour scheme.
std::vector<DesktopPalette> Palettes() {
    return {
        {"light", QApplication::style()->standardPalette(), true},
        {"adwaita_dark",
         DarkPalette(QColor(0x30, 0x30, 0x30), QColor(0x24, 0x24, 0x24), QColor(0x3A, 0x3A, 0x3A),
                     QColor(0x91, 0x91, 0x91)),
         false},
        {"qt6ct_dark",
         DarkPalette(QColor(0x42, 0x42, 0x45), QColor(0x3B, 0x3B, 0x3B), QColor(0x4A, 0x4A, 0x4E),
                     QColor(0x9A, 0x9A, 0x9A)),
         false},
    };
}

class PaletteScope {
public:
    PaletteScope() : saved_(QApplication::palette()) {}
    ~PaletteScope() { QApplication::setPalette(saved_); }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    QPalette saved_;
};

// Shows the red texts and marks a user meets: refused frequencies and ripple, factored boxes
// that no longer show the stage (b0 = 0), and both "modified" marks.
void ShowEveryRedText(SontevaWindow& w) {
    const auto paste = [&w](std::string_view name, const QString& text) {
        QLineEdit* box = Box(w, name);
        box->setFocus();
        box->selectAll();
        box->insert(text);
    };
    paste("tbd1", QStringLiteral("2"));
    paste("tbb0", QStringLiteral("0"));
    paste("tbFc", QStringLiteral("0"));
    paste("tbFs", QStringLiteral("-1"));
    paste("tbChebydB", QStringLiteral("x"));
}

// A text in `fg` on `bg` reads at 4.5:1 at least; only on light palettes the window's red
// stands as it is (4:1 on white).
void ExpectReadable(const QColor& fg, const QColor& bg, bool light, const std::string& what) {
    if (light && fg == kRedText) return;
    EXPECT_GE(ContrastRatio(fg, bg), 4.5)
        << what << ": " << fg.name().toStdString() << " on " << bg.name().toStdString();
}

// Every shown and enabled control's text against its own background.
void ExpectEveryTextReadable(const SontevaWindow& w, bool light, const std::string& where) {
    int checked = 0;
    for (const layout::Control& c : layout::Controls()) {
        QWidget* control = w.Control(c.name);
        if (!control->isVisibleTo(&w) || !control->isEnabled()) continue;
        const QPalette p = control->palette();
        const std::string what = where + " " + std::string(c.name);
        QPalette::ColorRole fg = QPalette::WindowText;
        QPalette::ColorRole bg = QPalette::Window;
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QPlainTextEdit*>(control)) {
            fg = QPalette::Text;
            bg = QPalette::Base;
        } else if (qobject_cast<QPushButton*>(control)) {
            fg = QPalette::ButtonText;
            bg = QPalette::Button;
        } else if (c.kind == layout::Kind::Line) {
            // A fraction bar: drawn in its background role, on the window.
            fg = control->backgroundRole();
        } else if (c.kind == layout::Kind::PlotSurface || c.kind == layout::Kind::Picture) {
            continue;  // fixed colours on white
        }
        ExpectReadable(p.color(fg), p.color(bg), light, what);
        ++checked;
    }
    EXPECT_GT(checked, 100) << where;
    // The brand caption, as drawn over its white background.
    auto* brand = Find<QLabel>(w, "lblTesk");
    if (brand->isVisibleTo(&w)) {
        const QImage image = brand->grab().toImage();
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                    darkest = image.pixelColor(x, y);
        ExpectReadable(darkest, Qt::white, light, where + " lblTesk drawn");
    }
}

class PaletteTest : public ::testing::TestWithParam<int> {
protected:
    CountedWarnings warnings;
    PaletteScope restore;
};

// A window opened under each palette: every text reads, refused texts and marks stay red.
TEST_P(PaletteTest, EveryTextReadsOnItsOwnBackground) {
    const DesktopPalette desktop = Palettes()[static_cast<std::size_t>(GetParam())];
    QApplication::setPalette(desktop.palette);
    SontevaWindow w;
    ShowAndActivate(w);
    ExpectEveryTextReadable(w, desktop.light, std::string(desktop.name) + " at start");
    // At start the accepted values take the palette's text colour.
    for (const char* name : {"tbFc", "tbFs", "tbk", "tbbk1", "tbak2"})
        EXPECT_EQ(Box(w, name)->palette().color(QPalette::Text),
                  desktop.palette.color(QPalette::Text))
            << desktop.name << " " << name;
    ShowEveryRedText(w);
    ExpectEveryTextReadable(w, desktop.light, std::string(desktop.name) + " with red texts");
    for (const char* name : {"tbFc", "tbFs", "tbChebydB", "tbk", "tbbk1", "tbak2"}) {
        const QColor red = Box(w, name)->palette().color(QPalette::Text);
        EXPECT_TRUE(red.red() == 255 && red.green() == red.blue() && red.green() < 0x90)
            << desktop.name << " " << name << " " << red.name().toStdString();
        if (desktop.light) {
            EXPECT_TRUE(IsRed(Box(w, name))) << name;
        }
    }
    for (const char* name : {"lblAnalogModified", "lblDigitalModified"}) {
        auto* mark = Find<QLabel>(w, name);
        ASSERT_TRUE(mark->isVisibleTo(&w)) << name;
        const QColor red = mark->palette().color(QPalette::WindowText);
        if (desktop.light) {
            EXPECT_EQ(red, kRedText) << name;
        }
        EXPECT_TRUE(red.red() == 255 && red.green() == red.blue()) << name;
    }
}

// Every text of a dialog or window beside the main one against its own background: labels,
// boxes and lists, the target check's table cells (its WARNING rows included) and the colour
// its warnings are written in.
void ExpectDialogReadable(QWidget& dialog, bool light, const std::string& where) {
    int checked = 0;
    for (QWidget* c : dialog.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&dialog)) continue;
        const QPalette p = c->palette();
        const std::string what = where + " " + c->metaObject()->className() + " " +
                                 c->objectName().toStdString();
        if (qobject_cast<QLabel*>(c) || qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c)) {
            ExpectReadable(p.color(QPalette::WindowText), p.color(QPalette::Window), light, what);
        } else if (qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractItemView*>(c) ||
                   qobject_cast<QTextEdit*>(c) || qobject_cast<QAbstractSpinBox*>(c)) {
            ExpectReadable(p.color(QPalette::Text), p.color(QPalette::Base), light, what);
        } else if (qobject_cast<QPushButton*>(c) || qobject_cast<QComboBox*>(c)) {
            ExpectReadable(p.color(QPalette::ButtonText), p.color(QPalette::Button), light, what);
        } else {
            continue;
        }
        ++checked;
        if (auto* table = qobject_cast<QTableWidget*>(c)) {
            for (int r = 0; r < table->rowCount(); ++r)
                for (int col = 0; col < table->columnCount(); ++col) {
                    const QBrush fg = table->item(r, col)->foreground();
                    const QColor colour = fg.style() == Qt::NoBrush ? p.color(QPalette::Text) : fg.color();
                    ExpectReadable(colour, p.color(QPalette::Base), light,
                                   what + " cell " + std::to_string(r) + "," + std::to_string(col));
                }
        }
        if (auto* text = qobject_cast<QTextEdit*>(c)) {
            static const QRegularExpression colourOf(QStringLiteral("color:(#[0-9a-fA-F]{6})"));
            for (const QRegularExpressionMatch& m : colourOf.globalMatch(text->toHtml()))
                ExpectReadable(QColor(m.captured(1)), p.color(QPalette::Base), light, what + " html");
        }
    }
    EXPECT_GT(checked, 1) << where;
}

// The target check of a design that fails in Q1.15 (red WARNING rows) and the companion's three
// pages, opened under each palette.
TEST_P(PaletteTest, TheTargetCheckAndTheCompanionReadOnIt) {
    const DesktopPalette desktop = Palettes()[static_cast<std::size_t>(GetParam())];
    QApplication::setPalette(desktop.palette);
    SontevaWindow w;
    ShowAndActivate(w);
    Paste(Box(w, "tbFc"), QStringLiteral("48"));
    ShowTargetCheck(w.State(), &w);
    auto* check = w.findChild<TargetCheckDialog*>(QStringLiteral("targetCheckDialog"));
    ASSERT_NE(check, nullptr);
    ExpectDialogReadable(*check, desktop.light, std::string(desktop.name) + " target check");
    check->close();

    w.Companion().Open();
    CompanionWindow* companion = w.Companion().Window();
    ASSERT_NE(companion, nullptr);
    for (int page = 0; page < companion->Tabs()->count(); ++page) {
        companion->Tabs()->setCurrentIndex(page);
        ExpectDialogReadable(*companion, desktop.light,
                             std::string(desktop.name) + " companion page " + std::to_string(page));
    }
    companion->close();
}

INSTANTIATE_TEST_SUITE_P(Desktops, PaletteTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(
                                 Palettes()[static_cast<std::size_t>(info.param)].name);
                         });

// The desktop switches between light and dark while the window runs, with red texts shown.
TEST(PaletteChangeTest, TextsFollowThePaletteWhileTheWindowRuns) {
    CountedWarnings warnings;
    PaletteScope restore;
    const auto palettes = Palettes();
    QApplication::setPalette(palettes[0].palette);
    SontevaWindow w;
    ShowAndActivate(w);
    ShowEveryRedText(w);
    for (int i : {1, 2, 0, 2, 1, 0}) {
        const DesktopPalette& desktop = palettes[static_cast<std::size_t>(i)];
        QApplication::setPalette(desktop.palette);
        QApplication::processEvents();
        ExpectEveryTextReadable(w, desktop.light, std::string("switched to ") + desktop.name);
        EXPECT_EQ(Box(w, "tbd0")->palette().color(QPalette::Base),
                  desktop.palette.color(QPalette::Base));
        EXPECT_EQ(Box(w, "tbd0")->palette().color(QPalette::Text),
                  desktop.palette.color(QPalette::Text));
        EXPECT_EQ(IsRed(Box(w, "tbFc")), desktop.light) << desktop.name;
    }
    // Accepted again after the switches: the palette's colour, not a red or a black left over.
    QApplication::setPalette(palettes[1].palette);
    QApplication::processEvents();
    QLineEdit* fc = Box(w, "tbFc");
    fc->selectAll();
    fc->insert(QStringLiteral("1000"));
    EXPECT_EQ(fc->palette().color(QPalette::Text), Qt::white);
    QApplication::setPalette(palettes[0].palette);
    QApplication::processEvents();
    EXPECT_EQ(fc->palette().color(QPalette::Text), palettes[0].palette.color(QPalette::Text));
}

TEST(ReadableRedTest, TheWindowsRedOnLightBackgroundsAndTheLeastLiftOnDarkOnes) {
    const QColor red(0xFF, 0, 0);
    for (const QColor light :
         {QColor(Qt::white), QColor(0xEF, 0xEF, 0xEF), QColor(0xC0, 0xC0, 0xC0)})
        EXPECT_EQ(ReadableRed(light), red) << light.name().toStdString();
    for (const QColor dark :
         {QColor(Qt::black), QColor(0x24, 0x24, 0x24), QColor(0x30, 0x30, 0x30),
          QColor(0x3B, 0x3B, 0x3B), QColor(0x42, 0x42, 0x45), QColor(0x60, 0x60, 0x60)}) {
        const QColor lifted = ReadableRed(dark);
        EXPECT_GE(ContrastRatio(lifted, dark), 4.5) << dark.name().toStdString();
        EXPECT_EQ(lifted.red(), 255);
        EXPECT_EQ(lifted.green(), lifted.blue());
        if (lifted.green() > 0) {
            const QColor less(0xFF, lifted.green() - 1, lifted.blue() - 1);
            EXPECT_LT(ContrastRatio(less, dark), 4.5) << dark.name().toStdString();
        }
    }
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(red, Qt::white), 4.0, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::black, QColor(0x24, 0x24, 0x24)), 1.35, 0.01);
}

// ---------------------------------------------------------------------------------------
// Fonts

// The window names every font it draws, so a desktop with another default font (family,
// size, slant, weight) draws the same window, pixel for pixel.
TEST(WindowFontTest, AnotherDefaultFontDrawsTheSameWindow) {
    CountedWarnings warnings;
    const auto picture = [] {
        SontevaWindow w;
        ShowAndActivate(w);
        return w.grab().toImage();
    };
    const QImage usual = picture();
    const QFont saved = QApplication::font();
    QFont other(QStringLiteral("DejaVu Serif"));
    other.setPointSizeF(13);
    other.setItalic(true);
    other.setWeight(QFont::DemiBold);
    other.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    other.setStretch(QFont::Condensed);
    QApplication::setFont(other);
    const QImage elsewhere = picture();
    QApplication::setFont(saved);
    EXPECT_TRUE(usual == elsewhere);
}

// The faces the layout was made with: Liberation Sans and Mono (metric twins of the faces it
// names), DejaVu Sans for the triangles; the brand's Verdana where it is installed.
TEST(WindowFontTest, TheLayoutsFacesAreTheOnesDrawn) {
    struct Case {
        layout::Face face;
        QString family;
    };
    const QString verdana = QFontDatabase::hasFamily(QStringLiteral("Verdana"))
                                ? QStringLiteral("Verdana")
                                : QStringLiteral("DejaVu Sans");
    for (const Case& c : {Case{layout::Face::SansSerif, QStringLiteral("Liberation Sans")},
                          Case{layout::Face::Symbol, QStringLiteral("Liberation Sans")},
                          Case{layout::Face::Courier, QStringLiteral("Liberation Mono")},
                          Case{layout::Face::Webdings, QStringLiteral("DejaVu Sans")},
                          Case{layout::Face::Verdana, verdana}}) {
        const QFontInfo info(FontFor(layout::Font{c.face, 8.25, false}));
        EXPECT_EQ(info.family(), c.family) << static_cast<int>(c.face);
        EXPECT_FALSE(info.italic());
    }
}

// Where a caption lies in the window: from `from` to `to` characters of the label's text,
// as its font advances them (the labels are left-aligned on one line).
struct Span {
    qreal left;
    qreal right;
};
Span CaptionSpan(const SontevaWindow& w, std::string_view name, qsizetype from = 0,
                 qsizetype to = -1) {
    const auto* label = Find<QLabel>(w, name);
    const QString text = label->text();
    if (to < 0) to = text.size();
    const QFontMetricsF fm(label->font());
    const qreal x = label->mapTo(&w, label->contentsRect().topLeft()).x();
    return {x + fm.horizontalAdvance(text.left(from)), x + fm.horizontalAdvance(text.left(to))};
}

// The collisions a desktop without the layout's fonts shows: captions running into their
// neighbours, clipped by their buttons, or subscripts overprinting their formula.
TEST(WindowFontTest, CaptionsNeitherRunIntoNeighboursNorAreClipped) {
    CountedWarnings warnings;
    SontevaWindow w;
    ShowAndActivate(w);
    // "Corner Frequency" before "Fc =", "Sample Frequency" before "Fs =".
    EXPECT_LE(CaptionSpan(w, "Label61").right, CaptionSpan(w, "txtFc").left);
    EXPECT_LE(CaptionSpan(w, "Label62").right, CaptionSpan(w, "txtFs").left);
    // Whole captions inside their buttons, beside the button's edge.
    for (const char* name : {"cmdClearDigital", "cmdReCalc", "cmdNone", "cmdButterw", "cmdCheby",
                             "cmdAmplResp", "cmdBlkDiagram", "cmdFcCenter"}) {
        auto* button = Find<QPushButton>(w, name);
        const int edge = 2;
        EXPECT_LE(QFontMetricsF(button->font()).horizontalAdvance(button->text()),
                  button->width() - 2 * edge)
            << name;
    }
    // The wrapped caption keeps each word whole on its line.
    auto* bilinear = Find<QLabel>(w, "lblBiliTrans");
    for (const QString& word : bilinear->text().split(QLatin1Char(' ')))
        EXPECT_LE(QFontMetricsF(bilinear->font()).horizontalAdvance(word), bilinear->width())
            << word.toStdString();
    // "k1 (= b01)": the subscripts sit in the blanks of "k    (= b      )".
    const QString k = Find<QLabel>(w, "lblk")->text();
    const Span kLetter = CaptionSpan(w, "lblk", 0, 1);
    const Span open =
        CaptionSpan(w, "lblk", k.indexOf(QLatin1Char('(')), k.indexOf(QLatin1Char('(')) + 1);
    const Span b =
        CaptionSpan(w, "lblk", k.indexOf(QLatin1Char('b')), k.indexOf(QLatin1Char('b')) + 1);
    const Span close =
        CaptionSpan(w, "lblk", k.indexOf(QLatin1Char(')')), k.indexOf(QLatin1Char(')')) + 1);
    const Span gain = CaptionSpan(w, "LblIk");
    const Span b0 = CaptionSpan(w, "lblIb(5)");
    EXPECT_LE(kLetter.right, gain.left);
    EXPECT_LE(gain.right, open.left);
    EXPECT_LE(b.right, b0.left);
    EXPECT_LE(b0.right, close.left);
}

// ---------------------------------------------------------------------------------------
// Small screens

TEST(FitOnScreenTest, TheWindowFitsOrShrinksIntoTheAvailableAreaWithItsTitleBar) {
    const QSize content(623, 748);
    const QMargins frame(4, 37, 4, 4);
    const int bar = 16;
    struct Case {
        const char* name;
        QRect available;
        bool scrolls;
    };
    for (const Case& c : {
             Case{"1920x1080 with a panel", QRect(0, 0, 1920, 1036), false},
             Case{"exactly room", QRect(0, 0, 631, 789), false},
             Case{"one pixel short", QRect(0, 0, 631, 788), true},
             Case{"1366x768 with a panel", QRect(0, 0, 1366, 724), true},
             Case{"1024x768, panel on top", QRect(0, 44, 1024, 724), true},
             Case{"1920x1080 at 150 %", QRect(0, 0, 1280, 691), true},
             Case{"narrow and low", QRect(100, 50, 500, 400), true},
             Case{"second screen", QRect(1920, 0, 1366, 724), true},
         }) {
        SCOPED_TRACE(c.name);
        const ScreenFit fit = FitOnScreen(content, frame, c.available, bar);
        EXPECT_EQ(fit.scrolls, c.scrolls);
        if (!c.scrolls) {
            EXPECT_EQ(fit.client, content);
            continue;
        }
        ASSERT_TRUE(fit.place.has_value());
        const QRect outer(*fit.place, fit.client.grownBy(frame));
        EXPECT_TRUE(c.available.contains(outer)) << outer.x() << "," << outer.y();
        // The client is as large as the area lets it be, and never larger than the content
        // with its scroll bars.
        EXPECT_TRUE(outer.width() == c.available.width() ||
                    fit.client.width() == content.width() + bar);
        EXPECT_LE(fit.client.width(), content.width() + bar);
        EXPECT_LE(fit.client.height(), content.height() + bar);
        EXPECT_EQ(outer.height(), std::min(c.available.height(),
                                           content.height() + frame.top() + frame.bottom() + bar));
    }
}

class SmallScreenTest : public ::testing::Test {
protected:
    void Open(QRect available, QMargins frame) {
        auto* content = new SontevaWindow;
        window = content;
        host = std::make_unique<ScreenFitHost>(content);
        host->SetScreenFunction([available, frame](const QWidget&) {
            return ScreenFitHost::Screen{available, frame};
        });
        host->show();
        (void)QTest::qWaitForWindowExposed(host.get());
        QApplication::processEvents();
    }

    // The part of the content the host shows now, in the content's coordinates.
    QRect Shown() const { return QRect(-window->pos(), host->viewport()->size()); }

    CountedWarnings warnings;
    std::unique_ptr<ScreenFitHost> host;
    SontevaWindow* window = nullptr;
};

// Where the window fits, the host is the window: same size, same pixels, no scroll bars.
TEST_F(SmallScreenTest, WhereTheWindowFitsNothingChanges) {
    SontevaWindow alone;
    ShowAndActivate(alone);
    Open(QRect(0, 0, 1920, 1036), QMargins(4, 37, 4, 4));
    EXPECT_EQ(host->size(), alone.size());
    EXPECT_FALSE(host->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(host->verticalScrollBar()->isVisible());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(host->windowTitle(), alone.windowTitle());
    // The host draws nothing of its own around or over the window.
    EXPECT_TRUE(host->grab().toImage() == window->grab().toImage());
}

// On 1024x768 with a 44-pixel panel the window opens inside the available area, and every
// control can be brought into view; Tab brings the focused control into view by itself.
TEST_F(SmallScreenTest, OnASmallScreenEveryControlIsReachable) {
    const QRect available(0, 0, 1024, 724);
    const QMargins frame(4, 37, 4, 4);
    Open(available, frame);
    EXPECT_TRUE(available.contains(QRect(host->pos(), host->size().grownBy(frame))));
    EXPECT_LT(host->height(), window->height());
    EXPECT_TRUE(host->verticalScrollBar()->isVisible());
    EXPECT_FALSE(host->horizontalScrollBar()->isVisible());
    for (const layout::Control& c : layout::Controls()) {
        QWidget* control = window->Control(c.name);
        if (!control->isVisibleTo(window)) continue;
        host->ensureWidgetVisible(control, 0, 0);
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(Shown().contains(place)) << c.name;
    }
    host->verticalScrollBar()->setValue(0);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    Box(*window, "tbFc")->setFocus();
    for (int i = 0; i < 60; ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(window->isAncestorOf(focus)) << focus->objectName().toStdString();
        const QRect place(focus->mapTo(window, QPoint(0, 0)), focus->size());
        EXPECT_TRUE(Shown().contains(place)) << focus->objectName().toStdString();
    }
}

// A screen too narrow and too low: both scroll bars, still every control reachable.
TEST_F(SmallScreenTest, OnATinyScreenBothScrollBarsReachTheCorners) {
    Open(QRect(0, 0, 480, 400), QMargins(4, 37, 4, 4));
    EXPECT_TRUE(host->verticalScrollBar()->isVisible());
    EXPECT_TRUE(host->horizontalScrollBar()->isVisible());
    for (const char* name : {"tbFc", "Frame3", "lblFLeft", "cmdASpanUp", "lblFRight"}) {
        QWidget* control = window->Control(name);
        host->ensureWidgetVisible(control, 0, 0);
        EXPECT_TRUE(Shown().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size())))
            << name;
    }
}

}  // namespace
}  // namespace sonteva::window_test
