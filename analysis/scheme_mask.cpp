#include "analysis/scheme_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/tolerance.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

// The hatch's lines in the view's own fractions (u across, v down): 45 degrees on the amplitude
// plot's 8055 x 3495 twips, one every 1/48 of the width, on one lattice for every region.
constexpr double kHatchSlope = 3495.0 / 8055.0;  // du per dv
constexpr double kHatchStep = 1.0 / 48;

struct View {
    double left, span, top, height;  // user coordinates of the surface
    double U(double x) const { return (x - left) / span; }
    double V(double y) const { return (y - top) / height; }
    double X(double u) const { return left + u * span; }
    double Y(double v) const { return top + v * height; }
};

// A forbidden rectangle in the view's fractions, clipped to the view.
struct Region {
    double u0, u1, v0, v1;
};

// The line u = c + kHatchSlope (1 - v) within the region, if any of it lies there.
void HatchLine(PlotSurface& surface, const View& view, const Region& r, double c) {
    // u rises as v falls: at v1 (lower) the line is leftmost.
    double vLo = r.v0, vHi = r.v1;
    // Keep u within [u0, u1]: v = 1 - (u - c) / slope.
    vLo = std::max(vLo, 1 - (r.u1 - c) / kHatchSlope);
    vHi = std::min(vHi, 1 - (r.u0 - c) / kHatchSlope);
    if (!(vLo < vHi)) return;
    const double uTop = c + kHatchSlope * (1 - vLo);
    const double uBottom = c + kHatchSlope * (1 - vHi);
    LineIfFinite(surface, view.X(uTop), view.Y(vLo), view.X(uBottom), view.Y(vHi),
                 colours::kMaskHatch);
}

void Hatch(PlotSurface& surface, const View& view, const Region& r) {
    if (!(r.u0 < r.u1 && r.v0 < r.v1)) return;
    // Every lattice line that meets the region: c from u0 - slope (1 - v0) to u1 - slope (1 - v1).
    const double first = std::ceil((r.u0 - kHatchSlope * (1 - r.v0)) / kHatchStep);
    const double last = std::floor((r.u1 - kHatchSlope * (1 - r.v1)) / kHatchStep);
    for (double n = first; n <= last; n += 1) HatchLine(surface, view, r, n * kHatchStep);
}

}  // namespace

void DrawSchemeMask(const DesignState& s, PlotSurface& freq, MaskLayer layer) {
    if (!SchemeInForce(s)) return;
    const ToleranceScheme& t = *s.scheme;
    // The frequency scale the frame sets, set here first: the mask lies under the grid.
    freq.SetScaleLeft(ToSingle(Log10(s.FLeft)));
    freq.SetScaleWidth(ToSingle(s.FScaleSpan));
    const View view{freq.ScaleLeft(), freq.ScaleWidth(), freq.ScaleTop(), freq.ScaleHeight()};
    if (!(view.span > 0) || !(view.height < 0) || !std::isfinite(view.left) ||
        !std::isfinite(view.top))
        return;
    const double reference = SchemeReferenceDb(s);
    const double floorY = (reference - t.RP) / 20;
    const double ceilingY = (reference - t.AS) / 20;
    const double half = t.Fs / 2;

    using Band = std::array<double, 2>;
    const SchemeBands bands = BandsOf(t);

    // A band's ends on the axis: 0 Hz lies beyond the left edge, so it is drawn from there.
    const auto ends = [&view](const Band& b) {
        const double x0 = b[0] > 0 ? Log10(b[0]) : view.left;
        return std::array<double, 2>{std::max(x0, view.left),
                                     std::min(Log10(b[1]), view.left + view.span)};
    };
    // The level, its edges towards the forbidden side (none at 0 Hz or at Fs/2) and the hatch
    // between level and that side (v = 1: the bottom, v = 0: the top).
    const auto mark = [&](const Band& b, double level, double side) {
        const std::array<double, 2> x = ends(b);
        if (!(x[0] < x[1])) return;
        if (layer == MaskLayer::Hatch) {
            const double v = std::clamp(view.V(level), 0.0, 1.0);
            Hatch(freq, view,
                  Region{view.U(x[0]), view.U(x[1]), std::min(v, side), std::max(v, side)});
            return;
        }
        LineIfFinite(freq, x[0], level, x[1], level, colours::kMaskEdge);
        const double far = view.Y(side);
        if (b[0] > 0 && x[0] == Log10(b[0]))
            LineIfFinite(freq, x[0], level, x[0], far, colours::kMaskEdge);
        if (b[1] < half && x[1] == Log10(b[1]))
            LineIfFinite(freq, x[1], level, x[1], far, colours::kMaskEdge);
    };
    for (const Band& b : bands.pass) mark(b, floorY, 1);
    for (const Band& b : bands.stop) mark(b, ceilingY, 0);
}

}  // namespace sonteva
