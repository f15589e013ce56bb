#include "core/factored.h"

#include <cmath>

namespace sonteva {

std::optional<FactoredStage> FactoredOf(const DesignState& s, int stage) {
    if (!(s.Fc > 0 && s.Fs > 0) || s.b(stage, 0) == 0) return std::nullopt;
    const double b0 = s.b(stage, 0);
    const FactoredStage f{b0, s.b(stage, 1) / b0, s.b(stage, 2) / b0, s.a(stage, 1), s.a(stage, 2)};
    // A b0 so small that a ratio overflows leaves no factored form to show or edit.
    if (!std::isfinite(f.bk1) || !std::isfinite(f.bk2)) return std::nullopt;
    return f;
}

bool ApplyFactored(DesignState& s, int stage, const FactoredStage& f) {
    if (!(s.Fc > 0 && s.Fs > 0)) return false;
    const double b1 = f.k * f.bk1;
    const double b2 = f.k * f.bk2;
    if (!std::isfinite(b1) || !std::isfinite(b2)) return false;
    s.b(stage, 0) = f.k;
    s.b(stage, 1) = b1;
    s.b(stage, 2) = b2;
    s.a(stage, 1) = f.ak1;
    s.a(stage, 2) = f.ak2;
    return true;
}

}  // namespace sonteva
