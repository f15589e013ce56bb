#include "redraw/redraw.h"

#include "analysis/response_curves.h"

namespace sonteva {

RedrawResult FullRedraw(DesignState& s, const PlotSurfaces& surfaces, const ListingMarks& marks) {
    RedrawResult result = RedrawWithoutCurves(s, surfaces, marks);
    // The listing reads nothing the curves change (they only record group delay extremes).
    if (s.Fs > 0) DrawResponseCurves(s, surfaces);
    return result;
}

}  // namespace sonteva
