// The quantisation report of an order-10 design, which the window's "Copy as" menu computes
// when it opens, and the whole CMSIS-DSP Q1.15 text around it.
#include <benchmark/benchmark.h>

#include "core/design.h"
#include "export/export.h"
#include "export/quantisation.h"

namespace {

sonteva::DesignState Order10Chebycheff() {
    sonteva::DesignRequest request;
    request.order = 10;
    request.ChebydB = 0.1;
    return sonteva::DesignFilter(request);
}

void BM_QuantisationReportOrder10(benchmark::State& state, sonteva::Quantisation q) {
    const sonteva::DesignState s = Order10Chebycheff();
    const std::vector<sonteva::ExportStage> stages = sonteva::TargetStages(s);
    for (auto _ : state) {
        auto lines = sonteva::QuantisationReportLines(stages, s.Fs, q);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK_CAPTURE(BM_QuantisationReportOrder10, float32, sonteva::Quantisation::Float32)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QuantisationReportOrder10, Q31, sonteva::Quantisation::Q31)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QuantisationReportOrder10, Q15, sonteva::Quantisation::Q15)
    ->Unit(benchmark::kMicrosecond);

// Every format once, as opening the menu with all its entries would.
void BM_AllExportTextsOrder10(benchmark::State& state) {
    const sonteva::DesignState s = Order10Chebycheff();
    const sonteva::DesignMarks marks;
    for (auto _ : state) {
        for (const sonteva::ExportFormatInfo& info : sonteva::kExportFormats) {
            std::string text = sonteva::ExportText(info.format, s, marks);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK(BM_AllExportTextsOrder10)->Unit(benchmark::kMicrosecond);

}  // namespace
