#include "core/design_check.h"

#include <algorithm>
#include <cmath>

#include "core/design.h"

namespace sonteva {

namespace {

bool TablesFinite(const DesignState& s) {
    for (const StageTable* t : {&s.a, &s.b, &s.c, &s.d})
        for (double v : t->cells)
            if (!std::isfinite(v)) return false;
    return true;
}

// Designs and transforms one preset; false when a value is not finite or when the
// transformation had to leave a stage untransformed because its results overflow. A stage
// left alone for a zero normaliser is allowed: the transformation does that by design.
bool OneDesignFinite(const DesignRequest& request) {
    const DesignOutcome out = DesignFilterWithReport(request);
    return TablesFinite(out.state) &&
           std::none_of(out.transform.begin(), out.transform.end(),
                        [](StageTransform t) { return t == StageTransform::NotFinite; });
}

// Every preset, order and pass type designed and transformed for these values.
bool AllDesignsFinite(double Fc, double Fs, double ChebydB) {
    if (!std::isfinite(PrewarpFactor(Fc, Fs))) return false;
    DesignRequest request;
    request.Fc = Fc;
    request.Fs = Fs;
    request.ChebydB = ChebydB;
    for (std::string_view filter : kPresetNames) {
        request.filter = filter;
        for (int order = 1; order <= kMaxOrder; ++order) {
            if (!RippleAllowsOrder(filter, ChebydB, order)) continue;
            request.order = order;
            for (bool lowPass : {true, false}) {
                request.lowPass = lowPass;
                if (!OneDesignFinite(request)) return false;
            }
        }
    }
    return true;
}

}  // namespace

bool DesignsAreFinite(double Fc, double Fs, double ChebydB) {
    if (!(Fc > 0 && Fs > 0 && ChebydB > 0)) return false;
    // A typed corner is checked twice in one keystroke (as the corner, then with the sample
    // frequency it is prewarped with): the last answer is kept. The arguments are numbers above
    // 0 here, so == tells the same three values.
    struct Answer {
        double Fc = 0, Fs = 0, ChebydB = 0;
        bool finite = false;
    };
    thread_local Answer last;
    if (last.Fc == Fc && last.Fs == Fs && last.ChebydB == ChebydB) return last.finite;
    const bool finite = AllDesignsFinite(Fc, Fs, ChebydB);
    last = {Fc, Fs, ChebydB, finite};
    return finite;
}

}  // namespace sonteva
