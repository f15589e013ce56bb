// Group delay scale: a full scale on the 1-2-5 ladder, guessed from 1/Fc, fitted to the
// measured delays or stepped by the buttons; positive, negative or two-sided layout.
#pragma once

#include "analysis/plot_types.h"
#include "core/design_state.h"

namespace sonteva {

// Full scale of ladder index n, seconds: 10^floor(n/3) times 2, 5 or 10.
double GDFullScale(int n);

// Applies a pending guess or fit, sets the surface's vertical scale, draws the grid and
// reference lines from x = left to x = right, and returns the label texts.
GroupDelayLabels ScaleGroupDelayPlot(DesignState& s, PlotSurface& grpDelay, double left,
                                     double right);

// cmdGDTopUp / cmdGDTopDn: one ladder step; false (nothing changes, no redraw) at the limit
// where the full scale would leave the range the surface can show.
bool StepGroupDelayScaleUp(DesignState& s);
bool StepGroupDelayScaleDown(DesignState& s);

// cmdGDFit: the next redraw fits the scale to the extremes of the last drawing.
void RequestGroupDelayFit(DesignState& s);

}  // namespace sonteva
