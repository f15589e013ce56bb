// The full redraw: clear the three plots, then (Fs > 0) frame, group delay scale and curves,
// then the coefficient listing. The window only writes the texts this returns.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "analysis/plot_surface.h"
#include "core/design_state.h"
#include "listing/coefficient_listing.h"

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

struct RedrawResult {
    std::optional<FrameLabels> frame;            // absent when Fs is not > 0
    std::optional<GroupDelayLabels> groupDelay;  // absent when Fs is not > 0
    std::string listing;
};

// pbFrequResp_Click without its two window steps (pen width 1, hide lblTesk).
RedrawResult FullRedraw(DesignState& s, const PlotSurfaces& surfaces, const ListingMarks& marks);

}  // namespace sonteva
