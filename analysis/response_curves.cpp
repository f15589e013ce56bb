#include "analysis/response_curves.h"

#include <cmath>

#include "analysis/response.h"
#include "text/number_text.h"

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

    {
        CurvePen amplitude(surfaces.freq);
        CurvePen phase(surfaces.phase);
        CurvePen delay(surfaces.grpDelay);
        const Rgb green = colours::kGreen;
        ForwardPass(s).ForEach([&](double x) {
            const CascadeResponse r = AnalogCascadeResponseAt(s, x, GridFrequency(x));
            RecordGroupDelayExtremes(s, r);
            if (s.AR) {
                if (r.magnitude > 0) {
                    amplitude.Point(x, Log10(r.magnitude), &green, green);
                } else {
                    amplitude.Gap();
                }
            }
            if (s.PR) phase.Point(x, r.phase, &green, green);
            if (s.GD) delay.Point(x, r.delay, &green, green);
        });
    }

    {
        // The digital pass runs from the right edge leftwards, so a segment's colour is decided
        // by its lower-frequency end: dark blue up to Fs/2, light blue where the response is
        // only the mirror image above the Nyquist frequency.
        CurvePen amplitude(surfaces.freq);
        CurvePen phase(surfaces.phase);
        CurvePen delay(surfaces.grpDelay);
        const double nyquist = s.Fs / 2;
        BackwardPass(s).ForEach([&](double x) {
            const double f = GridFrequency(x);
            const CascadeResponse r = DigitalCascadeResponseAt(s, x, f);
            RecordGroupDelayExtremes(s, r);
            const Rgb colour = f <= nyquist ? colours::kDarkBlue : colours::kLightBlue;
            if (s.AR) {
                if (r.magnitude > 0) {
                    amplitude.Point(x, Log10(r.magnitude), nullptr, colour);
                } else {
                    amplitude.Gap();
                }
            }
            if (s.PR) phase.Point(x, r.phase, nullptr, colour);
            if (s.GD) delay.Point(x, r.delay, nullptr, colour);
        });
    }
}

}  // namespace sonteva
