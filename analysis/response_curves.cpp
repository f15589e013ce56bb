#include "analysis/response_curves.h"

#include <cmath>
#include <vector>

#include "analysis/pass_response.h"
#include "analysis/response.h"
#include "analysis/stage_columns.h"

namespace sonteva {

namespace {

// One curve on one surface: the next point either starts a new piece (a single pixel) or
// continues the piece with a line from the last point.
class CurvePen {
public:
    explicit CurvePen(PlotSurface& surface) : surface_(surface) {}

    // Breaks the curve: the next point starts a new piece.
    void Gap() { starting_ = true; }

    // A value that is not finite has no place on the plot and breaks the curve like a gap.
    // startColour == nullptr sets the starting pixel in the surface's foreground colour.
    void Point(double x, double y, const Rgb* startColour, Rgb lineColour) {
        if (!std::isfinite(y)) {
            starting_ = true;
            return;
        }
        const float fx = ToSingle(x);
        const float fy = ToSingle(y);
        if (starting_) {
            if (startColour != nullptr) {
                surface_.SetPoint(fx, fy, *startColour);
            } else {
                surface_.SetPoint(fx, fy);
            }
            starting_ = false;
        } else {
            surface_.LineTo(fx, fy, lineColour);
        }
    }

private:
    PlotSurface& surface_;
    bool starting_ = true;
};

}  // namespace

void DrawResponseCurves(DesignState& s, const PlotSurfaces& surfaces) {
    s.GrpDelayMax = 0;
    s.GrpDelayMin = 0;
    const Quantities shown = ViewQuantities(s);
    // Kept between redraws only for their buffers: every redraw evaluates every point afresh.
    thread_local PassResponses r;
    thread_local std::vector<double> decades;  // log10 of each magnitude
    const auto takeLogs = [&] {
        decades.resize(r.Count());
        if (shown.amplitude) Log10Columns(r.magnitude.data(), decades.data(), r.Count());
    };

    AnalogPassResponses(s, shown, r);
    RecordGroupDelayExtremes(s, r.stageDelays);
    takeLogs();
    {
        CurvePen amplitude(surfaces.freq);
        CurvePen phase(surfaces.phase);
        CurvePen delay(surfaces.grpDelay);
        const Rgb green = colours::kGreen;
        for (std::size_t i = 0; i < r.Count(); ++i) {
            const double x = r.x[i];
            if (shown.amplitude) {
                if (r.magnitude[i] > 0) {
                    amplitude.Point(x, decades[i], &green, green);
                } else {
                    amplitude.Gap();
                }
            }
            if (shown.phase) phase.Point(x, r.phase[i], &green, green);
            if (shown.delay) delay.Point(x, r.delay[i], &green, green);
        }
    }

    DigitalPassResponses(s, shown, r);
    RecordGroupDelayExtremes(s, r.stageDelays);
    takeLogs();
    {
        // The digital pass runs from the right edge leftwards, so a segment's colour is decided
        // by its lower-frequency end: dark blue up to Fs/2, light blue where the response is
        // only the mirror image above the Nyquist frequency.
        CurvePen amplitude(surfaces.freq);
        CurvePen phase(surfaces.phase);
        CurvePen delay(surfaces.grpDelay);
        const double nyquist = s.Fs / 2;
        for (std::size_t i = 0; i < r.Count(); ++i) {
            const double x = r.x[i];
            const Rgb colour = r.f[i] <= nyquist ? colours::kDarkBlue : colours::kLightBlue;
            if (shown.amplitude) {
                if (r.magnitude[i] > 0) {
                    amplitude.Point(x, decades[i], nullptr, colour);
                } else {
                    amplitude.Gap();
                }
            }
            if (shown.phase) phase.Point(x, r.phase[i], nullptr, colour);
            if (shown.delay) delay.Point(x, r.delay[i], nullptr, colour);
        }
    }
}

}  // namespace sonteva
