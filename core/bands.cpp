#include "core/bands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "core/bilinear.h"
#include "core/prototypes.h"

namespace sonteva {

namespace {

// The prototypes' roots and the band transformations are worked in long double, so that the
// double tables they end in are correctly rounded or nearly so.
using Real = long double;
using Complex = std::complex<Real>;

constexpr Real kTruePi = std::numbers::pi_v<Real>;

std::string Hz(double x) {
    std::array<char, 32> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x);
    return std::string(buf.data(), result.ptr);
}

// ---------------------------------------------------------------------------------------
// Low-pass prototypes, to full precision, with their -3 dB point at 1 rad/s and DC at 0 dB.

// Roots of sum coef[k] s^k (real coefficients, the last one not zero) by the Aberth-Ehrlich
// iteration, each root finished with Newton steps on the polynomial itself.
std::vector<Complex> PolynomialRoots(const std::vector<Real>& coef) {
    const int n = static_cast<int>(coef.size()) - 1;
    const auto value = [&](Complex z, Complex& slope) {
        Complex p = coef[static_cast<std::size_t>(n)];
        slope = 0;
        for (int k = n - 1; k >= 0; --k) {
            slope = slope * z + p;
            p = p * z + coef[static_cast<std::size_t>(k)];
        }
        return p;
    };
    // Start on the circle whose radius is the roots' geometric mean, off the real axis so that
    // no start is real and symmetric to another.
    const Real radius = std::pow(std::abs(coef.front() / coef.back()), Real(1) / n);
    std::vector<Complex> z(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        z[static_cast<std::size_t>(k)] = std::polar(radius, 2 * kTruePi * k / n + Real(0.4));
    constexpr Real kDone = 16 * std::numeric_limits<Real>::epsilon();
    for (int iteration = 0; iteration < 500; ++iteration) {
        Real largest = 0;
        for (std::size_t k = 0; k < z.size(); ++k) {
            Complex slope;
            const Complex p = value(z[k], slope);
            if (p == Complex(0)) continue;
            const Complex newton = p / slope;
            Complex repulsion = 0;
            for (std::size_t j = 0; j < z.size(); ++j)
                if (j != k) repulsion += Real(1) / (z[k] - z[j]);
            const Complex step = newton / (Real(1) - newton * repulsion);
            z[k] -= step;
            largest = std::max(largest, std::abs(step) / std::abs(z[k]));
        }
        if (largest < kDone) break;
    }
    for (Complex& root : z) {
        for (int polish = 0; polish < 3; ++polish) {
            Complex slope;
            const Complex p = value(root, slope);
            if (slope != Complex(0)) root -= p / slope;
        }
    }
    return z;
}

// The poles of one conjugate pair with the upper one kept, and the real poles with an
// imaginary part of exactly 0.
std::vector<Complex> UpperHalf(const std::vector<Complex>& poles) {
    std::vector<Complex> upper;
    for (const Complex& p : poles) {
        if (std::abs(p.imag()) <= 1e-12L * std::abs(p)) {
            upper.emplace_back(p.real(), 0);
        } else if (p.imag() > 0) {
            upper.push_back(p);
        }
    }
    return upper;
}

// The angles pi (2k + 1) / (2n) of the Butterworth and Chebyshev poles; the middle one of an odd
// order gives the real pole.
std::vector<Complex> OnEllipse(int n, Real sinhMu, Real coshMu) {
    std::vector<Complex> poles;
    for (int k = 0; 2 * k + 1 <= n; ++k) {
        if (2 * k + 1 == n) {
            poles.emplace_back(-sinhMu, 0);
        } else {
            const Real theta = kTruePi * (2 * k + 1) / (2 * n);
            poles.emplace_back(-sinhMu * std::sin(theta), coshMu * std::cos(theta));
        }
    }
    return poles;
}

// Bessel: the roots of the reverse Bessel polynomial (delay 1 s at DC), scaled so that the
// magnitude is 3 dB down at 1 rad/s.
std::vector<Complex> BesselPoles(int n) {
    std::vector<Real> coef(static_cast<std::size_t>(n) + 1);
    const auto factorial = [](int m) {
        Real f = 1;
        for (int i = 2; i <= m; ++i) f *= i;
        return f;
    };
    for (int k = 0; k <= n; ++k)
        coef[static_cast<std::size_t>(k)] =
            factorial(2 * n - k) / (std::pow(Real(2), n - k) * factorial(k) * factorial(n - k));
    // |theta(jw)|^2 rises with w from coef[0]^2; the -3 dB point is where it is twice that.
    const auto above = [&](Real w) {
        Complex p = 0;
        for (int k = n; k >= 0; --k) p = p * Complex(0, w) + coef[static_cast<std::size_t>(k)];
        return std::norm(p) - 2 * coef[0] * coef[0];
    };
    Real lo = 0;
    Real hi = 1;
    while (above(hi) < 0) hi *= 2;
    for (int i = 0; i < 200 && lo < hi; ++i) {
        const Real mid = (lo + hi) / 2;
        if (mid <= lo || mid >= hi) break;
        (above(mid) < 0 ? lo : hi) = mid;
    }
    const Real minus3dB = (lo + hi) / 2;
    std::vector<Complex> poles = UpperHalf(PolynomialRoots(coef));
    for (Complex& p : poles) p /= minus3dB;
    return poles;
}

// The prototype of order n: one pole of each conjugate pair (the upper) and the real pole.
std::vector<Complex> PrototypePoles(const std::string& family, int n, double rippleDb) {
    if (family == kPresetBessel) return BesselPoles(n);
    if (family == kPresetButterworth) return OnEllipse(n, 1, 1);
    // Chebyshev of ripple edge 1 rad/s, divided by its -3 dB frequency measured against DC
    // (for an even order DC lies at the bottom of the ripple, 1 / (1 + eps^2) in power).
    const Real eps = std::sqrt(std::pow(Real(10), Real(rippleDb) / 10) - 1);
    const Real mu = std::asinh(1 / eps) / n;
    const Real dcPower = n % 2 == 1 ? 1 : 1 + eps * eps;
    const Real minus3dB = std::cosh(std::acosh(std::sqrt(2 * dcPower - 1) / eps) / n);
    std::vector<Complex> poles = OnEllipse(n, std::sinh(mu), std::cosh(mu));
    for (Complex& p : poles) p /= minus3dB;
    return poles;
}

// ---------------------------------------------------------------------------------------
// The band transformations.

// One analog second-order stage s^2 + a1 s + a0 with its conjugate pole pair.
struct PolePair {
    Real a1 = 0;
    Real a0 = 0;

    Real Q() const { return std::sqrt(a0) / a1; }
};

// The stages of the poles of s^2 - m s + w0^2 = 0 for every prototype pole p, m = p B for a
// band-pass and m = B / p for a band-stop. The two roots of one complex p belong to different
// stages, each with its conjugate from p's conjugate; a real p keeps both its roots in one stage.
std::vector<PolePair> BandPolePairs(const std::vector<Complex>& prototype, bool bandPass, Real B,
                                    Real w0Squared) {
    std::vector<PolePair> pairs;
    for (const Complex& p : prototype) {
        const Complex m = bandPass ? p * B : B / p;
        if (p.imag() == 0) {
            pairs.push_back({-m.real(), w0Squared});
            continue;
        }
        // The root of larger modulus from the sum of like-signed terms, the other from the
        // product of the roots, w0^2: no cancellation.
        Complex root = std::sqrt(m * m - 4 * w0Squared);
        if ((std::conj(m) * root).real() < 0) root = -root;
        const Complex r1 = (m + root) / Real(2);
        const Complex r2 = w0Squared / r1;
        for (const Complex& r : {r1, r2}) pairs.push_back({-2 * r.real(), std::norm(r)});
    }
    // Low Q first (the gentlest stage leads the cascade), then the lower natural frequency.
    std::stable_sort(pairs.begin(), pairs.end(), [](const PolePair& x, const PolePair& y) {
        if (x.Q() != y.Q()) return x.Q() < y.Q();
        return x.a0 < y.a0;
    });
    return pairs;
}

// Pass-through 1/1 in every stage, as a low-pass design leaves the stages beyond its order.
void ClearAnalogTables(DesignState& s) {
    for (int i = 1; i <= kStageCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            s.d(i, k) = k == 0 ? 1 : 0;
            s.c(i, k) = k == 0 ? 1 : 0;
        }
    }
}

// Stage i as (d0 + d1 s + d2 s^2) / (1 + (a1 / a0) s + s^2 / a0).
void SetStage(DesignState& s, int i, const PolePair& pair, Real d0, Real d1, Real d2) {
    s.c(i, 0) = 1;
    s.c(i, 1) = static_cast<double>(pair.a1 / pair.a0);
    s.c(i, 2) = static_cast<double>(1 / pair.a0);
    s.d(i, 0) = static_cast<double>(d0 / pair.a0);
    s.d(i, 1) = static_cast<double>(d1 / pair.a0);
    s.d(i, 2) = static_cast<double>(d2 / pair.a0);
}

// The bilinear factor K = g 2 pi Fc exactly as the transformation computes it.
double BilinearFactor(const DesignState& s) { return s.g * 2 * kPi * s.Fc; }

// tan(pi F / Fs), the prewarped frequency over the bilinear factor, with the system's pi as
// the digital response uses it.
Real Prewarped(double F, double Fs) { return std::tan(Real(kPi) * F / Fs); }

void DesignBandPassOrStop(DesignState& s, const BandRequest& r) {
    const bool bandPass = r.type == BandType::BandPass;
    const Real x1 = Real(kPi) * r.F1 / r.Fs;
    const Real x2 = Real(kPi) * r.F2 / r.Fs;
    const Real t1 = std::tan(x1);
    const Real t2 = std::tan(x2);
    // The centre: the geometric mean of the prewarped corners, back on the digital axis.
    s.Fc = static_cast<double>(r.Fs * std::atan(std::sqrt(t1 * t2)) / Real(kPi));
    s.g = PrewarpFactor(s.Fc, s.Fs);
    const Real K = BilinearFactor(s);
    const Real w0Squared = K * K * t1 * t2;
    // t2 - t1 without the cancellation of two close tangents.
    const Real width = std::sin(Real(kPi) * (r.F2 - r.F1) / r.Fs) / (std::cos(x1) * std::cos(x2));
    const Real B = K * width;
    const bool finiteZeros = HasFiniteZeros(r.family);
    std::vector<Complex> prototypePoles;
    std::vector<Real> prototypeZeros;
    if (finiteZeros) {
        const std::optional<PrototypeRoots> roots =
            FiniteZeroPrototype(r.family, r.order, r.ChebydB, r.AttendB);
        if (!roots) return;
        prototypePoles = roots->poles;
        prototypeZeros = roots->zeros;
    } else {
        prototypePoles = PrototypePoles(r.family, r.order, r.ChebydB);
    }
    const std::vector<PolePair> pairs =
        BandPolePairs(prototypePoles, bandPass, B, w0Squared);
    const Real w0 = std::sqrt(w0Squared);
    // The zero pairs +-j w of the band: each prototype pair +-j wz solves s^2 -+ j b s + W0^2 = 0
    // with b = B wz (band-pass) or B / wz (band-stop), one root on either side of the centre; the
    // band-stop's zeros at infinity land on +-j W0.
    std::vector<Real> bandZeros;
    for (const Real wz : prototypeZeros) {
        const Real b = bandPass ? B * wz : B / wz;
        const Real upper = (b + std::sqrt(b * b + 4 * w0Squared)) / 2;
        bandZeros.push_back(upper);
        bandZeros.push_back(w0Squared / upper);
    }
    if (finiteZeros && !bandPass)
        for (int k = static_cast<int>(prototypeZeros.size()) * 2; k < r.order; ++k)
            bandZeros.push_back(w0);
    std::vector<Complex> upperPoles;
    for (const PolePair& pair : pairs)
        upperPoles.push_back((-pair.a1 + std::sqrt(Complex(pair.a1 * pair.a1 - 4 * pair.a0))) / Real(2));
    const std::vector<int> zeroOf = NearestZeroPairs(upperPoles, bandZeros);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const PolePair& pair = pairs[k];
        const int i = static_cast<int>(k) + 1;
        const int zero = zeroOf[k];
        if (zero >= 0) {
            const Real wz = bandZeros[static_cast<std::size_t>(zero)];
            // g (s^2 + w^2) / (s^2 + a1 s + a0): 0 dB at the centre (band-pass), reciprocal
            // gains at DC and infinity (band-stop).
            const Real g = bandPass
                               ? std::abs(Complex(pair.a0 - w0Squared, pair.a1 * w0)) /
                                     std::abs(wz * wz - w0Squared)
                               : std::sqrt(pair.a0) / wz;
            SetStage(s, i, pair, g * wz * wz, 0, g);
        } else if (bandPass) {
            // g s / (s^2 + a1 s + a0), 0 dB at the centre.
            const Real g = std::abs(Complex(pair.a0 - w0Squared, pair.a1 * w0)) / w0;
            SetStage(s, i, pair, 0, g, 0);
        } else {
            // g (s^2 + w0^2) / (s^2 + a1 s + a0), its gain at DC the inverse of that at Fs / 2.
            const Real g = std::sqrt(pair.a0) / w0;
            SetStage(s, i, pair, g * w0Squared, 0, g);
        }
    }
}

void DesignNotch(DesignState& s, const BandRequest& r) {
    s.Fc = r.F0;
    s.g = PrewarpFactor(s.Fc, s.Fs);
    const Real K = BilinearFactor(s);
    const Real t0 = Prewarped(r.F0, r.Fs);
    const Real w0Squared = K * K * t0 * t0;
    // Digital -3 dB points 2 pi F0 / (Q Fs) apart in angle need tan(half that) = beta with
    // (t2 - t1) = beta (1 + t0^2) for the prewarped points, whose product is t0^2.
    const Real beta = std::tan(Real(kPi) * r.F0 / (r.Q * r.Fs));
    const PolePair pair{K * beta * (1 + t0 * t0), w0Squared};
    SetStage(s, 1, pair, w0Squared, 0, 1);
}

// Finite tables, and every digital stage in use stable: its poles strictly inside the unit
// circle (a2 < 1 and |a1| < 1 + a2 with a0 = 1).
bool FiniteAndStable(const DesignState& s, const StageReports& reports) {
    for (const StageTable* t : {&s.a, &s.b, &s.c, &s.d})
        for (double v : t->cells)
            if (!std::isfinite(v)) return false;
    for (int i = 1; i <= StagesInUse(s.Order); ++i) {
        if (reports[static_cast<std::size_t>(i - 1)] != StageTransform::Transformed) return false;
        const double a1 = s.a(i, 1);
        const double a2 = s.a(i, 2);
        if (!(a2 < 1 && std::abs(a1) < 1 + a2)) return false;
    }
    return true;
}

// The design of a request whose values are within their ranges; none when its tables are not
// finite or a stage is not stable.
std::optional<DesignState> Designed(const BandRequest& r) {
    DesignState s;
    FormLoadDefaults(s);
    s.Fs = r.Fs;
    ClearAnalogTables(s);
    if (r.type == BandType::Notch) {
        s.Filter.clear();
        s.Order = 2;
        DesignNotch(s, r);
        s.band = BandShape{BandType::Notch, 0, 0, r.F0, r.Q};
    } else {
        s.Filter = r.family;
        s.Order = 2 * r.order;
        if (r.family == kPresetChebyshev || r.family == kFamilyElliptic) s.ChebydB = r.ChebydB;
        if (HasFiniteZeros(r.family)) s.AttendB = r.AttendB;
        DesignBandPassOrStop(s, r);
        s.band = BandShape{r.type, r.F1, r.F2, 0, 0};
    }
    const StageReports reports = BilinearTransform(s);
    if (!FiniteAndStable(s, reports)) return std::nullopt;
    return s;
}

std::optional<BandProblem> ValueProblem(const BandRequest& r) {
    const auto problem = [](BandField field, std::string message) {
        return std::optional<BandProblem>(BandProblem{field, std::move(message)});
    };
    if (!(r.Fs > 0) || !std::isfinite(r.Fs))
        return problem(BandField::Fs, "the sample frequency " + Hz(r.Fs) + " Hz is not above 0 Hz");
    const std::string half = "Fs/2 = " + Hz(r.Fs / 2) + " Hz";
    if (r.type == BandType::Notch) {
        if (!(r.F0 > 0) || !std::isfinite(r.F0))
            return problem(BandField::F0, "the notch frequency F0 = " + Hz(r.F0) + " Hz is not above 0 Hz");
        if (!(r.F0 < r.Fs / 2))
            return problem(BandField::F0, "the notch frequency F0 = " + Hz(r.F0) +
                                              " Hz is not below " + half);
        if (!(r.Q > 0) || !std::isfinite(r.Q))
            return problem(BandField::Q, "the notch's Q " + Hz(r.Q) + " is not above 0");
        if (!(r.F0 / r.Q < r.Fs / 2))
            return problem(BandField::Q, "the notch's -3 dB width F0/Q = " + Hz(r.F0 / r.Q) +
                                             " Hz is not below " + half);
        return std::nullopt;
    }
    if (r.family != kPresetBessel && r.family != kPresetButterworth && r.family != kPresetChebyshev &&
        !HasFiniteZeros(r.family))
        return problem(BandField::Family, "a band design takes the Bessel, Butterworth or "
                                          "Chebycheff prototype, not \"" + r.family + "\"");
    if (r.order < 1 || r.order > kMaxBandOrder)
        return problem(BandField::Order, "the prototype order of a band design is 1 to 5 (the "
                                         "digital order is twice that), not " +
                                             std::to_string(r.order));
    if (r.family == kPresetChebyshev) {
        if (!(r.ChebydB > 0) || !std::isfinite(r.ChebydB))
            return problem(BandField::Ripple, "the ripple " + Hz(r.ChebydB) + " dB is not above 0 dB");
        if (!(r.ChebydB < 3))
            return problem(BandField::Ripple,
                           "a Chebycheff band design needs a ripple below 3 dB (at " +
                               Hz(r.ChebydB) + " dB its -3 dB points are not defined)");
    }
    if (const std::optional<std::string> losses = FiniteZeroLossProblem(r.family, r.ChebydB, r.AttendB))
        return problem(r.family == kFamilyElliptic && !(r.ChebydB > 0 && r.ChebydB < 3)
                           ? BandField::Ripple
                           : BandField::Attenuation,
                       *losses);
    if (!(r.F1 > 0) || !std::isfinite(r.F1))
        return problem(BandField::Corners, "the lower corner F1 = " + Hz(r.F1) + " Hz is not above 0 Hz");
    if (!(r.F1 < r.F2))
        return problem(BandField::Corners, "the lower corner F1 = " + Hz(r.F1) +
                                               " Hz is not below the upper corner F2 = " +
                                               Hz(r.F2) + " Hz");
    if (!(r.F2 < r.Fs / 2))
        return problem(BandField::Corners,
                       "the upper corner F2 = " + Hz(r.F2) + " Hz is not below " + half);
    return std::nullopt;
}

constexpr std::string_view kNotFiniteOrStable =
    "the design at these frequencies is not finite and stable in double precision";

// |H|^2 of the digital cascade at f Hz, on the unit circle as the response evaluation places it.
double DigitalPower(const DesignState& s, double f) {
    const double theta = 2 * kPi * f / s.Fs;
    const std::complex<double> zi = std::polar(1.0, -theta);
    double power = 1;
    for (int i = 1; i <= StagesInUse(s.Order); ++i) {
        const std::complex<double> num = s.b(i, 0) + (s.b(i, 1) + s.b(i, 2) * zi) * zi;
        const std::complex<double> den = s.a(i, 0) + (s.a(i, 1) + s.a(i, 2) * zi) * zi;
        power *= std::norm(num) / std::norm(den);
    }
    return power;
}

// The frequency in [lo, hi] (Hz) where the power crosses `level`, by bisection; none when both
// ends lie on one side.
std::optional<double> Crossing(const DesignState& s, double lo, double hi, double level) {
    const bool loBelow = DigitalPower(s, lo) < level;
    if (loBelow == (DigitalPower(s, hi) < level)) return std::nullopt;
    for (int i = 0; i < 2000; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi)) break;
        ((DigitalPower(s, mid) < level) == loBelow ? lo : hi) = mid;
    }
    return lo + (hi - lo) / 2;
}

}  // namespace

std::string_view BandTypeName(BandType type) {
    switch (type) {
        case BandType::BandPass: return "bandpass";
        case BandType::BandStop: return "bandstop";
        case BandType::Notch: return "notch";
    }
    return {};
}

std::optional<BandType> BandTypeNamed(std::string_view name) {
    for (BandType type : {BandType::BandPass, BandType::BandStop, BandType::Notch})
        if (BandTypeName(type) == name) return type;
    return std::nullopt;
}

std::optional<BandProblem> BandRequestProblem(const BandRequest& request) {
    if (std::optional<BandProblem> problem = ValueProblem(request)) return problem;
    if (!Designed(request))
        return BandProblem{request.type == BandType::Notch ? BandField::F0 : BandField::Design,
                           std::string(kNotFiniteOrStable)};
    return std::nullopt;
}

std::optional<BandDesign> DesignBand(const BandRequest& request) {
    if (ValueProblem(request)) return std::nullopt;
    std::optional<DesignState> s = Designed(request);
    if (!s) return std::nullopt;
    const std::optional<BandCorners> measured = MeasuredCorners(*s);
    return BandDesign{std::move(*s), measured.value_or(BandCorners{})};
}

std::optional<BandCorners> MeasuredCorners(const DesignState& s) {
    if (!s.band || !(s.Fs > 0) || !(s.Fc > 0) || !(s.Fc < s.Fs / 2)) return std::nullopt;
    // The prototype's DC point: the centre of a band-pass, DC of a band-stop or notch.
    const double reference = DigitalPower(s, s.band->type == BandType::BandPass ? s.Fc : 0);
    const double level = reference / 2;
    const std::optional<double> f1 = Crossing(s, 0, s.Fc, level);
    const std::optional<double> f2 = Crossing(s, s.Fc, s.Fs / 2, level);
    if (!f1 || !f2) return std::nullopt;
    return BandCorners{*f1, *f2};
}

std::optional<BandRequest> BandRequestOf(const DesignState& s) {
    if (!s.band) return std::nullopt;
    BandRequest r;
    r.type = s.band->type;
    r.family = s.Filter;
    r.order = s.Order / 2;
    r.F1 = s.band->F1;
    r.F2 = s.band->F2;
    r.F0 = s.band->F0;
    r.Q = s.band->Q;
    r.Fs = s.Fs;
    r.ChebydB = s.ChebydB;
    if (HasFiniteZeros(s.Filter)) r.AttendB = s.AttendB;
    return r;
}

}  // namespace sonteva
