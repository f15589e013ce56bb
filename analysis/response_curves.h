// Draws the analog (green) and digital (dark / light blue) curves of the quantities whose
// view flag is on, point by point as the responses are evaluated.
#pragma once

#include "analysis/plot_types.h"
#include "core/design_state.h"

namespace sonteva {

void DrawResponseCurves(DesignState& s, const PlotSurfaces& surfaces);

}  // namespace sonteva
