#include "analysis/pass_response.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "analysis/response.h"
#include "analysis/stage_columns.h"
#include "core/design.h"
#include "text/number_text.h"

namespace sonteva {
namespace {

// The phase of a pass is the angle of the product of all factors; the point query sums one
// arctangent per factor with the quadrant rule. The two must name the same angle: equal on
// the circle within this many degrees (both NaN where the point query has no phase).
constexpr double kPhaseToleranceDegrees = 1E-9;

bool SameAngle(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::abs(std::remainder(a - b, 360.0)) <= kPhaseToleranceDegrees;
}

// NaN equals NaN; everything else bit for bit.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// The grid's frequencies come from a vectorised power of ten, within an ulp of the exact
// value as the standard library's pow is: the two are at most this many ulps apart.
constexpr double kFrequencyUlps = 2;

// The digital pass takes its sines and cosines from vectorised functions, the point query from
// the standard library's: both within an ulp, so a factor's parts differ in their last bits,
// and so do magnitude and delay, by this much relative to the larger of the two at most (the
// cases below, random coefficients among them, stay within 5E-11).
constexpr double kDigitalRelativeTolerance = 1E-9;

// SameValue, or a and b within `relative` of the larger.
bool CloseValue(double a, double b, double relative) {
    if (SameValue(a, b)) return true;
    if (std::isnan(a) || std::isnan(b)) return false;
    return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b));
}

constexpr Quantities kEachSet[] = {{true, false, false}, {false, true, false},
                                   {false, false, true}, {true, true, true},
                                   {true, false, true},  {false, false, false}};

// Every point of both passes against the point queries at the same x and f.
void ExpectPassesAreThePointQueries(const DesignState& s, Quantities wanted, const char* what) {
    const DesignState before = s;
    for (const bool analog : {true, false}) {
        PassResponses pass;
        (analog ? AnalogPassResponses : DigitalPassResponses)(s, wanted, pass);
        const std::vector<double> grid = analog ? ForwardGrid(s) : BackwardGrid(s);
        ASSERT_EQ(pass.x, grid) << what;
        StageDelayExtremes extremes;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            const double x = grid[i];
            const double f = GridFrequency(x);
            ASSERT_LE(std::abs(pass.f[i] - f), kFrequencyUlps * (std::nextafter(f, HUGE_VAL) - f))
                << pass.f[i] << " " << f;
            const CascadeResponse r = analog ? AnalogCascadeResponseAt(s, x, pass.f[i], wanted)
                                             : DigitalCascadeResponseAt(s, x, pass.f[i], wanted);
            SCOPED_TRACE(testing::Message() << what << (analog ? " analog" : " digital")
                                            << " point " << i << " x " << x);
            const double tolerance = analog ? 0 : kDigitalRelativeTolerance;
            ASSERT_TRUE(CloseValue(pass.magnitude[i], r.magnitude, tolerance))
                << pass.magnitude[i] << " " << r.magnitude;
            ASSERT_TRUE(CloseValue(pass.delay[i], r.delay, tolerance))
                << pass.delay[i] << " " << r.delay;
            ASSERT_TRUE(SameAngle(pass.phase[i], r.phase)) << pass.phase[i] << " " << r.phase;
            if (!wanted.phase) {
                ASSERT_TRUE(std::isnan(pass.phase[i]));
            }
            if (r.stageDelays.Any()) {
                extremes.max = std::max(extremes.max, r.stageDelays.max);
                extremes.min = std::min(extremes.min, r.stageDelays.min);
            }
        }
        const double tolerance = analog ? 0 : kDigitalRelativeTolerance;
        EXPECT_TRUE(CloseValue(pass.stageDelays.max, extremes.max, tolerance)) << what;
        EXPECT_TRUE(CloseValue(pass.stageDelays.min, extremes.min, tolerance)) << what;
    }
    EXPECT_EQ(s, before);
}

TEST(PassResponses, PresetDesignsAreThePointQueries) {
    for (const char* filter : {"Bessel", "Butterworth", "Chebycheff"}) {
        for (int order : {1, 4, 10}) {
            for (const bool lowPass : {true, false}) {
                ExpectPassesAreThePointQueries(DesignFilter({filter, order, lowPass, 3500}),
                                               kAllQuantities, filter);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// What is not asked for has no value, and what is asked for does not depend on the rest.
TEST(PassResponses, EachSetOfQuantities) {
    const DesignState s = DesignFilter({"Chebycheff", 7, true, 5000});
    for (const Quantities q : kEachSet) {
        ExpectPassesAreThePointQueries(s, q, "set");
        if (HasFatalFailure()) return;
    }
}

// The views a user reaches, with the corner at the left edge (real parts of exactly 0 at the
// first point), far above Fs/2, and far below the corner.
TEST(PassResponses, EveryViewIsThePointQueries) {
    DesignState s = DesignFilter({"Butterworth", 4, true, 100});
    struct View {
        double left;
        int span;
        double fs;
    };
    for (const View v : {View{100, 3, 48000}, View{1, 5, 48000}, View{1E4, 2, 8000},
                         View{1E-6, 5, 1}, View{5E8, 1, 44100}}) {
        s.FLeft = v.left;
        s.FScaleSpan = v.span;
        s.Fs = v.fs;
        ExpectPassesAreThePointQueries(s, kAllQuantities, "view");
        if (HasFatalFailure()) return;
    }
}

// A pass keeps the grid of its view between calls: the next view and the next sample
// frequency must not be answered from the last one's.
TEST(PassResponses, ChangingTheViewOrTheSampleFrequencyMovesTheGrid) {
    DesignState s = DesignFilter({"Chebycheff", 6, false, 2000});
    PassResponses first;
    DigitalPassResponses(s, kAllQuantities, first);
    s.Fs = 44100;
    ExpectPassesAreThePointQueries(s, kAllQuantities, "Fs 44100");
    s.FLeft = 10;
    ExpectPassesAreThePointQueries(s, kAllQuantities, "left 10");
    s.FScaleSpan = 5;
    ExpectPassesAreThePointQueries(s, kAllQuantities, "span 5");
    s.FLeft = 100;
    s.FScaleSpan = 3;
    s.Fs = 48000;
    PassResponses again;
    DigitalPassResponses(s, kAllQuantities, again);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.magnitude, first.magnitude);
}

// The quadrant rule, factor by factor: an analog numerator d0 + j w d1 and denominator
// c0 + j w c1 whose real parts are above, below or exactly at 0 over the whole pass, with
// imaginary parts of either sign or 0.
TEST(PassResponses, QuadrantRuleOfEveryFactorKeepsItsResult) {
    DesignState s;
    FormLoadDefaults(s);
    s.Order = 2;
    for (int i = 1; i <= kStageCount; ++i) s.d(i, 0) = s.c(i, 0) = s.b(i, 0) = s.a(i, 0) = 1;
    const double parts[] = {1, -1, 0};
    const double slopes[] = {1E-3, -1E-3, 0};
    struct Factor {
        double re, slope;
    };
    std::vector<Factor> factors;
    for (const double re : parts)
        for (const double slope : slopes) factors.push_back({re, slope});
    // Every numerator over the unit denominator, every denominator under the unit numerator,
    // and each kind of numerator over the same kind of denominator.
    std::vector<std::pair<Factor, Factor>> cases;
    for (const Factor& f : factors) {
        cases.push_back({f, {1, 0}});
        cases.push_back({{1, 0}, f});
        cases.push_back({f, f});
        cases.push_back({f, {-f.re, f.slope}});
    }
    for (const auto& [numerator, denominator] : cases) {
        s.d(1, 0) = numerator.re;
        s.d(1, 1) = numerator.slope;
        s.c(1, 0) = denominator.re;
        s.c(1, 1) = denominator.slope;
        // The digital stage gets the same signs on the unit circle.
        s.b(1, 0) = numerator.re;
        s.b(1, 1) = 1E3 * numerator.slope;
        s.a(1, 1) = 1E3 * denominator.slope;
        ExpectPassesAreThePointQueries(s, {false, true, false}, "factor table");
        if (HasFatalFailure()) return;
    }
}

// Hand-typed coefficients, some of them 0, negative, tiny or huge enough to overflow: the
// points whose product leaves the safe range take the point query's phase itself.
TEST(PassResponses, RandomCoefficientsAreThePointQueries) {
    const unsigned seed = 20261216;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coefficient(-3, 3);
    std::uniform_int_distribution<int> order(1, 10);
    std::uniform_int_distribution<int> kind(0, 11);
    const double edgeValues[] = {0, -0.0, 1E300, -1E300, 1E-300, 1E155};
    for (int trial = 0; trial < 60; ++trial) {
        DesignState s;
        FormLoadDefaults(s);
        s.Order = order(rng);
        for (int i = 1; i <= kStageCount; ++i) {
            for (int k = 0; k <= 2; ++k) {
                const double w = std::pow(2 * kPi * 3500, -k);
                for (StageTable* t : {&s.d, &s.c, &s.b, &s.a}) {
                    const int pick = kind(rng);
                    const double scale = t == &s.d || t == &s.c ? w : 1;
                    (*t)(i, k) = pick < 6 ? edgeValues[pick] : coefficient(rng) * scale;
                }
            }
        }
        s.FLeft = std::vector<double>{1, 20, 100, 500, 2000}[trial % 5];
        s.FScaleSpan = 1 + trial % 5;
        ExpectPassesAreThePointQueries(s, kAllQuantities, "random");
        if (HasFatalFailure()) {
            ADD_FAILURE() << "seed " << seed << " trial " << trial;
            return;
        }
    }
}

// How many doubles lie between a and b (both finite, of one sign).
std::int64_t UlpsApart(double a, double b) {
    const auto ia = std::bit_cast<std::int64_t>(a);
    const auto ib = std::bit_cast<std::int64_t>(b);
    return ia > ib ? ia - ib : ib - ia;
}

// A column function gives a point the same bits wherever the point stands in the column (in
// the groups of two or four, or in the padded last group), within two ulps of the standard
// library's function.
TEST(ColumnFunctions, APointsValueIsTheSameAnywhereInTheColumnAndTheLibrarysWithinTwoUlps) {
    using Column = std::function<void(const double*, double*, std::size_t)>;
    struct Case {
        const char* name;
        Column column;
        double (*library)(double);
        double first, step;
    };
    const Case cases[] = {
        {"exp10", Exp10Columns, [](double x) { return std::pow(10.0, x); }, -7.3, 1.37},
        {"log10", Log10Columns, [](double v) { return std::log10(v); }, 1E-9, 0.77},
        {"sin", [](const double* t, double* out, std::size_t n) {
             std::vector<double> cos(n);
             SinCosColumns(t, out, cos.data(), n);
         }, [](double t) { return std::sin(t); }, 0.1, 0.91},
        {"cos", [](const double* t, double* out, std::size_t n) {
             std::vector<double> sin(n);
             SinCosColumns(t, sin.data(), out, n);
         }, [](double t) { return std::cos(t); }, 0.1, 0.91},
    };
    for (const Case& c : cases) {
        std::vector<double> in(11);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = c.first + c.step * static_cast<double>(i);
        std::vector<double> whole(in.size());
        c.column(in.data(), whole.data(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            EXPECT_LE(UlpsApart(whole[i], c.library(in[i])), 2) << c.name << " of " << in[i];
        for (std::size_t start = 0; start < in.size(); ++start) {
            for (std::size_t n = 1; start + n <= in.size(); ++n) {
                std::vector<double> part(n);
                c.column(in.data() + start, part.data(), n);
                for (std::size_t k = 0; k < n; ++k)
                    ASSERT_EQ(part[k], whole[start + k]) << c.name << " point " << start + k
                                                         << " in a column of " << n;
            }
        }
    }
}

}  // namespace
}  // namespace sonteva
