// The full redraw: clear the three plots, then (Fs > 0) frame, group delay scale and curves,
// then the coefficient listing. The window only writes the texts this returns. This is the one
// place where the plots and the listing meet.
#pragma once

#include <optional>
#include <string>

#include "analysis/plot_types.h"
#include "core/design_state.h"
#include "listing/coefficient_listing.h"

namespace sonteva {

struct RedrawResult {
    std::optional<FrameLabels> frame;            // absent when Fs is not > 0
    std::optional<GroupDelayLabels> groupDelay;  // absent when Fs is not > 0
    std::string listing;
};

// pbFrequResp_Click without its two window steps (pen width 1, hide lblTesk):
// RedrawWithoutCurves, then (Fs > 0) the curves.
RedrawResult FullRedraw(DesignState& s, const PlotSurfaces& surfaces, const ListingMarks& marks);

// The steps of the full redraw that the state and the texts depend on: the frame, the group
// delay scale (its guess from 1/Fc) and the listing, without evaluating the curves (the last
// group delay extremes, which only a fit of the scale reads, stay as they were). In a library
// of its own (sonteva_redraw_frame), which links none of the curves' vector maths.
RedrawResult RedrawWithoutCurves(DesignState& s, const PlotSurfaces& surfaces,
                                 const ListingMarks& marks);

}  // namespace sonteva
