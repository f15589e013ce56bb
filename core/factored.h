// Factored form of one digital stage: H(z) = k (1 + bk1/z + bk2/z^2) / (1 + ak1/z + ak2/z^2),
// with k = b0, bk1 = b1/b0, bk2 = b2/b0, ak1 = a1, ak2 = a2.
#pragma once

#include <optional>

#include "core/design_state.h"

namespace sonteva {

struct FactoredStage {
    double k = 0;
    double bk1 = 0;
    double bk2 = 0;
    double ak1 = 0;
    double ak2 = 0;

    bool operator==(const FactoredStage&) const = default;
};

// The factored form of stage `stage` (1..5), or nothing when it is not available:
// b0 is zero, a ratio b1/b0 or b2/b0 overflows, or Fc or Fs is not above zero.
std::optional<FactoredStage> FactoredOf(const DesignState& s, int stage);

// Writes a factored form back into b and a of stage `stage` (a0 untouched).
// Returns false and changes nothing unless Fc > 0 and Fs > 0 and k*bk1, k*bk2 are finite.
bool ApplyFactored(DesignState& s, int stage, const FactoredStage& f);

}  // namespace sonteva
