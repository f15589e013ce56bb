#include "companion/time_responses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/design.h"
#include "tests/companion/companion_test_support.h"

namespace sonteva::companion {
namespace {

// Figures of hand-made step responses whose overshoot and settling are known by construction.
TEST(StepFigures, OvershootAndSettlingOfKnownSteps) {
    struct Case {
        const char* name;
        std::vector<double> step;
        std::optional<double> final;
        std::optional<double> overshoot;  // percent
        std::optional<int> settling;
    };
    const std::vector<Case> cases = {
        {"monotone, in the band from 3", {0.5, 0.9, 0.985, 0.995, 1.0, 1.0}, 1.0, 0.0, 3},
        {"20 % over, back in the band at 4", {0.6, 1.2, 0.95, 1.02, 1.005, 0.999}, 1.0, 20.0, 4},
        {"negative final value mirrored", {-0.5, -2.5, -1.99, -2.0}, -2.0, 25.0, 2},
        {"never reaches the band", {0.1, 0.2, 0.3}, 1.0, 0.0, std::nullopt},
        {"last sample outside", {1.0, 1.0, 1.5}, 1.0, 50.0, std::nullopt},
        // A high-pass steps to 0: no overshoot figure, the band is 1 % of the peak 1.
        {"final value 0", {1.0, 0.5, 0.02, 0.009, -0.005, 0.0}, 0.0, std::nullopt, 3},
        {"no final value", {1.0, 1.0}, std::nullopt, std::nullopt, std::nullopt},
        {"empty run", {}, 1.0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const StepFigures f = MeasureStep(c.step, c.final);
        ASSERT_EQ(f.overshootPercent.has_value(), c.overshoot.has_value()) << c.name;
        if (c.overshoot) {
            EXPECT_NEAR(*f.overshootPercent, *c.overshoot, 1e-9) << c.name;
        }
        EXPECT_EQ(f.settlingSamples, c.settling) << c.name;
    }
}

// A stage y[n] = x[n] + r y[n-1] settles like r^n: the settling length follows ln r.
TEST(SettlingLength, FollowsTheSlowestPoleAndStaysInItsLimits) {
    EXPECT_EQ(SettlingLengthForRadius(0), kMinResponseSamples);
    EXPECT_EQ(SettlingLengthForRadius(0.5), kMinResponseSamples + 4);  // 1.5 ln 1e-4 / ln .5 = 19.9
    EXPECT_EQ(SettlingLengthForRadius(0.99), 1375);
    EXPECT_EQ(SettlingLengthForRadius(1 - 1e-9), kMaxResponseSamples);
    EXPECT_EQ(SettlingLengthForRadius(1), 1024);  // on the circle: it never settles
    EXPECT_EQ(SettlingLengthForRadius(3), 1024);
    EXPECT_EQ(SettlingLengthForRadius(std::nan("")), 1024);
    // The pole at z = -1 that an odd order's first-order stage keeps, cancelled by its zero,
    // does not count.
    EXPECT_LT(SettlingLength(Design(kPresetChebyshev, 3, true)), 1000);
    // A narrower low-pass has its poles nearer z = 1 and needs longer.
    EXPECT_GT(SettlingLength(Design(kPresetButterworth, 10, true, 200)),
              SettlingLength(Design(kPresetButterworth, 10, true, 3500)));
}

TEST(DcGain, OfLowAndHighPassDesignsAndOfAPoleAtOne) {
    EXPECT_NEAR(*DcGain(Design(kPresetButterworth, 6, true)), 1, 1e-12);
    EXPECT_NEAR(*DcGain(Design(kPresetBessel, 5, false)), 0, 1e-12);
    // The pass-through high-pass stages (1 - z^-1)^2 / (1 - z^-1)^2 pass DC.
    EXPECT_NEAR(*DcGain(Design(kPresetNone, 4, false)), 1, 1e-12);
    DesignState s = Design(kPresetButterworth, 2, true);
    s.a(1, 1) = -1;  // 1 - z^-1 + 0 z^-2: a pole at z = 1
    s.a(1, 2) = 0;
    EXPECT_FALSE(DcGain(s).has_value());
    s.b(1, 0) = s.b(1, 1) = s.b(1, 2) = std::nan("");
    EXPECT_FALSE(DcGain(s).has_value());
}

// The step response of a low-pass settles at its DC gain, in the time the figures report.
TEST(Responses, LowPassStepSettlesAtItsDcGain) {
    for (std::string_view filter : {kPresetButterworth, kPresetChebyshev, kPresetBessel}) {
        const DesignState s = Design(filter, 7, true);
        const TimeResponses r = RunResponses(s, std::nullopt, SettlingLength(s));
        const double dc = *DcGain(s);
        ASSERT_FALSE(r.step.growsFrom) << filter;
        EXPECT_NEAR(r.step.samples.back(), dc, 1e-4 * dc) << filter;
        const StepFigures f = MeasureStep(r.step.samples, dc);
        ASSERT_TRUE(f.settlingSamples) << filter;
        for (std::size_t i = static_cast<std::size_t>(*f.settlingSamples); i < r.step.samples.size(); ++i)
            ASSERT_LE(std::abs(r.step.samples[i] - dc), 0.01 * dc) << filter << " sample " << i;
        EXPECT_GT(std::abs(r.step.samples[static_cast<std::size_t>(*f.settlingSamples) - 1] - dc),
                  0.01 * dc)
            << filter;
        // The impulse response sums to the DC gain.
        double sum = 0;
        for (double v : r.impulse.samples) sum += v;
        EXPECT_NEAR(sum, dc, 1e-4 * dc) << filter;
    }
    // Bessel has little overshoot, Chebyshev a good deal.
    const DesignState bessel = Design(kPresetBessel, 6, true);
    const DesignState cheby = Design(kPresetChebyshev, 6, true);
    const auto overshoot = [](const DesignState& s) {
        return *MeasureStep(RunResponses(s, std::nullopt, SettlingLength(s)).step.samples, DcGain(s))
                    .overshootPercent;
    };
    EXPECT_LT(overshoot(bessel), 2.0);
    EXPECT_GT(overshoot(cheby), 4 * overshoot(bessel));
}

// Each target's run differs from double by about what its precision allows: coarse for
// Q1.15, fine for float32, finer still for Q1.31 -- and never exactly nothing.
TEST(Responses, TargetsDeviateFromDoubleByTheirPrecision) {
    const DesignState s = Design(kPresetButterworth, 4, true, 6000);
    struct Case {
        ExportFormat format;
        double above;
        double below;
    };
    const Case cases[] = {
        {ExportFormat::CmsisQ15, 1e-5, 1e-2},
        {ExportFormat::CmsisQ31, 1e-12, 1e-7},
        {ExportFormat::CmsisQ31x64, 1e-12, 1e-7},
        {ExportFormat::CmsisF32, 1e-10, 1e-5},
        {ExportFormat::CmsisF32Df2T, 1e-10, 1e-5},
    };
    for (const Case& c : cases) {
        const TimeResponses r = RunResponses(s, c.format, 2000);
        ASSERT_EQ(r.targetStep.samples.size(), 2000u);
        const double d = *LargestDeviation(r.step.samples, r.targetStep.samples);
        EXPECT_GT(d, c.above) << static_cast<int>(c.format);
        EXPECT_LT(d, c.below) << static_cast<int>(c.format);
        EXPECT_EQ(r.targetOverflows, 0);
    }
}

// A hand-edited stage with a pole outside the unit circle grows; the run is cut where it
// leaves the drawable range, and no value beyond it is kept.
TEST(Responses, GrowingAndNotFiniteStagesAreCutNotDrawn) {
    DesignState s = Design(kPresetButterworth, 4, true);
    s.a(2, 1) = -2.5;  // poles at 2 and 0.5
    s.a(2, 2) = 1;
    const TimeResponses r = RunResponses(s, ExportFormat::CmsisQ15, kMaxResponseSamples);
    ASSERT_TRUE(r.step.growsFrom);
    EXPECT_LT(*r.step.growsFrom, 100);
    for (double v : r.step.samples) ASSERT_LE(std::abs(v), kGrowthLimit);
    EXPECT_EQ(SettlingLength(s), 1024);
    // The fixed-point run wraps or saturates instead, and says so.
    EXPECT_GT(r.targetOverflows, 0);

    s.b(1, 1) = std::nan("");
    const TimeResponses bad = RunResponses(s, ExportFormat::CmsisF32, 50);
    EXPECT_EQ(bad.impulse.growsFrom, 0);
    EXPECT_TRUE(bad.impulse.samples.empty());
    const std::vector<std::string> lines = FigureLines(bad, DcGain(s), {}, s.Fs, "float32 DF1");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    }
}

TEST(Responses, SampleCountsAreClamped) {
    const DesignState s = Design(kPresetButterworth, 1, true);
    EXPECT_EQ(RunResponses(s, std::nullopt, 0).samples, 1);
    EXPECT_EQ(RunResponses(s, std::nullopt, 1 << 20).samples, kMaxResponseSamples);
    EXPECT_EQ(RunResponses(s, std::nullopt, 10).impulse.samples.size(), 10u);
}

TEST(Figures, NumbersAndLinesAsPrinted) {
    const struct {
        double v;
        const char* text;
    } numbers[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {0.5, "0.5"}, {1234567, "1.23457e+06"},
        {-2.25, "\u22122.25"}, {1e-9, "1.000e-09"}, {3e9, "3.000e+09"},
        {std::nan(""), "n/a"}, {HUGE_VAL, "unbounded"},
    };
    for (const auto& n : numbers) EXPECT_EQ(Number(n.v), n.text) << n.v;

    TimeResponses r;
    r.samples = 100;
    r.step.samples = {0.5, 1.0};
    r.targetStep.samples = {0.5, 0.75};
    StepFigures f;
    f.overshootPercent = 2.5;
    f.settlingSamples = 48;
    const std::vector<std::string> lines = FigureLines(r, 1.0, f, 48000, "q15");
    const std::vector<std::string> expected = {
        "Samples: 100", "DC gain: 1", "Overshoot: 2.5 %", "Settles (1 %): 48 samples",
        "  = 1 ms", "q15 vs double:", "  largest deviation 0.25",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace sonteva::companion
