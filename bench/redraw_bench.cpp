// Cost of the curve passes and of the full redraw, on surfaces that record nothing, so only
// the computation is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/response_curves.h"
#include "core/design.h"
#include "redraw/redraw.h"

namespace sonteva {
namespace {

class NullSurface final : public PlotSurface {
public:
    NullSurface(float top, float height) {
        SetScaleTop(top);
        SetScaleHeight(height);
    }
    void Clear() override {}
    void Line(float x1, float y1, float x2, float y2, Rgb) override { Sink(x1 + y1 + x2 + y2); }
    void LineTo(float x, float y, Rgb) override { Sink(x + y); }
    void SetPoint(float x, float y, Rgb) override { Sink(x + y); }
    void SetPoint(float x, float y) override { Sink(x + y); }
    void SetPenWidth(int) override {}

private:
    static void Sink(float v) { benchmark::DoNotOptimize(v); }
};

DesignState Design(std::string_view filter, int order) {
    return DesignFilter({std::string(filter), order});
}

// The machine is shared: the fastest repetition is the one least disturbed by other work.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Surfaces {
    NullSurface freq{1, -6};
    NullSurface phase{182, -364};
    NullSurface grpDelay{1E-3F, -1E-3F};
    PlotSurfaces all{freq, phase, grpDelay};
};

// Both curve passes (analog forward, digital backward) of an order-10 design with amplitude,
// phase and group delay all on.
void BM_CurvePassesOrder10AllQuantities(benchmark::State& state) {
    DesignState s = Design(kPresetChebyshev, 10);
    s.ChebydB = 1;
    s.AR = s.PR = s.GD = true;
    Surfaces surfaces;
    for (auto _ : state) {
        DrawResponseCurves(s, surfaces.all);
        benchmark::DoNotOptimize(s.GrpDelayMax);
    }
}
BENCHMARK(BM_CurvePassesOrder10AllQuantities)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);

// The amplitude view's complete redraw: clear, frame, group delay scale, curves, listing.
void BM_AmplitudeFullRedraw(benchmark::State& state) {
    DesignState s = Design(kPresetChebyshev, static_cast<int>(state.range(0)));
    Surfaces surfaces;
    const ListingMarks marks;
    for (auto _ : state) {
        RedrawResult r = FullRedraw(s, surfaces.all, marks);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AmplitudeFullRedraw)
    ->Arg(3)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace sonteva
