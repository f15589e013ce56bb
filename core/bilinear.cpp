#include "core/bilinear.h"

#include <cmath>

namespace sonteva {

double PrewarpFactor(double Fc, double Fs) {
    return 1 / std::tan(kPi * Fc / Fs);
}

StageTransform BilinearTransformStage(DesignState& s, int stage) {
    // s = K (1 - 1/z) / (1 + 1/z), multiplied out by (1 + 1/z)^2 and normalised by the
    // constant term of the denominator, so a0 = 1.
    const double K = s.g * 2 * kPi * s.Fc;
    const double K2 = K * K;
    if (!std::isfinite(K) || !std::isfinite(K2)) return StageTransform::NotFinite;
    const double d0 = s.d(stage, 0), d1 = s.d(stage, 1), d2 = s.d(stage, 2);
    const double c0 = s.c(stage, 0), c1 = s.c(stage, 1), c2 = s.c(stage, 2);
    const double N = c0 + c1 * K + c2 * K2;
    if (N == 0) return StageTransform::ZeroNormaliser;
    const std::array<double, 3> bn{(d0 + d1 * K + d2 * K2) / N, 2 * (d0 - d2 * K2) / N,
                                   (d0 - d1 * K + d2 * K2) / N};
    const std::array<double, 3> an{1, 2 * (c0 - c2 * K2) / N, (c0 - c1 * K + c2 * K2) / N};
    // A stage whose coefficients would overflow is left as it was, like a zero normaliser:
    // the tables never hold a value that is not finite.
    bool finite = std::isfinite(N);
    for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(bn[k]) && std::isfinite(an[k]);
    if (!finite) return StageTransform::NotFinite;
    for (int k = 0; k < 3; ++k) {
        s.b(stage, k) = bn[k];
        s.a(stage, k) = an[k];
    }
    return StageTransform::Transformed;
}

StageReports BilinearTransform(DesignState& s) {
    StageReports reports{};
    for (int i = 1; i <= kStageCount; ++i) reports[i - 1] = BilinearTransformStage(s, i);
    return reports;
}

}  // namespace sonteva
