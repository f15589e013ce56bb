// Speed of the window on Qt's offscreen platform: from one character typed into the corner
// frequency box to the repainted amplitude plot (design, transformation, coefficient boxes,
// redraw, listing, paint), and the parts that event is made of.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/paint_counter.h"
#include "core/design_check.h"
#include "ui/qt_plot_surface.h"
#include "ui/resident_memory.h"
#include "ui/sonteva_window.h"

namespace sonteva {
namespace {

std::unique_ptr<SontevaWindow> ShownWindow() {
    SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) {};
    auto w = std::make_unique<SontevaWindow>();
    w->show();
    QCoreApplication::processEvents();
    return w;
}

template <typename T>
T* Get(const SontevaWindow& w, const char* name) {
    return qobject_cast<T*>(w.Control(name));
}

// One user event: a digit appended to "350" (3500 .. 3509 Hz), then everything repainted.
void BM_TypedCornerToRepaintedPlot(benchmark::State& state) {
    auto w = ShownWindow();
    auto* fc = Get<QLineEdit>(*w, "tbFc");
    auto* plot = Get<QtPlotSurface>(*w, "pbFrequResp");
    PaintCounter counter;
    plot->installEventFilter(&counter);
    fc->setFocus();
    fc->setText(QStringLiteral("350"));
    QCoreApplication::processEvents();
    int digit = 0;
    for (auto _ : state) {
        QTest::keyClick(fc, static_cast<char>('0' + digit));
        QCoreApplication::processEvents();  // the repaint of everything that changed
        state.PauseTiming();
        digit = (digit + 1) % 10;
        QTest::keyClick(fc, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (counter.paints < 2 * static_cast<int>(state.iterations()))
        state.SkipWithError("the amplitude plot was not repainted after every event");
}

BENCHMARK(BM_TypedCornerToRepaintedPlot)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The parts of that event.

// The redraw and the pixels of the plot shown (those of the hidden plots are set when shown).
void BM_FullRedrawOfTheWindow(benchmark::State& state) {
    auto w = ShownWindow();
    auto* plot = Get<QtPlotSurface>(*w, "pbFrequResp");
    for (auto _ : state) {
        w->pbFrequResp_Click();
        benchmark::DoNotOptimize(plot->Image().constBits());
    }
}
BENCHMARK(BM_FullRedrawOfTheWindow)->Unit(benchmark::kMicrosecond);

void BM_RepaintAmplitudePlot(benchmark::State& state) {
    auto w = ShownWindow();
    auto* plot = Get<QtPlotSurface>(*w, "pbFrequResp");
    for (auto _ : state) plot->repaint();
}
BENCHMARK(BM_RepaintAmplitudePlot)->Unit(benchmark::kMicrosecond);

void BM_ShowStageCoefficientBoxes(benchmark::State& state) {
    auto w = ShownWindow();
    auto* one = Get<QAbstractButton>(*w, "optStage(0)");
    auto* two = Get<QAbstractButton>(*w, "optStage(1)");
    bool second = false;
    for (auto _ : state) {
        (second ? one : two)->click();  // rewrites the eleven coefficient and five factored boxes
        second = !second;
    }
}
BENCHMARK(BM_ShowStageCoefficientBoxes)->Unit(benchmark::kMicrosecond);

void BM_ListingIntoTextBox(benchmark::State& state) {
    auto w = ShownWindow();
    auto* box = Get<QPlainTextEdit>(*w, "tbCoeffTxt");
    QString text = QString::fromStdString(w->Listing());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (auto _ : state) box->setPlainText(text);
}
BENCHMARK(BM_ListingIntoTextBox)->Unit(benchmark::kMicrosecond);


// Memory, not speed: a 10 000-digit text (not a finite corner, so refused) pasted over the
// corner frequency box again and again. After a warm-up of 100 pastes the resident memory must
// stay flat; the counter gives its growth per paste over the following pastes.
void BM_ResidentMemoryOverRefusedPastes(benchmark::State& state) {
    auto w = ShownWindow();
    auto* fc = Get<QLineEdit>(*w, "tbFc");
    const QString digits(10000, QLatin1Char('7'));
    const auto paste = [fc, &digits] {
        fc->setFocus();
        fc->selectAll();
        fc->insert(digits);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 100; ++i) paste();
    const long warm = ResidentKiloBytes();
    long pastes = 0;
    for (auto _ : state) {
        paste();
        ++pastes;
    }
    const long grown = ResidentKiloBytes() - warm;
    state.counters["rss_warm_kB"] = static_cast<double>(warm);
    state.counters["rss_growth_kB"] = static_cast<double>(grown);
    state.counters["kB_per_paste"] = static_cast<double>(grown) / static_cast<double>(pastes);
}
BENCHMARK(BM_ResidentMemoryOverRefusedPastes)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_CornerAcceptanceCheck(benchmark::State& state) {
    double fc = 3500;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DesignsAreFinite(fc, 48000, 3));
        fc = fc == 3500 ? 3501 : 3500;
    }
}
BENCHMARK(BM_CornerAcceptanceCheck)->Unit(benchmark::kMicrosecond);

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
