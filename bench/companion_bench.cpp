// Speed of the companion window on Qt's offscreen platform: its redraw after one typed
// character (the roots and both responses of an order-10 design at 4096 samples computed, both
// views painted), and the whole keystroke with the companion open beside the main window.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

#include "ui/companion/companion_launcher.h"
#include "ui/companion/companion_window.h"
#include "ui/companion/pole_zero_view.h"
#include "ui/sonteva_window.h"

namespace sonteva {
namespace {

struct Windows {
    std::unique_ptr<SontevaWindow> main;
    CompanionWindow* companion = nullptr;
    QLineEdit* fc = nullptr;
};

// The main window at order 10 (Chebyshev), the companion open at 4096 samples of q15.
Windows Open() {
    SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) {};
    Windows w;
    w.main = std::make_unique<SontevaWindow>();
    w.main->show();
    QCoreApplication::processEvents();
    auto* order = qobject_cast<QComboBox*>(w.main->Control("cbOrder"));
    order->setCurrentIndex(order->findText(QStringLiteral("10")));
    emit order->activated(order->currentIndex());
    w.main->Companion().Open();
    w.companion = w.main->Companion().Window();
    w.companion->SamplesBox()->setValue(4096);
    QCoreApplication::processEvents();
    w.fc = qobject_cast<QLineEdit*>(w.main->Control("tbFc"));
    w.fc->setFocus();
    w.fc->setText(QStringLiteral("350"));
    QCoreApplication::processEvents();
    return w;
}

void Render(QWidget* view, QImage& image) {
    if (image.size() != view->size()) image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    view->render(&p);
}

// A digit appended to "350" (untimed; the companion follows it), then one redraw of the
// companion for that design: the roots, the double and target runs, the figures, and both
// views painted (the hidden tab too).
void BM_CompanionRedrawAfterKeystroke(benchmark::State& state) {
    Windows w = Open();
    QImage poles, responses;
    int digit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(w.fc, Qt::Key_Backspace);
        QTest::keyClick(w.fc, static_cast<char>('0' + digit));
        digit = (digit + 1) % 10;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.companion->Refresh();
        Render(w.companion->PoleZero(), poles);
        Render(w.companion->ResponsesView(), responses);
    }
    if (w.companion->Responses().samples != 4096) state.SkipWithError("not 4096 samples");
}
BENCHMARK(BM_CompanionRedrawAfterKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The parts of that redraw: the computation, and each view painted.
void BM_CompanionComputation(benchmark::State& state) {
    Windows w = Open();
    for (auto _ : state) w.companion->Refresh();
}
BENCHMARK(BM_CompanionComputation)->Unit(benchmark::kMillisecond);
void BM_PoleZeroViewPainted(benchmark::State& state) {
    Windows w = Open();
    QImage img;
    for (auto _ : state) Render(w.companion->PoleZero(), img);
}
BENCHMARK(BM_PoleZeroViewPainted)->Unit(benchmark::kMillisecond);
void BM_ResponsesViewPainted(benchmark::State& state) {
    Windows w = Open();
    QImage img;
    for (auto _ : state) Render(w.companion->ResponsesView(), img);
}
BENCHMARK(BM_ResponsesViewPainted)->Unit(benchmark::kMillisecond);

// The whole keystroke with the companion open on its responses: the main window's redraw, the
// companion following, and the repaint of everything visible.
void BM_KeystrokeWithCompanionOpen(benchmark::State& state) {
    Windows w = Open();
    w.companion->Tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    int digit = 0;
    for (auto _ : state) {
        QTest::keyClick(w.fc, static_cast<char>('0' + digit));
        QCoreApplication::processEvents();
        state.PauseTiming();
        digit = (digit + 1) % 10;
        QTest::keyClick(w.fc, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeystrokeWithCompanionOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace sonteva

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
