// Speed of the requirements window on Qt's offscreen platform, the companion window closed:
// from one character typed into its upper corner box to the repainted main window (the band
// designed, handed to the session, its boxes, redraw and listing, the read-out of the
// requirements window, both windows painted), likewise from one character typed into a
// tolerance scheme's stopband edge (the least order found and designed, the margins measured,
// the mask drawn), and the parts those events are made of.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/paint_counter.h"
#include "ui/qt_plot_surface.h"
#include "ui/requirements/requirements_form.h"
#include "ui/requirements/requirements_launcher.h"
#include "ui/requirements/requirements_window.h"
#include "ui/sonteva_window.h"

namespace sonteva {
namespace {

struct Windows {
    std::unique_ptr<SontevaWindow> main;
    RequirementsWindow* requirements = nullptr;
    QLineEdit* f2 = nullptr;
};

// The main window with the requirements window open beside it on a Butterworth band-pass of
// prototype order 5 (ten poles in five stages, the most a band has), 300..340 Hz at 48 kHz.
Windows Open() {
    SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) {};
    Windows w;
    w.main = std::make_unique<SontevaWindow>();
    w.main->show();
    QCoreApplication::processEvents();
    w.main->Requirements().Open();
    w.requirements = w.main->Requirements().Window();
    w.requirements->OrderBox()->setValue(5);
    w.f2 = w.requirements->Box(RequirementField::F2);
    w.f2->setFocus();
    w.f2->setText(QStringLiteral("340"));
    QCoreApplication::processEvents();
    return w;
}

// One user event per iteration: a digit appended to the box the windows were opened on, then
// everything repainted; the digit is taken back untimed. `designed`, asked after each event,
// names what went wrong, or is empty. Returns the amplitude plot's paints.
int TypeDigits(benchmark::State& state, Windows& w, const std::function<std::string()>& designed) {
    auto* plot = qobject_cast<QtPlotSurface*>(w.main->Control("pbFrequResp"));
    PaintCounter counter;
    plot->installEventFilter(&counter);
    int digit = 0;
    for (auto _ : state) {
        QTest::keyClick(w.f2, static_cast<char>('0' + digit));
        QCoreApplication::processEvents();  // the repaint of everything that changed
        state.PauseTiming();
        if (const std::string wrong = designed(); !wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
        digit = (digit + 1) % 10;
        QTest::keyClick(w.f2, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    plot->removeEventFilter(&counter);
    return counter.paints;
}

// One user event: a digit appended to "340" (3400 .. 3409 Hz), then everything repainted.
void BM_TypedBandCornerToRepaintedMainWindow(benchmark::State& state) {
    Windows w = Open();
    const int paints = TypeDigits(state, w, [] { return std::string(); });
    if (!w.main->State().band || w.requirements->Problem()->text().size() > 0)
        state.SkipWithError("the band was not designed");
    if (paints < 2 * static_cast<int>(state.iterations()))
        state.SkipWithError("the amplitude plot was not repainted after every event");
}
BENCHMARK(BM_TypedBandCornerToRepaintedMainWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The main window at Fs = 16 kHz with the requirements window beside it in its minimum-order
// mode: an elliptic low-pass passing 0..3400 Hz within 0.5 dB and stopping 4000 Hz and above by
// 60 dB (order 7, four stages).
Windows OpenScheme() {
    Windows w = Open();
    auto* fs = qobject_cast<QLineEdit*>(w.main->Control("tbFs"));
    fs->setText(QStringLiteral("16000"));
    RequirementsWindow& r = *w.requirements;
    r.KindBox()->setCurrentIndex(0);
    r.FamilyBox()->setCurrentText(QStringLiteral("Elliptic"));
    r.MinimumOrderBox()->setChecked(true);
    r.Box(RequirementField::Ripple)->setText(QStringLiteral("0.5"));
    r.Box(RequirementField::Attenuation)->setText(QStringLiteral("60"));
    r.Box(RequirementField::Pass1)->setText(QStringLiteral("3400"));
    w.f2 = r.Box(RequirementField::Stop1);
    w.f2->setFocus();
    w.f2->setText(QStringLiteral("400"));
    QCoreApplication::processEvents();
    return w;
}

// One user event: a digit appended to the stopband edge "400" (4000 .. 4009 Hz), the order
// found again, designed, shown, measured and everything repainted.
void BM_TypedSchemeEdgeToRepaintedMainWindow(benchmark::State& state) {
    Windows w = OpenScheme();
    const int paints = TypeDigits(state, w, [&w] {
        const bool designed = w.main->State().scheme && w.main->State().Order == 7 &&
                              w.requirements->Problem()->text().isEmpty();
        return designed ? std::string() : std::string("the scheme was not designed at order 7");
    });
    // "400" is below the passband edge: refused, so only the typed digit repaints.
    if (paints < static_cast<int>(state.iterations()))
        state.SkipWithError("the amplitude plot was not repainted after every event");
}
BENCHMARK(BM_TypedSchemeEdgeToRepaintedMainWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The parts of those events.

// The band designed from the controls' texts (core/bands.h).
void BM_BandDesignOfRequirements(benchmark::State& state) {
    Requirements r;
    r.family = "Butterworth";
    r.order = 5;
    r.f1 = "300";
    r.f2 = "3400";
    for (auto _ : state) benchmark::DoNotOptimize(DesignOfRequirements(r, 48000));
}
BENCHMARK(BM_BandDesignOfRequirements)->Unit(benchmark::kMicrosecond);

// The read-out of the requirements window: stages and the measured -3 dB points.
void BM_ReadoutOfTheShownBand(benchmark::State& state) {
    Windows w = Open();
    const DesignState& s = w.main->State();
    for (auto _ : state) benchmark::DoNotOptimize(DesignReport(s, true, false));
}
BENCHMARK(BM_ReadoutOfTheShownBand)->Unit(benchmark::kMicrosecond);

// The scheme's least order found and designed (core/tolerance.h), its margins measured.
void BM_SchemeDesignOfRequirements(benchmark::State& state) {
    Requirements r;
    r.kind = FilterKind::LowPass;
    r.family = "Elliptic";
    r.minimumOrder = true;
    r.ripple = "0.5";
    r.attenuation = "60";
    r.pass1 = "3400";
    r.stop1 = "4000";
    for (auto _ : state) benchmark::DoNotOptimize(DesignOfRequirements(r, 16000));
}
BENCHMARK(BM_SchemeDesignOfRequirements)->Unit(benchmark::kMicrosecond);

// The read-out of a scheme's design: stages, the order found and the margins measured.
void BM_ReadoutOfTheShownScheme(benchmark::State& state) {
    Windows w = OpenScheme();
    const DesignState& s = w.main->State();
    if (!s.scheme) state.SkipWithError("no scheme shown");
    for (auto _ : state) benchmark::DoNotOptimize(DesignReport(s, true, false));
}
BENCHMARK(BM_ReadoutOfTheShownScheme)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonteva

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
