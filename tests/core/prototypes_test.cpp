#include "core/prototypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/bilinear.h"
#include "core/design.h"
#include "core/cascade_eval.h"

namespace sonteva {
namespace {

using testing::AnalogAt;
using testing::AnalogAtInfinity;
using testing::Db;
using testing::DigitalAt;

const double k3dB = 10 * std::log10(0.5);  // -3.0103 dB

DesignState Designed(const std::string& filter, int order, bool lowPass, double Fc = 3500,
                     double Fs = 48000, double rippleDb = 3) {
    return DesignFilter({filter, order, lowPass, Fc, Fs, rippleDb});
}

// Gain at Fc relative to the passband reference: DC for low-pass, infinity / Nyquist for
// high-pass. Returns {analog, digital} in dB.
std::pair<double, double> CornerGainDb(const DesignState& s, bool lowPass) {
    const int n = StagesInUse(s.Order);
    const double w = 2 * kPi * s.Fc;
    const double theta = 2 * kPi * s.Fc / s.Fs;
    const double analogRef = lowPass ? std::abs(AnalogAt(s, n, 0)) : AnalogAtInfinity(s, n);
    const double digitalRef = std::abs(DigitalAt(s, n, lowPass ? 0 : kPi));
    return {Db(AnalogAt(s, n, w)) - 20 * std::log10(analogRef),
            Db(DigitalAt(s, n, theta)) - 20 * std::log10(digitalRef)};
}

struct CornerCase {
    std::string filter;
    double ripple;
    double toleranceDb;
};

TEST(Presets, CornerIsThreeDecibelsDownForEveryOrderAndPassType) {
    const std::vector<CornerCase> cases = {
        {"Butterworth", 3, 1e-7}, {"Chebycheff", 3, 1e-7}, {"Chebycheff", 0.5, 1e-7},
        {"Chebycheff", 0.01, 1e-7}, {"Bessel", 3, 1e-3}};
    const std::vector<std::pair<double, double>> corners = {
        {3500, 48000}, {1000, 44100}, {10, 1000}, {20000, 96000}, {0.5, 8}};
    for (const auto& c : cases)
        for (const auto& [Fc, Fs] : corners)
            for (int order = 1; order <= 10; ++order)
                for (bool lowPass : {true, false}) {
                    const DesignState s = Designed(c.filter, order, lowPass, Fc, Fs, c.ripple);
                    const auto [analog, digital] = CornerGainDb(s, lowPass);
                    SCOPED_TRACE(c.filter + " " + std::to_string(c.ripple) + " dB, order " +
                                 std::to_string(order) + (lowPass ? " LP" : " HP") + " Fc " +
                                 std::to_string(Fc) + " Fs " + std::to_string(Fs));
                    EXPECT_NEAR(analog, k3dB, c.toleranceDb);
                    EXPECT_NEAR(digital, k3dB, c.toleranceDb);
                }
}

TEST(Presets, ChebyshevRippleEqualsTheRequestedRipple) {
    // Inside the ripple band even orders swing between 0 dB and +ripple, odd orders between
    // -ripple and 0 dB. The band edge lies below the corner by the factor 1/Omega.
    for (double ripple : {0.5, 1.0, 3.0})
        for (int order = 1; order <= 10; ++order)
            for (bool lowPass : {true, false}) {
                const DesignState s = Designed("Chebycheff", order, lowPass, 1000, 48000, ripple);
                const int n = StagesInUse(order);
                const double eps = std::sqrt(std::pow(10, ripple / 10) - 1);
                const double K = order % 2 ? 1 : 1 + eps * eps;
                const double edge = 1000 / std::cosh(std::acosh(std::sqrt(2 * K - 1) / eps) / order);
                double lo = 1e9;
                double hi = -1e9;
                for (int k = 0; k <= 20000; ++k) {
                    // High-pass: the band mirrored about the corner, Fc^2 / f.
                    const double f = edge * k / 20000;
                    const double w = 2 * kPi * (lowPass ? f : 1000 * 1000 / std::max(f, 1e-3));
                    const double db = Db(AnalogAt(s, n, w)) -
                                      (lowPass ? 0 : 20 * std::log10(AnalogAtInfinity(s, n)));
                    lo = std::min(lo, db);
                    hi = std::max(hi, db);
                }
                SCOPED_TRACE("ripple " + std::to_string(ripple) + " order " +
                             std::to_string(order) + (lowPass ? " LP" : " HP"));
                EXPECT_NEAR(hi, order % 2 ? 0 : ripple, 2e-4);
                EXPECT_NEAR(lo, order % 2 ? -ripple : 0, 2e-4);
            }
}

TEST(Presets, NoneAndEmptyFilterArePassThrough) {
    for (const std::string filter : {"None", "", "chebycheff"})
        for (bool lowPass : {true, false}) {
            const DesignState s = Designed(filter, 7, lowPass);
            for (int i = 1; i <= kStageCount; ++i)
                for (int p = 0; p < 3; ++p) {
                    const double expected = lowPass ? (p == 0) : (p == 2);
                    EXPECT_EQ(s.d(i, p), expected) << filter << " stage " << i << " power " << p;
                    EXPECT_EQ(s.c(i, p), expected) << filter << " stage " << i << " power " << p;
                }
            for (double f : {1.0, 3500.0, 23000.0, 1e6})
                EXPECT_NEAR(std::abs(AnalogAt(s, 5, 2 * kPi * f)), 1, 1e-12);
        }
}

TEST(Presets, UnusedStagesArePassThroughAndOddOrdersStartFirstOrder) {
    for (const std::string filter : {"Bessel", "Butterworth", "Chebycheff"})
        for (int order = 1; order <= 10; ++order)
            for (bool lowPass : {true, false}) {
                const DesignState s = Designed(filter, order, lowPass);
                for (int i = StagesInUse(order) + 1; i <= kStageCount; ++i)
                    for (int p = 0; p < 3; ++p)
                        EXPECT_EQ(s.c(i, p), lowPass ? (p == 0) : (p == 2));
                const bool firstOrder = lowPass ? s.c(1, 2) == 0 : s.c(1, 0) == 0;
                EXPECT_EQ(firstOrder, order % 2 == 1) << filter << " order " << order;
            }
}

TEST(Presets, WorkedNormalisedValues) {
    // Fc = 1/(2 pi) makes wc = 1, so the tables hold the normalised sections.
    const double unitFc = 1 / (2 * kPi);
    const DesignState cheby = Designed("Chebycheff", 2, true, unitFc, 48000, 3);
    EXPECT_NEAR(cheby.c(1, 1), 1.065, 5e-5);
    EXPECT_NEAR(cheby.c(1, 2), 1.9305, 5e-5);

    const DesignState butter2 = Designed("Butterworth", 2, true, unitFc);
    EXPECT_NEAR(butter2.c(1, 1), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(butter2.c(1, 2), 1, 1e-12);
    const DesignState butter3 = Designed("Butterworth", 3, true, unitFc);
    EXPECT_NEAR(butter3.c(1, 1), 1, 1e-12);
    EXPECT_EQ(butter3.c(1, 2), 0);
    EXPECT_NEAR(butter3.c(2, 1), 1, 1e-12);
    EXPECT_NEAR(butter3.c(2, 2), 1, 1e-12);

    const DesignState bessel = Designed("Bessel", 5, true, unitFc);
    EXPECT_NEAR(bessel.c(3, 1), 0.6216, 1e-12);
    EXPECT_NEAR(bessel.c(3, 2), 0.3245, 1e-12);

    // Order 2 with a 6 dB ripple designs normally (even order).
    const auto [analog, digital] = CornerGainDb(Designed("Chebycheff", 2, true, 3500, 48000, 6), true);
    EXPECT_NEAR(analog, k3dB, 1e-7);
    EXPECT_NEAR(digital, k3dB, 1e-7);
}

TEST(Presets, HighPassMirrorsLowPass) {
    // S = s/wc versus S = wc/s: the high-pass response at wc^2/w equals the low-pass one at w.
    const DesignState lp = Designed("Chebycheff", 5, true, 1000, 48000, 1);
    const DesignState hp = Designed("Chebycheff", 5, false, 1000, 48000, 1);
    const double wc = 2 * kPi * 1000;
    for (double w : {100.0, 3000.0, 6283.0, 20000.0})
        EXPECT_NEAR(std::abs(AnalogAt(lp, 3, w)), std::abs(AnalogAt(hp, 3, wc * wc / w)), 1e-12);
}

TEST(Hyperbolic, FormulasAgreeWithTheLibrary) {
    for (double x : {-3.0, -0.5, 0.0, 0.25, 1.0, 7.5}) {
        EXPECT_NEAR(Sinh(x), std::sinh(x), 1e-12 * std::cosh(x));
        EXPECT_NEAR(Cosh(x), std::cosh(x), 1e-12 * std::cosh(x));
        EXPECT_NEAR(ArSinh(x), std::asinh(x), 1e-12);
    }
    for (double x : {1.0, 1.5, 10.0, 1e6}) EXPECT_NEAR(ArCosh(x), std::acosh(x), 1e-9);
}

TEST(Presets, HostileParametersNeverCrashOrLeaveTheTables) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::string filter : {"None", "Bessel", "Butterworth", "Chebycheff", ""})
        for (int order : {-5, 0, 1, 2, 9, 10, 11, 1 << 30})
            for (double Fc : {0.0, -1.0, 1e-300, 1e300, inf, nan, 3500.0})
                for (double ripple : {0.0, -1.0, 1e-20, 3000.0, inf, nan})
                    for (bool lowPass : {true, false}) {
                        const DesignState s =
                            DesignFilter({filter, order, lowPass, Fc, 48000, ripple});
                        // The transformation never writes a value that is not finite.
                        for (double v : s.b.cells) EXPECT_TRUE(std::isfinite(v));
                        for (double v : s.a.cells) EXPECT_TRUE(std::isfinite(v));
                    }
}

}  // namespace
}  // namespace sonteva
