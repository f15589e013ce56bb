#include "core/prototypes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>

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

// ---------------------------------------------------------------------------------------
// Chebycheff II and elliptic, worked in long double so that the double tables are correct to
// the last digit or nearly so.

using Real = long double;
using Complex = std::complex<Real>;

constexpr Real kTruePi = std::numbers::pi_v<Real>;

// 10 log10(2): the loss of the -3 dB point.
constexpr Real kHalfPowerDb = 3.0102999566398119521373889472449302676818988146210854131L;

// |H(jw)|^2 of a prototype whose every factor is 1 at DC.
Real PrototypePower(const PrototypeRoots& r, Real w) {
    Complex h = 1;
    for (const Complex& p : r.poles) {
        const Complex jw(0, w);
        if (p.imag() == 0) {
            h *= -p / (jw - p);
        } else {
            h *= std::norm(p) / ((jw - p) * (jw - std::conj(p)));
        }
    }
    for (Real z : r.zeros) h *= (z * z - w * w) / (z * z);
    return std::norm(h);
}

void Scale(PrototypeRoots& r, Real w) {
    for (Complex& p : r.poles) p /= w;
    for (Real& z : r.zeros) z /= w;
}

// Inverse Chebyshev with its stopband edge at 1 rad/s: the zeros at 1 / cos(phi_k), the poles
// the reciprocals of the Chebyshev type I poles of ripple factor 1 / eps, where the stopband
// power is eps^2 / (1 + eps^2). Its -3 dB point, eps T_n(1 / w) = 1, is 1 / cosh(acosh(1 / eps) / n).
PrototypeRoots ChebyshevIIRoots(int n, Real attenuationDb) {
    const Real eps = 1 / std::sqrt(std::expm1(attenuationDb * std::numbers::ln10_v<Real> / 10));
    const Real mu = std::asinh(1 / eps) / n;
    PrototypeRoots r;
    for (int k = 0; 2 * k + 1 <= n; ++k) {
        if (2 * k + 1 == n) {
            r.poles.emplace_back(-1 / std::sinh(mu), 0);
            continue;
        }
        const Real phi = kTruePi * (2 * k + 1) / (2 * n);
        const Complex chebyshevI(-std::sinh(mu) * std::sin(phi), -std::cosh(mu) * std::cos(phi));
        r.poles.push_back(Real(1) / chebyshevI);
        r.zeros.push_back(1 / std::cos(phi));
    }
    Scale(r, 1 / std::cosh(std::acosh(1 / eps) / n));
    return r;
}

// Elliptic with its passband edge at 1 rad/s (Orfanidis, "Lecture notes on elliptic filter
// design"): the selectivity k from the degree equation n K'(k) / K(k) = K'(k1) / K(k1),
// k1 = eps_p / eps_s, solved through the nome (k and k' as theta quotients, so neither is
// formed as 1 minus something small). With u_j = j K / n (j = 1 - n mod 2, ..., n - 1 in steps
// of 2) the zeros are j / (k sn(u_j)) and the poles -(cn dn sn(v0)' cn(v0)' - j sn dn(v0)') /
// (1 - (dn sn(v0)')^2), primes at the complementary modulus, where v0 puts the passband's
// ripple factor on the poles. The -3 dB point (against DC) lies between the passband edge 1
// and the stopband edge 1 / k and is found by bisection.
PrototypeRoots EllipticRoots(int n, Real rippleDb, Real attenuationDb) {
    using boost::math::ellint_1;
    using boost::math::jacobi_elliptic;
    const Real epsP = std::sqrt(std::expm1(rippleDb * std::numbers::ln10_v<Real> / 10));
    const Real epsS = std::sqrt(std::expm1(attenuationDb * std::numbers::ln10_v<Real> / 10));
    const Real k1 = epsP / epsS;
    const Real k1c = std::sqrt((1 - k1) * (1 + k1));
    const Real q = std::exp(-kTruePi * ellint_1(k1c) / (n * ellint_1(k1)));
    // theta2 / (2 q^(1/4)), theta3 and theta4 at the nome q.
    Real theta2 = 0, theta3 = 1, theta4 = 1;
    for (int m = 0; m < 40; ++m) {
        const Real term2 = std::pow(q, Real(m) * (m + 1));
        const Real term3 = m == 0 ? 0 : std::pow(q, Real(m) * m);
        theta2 += term2;
        theta3 += 2 * term3;
        theta4 += (m % 2 == 1 ? -2 : 2) * term3;
        if (m > 0 && term2 < std::numeric_limits<Real>::epsilon() * 1e-3L) break;
    }
    const Real k = 4 * std::sqrt(q) * (theta2 / theta3) * (theta2 / theta3);
    const Real kc = (theta4 / theta3) * (theta4 / theta3);
    const Real K = ellint_1(k);
    // sn(j v, k1) = j / eps_p holds for v = F(atan(1 / eps_p), k1') (as sn(j v, k) = j sc(v, k')),
    // scaled from the k1 plane to the k plane by K / (n K1).
    const Real v0 = K * ellint_1(k1c, std::atan(1 / epsP)) / (n * ellint_1(k1));
    Real cv = 0, dv = 0;
    const Real sv = jacobi_elliptic(kc, v0, &cv, &dv);
    PrototypeRoots r;
    for (int j = 1 - n % 2; j < n; j += 2) {
        Real c = 0, d = 0;
        const Real sn = jacobi_elliptic(k, j * K / n, &c, &d);
        const Real den = 1 - (d * sv) * (d * sv);
        if (j == 0) {
            r.poles.emplace_back(-sv / cv, 0);
        } else {
            r.poles.emplace_back(-c * d * sv * cv / den, sn * dv / den);
            r.zeros.push_back(1 / (k * sn));
        }
    }
    // The real pole first, as the stages place it; the order of the rest does not matter here.
    std::stable_sort(r.poles.begin(), r.poles.end(),
                     [](const Complex& a, const Complex& b) { return a.imag() == 0 && b.imag() != 0; });
    // Each factor is 1 at DC, so an even order's DC, the bottom of its ripple, is at 0 dB: the
    // -3 dB point is where the power is 1/2.
    Real lo = 1;
    Real hi = 2;
    for (int i = 0; i < 200 && PrototypePower(r, hi) >= Real(0.5); ++i) hi *= 2;
    for (int i = 0; i < 200; ++i) {
        const Real mid = (lo + hi) / 2;
        if (!(mid > lo && mid < hi)) break;
        (PrototypePower(r, mid) >= Real(0.5) ? lo : hi) = mid;
    }
    Scale(r, (lo + hi) / 2);
    return r;
}

}  // namespace

bool HasFiniteZeros(std::string_view family) {
    return family == kFamilyChebyshevII || family == kFamilyElliptic;
}

bool FiniteZeroLossesValid(std::string_view family, double rippleDb, double attenuationDb) {
    if (!std::isfinite(attenuationDb)) return false;
    if (family == kFamilyChebyshevII) return attenuationDb > kHalfPowerDb;
    if (family == kFamilyElliptic)
        return rippleDb > 0 && rippleDb < 3 && attenuationDb - rippleDb > kHalfPowerDb;
    return false;
}

namespace {

std::string Decibels(double x) {
    std::array<char, 32> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x);
    return std::string(buf.data(), result.ptr) + " dB";
}

}  // namespace

std::optional<std::string> FiniteZeroLossProblem(std::string_view family, double rippleDb,
                                                 double attenuationDb) {
    if (!HasFiniteZeros(family) || FiniteZeroLossesValid(family, rippleDb, attenuationDb))
        return std::nullopt;
    if (family == kFamilyElliptic && !(rippleDb > 0 && rippleDb < 3))
        return "an elliptic design needs a ripple above 0 dB and below 3 dB (at " +
               Decibels(rippleDb) + " its -3 dB points are not defined)";
    if (family == kFamilyChebyshevII)
        return "a Chebycheff II design needs an attenuation above 3.01 dB (10 log10(2)), not " +
               Decibels(attenuationDb);
    return "an elliptic design needs an attenuation more than 3.01 dB (10 log10(2)) above its "
           "ripple, not " + Decibels(attenuationDb) + " with a ripple of " + Decibels(rippleDb);
}

std::optional<PrototypeRoots> FiniteZeroPrototype(std::string_view family, int n, double rippleDb,
                                                  double attenuationDb) {
    if (n < 1 || n > kMaxOrder || !FiniteZeroLossesValid(family, rippleDb, attenuationDb))
        return std::nullopt;
    if (family == kFamilyChebyshevII) return ChebyshevIIRoots(n, attenuationDb);
    return EllipticRoots(n, rippleDb, attenuationDb);
}

std::vector<int> NearestZeroPairs(const std::vector<std::complex<long double>>& poles,
                                  const std::vector<long double>& zeros) {
    std::vector<std::size_t> byQ(poles.size());
    for (std::size_t i = 0; i < byQ.size(); ++i) byQ[i] = i;
    // Q = |p| / (2 |Re p|): falling Q is rising |Re p| / |p|.
    std::stable_sort(byQ.begin(), byQ.end(), [&](std::size_t a, std::size_t b) {
        return -poles[a].real() / std::abs(poles[a]) < -poles[b].real() / std::abs(poles[b]);
    });
    std::vector<int> zeroOf(poles.size(), -1);
    std::vector<bool> taken(zeros.size(), false);
    for (std::size_t i : byQ) {
        int best = -1;
        for (std::size_t z = 0; z < zeros.size(); ++z) {
            if (taken[z]) continue;
            if (best < 0 || std::abs(poles[i] - Complex(0, zeros[z])) <
                                std::abs(poles[i] - Complex(0, zeros[static_cast<std::size_t>(best)])))
                best = static_cast<int>(z);
        }
        if (best >= 0) taken[static_cast<std::size_t>(best)] = true;
        zeroOf[i] = best;
    }
    return zeroOf;
}

namespace {

// The stages of a prototype with finite zeros, each 1 at DC: c1 s + c2 s^2 over 1, d2 s^2 over 1.
// Stage 1 is the first-order stage of an odd order; the pole pairs follow in rising Q (the
// gentlest stage leads, as for the other families), each with the zero pair nearest to it
// (NearestZeroPairs).
void FiniteZeroStages(DesignState& s, const PrototypeRoots& r) {
    struct Stage {
        Real c1, c2, d2, q;
    };
    std::vector<Stage> stages;
    const std::vector<int> zeroOf = NearestZeroPairs(r.poles, r.zeros);
    for (std::size_t i = 0; i < r.poles.size(); ++i) {
        const Complex p = r.poles[i];
        if (p.imag() == 0) {
            stages.push_back({-1 / p.real(), 0, 0, 0});
            continue;
        }
        const Real a0 = std::norm(p);
        const int z = zeroOf[i];
        const Real d2 = z < 0 ? 0 : 1 / (r.zeros[static_cast<std::size_t>(z)] * r.zeros[static_cast<std::size_t>(z)]);
        stages.push_back({-2 * p.real() / a0, 1 / a0, d2, std::sqrt(a0) / (-2 * p.real())});
    }
    std::stable_sort(stages.begin(), stages.end(),
                     [](const Stage& a, const Stage& b) { return a.q < b.q; });
    for (std::size_t k = 0; k < stages.size() && k < kStageCount; ++k) {
        const int i = static_cast<int>(k) + 1;
        s.c(i, 1) = static_cast<double>(stages[k].c1);
        s.c(i, 2) = static_cast<double>(stages[k].c2);
        s.d(i, 2) = static_cast<double>(stages[k].d2);
    }
}

}  // namespace

void DesignPrototype(DesignState& s, bool lowPass) {
    // A preset's tables replace whatever band design, and whatever tolerance scheme, the state
    // held: the headers must not claim a scheme for the new tables.
    s.band.reset();
    s.scheme.reset();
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
        } else if (const auto roots = FiniteZeroPrototype(s.Filter, n, s.ChebydB, s.AttendB)) {
            FiniteZeroStages(s, *roots);
        }
    }

    // Denormalise: S = s/wc for low-pass, S = wc/s for high-pass, so Fc is the -3 dB point.
    const double wc = 2 * kPi * s.Fc;
    const double wc2 = wc * wc;
    for (int i = 1; i <= kStageCount; ++i) {
        const double c1 = s.c(i, 1);
        const double c2 = s.c(i, 2);
        const double d2 = s.d(i, 2);  // a finite zero pair's 1 / w^2; 0 for all-pole stages
        if (lowPass) {
            s.d(i, 0) = 1;
            s.d(i, 1) = 0;
            s.d(i, 2) = d2 == 0 ? 0 : d2 / wc2;
            s.c(i, 0) = 1;
            s.c(i, 1) = c1 / wc;
            s.c(i, 2) = c2 / wc2;
        } else {
            s.d(i, 0) = d2 == 0 ? 0 : d2 * wc2;
            s.d(i, 1) = 0;
            s.d(i, 2) = 1;
            s.c(i, 0) = c2 * wc2;
            s.c(i, 1) = c1 * wc;
            s.c(i, 2) = 1;
        }
    }
}

}  // namespace sonteva
