#include "analysis/navigation.h"

#include <cmath>

#include "text/number_text.h"

namespace sonteva {

namespace {

// A frequency on the 1-2-5 ladder as mantissa times a power of ten (Hz). The factor 1.000001
// keeps an exact power of ten, whose logarithm comes out a hair below the integer, in its own
// decade: 1000 is 1 x 10^3, not 10 x 10^2.
struct LadderValue {
    int exponent;
    double mantissa;
};

LadderValue Decompose(double f) {
    const double decade = std::floor(Log10(f * 1.000001));
    // Beyond 400 decades either way 10^e is 0 or infinite whatever e is, so an edge of 0,
    // infinity or NaN (from an extreme Fc) clamps to a decade that keeps it unusable.
    const int e = decade > 400 ? 400 : decade > -400 ? static_cast<int>(decade) : -400;
    return {e, f / PowerOfTen(e)};
}

// The 0.001 absorbs a mantissa that the division left just below its integer.
bool Begins(double mantissa, double digit) { return std::floor(mantissa + 0.001) == digit; }

// A left edge the view can use: positive and finite, so that its logarithm is a number.
bool IsUsableEdge(double f) { return f > 0 && std::isfinite(f); }

// Step of ATop (units of 20 dB) for the height ASpan (units of 10 dB).
double TopStep(double aSpan) {
    if (aSpan > 5) return 1;
    if (aSpan > 2) return 0.5;
    if (aSpan > 1) return 0.25;
    return 0.1;
}

}  // namespace

bool StepFLeftUp(DesignState& s) {
    if (!(s.FLeft < 1E9)) return false;
    auto [e, m] = Decompose(s.FLeft);
    if (Begins(m, 5)) m = 10;
    if (Begins(m, 2)) m = 5;
    if (Begins(m, 1)) m = 2;
    const double next = PowerOfTen(e) * m;
    if (IsUsableEdge(next)) s.FLeft = next;
    return true;
}

bool StepFLeftDown(DesignState& s) {
    if (!(s.FLeft > 1E-6)) return false;
    auto [e, m] = Decompose(s.FLeft);
    if (Begins(m, 1)) m = 0.5;
    if (Begins(m, 2)) m = 1;
    if (Begins(m, 5)) m = 2;
    const double next = PowerOfTen(e) * m;
    if (IsUsableEdge(next)) s.FLeft = next;
    return true;
}

bool StepFSpanUp(DesignState& s) {
    if (s.FScaleSpan >= 5) return false;
    s.FScaleSpan += 1;
    return true;
}

bool StepFSpanDown(DesignState& s) {
    if (s.FScaleSpan <= 1) return false;
    s.FScaleSpan -= 1;
    return true;
}

void CenterOnFc(DesignState& s) {
    const double centred = s.Fc / std::pow(10.0, s.FScaleSpan / 2.0);
    auto [e, m] = Decompose(centred);
    // Snap to a ladder value of the same decade; Fc then lies near the middle, on either side.
    if (m > 3.5) {
        m = 5;
    } else if (m > 1.4) {
        m = 2;
    } else {
        m = 1;
    }
    const double next = PowerOfTen(e) * m;
    // A corner frequency so extreme that the edge would underflow to 0 or overflow keeps the
    // view where it is rather than giving it an edge without a logarithm.
    if (IsUsableEdge(next)) s.FLeft = next;
}

bool StepATopUp(DesignState& s) {
    if (!(s.ATop < 10)) return false;
    const double step = TopStep(s.ASpan);
    const double perStep = 1 / step;
    // Snap to a multiple of the step first, so repeated tenths cannot drift off the grid.
    s.ATop = std::floor(perStep * s.ATop + 0.001) / perStep + step;
    return true;
}

bool StepATopDown(DesignState& s) {
    if (!(s.ATop > -10)) return false;
    const double step = TopStep(s.ASpan);
    const double perStep = 1 / step;
    s.ATop = std::floor(perStep * s.ATop + 0.001) / perStep - step;
    return true;
}

bool StepASpanShorter(DesignState& s) {
    if (!(s.ASpan > 1)) return false;
    s.ASpan -= s.ASpan > 5 ? 2 : 1;
    return true;
}

bool StepASpanTaller(DesignState& s) {
    if (!(s.ASpan < 12)) return false;
    s.ASpan += s.ASpan < 5 ? 1 : 2;
    return true;
}

void PresetAmplitude120dB(DesignState& s) {
    s.ATop = 1;
    s.ASpan = 12;
}

void PresetAmplitude15dB(DesignState& s) {
    s.ATop = 0.25;
    s.ASpan = 1.5;
}

void ApplyAmplitudeScale(const DesignState& s, PlotSurface& freq) {
    freq.SetScaleTop(ToSingle(s.ATop));
    freq.SetScaleHeight(ToSingle(-s.ASpan / 2));
}

}  // namespace sonteva
