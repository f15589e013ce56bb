// Frequency response of the analog cascade (d, c) and the digital cascade (b, a), stage by
// stage, over the logarithmic grids of the view, with the running group delay extremes.
#pragma once

#include <vector>

#include "core/design_state.h"

namespace sonteva {

struct CascadeResponse {
    double x = 0;          // log10 of the frequency in Hz
    double magnitude = 1;  // product of the stage magnitudes, >= 0
    double phase = 0;      // degrees, reduced into -180..+180
    double delay = 0;      // seconds
};

// The grid points of one pass, in pass order: forward runs from Log10(FLeft) right with the
// accumulated step FScaleSpan/1000, backward from the right edge left; 1000 or 1001 points.
std::vector<double> ForwardGrid(const DesignState& s);
std::vector<double> BackwardGrid(const DesignState& s);

// Response at 10^x Hz of the stages 1..ceil(Order/2); computes only the quantities whose view
// flag (AR, PR, GD) is on, and raises GrpDelayMax / lowers GrpDelayMin after every stage.
CascadeResponse AnalogCascadeResponse(DesignState& s, double x);
CascadeResponse DigitalCascadeResponse(DesignState& s, double x);

}  // namespace sonteva
