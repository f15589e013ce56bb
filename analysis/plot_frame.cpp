#include "analysis/plot_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "text/number_text.h"

namespace sonteva {

namespace {

// A descending run of the amplitude grid never needs more lines than fit between the top and
// the bottom; the cap keeps a scale that subtraction cannot move (a huge top) from hanging.
constexpr int kMaxRunLines = 4096;

// A vertical line over the whole height the surface shows at this moment.
void VerticalLine(PlotSurface& surface, double x, Rgb colour) {
    const double top = surface.ScaleTop();
    const double bottom = static_cast<double>(surface.ScaleTop() + surface.ScaleHeight());
    LineIfFinite(surface, x, top, x, bottom, colour);
}

void VerticalLineOnAll(const PlotSurfaces& surfaces, double x, Rgb colour) {
    VerticalLine(surfaces.freq, x, colour);
    VerticalLine(surfaces.phase, x, colour);
    VerticalLine(surfaces.grpDelay, x, colour);
}

// Horizontal lines (units of 20 dB) at the largest multiple of step not above top, then each
// step lower, down to bottom; perStep = 1 / step, so the first line is step * floor(perStep *
// top).
void DescendingRun(PlotSurface& surface, double top, double bottom, double step, double perStep,
                   double left, double right, Rgb colour) {
    if (!std::isfinite(top) || !std::isfinite(bottom) || !(top >= bottom)) return;
    const double span = (top - bottom) * perStep;
    const int lines = static_cast<int>(std::min(span + 2, double{kMaxRunLines}));
    double y = step * std::floor(perStep * top);
    for (int n = 0; n < lines && y >= bottom; ++n) {
        LineIfFinite(surface, left, y, right, y, colour);
        y = y - step;
    }
}

}  // namespace

FrameLabels DrawPlotFrame(const DesignState& s, const PlotSurfaces& surfaces) {
    PlotSurface* const all[] = {&surfaces.freq, &surfaces.phase, &surfaces.grpDelay};
    FrameLabels labels;

    // Shared logarithmic frequency axis.
    labels.fLeft = FormatEng(s.FLeft) + "Hz";
    const double left = Log10(s.FLeft);
    for (PlotSurface* surface : all) surface->SetScaleLeft(ToSingle(left));
    labels.fRight = FormatEng(s.FLeft * PowerOfTen(s.FScaleSpan)) + "Hz";
    for (PlotSurface* surface : all) surface->SetScaleWidth(ToSingle(s.FScaleSpan));
    const double right = left + s.FScaleSpan;

    // Decade lines and the 2..9 lines between them, starting left of the view so that the
    // partial decade at the left edge is filled too. A view spans at most span + 2 decade
    // numbers, which bounds the run whatever the left edge holds.
    const int decades = std::clamp(s.FScaleSpan, 0, 1000) + 2;
    // Compared as a distance from the left edge: a left edge at a power of ten lies a hair
    // below its integer (1000 gives 2.9999999999999996), so the right edge of three decades
    // from 1 kHz lies a hair below 6 and x = 6 is outside the view. The sum L + span rounds up
    // onto 6 in double precision; the difference 6 - L is exact and keeps the line out.
    double decade = std::floor(left);
    for (int n = 0; n < decades && decade - left <= s.FScaleSpan; ++n) {
        VerticalLineOnAll(surfaces, decade, colours::kGrey);
        for (int j = 2; j <= 9; ++j) {
            VerticalLineOnAll(surfaces, Log10(PowerOfTen(static_cast<int>(decade)) * j), colours::kLightGrey);
        }
        decade = decade + 1;
    }

    // Corner frequency and Nyquist markers.
    const double fcX = Log10(s.Fc);
    const double nyquistX = Log10(s.Fs / 2);
    for (PlotSurface* surface : all) {
        VerticalLine(*surface, fcX, colours::kLightRed);
        VerticalLine(*surface, nyquistX, colours::kLightBlue);
    }

    // Amplitude grid, from the scale the amplitude buttons left on the surface.
    PlotSurface& freq = surfaces.freq;
    const float topSingle = freq.ScaleTop();
    const float heightSingle = freq.ScaleHeight();
    const double top = topSingle;
    const double height = heightSingle;
    const double bottom = top + height;
    if (height > -2) {
        // Under 40 dB of height: one line per dB.
        DescendingRun(freq, top, bottom, 0.05, 20, left, right, colours::kLightGrey);
    } else if (height > -5) {
        // Under 100 dB: one line per 5 dB.
        DescendingRun(freq, top, bottom, 0.25, 4, left, right, colours::kLightGrey);
    }
    DescendingRun(freq, top, bottom, 0.5, 2, left, right, colours::kGrey);
    LineIfFinite(freq, left, 0, right, 0, colours::kDarkRed);
    LineIfFinite(freq, left, -3.0 / 20, right, -3.0 / 20, colours::kLightRed);

    // The dB labels are worked in single precision, like the scale they are read from, so a
    // top of 0.3 reads "6 dB" rather than "6.00000023841858 dB".
    labels.aTop = WithoutBlanks(NumToText(20.0F * topSingle)) + " dB";
    labels.aBottom = WithoutBlanks(NumToText(20.0F * (topSingle + heightSingle))) + " dB";

    // Phase grid: every 10 degrees, the 45 degree lines, then -180, 0 and +180.
    PlotSurface& phase = surfaces.phase;
    for (int degrees = -180; degrees <= 180; degrees += 10) {
        LineIfFinite(phase, left, degrees, right, degrees, colours::kLightGrey);
    }
    for (int degrees = -135; degrees <= 135; degrees += 45) {
        LineIfFinite(phase, left, degrees, right, degrees, colours::kLightRed);
    }
    for (int degrees = -180; degrees <= 180; degrees += 180) {
        LineIfFinite(phase, left, degrees, right, degrees, colours::kDarkRed);
    }
    return labels;
}

}  // namespace sonteva
