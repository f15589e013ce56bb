// The quantisation report and the target check of an order-10 design, which the window's
// "Copy as" entries compute when chosen, every export text around them, and --optimize: the
// best arrangement of the ten poles' five stages for one format (120 orders ranked by the
// round-off predictor, the best run bit-true), with the plain check it is measured against.
#include <benchmark/benchmark.h>

#include "core/design.h"
#include "core/presets.h"
#include "export/export.h"
#include "export/optimize.h"
#include "export/quantisation.h"
#include "export/target_check.h"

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

// The whole target check of an order-10 design: one format, as one "Copy as" entry or
// --format makes it (its measures kept under 6 ms of CPU in the release build, so that copying
// stays instant), and every rounded format, as --check without --format makes them (under
// 25 ms); fused float builds as well. The design overflows in fixed point: its WARNINGs name
// --optimize where that passes, which the check measures by running the search (the
// "measures only" figures leave it out).
void BM_TargetCheckOrder10(benchmark::State& state, sonteva::ExportFormat format,
                           sonteva::OptimizeFix optimize) {
    const sonteva::DesignState s = Order10Chebycheff();
    for (auto _ : state) {
        sonteva::TargetCheck check =
            sonteva::CheckTarget(format, s, sonteva::Headroom::None, sonteva::FpContract::Off, optimize);
        benchmark::DoNotOptimize(check.lines.data());
    }
}
BENCHMARK_CAPTURE(BM_TargetCheckOrder10, cmsis_q31, sonteva::ExportFormat::CmsisQ31,
                  sonteva::OptimizeFix::Named)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TargetCheckOrder10, cmsis_q31_measures_only, sonteva::ExportFormat::CmsisQ31,
                  sonteva::OptimizeFix::NotNamed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TargetCheckOrder10, cmsis_f32, sonteva::ExportFormat::CmsisF32,
                  sonteva::OptimizeFix::Named)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TargetCheckOrder10, cmsis_q15, sonteva::ExportFormat::CmsisQ15,
                  sonteva::OptimizeFix::Named)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TargetCheckOrder10, cmsis_q15_measures_only, sonteva::ExportFormat::CmsisQ15,
                  sonteva::OptimizeFix::NotNamed)
    ->Unit(benchmark::kMillisecond);

void BM_TargetCheckFusedFloatOrder10(benchmark::State& state) {
    const sonteva::DesignState s = Order10Chebycheff();
    for (auto _ : state) {
        sonteva::TargetCheck check = sonteva::CheckTarget(
            sonteva::ExportFormat::CmsisF32Df2T, s, sonteva::Headroom::None, sonteva::FpContract::On);
        benchmark::DoNotOptimize(check.lines.data());
    }
}
BENCHMARK(BM_TargetCheckFusedFloatOrder10)->Unit(benchmark::kMillisecond);

void BM_TargetCheckAllFormatsOrder10(benchmark::State& state) {
    const sonteva::DesignState s = Order10Chebycheff();
    for (auto _ : state) {
        std::vector<sonteva::TargetCheck> checks = sonteva::CheckAllTargets(s, sonteva::Headroom::None);
        benchmark::DoNotOptimize(checks.data());
    }
}
BENCHMARK(BM_TargetCheckAllFormatsOrder10)->Unit(benchmark::kMillisecond);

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

void BM_OptimizeOrder10(benchmark::State& state, sonteva::ExportFormat format) {
    const sonteva::DesignState s = Order10Chebycheff();
    for (auto _ : state) {
        sonteva::OptimizedDesign o = sonteva::OptimizeForFormat(format, s, sonteva::Headroom::Peak);
        benchmark::DoNotOptimize(o.snrDb);
    }
}
BENCHMARK_CAPTURE(BM_OptimizeOrder10, cmsis_q15, sonteva::ExportFormat::CmsisQ15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OptimizeOrder10, cmsis_q31, sonteva::ExportFormat::CmsisQ31)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OptimizeOrder10, cmsis_f32, sonteva::ExportFormat::CmsisF32)
    ->Unit(benchmark::kMillisecond);

// Finite zeros at five frequencies: the pairings of zeros with poles are searched too, with
// every scaling of the family.
void BM_OptimizeEllipticOrder10(benchmark::State& state, sonteva::ExportFormat format) {
    sonteva::DesignRequest request;
    request.filter = sonteva::kFamilyElliptic;
    request.order = 10;
    request.lowPass = false;
    request.Fc = 240;
    request.ChebydB = 0.5;
    request.AttendB = 60;
    const sonteva::DesignState s = sonteva::DesignFilter(request);
    for (auto _ : state) {
        sonteva::OptimizedDesign o = sonteva::OptimizeForFormat(format, s, sonteva::Headroom::None);
        benchmark::DoNotOptimize(o.snrDb);
    }
}
BENCHMARK_CAPTURE(BM_OptimizeEllipticOrder10, cmsis_q15, sonteva::ExportFormat::CmsisQ15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OptimizeEllipticOrder10, cmsis_q31, sonteva::ExportFormat::CmsisQ31)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OptimizeEllipticOrder10, cmsis_f32, sonteva::ExportFormat::CmsisF32)
    ->Unit(benchmark::kMillisecond);

}  // namespace
