#include "analysis/group_delay_scale.h"
#include "analysis/plot_frame.h"
#include "analysis/scheme_mask.h"
#include "redraw/redraw.h"
#include "text/number_text.h"

namespace sonteva {

RedrawResult RedrawWithoutCurves(DesignState& s, const PlotSurfaces& surfaces,
                                 const ListingMarks& marks) {
    surfaces.freq.Clear();
    surfaces.phase.Clear();
    surfaces.grpDelay.Clear();

    RedrawResult result;
    // Without a sample frequency there is no digital filter and no axis to draw against; the
    // plots stay blank and the labels keep their texts.
    if (s.Fs > 0) {
        // A design made from a tolerance scheme shows its mask, the hatch under the grid and
        // the edges on it; any other design draws nothing here.
        DrawSchemeMask(s, surfaces.freq, MaskLayer::Hatch);
        result.frame = DrawPlotFrame(s, surfaces);
        DrawSchemeMask(s, surfaces.freq, MaskLayer::Edges);
        const double left = Log10(s.FLeft);
        const double right = left + s.FScaleSpan;
        result.groupDelay = ScaleGroupDelayPlot(s, surfaces.grpDelay, left, right);
    }
    result.listing = WriteCoefficientListing(s, marks);
    return result;
}

}  // namespace sonteva
