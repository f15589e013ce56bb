#include "core/prototypes.h"

#include <array>
#include <cmath>

#include "core/presets.h"

namespace sonteva {

double Sinh(double x) { return (std::exp(x) - std::exp(-x)) / 2; }
double Cosh(double x) { return (std::exp(x) + std::exp(-x)) / 2; }
double ArCosh(double x) { return std::log(x + std::sqrt(x * x - 1)); }
double ArSinh(double x) { return std::log(x + std::sqrt(x * x + 1)); }

namespace {

struct Section {
    double c1;
    double c2;
};

// Normalised Bessel sections (c1, c2) by order, -3 dB at S = j to four decimals.
constexpr std::array<std::array<Section, kStageCount>, kMaxOrder> kBessel{{
    {{{1, 0}}},
    {{{1.3617, 0.618}}},
    {{{0.756, 0}, {0.9996, 0.4772}}},
    {{{1.3397, 0.4889}, {0.7743, 0.389}}},
    {{{0.6656, 0}, {1.1402, 0.4128}, {0.6216, 0.3245}}},
    {{{1.2217, 0.3887}, {0.9686, 0.3505}, {0.5131, 0.2756}}},
    {{{0.5937, 0}, {1.0944, 0.3395}, {0.8304, 0.3011}, {0.4332, 0.2381}}},
    {{{1.1112, 0.3162}, {0.9754, 0.2979}, {0.7202, 0.2621}, {0.3728, 0.2087}}},
    {{{0.5386, 0}, {1.0244, 0.2834}, {0.871, 0.2636}, {0.632, 0.2311}, {0.3257, 0.1854}}},
    {{{1.0215, 0.265}, {0.9393, 0.2549}, {0.7815, 0.2351}, {0.5604, 0.2059}, {0.2883, 0.1665}}},
}};

void Bessel(DesignState& s, int n) {
    for (int i = 1; i <= StagesInUse(n); ++i) {
        const Section& sec = kBessel[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)];
        s.c(i, 1) = sec.c1;
        s.c(i, 2) = sec.c2;
    }
}

void Butterworth(DesignState& s, int n) {
    const bool odd = n % 2 == 1;
    for (int i = 1; i <= StagesInUse(n); ++i) {
        if (odd && i == 1) {
            s.c(i, 1) = 1;
            s.c(i, 2) = 0;
        } else if (odd) {
            s.c(i, 1) = 2 * std::cos(kPi * (i - 1) / n);
            s.c(i, 2) = 1;
        } else {
            s.c(i, 1) = 2 * std::cos(kPi * (2 * i - 1) / (2 * n));
            s.c(i, 2) = 1;
        }
    }
}

void Chebyshev(DesignState& s, int n, double rippleDb) {
    const bool odd = n % 2 == 1;
    const double P = std::pow(10.0, rippleDb / 20);
    const double eps = std::sqrt(P * P - 1);
    const double alpha = ArSinh(1 / eps) / n;
    // For even orders the DC gain sits at the bottom of the ripple, so the -3 dB point is
    // measured against 1/(1 + eps^2) rather than 1.
    const double K = odd ? 1 : 1 + eps * eps;
    // -3 dB frequency of the unscaled prototype relative to its ripple band edge; dividing
    // S by it puts the cascade's -3 dB point at S = j.
    const double Omega = Cosh(ArCosh(std::sqrt(2 * K - 1) / eps) / n);
    for (int i = 1; i <= StagesInUse(n); ++i) {
        double c1 = 0;
        double c2 = 0;
        if (odd && i == 1) {
            c1 = 1 / Sinh(alpha);
            c2 = 0;
        } else {
            const double theta = odd ? kPi * (i - 1) / n : kPi * (2 * i - 1) / (2 * n);
            const double ch = Cosh(alpha);
            const double ct = std::cos(theta);
            c2 = 1 / (ch * ch - ct * ct);
            c1 = ct * Sinh(alpha) * 2 * c2;
        }
        s.c(i, 1) = Omega * c1;
        s.c(i, 2) = Omega * Omega * c2;
    }
}

}  // namespace

void DesignPrototype(DesignState& s, bool lowPass) {
    // A preset's tables replace whatever band design the state held.
    s.band.reset();
    for (int i = 1; i <= kStageCount; ++i) {
        s.d(i, 0) = 1;
        s.d(i, 1) = 0;
        s.d(i, 2) = 0;
        s.c(i, 0) = 1;
        s.c(i, 1) = 0;
        s.c(i, 2) = 0;
    }

    // An order outside 1..10 has no preset: every stage stays pass-through.
    const int n = s.Order;
    if (n >= 1 && n <= kMaxOrder) {
        if (s.Filter == kPresetBessel) {
            Bessel(s, n);
        } else if (s.Filter == kPresetButterworth) {
            Butterworth(s, n);
        } else if (s.Filter == kPresetChebyshev) {
            Chebyshev(s, n, s.ChebydB);
        }
    }

    // Denormalise: S = s/wc for low-pass, S = wc/s for high-pass, so Fc is the -3 dB point.
    const double wc = 2 * kPi * s.Fc;
    const double wc2 = wc * wc;
    for (int i = 1; i <= kStageCount; ++i) {
        const double c1 = s.c(i, 1);
        const double c2 = s.c(i, 2);
        if (lowPass) {
            s.d(i, 0) = 1;
            s.d(i, 1) = 0;
            s.d(i, 2) = 0;
            s.c(i, 0) = 1;
            s.c(i, 1) = c1 / wc;
            s.c(i, 2) = c2 / wc2;
        } else {
            s.d(i, 0) = 0;
            s.d(i, 1) = 0;
            s.d(i, 2) = 1;
            s.c(i, 0) = c2 * wc2;
            s.c(i, 1) = c1 * wc;
            s.c(i, 2) = 1;
        }
    }
}

}  // namespace sonteva
