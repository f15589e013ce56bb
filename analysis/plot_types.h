// The three plot surfaces of a redraw and the label texts that drawing them decides.
#pragma once

#include <array>
#include <string>

#include "analysis/plot_surface.h"

namespace sonteva {

struct PlotSurfaces {
    PlotSurface& freq;      // pbFrequResp, amplitude
    PlotSurface& phase;     // pbPhaseResp
    PlotSurface& grpDelay;  // pbGrpDelay
};

// Texts of lblFLeft, lblFRight, lblATop, lblABottom.
struct FrameLabels {
    std::string fLeft;
    std::string fRight;
    std::string aTop;
    std::string aBottom;
};

// Texts of lblGD0..lblGD10 by their number; lblGD2, 3, 7, 8 do not exist and stay empty.
struct GroupDelayLabels {
    std::array<std::string, 11> gd;
};

}  // namespace sonteva
