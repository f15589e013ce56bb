// A full design of the analog prototype plus its bilinear transformation, order 10.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string_view>

#include "core/design.h"
#include "core/design_check.h"
#include "core/presets.h"
#include "core/tolerance.h"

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

// The smallest elliptic filter that meets a tolerance scheme, designed, its margins measured:
// what a keystroke in a scheme costs before the window shows it.
void BM_LeastOrderDesign(benchmark::State& state, sonteva::SchemeType type, std::string_view family) {
    sonteva::ToleranceScheme scheme;
    scheme.type = type;
    const bool band = type == sonteva::SchemeType::BandPass;
    scheme.pass = band ? std::array<double, 2>{300, 3400} : std::array<double, 2>{3400, 0};
    scheme.stop = band ? std::array<double, 2>{150, 5000} : std::array<double, 2>{4000, 0};
    scheme.RP = 0.5;
    scheme.AS = 60;
    scheme.Fs = 16000;
    for (auto _ : state) {
        const std::optional<sonteva::SchemeDesign> d = sonteva::DesignFromScheme(scheme, family);
        benchmark::DoNotOptimize(d->state.b.cells.data());
    }
}
BENCHMARK_CAPTURE(BM_LeastOrderDesign, Elliptic_LP, sonteva::SchemeType::LowPass,
                  sonteva::kFamilyElliptic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LeastOrderDesign, Elliptic_BP, sonteva::SchemeType::BandPass,
                  sonteva::kFamilyElliptic)->Unit(benchmark::kMicrosecond);

}  // namespace
