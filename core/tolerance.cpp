#include "core/tolerance.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include <boost/math/special_functions/ellint_1.hpp>

#include "core/bands.h"
#include "core/design.h"
#include "core/presets.h"
#include "core/prototypes.h"

namespace sonteva {

namespace {

bool IsBand(SchemeType t) { return t == SchemeType::BandPass || t == SchemeType::BandStop; }

// tan(pi F / Fs) with the system's pi, as the bilinear step prewarps.
double Prewarped(double f, double Fs) { return std::tan(kPi * f / Fs); }

double Pow10m1(double db) { return std::expm1(db * std::log(10.0) / 10); }

enum class Estimate { Butterworth, Chebyshev, Elliptic };

Estimate EstimateOf(std::string_view family) {
    if (family == kPresetChebyshev || family == kFamilyChebyshevII) return Estimate::Chebyshev;
    if (family == kFamilyElliptic) return Estimate::Elliptic;
    return Estimate::Butterworth;  // Butterworth, and Bessel's band-stop edges
}

// The order, not yet rounded up, that a selectivity nat (> 1) needs: scipy's formulas.
double ContinuousOrder(Estimate e, double nat, double RP, double AS) {
    const double ratio = Pow10m1(AS) / Pow10m1(RP);
    switch (e) {
        case Estimate::Butterworth: return std::log10(ratio) / (2 * std::log10(nat));
        case Estimate::Chebyshev: return std::acosh(std::sqrt(ratio)) / std::acosh(nat);
        case Estimate::Elliptic: {
            using boost::math::ellint_1;
            const double k = 1 / nat;
            const double k1 = std::sqrt(1 / ratio);
            return ellint_1(k) * ellint_1(std::sqrt((1 - k1) * (1 + k1))) /
                   (ellint_1(std::sqrt((1 - k) * (1 + k))) * ellint_1(k1));
        }
    }
    return 0;
}

// The band-stop selectivity of passband edges p and stopband edges s (prewarped).
double BandStopNat(const std::array<double, 2>& p, const std::array<double, 2>& s) {
    double nat = 1e300;
    for (double st : s) nat = std::min(nat, std::abs(st * (p[0] - p[1]) / (st * st - p[0] * p[1])));
    return nat;
}

// The least of f on [lo, hi] by golden-section search, the ends included.
double Minimise(const std::function<double(double)>& f, double lo, double hi) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double c = b - r * (b - a), d = a + r * (b - a);
    for (int i = 0; i < 200 && b - a > 1e-15 * std::abs(b); ++i) {
        if (f(c) < f(d)) b = d; else a = c;
        c = b - r * (b - a);
        d = a + r * (b - a);
    }
    double best = (a + b) / 2;
    for (double x : {lo, hi})
        if (f(x) < f(best)) best = x;
    return best;
}

// The prewarped passband edges a design meets exactly: a band-stop's moved as scipy moves them
// (each in turn to the least order, between its given place and the stopband), the others as
// given.
std::array<double, 2> DesignPassEdges(const ToleranceScheme& t, Estimate e) {
    std::array<double, 2> p{Prewarped(t.pass[0], t.Fs), Prewarped(t.pass[1], t.Fs)};
    if (t.type != SchemeType::BandStop) return p;
    const std::array<double, 2> s{Prewarped(t.stop[0], t.Fs), Prewarped(t.stop[1], t.Fs)};
    for (int i = 0; i < 2; ++i) {
        const auto order = [&](double edge) {
            std::array<double, 2> q = p;
            q[static_cast<std::size_t>(i)] = edge;
            return ContinuousOrder(e, BandStopNat(q, s), t.RP, t.AS);
        };
        p[static_cast<std::size_t>(i)] = i == 0 ? Minimise(order, p[0], s[0] - 1e-12)
                                                : Minimise(order, s[1] + 1e-12, p[1]);
    }
    return p;
}

// The selectivity: the stopband edge over the passband edge of the equivalent low-pass.
double Selectivity(const ToleranceScheme& t, const std::array<double, 2>& p) {
    const std::array<double, 2> s{Prewarped(t.stop[0], t.Fs), Prewarped(t.stop[1], t.Fs)};
    switch (t.type) {
        case SchemeType::LowPass: return s[0] / p[0];
        case SchemeType::HighPass: return p[0] / s[0];
        case SchemeType::BandPass: {
            double nat = 1e300;
            for (double st : s)
                nat = std::min(nat, std::abs((st * st - p[0] * p[1]) / (st * (p[0] - p[1]))));
            return nat;
        }
        case SchemeType::BandStop: return BandStopNat(p, s);
    }
    return 1;
}

// Loss (dB, against DC) of the normalised Bessel prototype of order n at w rad/s.
double BesselLossDb(int n, double w) {
    DesignState s;
    s.Filter = kPresetBessel;
    s.Order = n;
    s.Fc = 1 / (2 * kPi);
    DesignPrototype(s, true);
    std::complex<double> h = 1;
    const std::complex<double> jw(0, w * (2 * kPi * s.Fc));
    for (int i = 1; i <= StagesInUse(n); ++i)
        h *= (s.d(i, 0) + s.d(i, 2) * jw * jw) / (s.c(i, 0) + s.c(i, 1) * jw + s.c(i, 2) * jw * jw);
    return -20 * std::log10(std::abs(h));
}

// The frequency in (lo, hi) where a rising loss reaches `db`.
double WhereLossReaches(const std::function<double(double)>& loss, double db, double lo, double hi) {
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        if (!(mid > lo && mid < hi)) break;
        (loss(mid) < db ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// The passband edge (rad/s) of the family's normalised prototype (-3 dB at 1 rad/s against its
// DC point): where its loss against the passband's highest gain reaches RP.
double PassEdgeOfPrototype(std::string_view family, int n, double RP, double AS) {
    if (family == kPresetButterworth) return std::pow(Pow10m1(RP), 1.0 / (2 * n));
    if (family == kPresetChebyshev) {
        const double eps = std::sqrt(Pow10m1(RP));
        const double dc = n % 2 == 1 ? 1 : 1 + eps * eps;
        return 1 / std::cosh(std::acosh(std::sqrt(2 * dc - 1) / eps) / n);
    }
    if (family == kFamilyChebyshevII) {
        const double e = 1 / std::sqrt(Pow10m1(AS));
        const double minus3dB = 1 / std::cosh(std::acosh(1 / e) / n);
        const double edge = 1 / std::cosh(std::acosh(1 / (e * std::sqrt(Pow10m1(RP)))) / n);
        return edge / minus3dB;
    }
    if (family == kFamilyElliptic) {
        // The passband holds the power between the ripple's bottom and top; beyond its edge the
        // power falls below the bottom for good. The bottom is 1/(1 + eps^2) of DC for an odd
        // order, DC itself for an even one.
        const std::optional<PrototypeRoots> r = FiniteZeroPrototype(family, n, RP, AS);
        if (!r) return 1;
        const auto power = [&](double w) {
            std::complex<long double> h = 1;
            const std::complex<long double> jw(0, w);
            for (const auto& p : r->poles)
                h *= p.imag() == 0 ? -p / (jw - p) : std::norm(p) / ((jw - p) * (jw - std::conj(p)));
            for (long double z : r->zeros) h *= (z * z - jw.imag() * jw.imag()) / (z * z);
            return static_cast<double>(std::norm(h));
        };
        const double bottom = n % 2 == 1 ? 1 / (1 + Pow10m1(RP)) : 1;
        double lo = 0, hi = 1;
        for (int i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2;
            if (!(mid > lo && mid < hi)) break;
            (power(mid) >= bottom * (1 - 1e-13) ? lo : hi) = mid;
        }
        return lo;
    }
    // Bessel: monotone, measured.
    return WhereLossReaches([&](double w) { return BesselLossDb(n, w); }, RP, 0, 1);
}

bool BesselMeets(int n, double nat, double RP, double AS) {
    const double edge = PassEdgeOfPrototype(kPresetBessel, n, RP, AS);
    return BesselLossDb(n, edge * nat) >= AS;
}

int OrderLimit(SchemeType t) { return IsBand(t) ? kMaxBandSchemeOrder : kMaxSchemeOrder; }

std::string Number(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return buf;
}

std::string Fixed(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.3f", x);
    std::string s = buf;
    return s == "-0.000" ? "0.000" : s;
}

std::optional<SchemeProblem> ValueProblem(const ToleranceScheme& t, std::string_view family) {
    const auto problem = [](SchemeField field, std::string message) {
        return std::optional<SchemeProblem>(SchemeProblem{field, std::move(message)});
    };
    if (family != kPresetBessel && family != kPresetButterworth && family != kPresetChebyshev &&
        !HasFiniteZeros(family))
        return problem(SchemeField::Family,
                       "a tolerance scheme takes the Bessel, Butterworth, Chebycheff, Chebycheff II "
                       "or Elliptic prototype, not \"" + std::string(family) + "\"");
    if (!(t.Fs > 0) || !std::isfinite(t.Fs))
        return problem(SchemeField::Fs, "the sample frequency " + Number(t.Fs) + " Hz is not above 0 Hz");
    const int edges = IsBand(t.type) ? 2 : 1;
    const std::string half = "Fs/2 = " + Number(t.Fs / 2) + " Hz";
    for (int i = 0; i < edges; ++i) {
        for (const auto& [field, value, name] :
             {std::tuple{SchemeField::PassEdges, t.pass[static_cast<std::size_t>(i)], "passband"},
              std::tuple{SchemeField::StopEdges, t.stop[static_cast<std::size_t>(i)], "stopband"}}) {
            if (!(value > 0) || !std::isfinite(value))
                return problem(field, std::string("the ") + name + " edge " + Number(value) +
                                          " Hz is not above 0 Hz");
            if (!(value < t.Fs / 2))
                return problem(field, std::string("the ") + name + " edge " + Number(value) +
                                          " Hz is not below " + half);
        }
    }
    const double p0 = t.pass[0], p1 = t.pass[1], s0 = t.stop[0], s1 = t.stop[1];
    switch (t.type) {
        case SchemeType::LowPass:
            if (!(p0 < s0))
                return problem(SchemeField::StopEdges, "a low-pass needs its passband edge " + Number(p0) +
                                                           " Hz below its stopband edge " + Number(s0) + " Hz");
            break;
        case SchemeType::HighPass:
            if (!(s0 < p0))
                return problem(SchemeField::StopEdges, "a high-pass needs its stopband edge " + Number(s0) +
                                                           " Hz below its passband edge " + Number(p0) + " Hz");
            break;
        case SchemeType::BandPass:
            if (!(s0 < p0 && p0 < p1 && p1 < s1))
                return problem(SchemeField::StopEdges,
                               "a band-pass needs stop1 < pass1 < pass2 < stop2, not " + Number(s0) +
                                   ", " + Number(p0) + ", " + Number(p1) + ", " + Number(s1) + " Hz");
            break;
        case SchemeType::BandStop:
            if (!(p0 < s0 && s0 < s1 && s1 < p1))
                return problem(SchemeField::StopEdges,
                               "a band-stop needs pass1 < stop1 < stop2 < pass2, not " + Number(p0) +
                                   ", " + Number(s0) + ", " + Number(s1) + ", " + Number(p1) + " Hz");
            break;
    }
    const bool rippled = family == kPresetChebyshev || family == kFamilyElliptic;
    if (!(t.RP > 0) || !std::isfinite(t.RP))
        return problem(SchemeField::RP, "the passband loss RP " + Number(t.RP) + " dB is not above 0 dB");
    if (rippled ? !(t.RP < 3) : !(t.RP <= 3))
        return problem(SchemeField::RP, "the passband loss RP " + Number(t.RP) + " dB is not " +
                                            (rippled ? "below" : "at most") +
                                            " 3 dB (the corners are the -3 dB points)");
    if (!(t.AS > t.RP) || !std::isfinite(t.AS))
        return problem(SchemeField::AS, "the stopband loss AS " + Number(t.AS) +
                                            " dB is not above the passband loss RP " + Number(t.RP) + " dB");
    if (const std::optional<std::string> losses = FiniteZeroLossProblem(family, t.RP, t.AS))
        return problem(SchemeField::AS, *losses);
    return std::nullopt;
}

}  // namespace

std::string_view SchemeTypeName(SchemeType type) {
    switch (type) {
        case SchemeType::LowPass: return "lowpass";
        case SchemeType::HighPass: return "highpass";
        case SchemeType::BandPass: return "bandpass";
        case SchemeType::BandStop: return "bandstop";
    }
    return {};
}

int MinimumOrder(const ToleranceScheme& t, std::string_view family) {
    const Estimate e = EstimateOf(family);
    const double nat = Selectivity(t, DesignPassEdges(t, e));
    if (family == kPresetBessel) {
        for (int n = 1; n <= kMaxOrder; ++n)
            if (BesselMeets(n, nat, t.RP, t.AS)) return n;
        return kMaxOrder + 1;
    }
    const double n = std::ceil(ContinuousOrder(e, nat, t.RP, t.AS));
    return n > 1e6 || !std::isfinite(n) ? 1000000 : std::max(1, static_cast<int>(n));
}

std::optional<SchemeProblem> SchemeProblemOf(const ToleranceScheme& t, std::string_view family) {
    if (std::optional<SchemeProblem> problem = ValueProblem(t, family)) return problem;
    const int n = MinimumOrder(t, family);
    const int limit = OrderLimit(t.type);
    if (n > limit) {
        const std::string stages = IsBand(t.type)
                                       ? "; five stages hold a band's prototype order 5 at most"
                                       : "; five stages hold order 10 at most";
        if (family == kPresetBessel && !IsBand(t.type) && n > kMaxOrder)
            return SchemeProblem{SchemeField::Order, "the tolerance scheme needs a Bessel order above 10" + stages};
        if (family == kPresetBessel && n > kMaxOrder)
            return SchemeProblem{SchemeField::Order, "the tolerance scheme needs a Bessel prototype order above 10" + stages};
        return SchemeProblem{SchemeField::Order, "the tolerance scheme needs " +
                                                     std::string(IsBand(t.type) ? "prototype order " : "order ") +
                                                     std::to_string(n) + stages};
    }
    if (!DesignFromScheme(t, family))
        return SchemeProblem{SchemeField::PassEdges,
                             "the design at these edges is not finite and stable in double precision"};
    return std::nullopt;
}

namespace {

// |H|^2 of the cascade at z^-1 = zi.
double PowerAt(const DesignState& s, std::complex<double> zi) {
    double power = 1;
    for (int i = 1; i <= StagesInUse(s.Order); ++i) {
        const std::complex<double> num = s.b(i, 0) + (s.b(i, 1) + s.b(i, 2) * zi) * zi;
        const std::complex<double> den = s.a(i, 0) + (s.a(i, 1) + s.a(i, 2) * zi) * zi;
        power *= std::norm(num) / std::norm(den);
    }
    return power;
}

double DigitalPower(const DesignState& s, double f) {
    return PowerAt(s, std::polar(1.0, -2 * kPi * f / s.Fs));
}

double Unwarped(double t, double Fs) { return Fs * std::atan(t) / kPi; }

}  // namespace

namespace {

using Band = std::array<double, 2>;

struct Extreme {
    double power = 0;
    double f = 0;  // Hz
};

// The largest of sign * f on [lo, hi] near a local extreme, by golden section: each step
// keeps one of its two points, so it costs one evaluation. Stops at a billionth of the
// interval: at an extreme the power is flat to the square of that.
Extreme GoldenExtreme(const std::function<double(double)>& power, double sign, double lo,
                      double hi) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = sign * power(c), fd = sign * power(d);
    const double tolerance = 1e-9 * (hi - lo);
    for (int i = 0; i < 100 && b - a > tolerance; ++i) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - r * (b - a);
            fc = sign * power(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + r * (b - a);
            fd = sign * power(d);
        }
    }
    Extreme best = fc > fd ? Extreme{sign * fc, c} : Extreme{sign * fd, d};
    for (double x : {lo, hi}) {
        const double v = power(x);
        if (sign * v > sign * best.power) best = {v, x};
    }
    return best;
}

// The extremes of |H|^2 over some bands: the largest and the least. A grid of kPoints steps
// over each band finds the lobes (z^-1 turned step by step, from the library's cosine and sine
// every 64 steps); the kRefined best local extremes of the grid are then searched between
// their neighbours to the precision of double (the band's ends are grid points, so a monotone
// band's extreme is found at its end). An equiripple design has many lobes of one height: any
// of them gives that height.
struct BandExtremes {
    Extreme largest{-1, 0};
    Extreme least{std::numeric_limits<double>::infinity(), 0};
};

BandExtremes ExtremesOver(const DesignState& s, const std::vector<Band>& bands) {
    constexpr int kPoints = 512;
    constexpr int kRefined = 3;
    constexpr int kRestart = 64;
    BandExtremes out;
    std::array<double, kPoints + 1> p{};
    const auto power = [&s](double f) { return DigitalPower(s, f); };
    for (const Band& b : bands) {
        const double step = (b[1] - b[0]) / kPoints;
        const std::complex<double> turn = std::polar(1.0, -2 * kPi * step / s.Fs);
        std::complex<double> zi;
        for (int k = 0; k <= kPoints; ++k) {
            zi = k % kRestart == 0 ? std::polar(1.0, -2 * kPi * (b[0] + step * k) / s.Fs) : zi * turn;
            p[static_cast<std::size_t>(k)] = PowerAt(s, zi);
        }
        for (const double sign : {1.0, -1.0}) {
            // The grid's local extremes of sign * p, the best kRefined of them.
            const auto score = [&p, sign](int k) { return sign * p[static_cast<std::size_t>(k)]; };
            std::array<int, kRefined> top{};
            int found = 0;
            for (int k = 0; k <= kPoints; ++k) {
                if ((k > 0 && score(k - 1) > score(k)) || (k < kPoints && score(k + 1) > score(k)))
                    continue;
                int at = std::min(found, kRefined - 1);
                if (found == kRefined && !(score(k) > score(top[static_cast<std::size_t>(at)])))
                    continue;
                while (at > 0 && score(k) > score(top[static_cast<std::size_t>(at - 1)])) {
                    top[static_cast<std::size_t>(at)] = top[static_cast<std::size_t>(at - 1)];
                    --at;
                }
                top[static_cast<std::size_t>(at)] = k;
                found = std::min(found + 1, kRefined);
            }
            Extreme& best = sign > 0 ? out.largest : out.least;
            for (int i = 0; i < found; ++i) {
                const int k = top[static_cast<std::size_t>(i)];
                const double lo = b[0] + step * std::max(k - 1, 0);
                const double hi = k + 1 >= kPoints ? b[1] : b[0] + step * (k + 1);
                const Extreme e = GoldenExtreme(power, sign, lo, hi);
                if (sign * e.power > sign * best.power) best = e;
            }
        }
    }
    return out;
}

}  // namespace

SchemeBands BandsOf(const ToleranceScheme& t) {
    const double half = t.Fs / 2;
    switch (t.type) {
        case SchemeType::LowPass: return {{{0, t.pass[0]}}, {{t.stop[0], half}}};
        case SchemeType::HighPass: return {{{t.pass[0], half}}, {{0, t.stop[0]}}};
        case SchemeType::BandPass: return {{{t.pass[0], t.pass[1]}}, {{0, t.stop[0]}, {t.stop[1], half}}};
        case SchemeType::BandStop: return {{{0, t.pass[0]}, {t.pass[1], half}}, {{t.stop[0], t.stop[1]}}};
    }
    return {};
}

SchemeMargins MeasureMargins(const DesignState& s, const ToleranceScheme& t) {
    const SchemeBands bands = BandsOf(t);
    const BandExtremes passband = ExtremesOver(s, bands.pass);
    const Extreme& peak = passband.largest;
    const Extreme& least = passband.least;
    const Extreme leak = ExtremesOver(s, bands.stop).largest;
    SchemeMargins m;
    m.peakDb = 10 * std::log10(peak.power);
    m.passLossDb = m.peakDb - 10 * std::log10(least.power);
    m.stopLossDb = m.peakDb - 10 * std::log10(leak.power);
    m.passMarginDb = t.RP - m.passLossDb;
    m.stopMarginDb = m.stopLossDb - t.AS;
    m.passWorstHz = least.f;
    m.stopWorstHz = leak.f;
    return m;
}

bool SchemeInForce(const DesignState& s) { return s.scheme && s.Fs > 0 && s.scheme->Fs == s.Fs; }

double SchemeReferenceDb(const DesignState& s) {
    const bool rippled = s.Filter == kPresetChebyshev || s.Filter == kFamilyElliptic;
    const int prototypeOrder = s.band ? s.Order / 2 : s.Order;
    return rippled && prototypeOrder % 2 == 0 ? s.ChebydB : 0;
}

std::string MarginsText(const SchemeMargins& m, const ToleranceScheme& t) {
    const bool passExact = std::abs(m.passMarginDb) < 5e-4;
    const bool stopExact = std::abs(m.stopMarginDb) < 5e-4;
    std::string text = passExact ? "passband edge met exactly (loss " + Fixed(m.passLossDb) + " dB)"
                                 : "passband within RP by " + Fixed(m.passMarginDb) + " dB (loss " +
                                       Fixed(m.passLossDb) + " dB)";
    text += stopExact ? ", stopband edge met exactly (loss " + Fixed(m.stopLossDb) + " dB)"
                      : ", stopband exceeded by " + Fixed(m.stopMarginDb) + " dB (loss " +
                            Fixed(m.stopLossDb) + " dB)";
    (void)t;
    return text;
}

std::optional<SchemeDesign> DesignFromScheme(const ToleranceScheme& t, std::string_view family) {
    if (ValueProblem(t, family)) return std::nullopt;
    const int n = MinimumOrder(t, family);
    if (n > OrderLimit(t.type)) return std::nullopt;
    const std::array<double, 2> p = DesignPassEdges(t, EstimateOf(family));
    const double edge = PassEdgeOfPrototype(family, n, t.RP, t.AS);
    const bool rippled = family == kPresetChebyshev || family == kFamilyElliptic;
    SchemeDesign d;
    d.order = n;
    if (!IsBand(t.type)) {
        const bool low = t.type == SchemeType::LowPass;
        DesignRequest r;
        r.filter = std::string(family);
        r.order = n;
        r.lowPass = low;
        r.Fc = Unwarped(low ? p[0] / edge : p[0] * edge, t.Fs);
        r.Fs = t.Fs;
        if (rippled) r.ChebydB = t.RP;
        r.AttendB = t.AS;
        d.state = DesignFilter(r);
        // The -3 dB point against the prototype's DC point (DC or Fs/2).
        const double reference = DigitalPower(d.state, low ? 0 : t.Fs / 2) / 2;
        double lo = low ? 0 : r.Fc * 0.5, hi = low ? std::min(r.Fc * 2, t.Fs / 2) : t.Fs / 2;
        for (int i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2;
            if (!(mid > lo && mid < hi)) break;
            ((DigitalPower(d.state, mid) >= reference) == low ? lo : hi) = mid;
        }
        d.minus3dB = {(lo + hi) / 2, 0};
        for (double v : d.state.a.cells) if (!std::isfinite(v)) return std::nullopt;
        for (double v : d.state.b.cells) if (!std::isfinite(v)) return std::nullopt;
    } else {
        // The -3 dB band of the prototype's RP band: the width scaled by its passband edge,
        // about the same centre.
        const double centre2 = p[0] * p[1];
        const double width = t.type == SchemeType::BandPass ? (p[1] - p[0]) / edge : (p[1] - p[0]) * edge;
        const double e1 = (-width + std::sqrt(width * width + 4 * centre2)) / 2;
        BandRequest r;
        r.type = t.type == SchemeType::BandPass ? BandType::BandPass : BandType::BandStop;
        r.family = std::string(family);
        r.order = n;
        r.F1 = Unwarped(e1, t.Fs);
        r.F2 = Unwarped(e1 + width, t.Fs);
        r.Fs = t.Fs;
        if (rippled) r.ChebydB = t.RP;
        r.AttendB = t.AS;
        if (BandRequestProblem(r)) return std::nullopt;
        const std::optional<BandDesign> band = DesignBand(r);
        if (!band) return std::nullopt;
        d.state = band->state;
        d.minus3dB = {band->measured.F1, band->measured.F2};
    }
    d.state.scheme = t;
    d.margins = MeasureMargins(d.state, t);
    return d;
}

}  // namespace sonteva
