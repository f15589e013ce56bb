// The companion window on the real main window, driven as a user: opened by its shortcut,
// following typed edits, stage choices and orders, reading its texts and pixels.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "companion/noise_spectrum.h"
#include "companion/pole_zero.h"
#include "companion/time_responses.h"
#include "tests/ui/window_invariants.h"
#include "ui/companion/companion_launcher.h"
#include "ui/companion/companion_window.h"
#include "ui/companion/noise_spectrum_plot.h"
#include "ui/companion/pole_zero_view.h"
#include "ui/companion/time_response_view.h"

namespace sonteva::window_test {
namespace {

using companion::Plane;

class CompanionWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        ShowAndActivate(w);
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        c = w.Companion().Window();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    void Preset(std::string_view button) { Click(w.Control(button)); }
    void Order(int n) { PickOrder(Find<QComboBox>(w, "cbOrder"), QString::number(n)); }
    void TypeInto(std::string_view box, const QString& text) {
        Type(Box(w, box), text);
        QApplication::processEvents();
    }
    QString Figures() const { return c->Figures()->text(); }
    // The largest deviation the figures print for the chosen target.
    double Deviation() const {
        const QString text = Figures();
        const qsizetype at = text.indexOf(QStringLiteral("largest deviation "));
        if (at < 0) return std::nan("");
        return text.mid(at + 18).section(QLatin1Char('\n'), 0, 0).replace(QChar(0x2212), QLatin1Char('-')).toDouble();
    }
    QImage Picture(QWidget* view) const {
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    CountedWarnings warnings;
    SontevaWindow w;
    CompanionWindow* c = nullptr;
};

// Every place of a root in the view shows the colour of one of the stages that have a root
// there (where stages share a place, the one drawn last covers the others).
void ExpectDrawnAt(CompanionWindow* c, const QImage& picture) {
    const PoleZeroView* v = c->PoleZero();
    const double scale = picture.devicePixelRatio();
    for (const RootCluster& place : v->Map().allPlaces) {
        if (!v->ViewRect().Contains(place.value)) continue;
        std::vector<QColor> colours;
        for (const companion::StageMarks& m : v->Map().stages)
            for (const RootCluster& own : m.places)
                if (std::abs(own.value - place.value) <= 1e-6 * std::max(1.0, std::abs(place.value)))
                    colours.push_back(PoleZeroView::StageColour(m.stage));
        const QPointF at = v->ToWidget(place.value);
        // A cross passes through the centre, a circle 5 to 7 pixels from it.
        bool found = false;
        for (int dx = -7; dx <= 7 && !found; ++dx) {
            for (int dy = -7; dy <= 7 && !found; ++dy) {
                const QPoint px(static_cast<int>((at.x() + dx) * scale), static_cast<int>((at.y() + dy) * scale));
                if (!picture.rect().contains(px)) continue;
                const QColor col = picture.pixelColor(px);
                for (const QColor& want : colours)
                    found = found || std::abs(col.red() - want.red()) + std::abs(col.green() - want.green()) +
                                             std::abs(col.blue() - want.blue()) < 60;
            }
        }
        EXPECT_TRUE(found) << "root " << place.value.real() << ", " << place.value.imag();
    }
}

TEST_F(CompanionWindowTest, OpensFromTheShortcutAndFromAMenuEntryAndClosesWithTheMainWindow) {
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->isWindow());
    c->close();
    EXPECT_FALSE(c->isVisible());
    // The entry the plots' right-click menu takes.
    QMenu menu;
    w.Companion().AddTo(menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Poles, zeros and time responses\u2026"));
    menu.actions()[0]->trigger();
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(w.Companion().Window(), c);  // one window, opened again
    w.close();
    EXPECT_FALSE(c->isVisible());
}

// Designs whose roots are known, picked as a user picks them; the view shows them, and the
// notes name what is wrong with a stage.
TEST_F(CompanionWindowTest, ShowsTheRootsOfKnownDesigns) {
    struct Case {
        const char* name;
        std::string_view preset;
        int order;
        std::function<void(CompanionWindowTest&)> edit;
        std::function<void(const companion::PoleZeroMap&)> expect;
        QString notes;
    };
    const std::vector<Case> cases = {
        {"Butterworth 6: poles on a circle in s, six zeros at z = -1", "cmdButterw", 6, nullptr,
         [](const companion::PoleZeroMap& z) {
             const RootCluster* m = companion::PlaceAt(z, {-1, 0});
             ASSERT_NE(m, nullptr);
             EXPECT_EQ(m->zeros, 6);
         },
         QString()},
        {"None: a cancelled pair", "cmdNone", 2, nullptr,
         [](const companion::PoleZeroMap& z) {
             ASSERT_EQ(z.allPlaces.size(), 1u);
             EXPECT_TRUE(z.allPlaces[0].Cancels());
         },
         QString()},
        {"hand-edited unstable stage", "cmdButterw", 4,
         [](CompanionWindowTest& t) { t.TypeInto("tba2", QStringLiteral("1.5")); },
         [](const companion::PoleZeroMap& z) {
             for (const RootCluster& p : z.stages[0].places)
                 if (p.poles > 0) {
                     EXPECT_NEAR(std::abs(p.value), std::sqrt(1.5), 1e-12);
                 }
         },
         QStringLiteral("stage 1: unstable, a pole at |z| \u2265 1")},
        {"numerator all zero: no zeros to place", "cmdBessel", 3,
         [](CompanionWindowTest& t) {
             for (std::string_view b : {"tbb0", "tbb1", "tbb2"}) t.TypeInto(b, QStringLiteral("0"));
         },
         nullptr, QStringLiteral("stage 1: roots not finite")},
        {"order 1", "cmdCheby", 1, nullptr,
         [](const companion::PoleZeroMap& z) {
             ASSERT_EQ(z.stages.size(), 1u);
             int poles = 0;
             for (const RootCluster& p : z.allPlaces) poles += p.poles - std::min(p.poles, p.zeros);
             EXPECT_EQ(poles, 1);
         },
         QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Order(k.order);
        Preset(k.preset);
        if (k.edit) k.edit(*this);
        const companion::PoleZeroMap& shown = c->PoleZero()->Map();
        EXPECT_EQ(shown.allPlaces, companion::MapRoots(w.State(), Plane::Z).allPlaces);
        if (k.expect) k.expect(shown);
        EXPECT_EQ(c->Notes()->text(), k.notes);
        const QImage picture = Picture(c->PoleZero());
        ExpectDrawnAt(c, picture);
        EXPECT_FALSE(ShowsGarbage(Figures())) << Figures().toStdString();
    }
    // The s-plane of a Butterworth: every pole at 2 pi Fc.
    Order(6);
    Preset("cmdButterw");
    Click(c->AnalogBox());
    ASSERT_EQ(c->PoleZero()->Map().plane, Plane::S);
    EXPECT_FALSE(c->UnitCircleButton()->isEnabled());
    for (const RootCluster& p : c->PoleZero()->Map().allPlaces)
        EXPECT_NEAR(std::abs(p.value) / (2 * kPi * w.State().Fc), 1, 1e-9);
    ExpectDrawnAt(c, Picture(c->PoleZero()));
}

// Typing a new Fc moves the poles in the companion at once; choosing a stage emphasises it.
TEST_F(CompanionWindowTest, FollowsATypedCornerAndTheShownStage) {
    Order(4);
    Preset("cmdButterw");
    const double before = *companion::LargestPoleRadius(w.State());
    TypeInto("tbFc", QStringLiteral("500"));
    ASSERT_EQ(w.State().Fc, 500);
    const double after = *companion::LargestPoleRadius(w.State());
    EXPECT_GT(after, before);  // a lower corner: poles nearer z = 1
    EXPECT_EQ(c->PoleZero()->Map().allPlaces, companion::MapRoots(w.State(), Plane::Z).allPlaces);
    ExpectDrawnAt(c, Picture(c->PoleZero()));
    // The auto length follows the slower poles.
    EXPECT_EQ(c->Responses().samples, companion::SettlingLength(w.State()));

    Click(w.Control("optStage(1)"));
    EXPECT_EQ(c->PoleZero()->ShownStage(), 2);
    // Fs changes move every pole too.
    TypeInto("tbFs", QStringLiteral("8000"));
    EXPECT_EQ(c->PoleZero()->Map().allPlaces, companion::MapRoots(w.State(), Plane::Z).allPlaces);
}

// The round-off noise page draws the spectra of the chosen target's run, measured over
// predicted, follows a typed corner and another target, and computes nothing while hidden.
TEST_F(CompanionWindowTest, TheNoisePageShowsTheMeasuredAndPredictedSpectrum) {
    EXPECT_FALSE(c->NoisePlot()->Spectrum().has_value());  // not shown yet
    QTabBar* tabs = c->Tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(c->Tabs()->currentIndex(), 2);
    const auto expectShown = [this](ExportFormat format, const char* name) {
        const std::optional<companion::NoiseSpectrum> want = companion::NoiseSpectrumOf(w.State(), format);
        ASSERT_TRUE(want.has_value());
        ASSERT_TRUE(c->NoisePlot()->Spectrum().has_value());
        EXPECT_EQ(c->NoisePlot()->Spectrum()->measuredDb, want->measuredDb);
        EXPECT_EQ(c->NoisePlot()->Spectrum()->predictedDb, want->predictedDb);
        const QString figures = c->NoiseFigures()->text();
        EXPECT_TRUE(figures.contains(QStringLiteral("SNR measured: ") +
                                     QString::number(want->measuredSnrDb, 'f', 1) + QStringLiteral(" dB")))
            << figures.toStdString();
        EXPECT_TRUE(figures.contains(QString::fromLatin1(name))) << figures.toStdString();
        // Both curves are drawn: pixels of (nearly, the thin line is smoothed) each colour.
        const QImage picture = Picture(c->NoisePlot());
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) < 90;
        };
        int predicted = 0, measured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor col = picture.pixelColor(x, y);
                predicted += near(col, NoiseSpectrumPlot::PredictedColour());
                measured += near(col, NoiseSpectrumPlot::MeasuredColour());
            }
        EXPECT_GT(predicted, 300);
        EXPECT_GT(measured, 100);
    };
    expectShown(ExportFormat::CmsisQ15, "q15");
    TypeInto("tbFc", QStringLiteral("2000"));
    expectShown(ExportFormat::CmsisQ15, "q15");
    c->NoiseTargetBox()->setCurrentIndex(1);  // q31
    expectShown(ExportFormat::CmsisQ31, "q31");
    // Error feedback: its shaped noise, predicted as shaped.
    c->NoiseTargetBox()->setCurrentIndex(5);
    expectShown(ExportFormat::CQ15ErrorFeedback, "q15 error feedback");
}

// The step response of a low-pass settles at its DC gain; a target run differs from double
// by what its precision allows.
TEST_F(CompanionWindowTest, StepSettlesAtDcGainAndTargetsDifferByTheirPrecision) {
    c->Tabs()->setCurrentIndex(1);
    Order(5);
    Preset("cmdButterw");
    const companion::TimeResponses& r = c->Responses();
    ASSERT_FALSE(r.step.samples.empty());
    EXPECT_NEAR(r.step.samples.back(), 1, 1e-4);
    EXPECT_TRUE(Figures().contains(QStringLiteral("DC gain: 1\n"))) << Figures().toStdString();
    EXPECT_TRUE(Figures().contains(QStringLiteral(" samples"))) << Figures().toStdString();
    EXPECT_EQ(c->StepPlot()->CurvesShown()->level, std::optional<double>(*companion::DcGain(w.State())));

    struct Case {
        QString target;
        double above;
        double below;
    };
    const Case cases[] = {{QStringLiteral("q15"), 1e-5, 1e-2},
                          {QStringLiteral("q31"), 1e-12, 1e-7},
                          {QStringLiteral("float32 DF2T"), 1e-10, 1e-5}};
    for (const Case& k : cases) {
        QComboBox* box = c->TargetBox();
        box->setFocus();
        // Pick with the keyboard: up to the top, then down to the entry.
        QTest::keyClick(box, Qt::Key_Home);
        while (box->currentText() != k.target && box->currentIndex() < box->count() - 1)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), k.target);
        const double d = Deviation();
        EXPECT_GT(d, k.above) << k.target.toStdString();
        EXPECT_LT(d, k.below) << k.target.toStdString();
        EXPECT_EQ(c->StepPlot()->CurvesShown()->target.size(), r.step.samples.size());
    }
    // A chosen number of samples, typed.
    QSpinBox* samples = c->SamplesBox();
    samples->setFocus();
    samples->selectAll();
    QTest::keyClicks(samples, QStringLiteral("4096"));
    EXPECT_EQ(c->Responses().samples, 4096);
    EXPECT_TRUE(Figures().startsWith(QStringLiteral("Samples: 4096\n")));
}

// Bad input never reaches the plots as garbage: an unstable hand edit is cut and named, the
// pictures are drawn, the figures read as words.
// Every sample of a long run reaches the picture: the column it falls into is drawn from its
// least to its largest sample, the first and last sample inside the frame's lines.
TEST_F(CompanionWindowTest, LongRunsDrawEverySamplesExtremes) {
    for (int samples : {1000, 4078, 65536}) {
        SCOPED_TRACE(samples);
        auto curves = std::make_shared<TimeResponsePlot::Curves>();
        curves->samples = samples;
        curves->exact.assign(static_cast<std::size_t>(samples), 0.0);
        // Single-sample peaks: the first (a high-pass impulse), one in the middle, the last.
        const std::vector<std::pair<int, double>> peaks = {
            {0, 0.975}, {samples / 2 + 1, -0.8}, {samples - 1, 0.5}};
        for (const auto& [n, v] : peaks) curves->exact[static_cast<std::size_t>(n)] = v;
        TimeResponsePlot plot(QStringLiteral("Impulse response"));
        plot.resize(560, 250);
        plot.SetCurves(curves);
        const QImage image = plot.grab().toImage();
        const QRectF area = plot.PlotArea();
        const auto [bottom, top] = plot.ValueRange();
        const QRgb exact = TimeResponsePlot::ExactColour().rgb();
        for (const auto& [n, v] : peaks) {
            SCOPED_TRACE(n);
            const double x = area.left() + 1 + double(n) / (samples - 1) * (area.width() - 2);
            const double y = area.bottom() - (v - bottom) / (top - bottom) * area.height();
            // The peak's pixel, within the pixel either way that rounding may move it.
            bool drawn = false;
            for (int px = int(x) - 1; px <= int(x) + 1; ++px)
                for (int py = int(y) - 1; py <= int(y) + 1; ++py)
                    drawn = drawn || image.pixel(px, py) == exact;
            EXPECT_TRUE(drawn) << "x " << x << " y " << y;
        }
    }
}

TEST_F(CompanionWindowTest, UnstableAndDegenerateStagesAreMarkedNotDrawnAsGarbage) {
    c->Tabs()->setCurrentIndex(1);
    Order(4);
    Preset("cmdCheby");
    TypeInto("tba1", QStringLiteral("-3"));  // a pole far outside the unit circle
    const companion::TimeResponses& r = c->Responses();
    ASSERT_TRUE(r.step.growsFrom);
    for (double v : r.step.samples) ASSERT_LE(std::abs(v), companion::kGrowthLimit);
    EXPECT_TRUE(Figures().contains(QStringLiteral("Step: grows from n = "))) << Figures().toStdString();
    EXPECT_FALSE(ShowsGarbage(Figures()));
    const auto [bottom, top] = c->StepPlot()->ValueRange();
    EXPECT_TRUE(std::isfinite(bottom) && std::isfinite(top));
    (void)Picture(c->ResponsesView());
    c->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(c->Notes()->text().contains(QStringLiteral("unstable")));
    (void)Picture(c->PoleZero());

    // A huge coefficient: the roots go far out, the run overflows at once; the view keeps its
    // scale and names the root it leaves out, the figures read as words.
    TypeInto("tba1", QStringLiteral("1E300"));
    ASSERT_EQ(w.State().a(1, 1), 1e300);
    EXPECT_LE(c->PoleZero()->ViewRect().Width(), 2.5 * companion::kLargestViewHalfWidth);
    EXPECT_TRUE(c->Notes()->text().contains(QStringLiteral("1 root outside the view")))
        << c->Notes()->text().toStdString();
    EXPECT_FALSE(ShowsGarbage(Figures())) << Figures().toStdString();
    EXPECT_TRUE(Figures().contains(QStringLiteral("Step: grows from n = 1\n")))
        << Figures().toStdString();
    const QImage poles = Picture(c->PoleZero());
    EXPECT_FALSE(poles.isNull());
    c->Tabs()->setCurrentIndex(1);
    (void)Picture(c->ResponsesView());
}

// Every control a reader can reach, as the reader meets it through QAccessible: named, and a
// list not named after the entry it shows. Returns the ones that are not, one per line.
std::string Unnamed(QWidget& top) {
    std::string out;
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(&top)};
    while (!todo.empty()) {
        QAccessibleInterface* a = todo.back();
        todo.pop_back();
        if (a == nullptr || a->state().invisible) continue;
        for (int i = 0; i < a->childCount(); ++i) todo.push_back(a->child(i));
        const QAccessible::Role role = a->role();
        if (role != QAccessible::ComboBox && role != QAccessible::ScrollBar &&
            role != QAccessible::SpinBox && role != QAccessible::PushButton &&
            role != QAccessible::CheckBox && role != QAccessible::EditableText &&
            role != QAccessible::PageTabList)
            continue;
        const QString name = a->text(QAccessible::Name);
        const QString value = a->text(QAccessible::Value);
        if (name.isEmpty() || (role == QAccessible::ComboBox && name == value))
            out += std::to_string(role) + " \"" + name.toStdString() + "\" (" +
                   (a->object() ? a->object()->metaObject()->className() : "?") + ")\n";
    }
    return out;
}

// The figures are read as what they say; the lists as what they choose; scroll bars as what
// they scroll.
TEST_F(CompanionWindowTest, AReaderHearsTheFiguresAndTheNameOfEveryControl) {
    c->Tabs()->setCurrentIndex(1);
    const auto read = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    const QString figures = read(c->Figures());
    EXPECT_TRUE(figures.startsWith(QStringLiteral("Time response figures: Samples: "))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("DC gain: "))) << figures.toStdString();
    TypeInto("tba1", QStringLiteral("-3"));  // unstable
    EXPECT_TRUE(read(c->Notes()).contains(QStringLiteral("unstable"))) << read(c->Notes()).toStdString();
    for (int page = 0; page < c->Tabs()->count(); ++page) {
        c->Tabs()->setCurrentIndex(page);
        EXPECT_EQ(Unnamed(*c), "") << "companion page " << page;
    }
    Click(w.Control("cmdCoeffTxt"));
    EXPECT_EQ(Unnamed(w), "") << "main window";
}

TEST_F(CompanionWindowTest, EveryControlIsNamedAndEachViewOffersSavePicture) {
    for (QWidget* control : c->findChildren<QWidget*>()) {
        const bool named = !control->accessibleName().isEmpty();
        if (control->inherits("QAbstractButton") || control->inherits("QComboBox") ||
            control->inherits("QAbstractSpinBox") || control->inherits("QTabWidget") ||
            qobject_cast<PoleZeroView*>(control) || qobject_cast<TimeResponsePlot*>(control)) {
            EXPECT_TRUE(named) << control->metaObject()->className() << " "
                               << control->objectName().toStdString();
        }
    }
    std::vector<std::pair<QWidget*, QString>> saved;
    w.Companion().SetSavePicture([&saved](QWidget& view, const QString& name) { saved.emplace_back(&view, name); });
    for (QWidget* view : {static_cast<QWidget*>(c->PoleZero()), c->ResponsesView()}) {
        c->Tabs()->setCurrentWidget(view == c->PoleZero() ? c->Tabs()->widget(0) : c->Tabs()->widget(1));
        QWidget* target = view == c->PoleZero() ? view : static_cast<QWidget*>(c->StepPlot());
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* save = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Save picture\u2026")) save = a;
        ASSERT_NE(save, nullptr);
        save->trigger();
        menu->close();
    }
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].first, c->PoleZero());
    EXPECT_EQ(saved[0].second, QStringLiteral("poles-zeros"));
    EXPECT_EQ(saved[1].first, c->ResponsesView());
}

// The pole-zero view's read-out at a mark, found as the mouse finds it.
TEST_F(CompanionWindowTest, ReadoutOfAMarkUnderTheMouse) {
    Order(2);
    Preset("cmdButterw");
    const companion::PoleZeroMap& map = c->PoleZero()->Map();
    const RootCluster* pole = nullptr;
    for (const RootCluster& p : map.stages[0].places)
        if (p.poles > 0 && p.value.imag() > 0) pole = &p;
    ASSERT_NE(pole, nullptr);
    const QPoint at = c->PoleZero()->ToWidget(pole->value).toPoint() + QPoint(1, 1);
    const std::optional<QString> text = c->PoleZero()->ReadoutAt(at);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QStringLiteral("Stage 1: 1 pole\n"))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("Frequency: "))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("\nQ: 0."))) << text->toStdString();  // a damped pair
    EXPECT_FALSE(c->PoleZero()->ReadoutAt(QPoint(2, 2)));

    // A zero has no mode: its read-out names no Q (near the unit circle it would be millions).
    const RootCluster* zero = nullptr;
    for (const RootCluster& p : map.stages[0].places)
        if (p.zeros > 0 && p.poles == 0) zero = &p;
    ASSERT_NE(zero, nullptr);
    const std::optional<QString> zeroText =
        c->PoleZero()->ReadoutAt(c->PoleZero()->ToWidget(zero->value).toPoint());
    ASSERT_TRUE(zeroText);
    EXPECT_FALSE(zeroText->contains(QStringLiteral("Q:"))) << zeroText->toStdString();
}

// At a low corner the poles crowd at z = 1, where the unit circle's view shows them as one
// mark: the wheel zooms about the pointer, the zoom stays for new roots, Fit undoes it.
TEST_F(CompanionWindowTest, TheWheelZoomsThePoleZeroPlotAboutThePointer) {
    TypeInto("tbFc", QStringLiteral("20"));
    PoleZeroView* view = c->PoleZero();
    const QPointF at = view->ToWidget({1.0, 0.0});
    const double before = view->ViewRect().Width();
    for (int notch = 0; notch < 40; ++notch) {
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    EXPECT_TRUE(view->Zoomed());
    EXPECT_NEAR(view->ViewRect().Width(), before / std::pow(1.25, 40), before * 1e-9);
    // z = 1 stays under the pointer.
    const QPointF still = view->ToWidget({1.0, 0.0});
    EXPECT_NEAR(still.x(), at.x(), 1.0);
    EXPECT_NEAR(still.y(), at.y(), 1.0);
    // Now the stage's two poles stand apart by more than a mark's size.
    std::vector<QPointF> poles;
    for (const RootCluster& p : view->Map().stages[0].places)
        if (p.poles > 0) poles.push_back(view->ToWidget(p.value));
    ASSERT_GE(poles.size(), 2u);
    EXPECT_GT(std::hypot(poles[0].x() - poles[1].x(), poles[0].y() - poles[1].y()), 20);
    const companion::PlaneRect zoomed = view->ViewRect();
    TypeInto("tbFc", QStringLiteral("21"));
    EXPECT_EQ(view->ViewRect(), zoomed);
    Click(c->FitButton());
    EXPECT_FALSE(view->Zoomed());
}

}  // namespace
}  // namespace sonteva::window_test
