#include "analysis/group_delay_scale.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <string>

#include "text/number_text.h"

namespace sonteva {

namespace {

// The ladder runs from 1 ps to 1E6 s (11.6 days): a picosecond is a few samples at tens of
// gigahertz, a million seconds the delay of a corner at a microhertz; beyond either the
// buttons stop, as any button at its limit does. (The surface's single-precision scale would
// hold 2E-37 s to 1E38 s, where no filter of this tool has its delays.)
constexpr int kMinGDScaleIdx = -37;  // 10 * 1E-13 s
constexpr int kMaxGDScaleIdx = 17;   // 10 * 1E5 s

// Ladder index for a delay (seconds, > 0), held inside the ladder: a delay beyond the largest
// full scale, infinite included, takes the largest; one below the smallest the smallest.
int DrawableIndexOf(double v) {
    if (v >= GDFullScale(kMaxGDScaleIdx)) return kMaxGDScaleIdx;
    if (v <= GDFullScale(kMinGDScaleIdx)) return kMinGDScaleIdx;
    return std::clamp(GDScaleIndexOf(v), kMinGDScaleIdx, kMaxGDScaleIdx);
}

// One unit for every label of the axis, the SI prefix that writes the full scale p from 1 up
// to below 1000 ("500 µs", "1 ms"): the labels below it read in the same unit (".5 ms",
// ".1 ms"), never in a unit of their own.
struct DelayUnit {
    double seconds;
    const char* prefix;
};
DelayUnit UnitFor(double p) {
    static constexpr DelayUnit kUnits[] = {
        {1E3, "k"}, {1, ""}, {1E-3, "m"}, {1E-6, "\u00b5"}, {1E-9, "n"}, {1E-12, "p"}};
    for (const DelayUnit& u : kUnits)
        if (p >= u.seconds * (1 - 1E-12)) return u;
    return kUnits[std::size(kUnits) - 1];
}

// Label text of a delay v > 0 (seconds) in the axis's unit, to four decimals: "250 µs".
std::string Delay(double v, const DelayUnit& unit) {
    const double scaled = std::floor(v / unit.seconds * 10000 + 0.5) / 10000;
    return WithoutBlanks(NumToText(scaled)) + " " + unit.prefix + "s";
}
std::string NegativeDelay(double v, const DelayUnit& unit) { return "-" + Delay(v, unit); }

}  // namespace

double GDFullScale(int n) {
    // floor(n/3) and a non-negative remainder, also for negative n.
    int decade = n / 3;
    int rest = n % 3;
    if (rest < 0) {
        rest += 3;
        decade -= 1;
    }
    const double mantissa = rest == 0 ? 2 : rest == 1 ? 5 : 10;
    return PowerOfTen(decade) * mantissa;
}

GroupDelayLabels ScaleGroupDelayPlot(DesignState& s, PlotSurface& grpDelay, double left,
                                     double right) {
    if (s.NextGDGuess) {
        // A low-pass of corner Fc delays by roughly 1/Fc: a scale that shows the curve.
        s.GDScaleIdx = static_cast<std::int16_t>(DrawableIndexOf(1 / s.Fc));
        s.GDScalePos = true;
        s.GDScaleNeg = false;
        s.NextGDGuess = false;
    }
    if (s.NextGDFit) {
        if (s.GrpDelayMin >= 0 && s.GrpDelayMax > 0) {
            s.GDScaleIdx = static_cast<std::int16_t>(DrawableIndexOf(s.GrpDelayMax));
            s.GDScalePos = true;
            s.GDScaleNeg = false;
        } else if (s.GrpDelayMin < 0 && s.GrpDelayMax <= 0) {
            s.GDScaleIdx = static_cast<std::int16_t>(DrawableIndexOf(-s.GrpDelayMin));
            s.GDScalePos = false;
            s.GDScaleNeg = true;
        } else if (s.GrpDelayMin < 0 && s.GrpDelayMax > 0) {
            const double larger =
                s.GrpDelayMax > -s.GrpDelayMin ? s.GrpDelayMax : -s.GrpDelayMin;
            s.GDScaleIdx = static_cast<std::int16_t>(DrawableIndexOf(larger));
            s.GDScalePos = true;
            s.GDScaleNeg = true;
        }
    }
    s.NextGDFit = false;

    // An index stepped or set outside the drawable range comes back to its edge.
    s.GDScaleIdx = static_cast<std::int16_t>(
        std::clamp(static_cast<int>(s.GDScaleIdx), kMinGDScaleIdx, kMaxGDScaleIdx));
    const double p = GDFullScale(s.GDScaleIdx);

    // Labels, and the top, bottom and divisions of the layout. A state that shows neither
    // sign (before the first guess) is drawn as the positive layout.
    GroupDelayLabels labels;
    const std::string zero(1, '0');
    const DelayUnit unit = UnitFor(p);
    double top = p;
    double bottom = 0;
    int divisions = 10;
    if (s.GDScaleNeg && !s.GDScalePos) {
        top = 0;
        bottom = -p;
        labels.gd[10] = zero;
        labels.gd[9] = NegativeDelay(p / 10, unit);
        labels.gd[5] = NegativeDelay(p / 2, unit);
        labels.gd[0] = NegativeDelay(p, unit);
    } else if (s.GDScaleNeg && s.GDScalePos) {
        bottom = -p;
        divisions = 20;
        labels.gd[10] = Delay(p, unit);
        labels.gd[6] = Delay(p / 5, unit);
        labels.gd[5] = zero;
        labels.gd[4] = NegativeDelay(p / 5, unit);
        labels.gd[0] = NegativeDelay(p, unit);
    } else {
        labels.gd[10] = Delay(p, unit);
        labels.gd[5] = Delay(p / 2, unit);
        labels.gd[1] = Delay(p / 10, unit);
        labels.gd[0] = zero;
    }

    // Half a per cent of room beyond the top and the bottom line.
    const double height = top - bottom;
    grpDelay.SetScaleTop(ToSingle((top + bottom) / 2 + 0.505 * height));
    grpDelay.SetScaleHeight(ToSingle(-1.01 * height));

    // Grid from the bottom up; the run never has more lines than divisions + 1.
    const double step = height / divisions;
    double y = bottom;
    for (int n = 0; n <= divisions && y <= 1.0001 * top; ++n) {
        LineIfFinite(grpDelay, left, y, right, y, colours::kLightGrey);
        y = y + step;
    }

    LineIfFinite(grpDelay, left, top, right, top, colours::kLightRed);
    LineIfFinite(grpDelay, left, bottom, right, bottom, colours::kLightRed);
    const double middle = (top + bottom) / 2;
    LineIfFinite(grpDelay, left, middle, right, middle, colours::kLightRed);
    LineIfFinite(grpDelay, left, 0, right, 0, colours::kDarkRed);
    return labels;
}

bool StepGroupDelayScaleUp(DesignState& s) {
    if (s.GDScaleIdx >= kMaxGDScaleIdx) return false;
    s.GDScaleIdx = static_cast<std::int16_t>(s.GDScaleIdx + 1);
    return true;
}

bool StepGroupDelayScaleDown(DesignState& s) {
    if (s.GDScaleIdx <= kMinGDScaleIdx) return false;
    s.GDScaleIdx = static_cast<std::int16_t>(s.GDScaleIdx - 1);
    return true;
}

void RequestGroupDelayFit(DesignState& s) { s.NextGDFit = true; }

}  // namespace sonteva
