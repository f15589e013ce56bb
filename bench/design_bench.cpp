// A full design of the analog prototype plus its bilinear transformation, order 10.
#include <benchmark/benchmark.h>

#include <string_view>

#include "core/design.h"
#include "core/design_check.h"

namespace {

void BM_DesignAndTransformOrder10(benchmark::State& state, std::string_view filter,
                                  bool lowPass) {
    sonteva::DesignRequest request;
    request.filter = filter;
    request.order = 10;
    request.lowPass = lowPass;
    request.ChebydB = 1;
    for (auto _ : state) {
        const sonteva::DesignState s = sonteva::DesignFilter(request);
        benchmark::DoNotOptimize(s.b.cells.data());
        benchmark::DoNotOptimize(s.a.cells.data());
    }
}
BENCHMARK_CAPTURE(BM_DesignAndTransformOrder10, Butterworth_LP, sonteva::kPresetButterworth, true);
BENCHMARK_CAPTURE(BM_DesignAndTransformOrder10, Chebycheff_LP, sonteva::kPresetChebyshev, true);
BENCHMARK_CAPTURE(BM_DesignAndTransformOrder10, Bessel_HP, sonteva::kPresetBessel, false);

// The check a typed corner frequency, sample frequency or ripple passes before it is taken.
void BM_DesignsAreFinite(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sonteva::DesignsAreFinite(3500, 48000, 3));
}
BENCHMARK(BM_DesignsAreFinite);

}  // namespace
