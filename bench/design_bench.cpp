// A full design of the analog prototype plus its bilinear transformation, order 10.
#include <benchmark/benchmark.h>

#include "core/bilinear.h"
#include "core/design_check.h"
#include "core/prototypes.h"

namespace {

void BM_DesignAndTransformOrder10(benchmark::State& state, const char* filter, bool lowPass) {
    sonteva::DesignState s;
    sonteva::FormLoadDefaults(s);
    s.Filter = filter;
    s.Order = 10;
    s.ChebydB = 1;
    for (auto _ : state) {
        sonteva::DesignPrototype(s, lowPass);
        sonteva::BilinearTransform(s);
        benchmark::DoNotOptimize(s.b.cells.data());
        benchmark::DoNotOptimize(s.a.cells.data());
    }
}
BENCHMARK_CAPTURE(BM_DesignAndTransformOrder10, Butterworth_LP, "Butterworth", true);
BENCHMARK_CAPTURE(BM_DesignAndTransformOrder10, Chebycheff_LP, "Chebycheff", true);
BENCHMARK_CAPTURE(BM_DesignAndTransformOrder10, Bessel_HP, "Bessel", false);

// The check a typed corner frequency, sample frequency or ripple passes before it is taken.
void BM_DesignsAreFinite(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sonteva::DesignsAreFinite(3500, 48000, 3));
}
BENCHMARK(BM_DesignsAreFinite);

}  // namespace
