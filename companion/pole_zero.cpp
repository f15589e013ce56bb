/*
 * Turns the roots of the stages in use into what a pole-zero plot draws and says. MapRoots comes
 * first: it clusters the roots per stage and again over all stages, and collects the notes. The
 * view fit, the count of roots outside and the read-out then work from that map without changing
 * it, and the read-out looks up the merged place to tell what other stages add there.
 */
#include "companion/pole_zero.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "companion/time_responses.h"

namespace sonteva::companion {

PoleZeroMap MapRoots(const DesignState& s, Plane plane) {
    PoleZeroMap map;
    map.plane = plane;
    map.Fs = s.Fs;
    StageRootList all;
    for (int stage = 1; stage <= StagesInUse(s.Order); ++stage) {
        const StageRootList roots =
            plane == Plane::Z ? DigitalStageRoots(s, stage) : AnalogStageRoots(s, stage);
        StageMarks marks;
        marks.stage = stage;
        marks.places = ClusterRoots(roots);
        for (const StageRoot& r : roots) {
            if (r.root.place == RootPlace::Undefined) marks.drawable = false;
            if (r.root.place == RootPlace::Infinity) {
                // In s a low-pass stage has its zeros there by design; in z only a hand edit
                // (a0 or b0 set to 0) puts a root there.
                if (plane == Plane::S && r.kind == RootKind::Zero)
                    ++marks.zerosAtInfinity;
                else
                    marks.drawable = false;
            }
        }
        // A stage that cannot be drawn gets this note alone and no stability verdict, but it still
        // enters the map with the places it has.
        if (!marks.drawable) {
            map.notes.push_back("stage " + std::to_string(stage) + ": roots not finite");
        } else {
            // A pole that its own zero cancels (the pass-through stages, a first-order stage
            // kept in second-order form) does not make the stage unstable.
            const bool unstable = std::any_of(
                marks.places.begin(), marks.places.end(), [plane](const RootCluster& c) {
                    // Only surplus poles count: two poles on one zero still leave a mode. A
                    // surplus pole exactly on the unit circle or the imaginary axis is reported as
                    // unstable.
                    if (c.poles <= c.zeros) return false;
                    return plane == Plane::Z ? std::abs(c.value) >= 1 : c.value.real() >= 0;
                });
            if (unstable)
                map.notes.push_back("stage " + std::to_string(stage) +
                                    (plane == Plane::Z ? ": unstable, a pole at |z| \u2265 1"
                                                       : ": unstable, a pole at Re s \u2265 0"));
        }
        // The raw roots are collected, not the clusters, so the final clustering counts across
        // stages: two stages with a double zero at z = -1 give one place with four zeros.
        all.insert(all.end(), roots.begin(), roots.end());
        map.stages.push_back(std::move(marks));
    }
    map.allPlaces = ClusterRoots(all);
    return map;
}

namespace {

double Bounded(double v) { return std::clamp(v, -kLargestViewHalfWidth, kLargestViewHalfWidth); }

}  // namespace

PlaneRect UnitCircleView() { return {}; }

PlaneRect FitView(const PoleZeroMap& map, double Fc) {
    // Starting at 0 keeps the origin inside an s view. In z the unit circle replaces this start,
    // so roots that all lie within it give a fit of [-1.15, 1.15] both ways.
    double left = 0, right = 0, bottom = 0, top = 0;
    if (map.plane == Plane::Z) {
        left = bottom = -1;
        right = top = 1;
    } else if (map.allPlaces.empty()) {
        // An unusable Fc counts as 1 Hz. The margin below still applies: Fc = 1000 gives w of
        // about 6283 and a half-width of about 7226.
        const double w = 2 * kPi * (std::isfinite(Fc) && Fc > 0 ? Fc : 1);
        left = bottom = -w;
        right = top = w;
    }
    for (const RootCluster& c : map.allPlaces) {
        // One very distant root would squeeze the others into a point; RootsOutside still counts
        // it.
        if (std::abs(c.value) > kLargestViewHalfWidth) continue;
        left = std::min(left, c.value.real());
        right = std::max(right, c.value.real());
        bottom = std::min(bottom, c.value.imag());
        top = std::max(top, c.value.imag());
    }
    // A square around the middle: circles stay circles and angles read true.
    double half = std::max(right - left, top - bottom) / 2 * 1.15;
    // Happens in s when the places used all sit at the origin, which leaves no extent to scale.
    if (!(half > 0)) half = 1;
    const double cx = (left + right) / 2;
    const double cy = (bottom + top) / 2;
    return {Bounded(cx - half), Bounded(cx + half), Bounded(cy - half), Bounded(cy + half)};
}

int RootsOutside(const PoleZeroMap& map, const PlaneRect& view) {
    // Counts roots, not places: a double zero outside adds 2. A root on the edge of the view is
    // inside.
    int n = 0;
    for (const RootCluster& c : map.allPlaces)
        if (!view.Contains(c.value)) n += c.Multiplicity();
    return n;
}

const RootCluster* PlaceAt(const PoleZeroMap& map, std::complex<double> value) {
    for (const RootCluster& c : map.allPlaces) {
        // The tolerance is absolute up to magnitude 1 and relative above it, so s roots of many
        // thousand rad/s still match. The pointer returned refers into the map and lasts only as
        // long as its allPlaces stays unchanged.
        const double scale = std::max({1.0, std::abs(value), std::abs(c.value)});
        if (std::abs(value - c.value) <= kRootTolerance * scale) return &c;
    }
    return nullptr;
}

std::string MultiplicityLabel(const RootCluster& place) {
    // Tested before the plain count, which would hide that poles and zeros sit together.
    if (place.Cancels())
        return "\u00d7" + std::to_string(place.poles) + " \u25cb" + std::to_string(place.zeros);
    if (place.Multiplicity() > 1) return std::to_string(place.Multiplicity());
    return {};
}

namespace {

std::string Complex(std::complex<double> v, std::string_view unit) {
    const double im = v.imag();
    std::string text = Number(v.real());
    // The sign goes before the j and the magnitude after it, as in "0.5 + j0.25"; a real root
    // shows no imaginary part.
    if (im != 0) text += (im < 0 ? " \u2212 j" : " + j") + Number(std::abs(im));
    if (!unit.empty()) text += " " + std::string(unit);
    return text;
}

std::string Count(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string RootReadout(const PoleZeroMap& map, int stage, const RootCluster& place) {
    std::string what;
    if (place.poles > 0) what = Count(place.poles, "pole", "poles");
    if (place.zeros > 0) what += (what.empty() ? "" : " and ") + Count(place.zeros, "zero", "zeros");
    std::string text = "Stage " + std::to_string(stage) + ": " + what;
    if (place.Cancels()) text += " (cancel)";
    // The extra lines appear only where other stages add roots at this place.
    if (const RootCluster* all = PlaceAt(map, place.value);
        all != nullptr && all->Multiplicity() > place.Multiplicity())
        text += "\nAll stages: " + Count(all->poles, "pole", "poles") + ", " +
                Count(all->zeros, "zero", "zeros") + " here";
    const bool z = map.plane == Plane::Z;
    const RootFigures f = z ? DigitalRootFigures(place.value, map.Fs) : AnalogRootFigures(place.value);
    text += "\n" + std::string(z ? "z = " : "s = ") + Complex(place.value, z ? "" : "rad/s");
    text += "\nRadius: " + Number(f.radius) + (z ? "" : " rad/s");
    text += "\nAngle: " + Number(f.angle * 180 / std::numbers::pi) + "\u00b0";
    text += "\nFrequency: " + Number(f.frequency) + " Hz";
    // Q belongs to a pole pair's mode; a zero has none to speak of (one near the unit
    // circle would read as a Q of millions).
    if (place.poles == 0) return text;
    text += "\nQ: ";
    // An empty Q and an infinite one are different answers, and the empty case must be ruled out
    // before Q is read.
    if (!f.q)
        text += "none (no mode)";
    else if (std::isinf(*f.q))
        text += "unbounded (undamped)";
    else
        text += Number(*f.q);
    return text;
}

double GridStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    // The step is the first of 1, 2, 5 or 10 decades not below an eighth of the span, so at most
    // eight steps fit across. A span of 2.5 gives raw = 0.3125 and decade = 0.1, hence a step of
    // 0.5.
    const double raw = span / 8;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= raw) return m * decade;
    // Reached only if rounding in the logarithm or the power leaves ten decades just below raw.
    return 10 * decade;
}

}  // namespace sonteva::companion
