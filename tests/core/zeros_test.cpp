// The families with finite zeros (Chebycheff II, elliptic): their designs against scipy's, the
// stage form (one pole pair with its zero pair, the first-order stage first, rising Q) and the
// refusal of losses that have no -3 dB point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/bands.h"
#include "core/cascade_eval.h"
#include "core/design.h"
#include "core/prototypes.h"

namespace sonteva {
namespace {

using testing::DigitalAt;

struct ReferencePoint {
    double f;  // Hz
    double re;
    double im;
};

// One design of scipy's, evaluated by tests/core/scipy_zeros_reference.py.
struct ReferenceCase {
    SchemeType type;
    const char* family;
    int order;
    double F1, F2, Fs, ripple, attenuation;
    std::vector<ReferencePoint> points;
};

const std::vector<ReferenceCase>& ScipyCases() {
    static const std::vector<ReferenceCase> cases = {
#include "core/scipy_zeros_reference.inc"
    };
    return cases;
}

std::string Label(const ReferenceCase& c) {
    const char* kinds[] = {"low-pass", "high-pass", "band-pass", "band-stop"};
    return std::string(kinds[static_cast<int>(c.type)]) + " " + c.family + " order " +
           std::to_string(c.order) + " " + std::to_string(c.ripple) + "/" +
           std::to_string(c.attenuation) + " dB, " + std::to_string(c.F1) + ".." +
           std::to_string(c.F2) + " Fs " + std::to_string(c.Fs);
}

bool IsBand(SchemeType t) { return t == SchemeType::BandPass || t == SchemeType::BandStop; }

DesignState Designed(const ReferenceCase& c) {
    if (IsBand(c.type)) {
        BandRequest r;
        r.type = c.type == SchemeType::BandPass ? BandType::BandPass : BandType::BandStop;
        r.family = c.family;
        r.order = c.order;
        r.F1 = c.F1;
        r.F2 = c.F2;
        r.Fs = c.Fs;
        if (c.ripple > 0) r.ChebydB = c.ripple;
        r.AttendB = c.attenuation;
        const std::optional<BandDesign> d = DesignBand(r);
        EXPECT_TRUE(d.has_value());
        return d ? d->state : DesignState{};
    }
    DesignRequest r;
    r.filter = c.family;
    r.order = c.order;
    r.lowPass = c.type == SchemeType::LowPass;
    r.Fc = c.F1;
    r.Fs = c.Fs;
    r.ChebydB = c.ripple > 0 ? c.ripple : 1;
    r.AttendB = c.attenuation;
    return DesignFilter(r);
}

std::complex<double> Response(const DesignState& s, double f) {
    return DigitalAt(s, StagesInUse(s.Order), 2 * kPi * f / s.Fs);
}

// Frequency in (lo, hi) where the gain crosses -3 dB against `reference`.
double Minus3dB(const DesignState& s, double reference, double lo, double hi) {
    const auto below = [&](double f) { return std::abs(Response(s, f)) < reference / std::sqrt(2.0); };
    const bool loBelow = below(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (below(mid) == loBelow ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// Every design equals scipy's cheby2 / ellip of the same order (its edges placed so that its
// -3 dB points are our corners, its gain 0 dB at the prototype's DC point) within 1e-9 relative,
// (elsewhere the two agree to about 1e-11),
// and the corners are the -3 dB points of the digital cascade.
TEST(FiniteZeroDesign, EqualsScipysDesignOfTheSameFamilyAndOrder) {
    ASSERT_GT(ScipyCases().size(), 400u);
    for (const ReferenceCase& c : ScipyCases()) {
        SCOPED_TRACE(Label(c));
        const DesignState s = Designed(c);
        // Relative to the response, but no finer than relative to the stopband level: deep in a
        // high-pass's stopband near DC (below -100 dB) the rounding of the double biquads
        // themselves reaches a few 1e-9 of the response.
        const double floor = std::pow(10.0, -c.attenuation / 20);
        for (const ReferencePoint& p : c.points) {
            const std::complex<double> reference(p.re, p.im);
            const std::complex<double> ours = Response(s, p.f);
            EXPECT_LE(std::abs(ours - reference), 1e-9 * std::max(std::abs(reference), floor))
                << "f " << p.f << " ours " << ours << " scipy " << reference;
        }
        if (!IsBand(c.type)) {
            const bool low = c.type == SchemeType::LowPass;
            const double reference = std::abs(Response(s, low ? 0 : c.Fs / 2));
            EXPECT_NEAR(std::abs(reference), 1, 1e-9);
            EXPECT_NEAR(Minus3dB(s, reference, low ? 0 : c.F1 * 0.999, low ? c.F1 * 1.001 : c.Fs / 2),
                        c.F1, 1e-9 * c.F1);
        }
    }
}

// A stage holds one pole pair with the zero pair d0 + d2 s^2 on the imaginary axis; an odd order
// puts its first-order stage first; the pole pairs follow in rising Q; each stage is 0 dB at DC
// (low-pass) or at infinity (high-pass), so the cascade's DC point is at 0 dB and an even-order
// elliptic peaks at +ripple.
TEST(FiniteZeroDesign, StagesHoldAPolePairWithItsZeroPairRisingQ) {
    for (const char* family : {"Chebycheff II", "Elliptic"}) {
        for (int order = 1; order <= kMaxOrder; ++order) {
            for (bool lowPass : {true, false}) {
                SCOPED_TRACE(std::string(family) + " order " + std::to_string(order) +
                             (lowPass ? " low" : " high"));
                DesignRequest r;
                r.filter = family;
                r.order = order;
                r.lowPass = lowPass;
                r.ChebydB = 0.5;
                r.AttendB = 50;
                const DesignState s = DesignFilter(r);
                double lastQ = 0;
                for (int i = 1; i <= StagesInUse(order); ++i) {
                    EXPECT_EQ(s.d(i, 1), 0);
                    if (order % 2 == 1 && i == 1) {
                        EXPECT_EQ(s.c(i, 2), lowPass ? 0 : 1);
                        EXPECT_EQ(s.d(i, lowPass ? 2 : 0), 0);
                        continue;
                    }
                    // A zero pair outside the passband: |d0 / d2| against c0 / c2.
                    const double zero = s.d(i, 0) / s.d(i, 2);
                    const double pole = s.c(i, 0) / s.c(i, 2);
                    EXPECT_GT(lowPass ? zero : pole, lowPass ? pole : zero);
                    const double q = std::sqrt(s.c(i, 0) * s.c(i, 2)) / s.c(i, 1);
                    EXPECT_GE(q, lastQ);
                    lastQ = q;
                    // 0 dB at DC (low-pass) or at infinity (high-pass) stage by stage.
                    EXPECT_NEAR(lowPass ? s.d(i, 0) / s.c(i, 0) : s.d(i, 2) / s.c(i, 2), 1, 1e-15);
                }
                for (int i = StagesInUse(order) + 1; i <= kStageCount; ++i)
                    EXPECT_EQ(s.d(i, lowPass ? 0 : 2), s.c(i, lowPass ? 0 : 2));
                if (std::string(family) == "Elliptic" && order % 2 == 0 && lowPass) {
                    double peak = 0;
                    for (double f = 1; f < s.Fc; f += s.Fc / 2000)
                        peak = std::max(peak, std::abs(Response(s, f)));
                    EXPECT_NEAR(20 * std::log10(peak), 0.5, 1e-6);
                }
            }
        }
    }
}

// Losses that put no -3 dB point between the bands leave the stages pass-through, as an order
// outside 1..10 does.
TEST(FiniteZeroDesign, LossesWithoutAMinus3dBPointDesignNothing) {
    struct Case {
        const char* family;
        double ripple, attenuation;
        bool valid;
    };
    const Case cases[] = {
        {"Chebycheff II", 1, 3.02, true},  {"Chebycheff II", 1, 3.01, false},
        {"Elliptic", 0.5, 3.52, true},     {"Elliptic", 0.5, 3.51, false},
        {"Elliptic", 3, 40, false},        {"Elliptic", 0, 40, false},
        {"Butterworth", 1, 40, false},     {"Elliptic", 1, NAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.ripple) + " " +
                     std::to_string(c.attenuation));
        EXPECT_EQ(FiniteZeroLossesValid(c.family, c.ripple, c.attenuation), c.valid);
        EXPECT_EQ(FiniteZeroPrototype(c.family, 4, c.ripple, c.attenuation).has_value(), c.valid);
    }
    EXPECT_FALSE(FiniteZeroPrototype("Elliptic", 11, 1, 40).has_value());
    DesignRequest r;
    r.filter = "Elliptic";
    r.ChebydB = 1;
    r.AttendB = 2;
    const DesignState s = DesignFilter(r);
    for (int i = 1; i <= kStageCount; ++i) EXPECT_EQ(s.b(i, 0), 1);
}

}  // namespace
}  // namespace sonteva
