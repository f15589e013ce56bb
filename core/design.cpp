#include "core/design.h"

#include "core/prototypes.h"

namespace sonteva {

DesignOutcome DesignFilterWithReport(const DesignRequest& request) {
    DesignOutcome out;
    DesignState& s = out.state;
    FormLoadDefaults(s);
    s.Filter = request.filter;
    s.Order = request.order;
    s.Fc = request.Fc;
    s.Fs = request.Fs;
    s.ChebydB = request.ChebydB;
    // The attenuation belongs to the families with finite zeros; the others leave it 0.
    if (HasFiniteZeros(request.filter)) s.AttendB = request.AttendB;
    s.g = PrewarpFactor(s.Fc, s.Fs);
    DesignPrototype(s, request.lowPass);
    out.transform = BilinearTransform(s);
    return out;
}

DesignState DesignFilter(const DesignRequest& request) {
    return DesignFilterWithReport(request).state;
}

}  // namespace sonteva
