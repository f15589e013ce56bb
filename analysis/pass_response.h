// The responses of a whole pass over the view's grid, evaluated column by column for the
// curves: every stage runs over all points at once, the grid's frequencies, omegas, sines and
// cosines are worked out once per view, and the phase takes one arctangent per point.
#pragma once

#include <vector>

#include "analysis/response.h"
#include "core/design_state.h"

namespace sonteva {

// One value per grid point, in pass order; a quantity not asked for is NaN. The frequencies,
// and the digital pass's sines and cosines, are within an ulp of the standard library's (a
// vectorised power, sine and cosine); at the same frequency the analog magnitude and delay are
// the point queries' values bit for bit, and the digital ones as close as the last bits of
// sine and cosine allow. The phase is the same angle to within 1E-9 degrees (the arctangent
// of the product of all factors instead of the sum of one arctangent per factor).
struct PassResponses {
    std::vector<double> x;          // log10 of the frequency in Hz
    std::vector<double> f;          // Hz, GridFrequency(x)
    std::vector<double> magnitude;  // >= 0
    std::vector<double> phase;      // degrees, -180..+180
    std::vector<double> delay;      // seconds
    StageDelayExtremes stageDelays;  // over every point and every running stage sum

    std::size_t Count() const { return x.size(); }
};

// The analog cascade over ForwardPass(s), the digital cascade over BackwardPass(s).
// Queries: the state is unchanged; the view flags are not read.
void AnalogPassResponses(const DesignState& s, Quantities wanted, PassResponses& out);
void DigitalPassResponses(const DesignState& s, Quantities wanted, PassResponses& out);

}  // namespace sonteva
