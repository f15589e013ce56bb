#include "analysis/pass_response.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "analysis/stage_columns.h"

namespace sonteva {

namespace {

constexpr double kTwoPi = 2 * kPi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The points of a pass and the values of the frequency variable that every stage of the
// cascade needs there. They depend on the view (and the sample frequency) only, so they are
// kept while only the design changes, as it does with every keystroke in a coefficient box.
// A typed corner frequency re-centres the view and needs them anew: their powers of ten, sines
// and cosines are worked out a column at a time, each within an ulp.
struct GridKey {
    std::uint64_t start = 0, step = 0, end = 0, fs = 0;
    bool forward = false;
    bool valid = false;

    friend bool operator==(const GridKey&, const GridKey&) = default;
};

GridKey KeyOf(const GridPass& pass, double fs) {
    return {std::bit_cast<std::uint64_t>(pass.start), std::bit_cast<std::uint64_t>(pass.step),
            std::bit_cast<std::uint64_t>(pass.end), std::bit_cast<std::uint64_t>(fs),
            pass.forward, true};
}

struct AnalogGrid {
    GridKey key;
    std::vector<double> x, f, omega, omega2;
};

struct DigitalGrid {
    GridKey key;
    std::vector<double> x, f, cos1, sin1, cos2, sin2;
};

void FillPoints(const GridPass& pass, std::vector<double>& x, std::vector<double>& f) {
    x.clear();
    pass.ForEach([&](double p) { x.push_back(p); });
    f.resize(x.size());
    Exp10Columns(x.data(), f.data(), x.size());
}

const AnalogGrid& AnalogGridOf(const DesignState& s) {
    thread_local AnalogGrid grid;
    const GridPass pass = ForwardPass(s);
    const GridKey key = KeyOf(pass, 0);
    if (grid.key == key) return grid;
    FillPoints(pass, grid.x, grid.f);
    const std::size_t n = grid.x.size();
    grid.omega.resize(n);
    grid.omega2.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double omega = kTwoPi * grid.f[i];
        grid.omega[i] = omega;
        grid.omega2[i] = omega * omega;
    }
    grid.key = key;
    return grid;
}

const DigitalGrid& DigitalGridOf(const DesignState& s) {
    thread_local DigitalGrid grid;
    const GridPass pass = BackwardPass(s);
    const GridKey key = KeyOf(pass, s.Fs);
    if (grid.key == key) return grid;
    FillPoints(pass, grid.x, grid.f);
    const std::size_t n = grid.x.size();
    for (auto* v : {&grid.cos1, &grid.sin1, &grid.cos2, &grid.sin2}) v->resize(n);
    thread_local std::vector<double> theta, theta2;
    theta.resize(n);
    theta2.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        theta[i] = kTwoPi * grid.f[i] / s.Fs;
        theta2[i] = theta[i] * 2;
    }
    SinCosColumns(theta.data(), grid.sin1.data(), grid.cos1.data(), n);
    SinCosColumns(theta2.data(), grid.sin2.data(), grid.cos2.data(), n);
    grid.key = key;
    return grid;
}

void Reset(PassResponses& out, const std::vector<double>& x, const std::vector<double>& f) {
    out.x = x;
    out.f = f;
    const std::size_t n = x.size();
    out.magnitude.assign(n, kNaN);
    out.phase.assign(n, kNaN);
    out.delay.assign(n, kNaN);
    out.stageDelays = {};
}

// The extremes keep finite running sums only, as the point queries do.
void TrackColumn(const double* tau, std::size_t n, StageDelayExtremes& e) {
    double hi = e.max;
    double lo = e.min;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = tau[i];
        const bool finite = std::abs(v) <= std::numeric_limits<double>::max();
        hi = finite && v > hi ? v : hi;
        lo = finite && v < lo ? v : lo;
    }
    e.max = hi;
    e.min = lo;
}

// Degrees of the product's angle. A point whose product could not be formed safely takes the
// point query's own phase instead.
template <class PointPhase>
void FinishPhase(const PhaseProduct& z, double* phase, std::size_t n, PointPhase pointPhase) {
    Atan2Columns(z.im.data(), z.re.data(), phase, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (z.irregular[i] != 0) {
            phase[i] = pointPhase(i);
        } else {
            phase[i] = phase[i] * 180 / std::numbers::pi;
        }
    }
}

}  // namespace

void AnalogPassResponses(const DesignState& s, Quantities wanted, PassResponses& out) {
    const AnalogGrid& g = AnalogGridOf(s);
    Reset(out, g.x, g.f);
    const std::size_t n = g.x.size();
    const int stages = StagesInUse(s.Order);
    if (wanted.amplitude) {
        std::fill(out.magnitude.begin(), out.magnitude.end(), 1.0);
        for (int k = 1; k <= stages; ++k)
            AnalogMagnitudeStage(AnalogStage(s, k), g.omega.data(), g.omega2.data(),
                                 out.magnitude.data(), n);
    }
    if (wanted.delay) {
        std::fill(out.delay.begin(), out.delay.end(), 0.0);
        for (int k = 1; k <= stages; ++k) {
            AnalogDelayStage(AnalogStage(s, k), g.omega.data(), g.omega2.data(),
                             out.delay.data(), n);
            TrackColumn(out.delay.data(), n, out.stageDelays);
        }
    }
    if (wanted.phase) {
        thread_local PhaseProduct z;
        z.Reset(n);
        for (int k = 1; k <= stages; ++k)
            AnalogPhaseStage(AnalogStage(s, k), g.omega.data(), g.omega2.data(), z, n);
        FinishPhase(z, out.phase.data(), n, [&](std::size_t i) {
            return AnalogCascadeResponseAt(s, g.x[i], g.f[i], {false, true, false}).phase;
        });
    }
}

void DigitalPassResponses(const DesignState& s, Quantities wanted, PassResponses& out) {
    const DigitalGrid& g = DigitalGridOf(s);
    Reset(out, g.x, g.f);
    const std::size_t n = g.x.size();
    const int stages = StagesInUse(s.Order);
    const UnitCircleColumns u{g.cos1.data(), g.sin1.data(), g.cos2.data(), g.sin2.data()};
    if (wanted.amplitude) {
        std::fill(out.magnitude.begin(), out.magnitude.end(), 1.0);
        for (int k = 1; k <= stages; ++k)
            DigitalMagnitudeStage(DigitalStage(s, k), u, out.magnitude.data(), n);
    }
    if (wanted.delay) {
        // The cascade sums samples; the delays and their extremes are in seconds.
        thread_local std::vector<double> samples;
        samples.assign(n, 0.0);
        for (int k = 1; k <= stages; ++k) {
            DigitalDelayStage(DigitalStage(s, k), u, samples.data(), n);
            for (std::size_t i = 0; i < n; ++i) out.delay[i] = samples[i] / s.Fs;
            TrackColumn(out.delay.data(), n, out.stageDelays);
        }
        for (std::size_t i = 0; i < n; ++i) out.delay[i] = samples[i] / s.Fs;
    }
    if (wanted.phase) {
        thread_local PhaseProduct z;
        z.Reset(n);
        for (int k = 1; k <= stages; ++k) DigitalPhaseStage(DigitalStage(s, k), u, z, n);
        FinishPhase(z, out.phase.data(), n, [&](std::size_t i) {
            return DigitalCascadeResponseAt(s, g.x[i], g.f[i], {false, true, false}).phase;
        });
    }
}

}  // namespace sonteva
