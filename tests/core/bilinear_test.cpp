#include "core/bilinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/cascade_eval.h"
#include "core/design_check.h"
#include "core/prototypes.h"

namespace sonteva {
namespace {

using testing::AnalogAt;
using testing::DigitalAt;

DesignState WithStage(std::array<double, 3> d, std::array<double, 3> c) {
    DesignState s;
    FormLoadDefaults(s);
    for (int i = 1; i <= kStageCount; ++i)
        for (int p = 0; p < 3; ++p) {
            s.d(i, p) = d[static_cast<std::size_t>(p)];
            s.c(i, p) = c[static_cast<std::size_t>(p)];
        }
    return s;
}

void ExpectStage(const StageTable& t, int i, std::array<double, 3> expected, double tol = 0) {
    for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(t(i, p), expected[static_cast<std::size_t>(p)], tol) << "stage " << i << " power " << p;
}

TEST(Bilinear, StartUpPrewarpFactor) {
    DesignState s;
    FormLoadDefaults(s);
    EXPECT_DOUBLE_EQ(s.g, 1 / std::tan(3.14159265358979 * 3500 / 48000));
    EXPECT_NEAR(s.g, 4.2888, 1e-4);  // "about 4.29"
}

TEST(Bilinear, PassThroughStagesGiveTheirBiquads) {
    DesignState lp = WithStage({1, 0, 0}, {1, 0, 0});
    BilinearTransform(lp);
    DesignState hp = WithStage({0, 0, 1}, {0, 0, 1});
    BilinearTransform(hp);
    for (int i = 1; i <= kStageCount; ++i) {
        ExpectStage(lp.b, i, {1, 2, 1});
        ExpectStage(lp.a, i, {1, 2, 1});
        ExpectStage(hp.b, i, {1, -2, 1}, 1e-15);
        ExpectStage(hp.a, i, {1, -2, 1}, 1e-15);
    }
}

TEST(Bilinear, FirstOrderLowPassSharesTheFactorOnePlusInverseZ) {
    DesignState s = WithStage({1, 0, 0}, {1, 2e-4, 0});
    BilinearTransform(s);
    const double K = s.g * 2 * kPi * s.Fc;
    const double N = 1 + 2e-4 * K;
    ExpectStage(s.b, 1, {1 / N, 2 / N, 1 / N}, 1e-15);
    ExpectStage(s.a, 1, {1, 2 / N, (1 - 2e-4 * K) / N}, 1e-15);
}

TEST(Bilinear, ZeroNormaliserOrOverflowKeepsThePreviousStage) {
    DesignState s = WithStage({1, 0, 0}, {1, 0, 0});
    for (int p = 0; p < 3; ++p) {
        s.b(2, p) = 7 + p;
        s.a(2, p) = 9 + p;
        s.b(3, p) = 7 + p;
        s.a(3, p) = 9 + p;
    }
    s.c(2, 0) = s.c(2, 1) = s.c(2, 2) = 0;  // N = 0
    s.d(3, 2) = 1e300;                      // d2 K^2 overflows
    BilinearTransform(s);
    ExpectStage(s.b, 2, {7, 8, 9});
    ExpectStage(s.a, 2, {9, 10, 11});
    ExpectStage(s.b, 3, {7, 8, 9});
    ExpectStage(s.a, 3, {9, 10, 11});
    ExpectStage(s.b, 1, {1, 2, 1});  // the others are transformed as usual
}

TEST(Bilinear, DigitalResponseIsTheAnalogOneOnThePrewarpedAxis) {
    // H_d(f) = H_a(Fc tan(pi f/Fs) / tan(pi Fc/Fs)) for 0 < f < Fs/2.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> frac(0.001, 0.499);
    for (const char* filter : {"Bessel", "Butterworth", "Chebycheff"})
        for (bool lowPass : {true, false}) {
            DesignState s;
            FormLoadDefaults(s);
            s.Filter = filter;
            s.Order = 7;
            s.ChebydB = 1;
            DesignPrototype(s, lowPass);
            BilinearTransform(s);
            for (int k = 0; k < 50; ++k) {
                const double f = frac(rng) * s.Fs;
                const double fa = s.Fc * std::tan(kPi * f / s.Fs) / std::tan(kPi * s.Fc / s.Fs);
                const auto hd = DigitalAt(s, 4, 2 * kPi * f / s.Fs);
                const auto ha = AnalogAt(s, 4, 2 * kPi * fa);
                EXPECT_NEAR(std::abs(hd - ha), 0, 1e-9 * std::max(1.0, std::abs(ha)))
                    << filter << " f " << f << " (seed 20261215)";
            }
        }
}

struct FiniteCase {
    double Fc;
    double Fs;
    double ripple;
    bool finite;
};

TEST(DesignCheck, RefusesParametersWhoseDesignWouldNotBeFinite) {
    const FiniteCase cases[] = {
        {3500, 48000, 3, true},       {3500, 48000, 0.01, true},   {3500, 48000, 1e-12, true},
        {3500, 48000, 1e-20, false},  // ripple factor rounds to 1: epsilon is 0
        {3500, 48000, 3000, true},    // only order 2 may carry it
        {3500, 48000, 4000, false},   // P^2 leaves the double range
        {24000, 48000, 3, true},      {30000, 48000, 3, true},   {47999, 48000, 3, true},
        {1e-300, 48000, 3, false},    {1e300, 48000, 3, false},  {3500, 1e-300, 3, true},  // far above Fs/2, but finite
        {3500, 1e300, 3, false},      {1e-300, 1e-300, 3, false}, {1e300, 1e300, 3, false},
        {0, 48000, 3, false},         {-1, 48000, 3, false},     {3500, 48000, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesignsAreFinite(c.Fc, c.Fs, c.ripple), c.finite)
            << "Fc " << c.Fc << " Fs " << c.Fs << " ripple " << c.ripple;
}

}  // namespace
}  // namespace sonteva
