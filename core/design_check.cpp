#include "core/design_check.h"

#include <cmath>
#include <limits>

#include "core/bilinear.h"
#include "core/prototypes.h"

namespace sonteva {

namespace {

bool TablesFinite(const DesignState& s) {
    for (const StageTable* t : {&s.a, &s.b, &s.c, &s.d})
        for (double v : t->cells)
            if (!std::isfinite(v)) return false;
    return true;
}

// Designs and transforms one preset; false when a value is not finite or when the
// transformation had to leave a stage untransformed because its results overflow.
bool OneDesignFinite(DesignState s, bool lowPass) {
    constexpr double kPoison = std::numeric_limits<double>::quiet_NaN();
    DesignPrototype(s, lowPass);
    if (!TablesFinite(s)) return false;
    // Poison the digital tables so a stage the transformation skips shows up, unless it was
    // skipped for a zero normaliser, which the transformation is allowed to do.
    const double K = s.g * 2 * kPi * s.Fc;
    if (!std::isfinite(K) || !std::isfinite(K * K)) return false;
    for (int i = 1; i <= kStageCount; ++i) {
        const double N = s.c(i, 0) + s.c(i, 1) * K + s.c(i, 2) * (K * K);
        for (int k = 0; k < 3; ++k) {
            s.b(i, k) = N == 0 ? 0 : kPoison;
            s.a(i, k) = N == 0 ? 0 : kPoison;
        }
    }
    BilinearTransform(s);
    return TablesFinite(s);
}

}  // namespace

bool DesignsAreFinite(double Fc, double Fs, double ChebydB) {
    if (!(Fc > 0 && Fs > 0 && ChebydB > 0)) return false;
    DesignState s;
    s.Fc = Fc;
    s.Fs = Fs;
    s.ChebydB = ChebydB;
    s.g = PrewarpFactor(Fc, Fs);
    if (!std::isfinite(s.g)) return false;
    for (const char* filter : {"None", "Bessel", "Butterworth", "Chebycheff"}) {
        s.Filter = filter;
        for (int order = 1; order <= kMaxOrder; ++order) {
            // A ripple above 3 dB goes only with order 2.
            if (s.Filter == "Chebycheff" && ChebydB > 3 && order != 2) continue;
            s.Order = order;
            if (!OneDesignFinite(s, true) || !OneDesignFinite(s, false)) return false;
        }
    }
    return true;
}

}  // namespace sonteva
