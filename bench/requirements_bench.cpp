// Speed of the requirements window on Qt's offscreen platform, the companion window closed:
// from one character typed into its upper corner box to the repainted main window (the band
// designed, handed to the session, its boxes, redraw and listing, the read-out of the
// requirements window, both windows painted), and the parts that event is made of.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

#include "ui/qt_plot_surface.h"
#include "ui/requirements/requirements_form.h"
#include "ui/requirements/requirements_launcher.h"
#include "ui/requirements/requirements_window.h"
#include "ui/sonteva_window.h"

namespace sonteva {
namespace {

// Counts the paints of one widget, to make sure each measured event ends repainted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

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

// One user event: a digit appended to "340" (3400 .. 3409 Hz), then everything repainted.
void BM_TypedBandCornerToRepaintedMainWindow(benchmark::State& state) {
    Windows w = Open();
    auto* plot = qobject_cast<QtPlotSurface*>(w.main->Control("pbFrequResp"));
    PaintCounter counter;
    plot->installEventFilter(&counter);
    int digit = 0;
    for (auto _ : state) {
        QTest::keyClick(w.f2, static_cast<char>('0' + digit));
        QCoreApplication::processEvents();  // the repaint of everything that changed
        state.PauseTiming();
        digit = (digit + 1) % 10;
        QTest::keyClick(w.f2, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!w.main->State().band || w.requirements->Problem()->text().size() > 0)
        state.SkipWithError("the band was not designed");
    if (counter.paints < 2 * static_cast<int>(state.iterations()))
        state.SkipWithError("the amplitude plot was not repainted after every event");
}
BENCHMARK(BM_TypedBandCornerToRepaintedMainWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The parts of that event.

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
