// The shared logarithmic frequency axis with its grid and markers, the amplitude grid with
// its dB labels and the phase grid.
#pragma once

#include "analysis/plot_types.h"
#include "core/design_state.h"

namespace sonteva {

// Sets the horizontal scale of the three plots from FLeft and FScaleSpan and draws the frame.
// Reads the amplitude surface's ScaleTop and ScaleHeight for the dB grid and labels.
FrameLabels DrawPlotFrame(const DesignState& s, const PlotSurfaces& surfaces);

}  // namespace sonteva
