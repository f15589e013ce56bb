// The tolerance scheme's mask on the amplitude plot: while the design shown was made from a
// scheme, the regions its response must stay out of (below the passband floor, above the
// stopband ceiling) are outlined and lightly hatched. The levels count from the passband's
// highest gain (SchemeReferenceDb), as the scheme's losses do.
#pragma once

#include "analysis/plot_surface.h"
#include "core/design_state.h"

namespace sonteva {

namespace colours {
inline constexpr Rgb kMaskEdge{0xF0, 0xA8, 0x50};   // the floor, the ceiling and their edges
inline constexpr Rgb kMaskHatch{0xFA, 0xE0, 0xC0};  // the forbidden regions' hatching
}  // namespace colours

// The hatch lies under the grid; the floor, the ceiling and their edges lie on the grid, where
// the grid's own lines (a 10 dB line at -60 dB, a 1-2-5 line at 4 kHz) would hide them.
enum class MaskLayer { Hatch, Edges };

// Draws a layer of the mask on the amplitude surface: the hatch on the cleared surface before
// the frame, the edges after the frame and before the curves. x in log10 of Hz (the frame's
// scale, which the hatch sets first), y in units of 20 dB (the scale the amplitude buttons
// left on the surface). Nothing, not even the scale, is touched unless SchemeInForce
// (core/tolerance.h).
void DrawSchemeMask(const DesignState& s, PlotSurface& freq, MaskLayer layer);

}  // namespace sonteva
