// The measurements of the target check: the fixed signals, the gains of partial cascades, the
// scaling that keeps every node at or below full scale, and the figures on cases worked by hand.
#include "target/target_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sonteva::target {
namespace {

constexpr double kPinnedFirst = -14295;
constexpr double kPinnedSecond = 10991;

TEST(UniformNoise, PeakHalfOnTheQ15GridTheSameOnEveryPlatform) {
    const std::vector<double> noise = UniformNoise(kNoiseSamples, kNoiseSeed);
    ASSERT_EQ(noise.size(), static_cast<std::size_t>(kNoiseSamples));
    double sum = 0, power = 0;
    for (double v : noise) {
        ASSERT_GE(v, -0.5);
        ASSERT_LE(v, 0.5);
        ASSERT_EQ(v * 32768, std::round(v * 32768));
        sum += v;
        power += v * v;
    }
    EXPECT_NEAR(sum / kNoiseSamples, 0, 0.01);
    EXPECT_NEAR(power / kNoiseSamples, 0.25 / 3, 0.002);  // uniform: peak^2 / 3
    EXPECT_NEAR(*std::max_element(noise.begin(), noise.end()), 0.5, 1E-3);
    EXPECT_NEAR(*std::min_element(noise.begin(), noise.end()), -0.5, 1E-3);
    // Pinned: the generator is specified to the bit, so these never change.
    EXPECT_EQ(noise[0] * 32768, kPinnedFirst);
    EXPECT_EQ(noise[1] * 32768, kPinnedSecond);
    EXPECT_EQ(UniformNoise(4, kNoiseSeed + 1) == UniformNoise(4, kNoiseSeed), false);
}

TEST(FullScaleSine, FadesInToFullScaleOnTheGrid) {
    const std::vector<double> dc = FullScaleSine(0);
    EXPECT_EQ(dc.front(), 0);
    EXPECT_EQ(dc.back(), kSineAmplitude);
    const std::vector<double> nyquist = FullScaleSine(0.5);
    EXPECT_EQ(nyquist[kSineSamples - 2], kSineAmplitude);
    EXPECT_EQ(nyquist[kSineSamples - 1], -kSineAmplitude);
    const std::vector<double> tone = FullScaleSine(0.01);
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), kSineAmplitude);
}

// y = x + 0.5 y[n-1]: h = 1, 0.5, 0.25, ... so |H| peaks at DC with 2 and its l1 norm is 2; a
// second stage 0.25 (1 + z^-1) halves the DC gain and keeps the l1 norm of the pair at 1.
TEST(MeasureGains, PartialCascadesOfWorkedStages) {
    const std::vector<Biquad> stages = {{1, 0, 0, -0.5, 0}, {0.25, 0.25, 0, 0, 0}};
    const PartialCascadeGains g = MeasureGains(stages);
    ASSERT_EQ(g.peak.size(), 2u);
    EXPECT_NEAR(g.peak[0], 2, 1E-12);
    EXPECT_NEAR(g.peak[1], 1, 1E-12);
    EXPECT_NEAR(g.l1[0], 2, 1E-12);
    EXPECT_NEAR(g.l1[1], 1, 1E-12);
    EXPECT_EQ(g.peakNu, 0);
}

// A resonance between grid points is found to many digits: poles at radius 0.99, angle w.
TEST(MeasureGains, PeakOfAResonanceIsRefined) {
    const double r = 0.99, w = 2 * 3.141592653589793 * 0.123456;
    const std::vector<Biquad> stages = {{1, 0, 0, -2 * r * std::cos(w), r * r}};
    const PartialCascadeGains g = MeasureGains(stages);
    double best = 0;
    for (int i = 0; i <= 200000; ++i) {
        const double nu = 0.12 + 0.007 * i / 200000;
        best = std::max(best, std::sqrt(SquaredCascadeAmplitude(stages, PhiOf(nu))));
    }
    EXPECT_NEAR(g.peak[0], best, 1E-6 * best);
    EXPECT_NEAR(g.peakNu, 0.123456, 2E-4);
}

TEST(NodeScales, EveryNodeAtMostOneAndAsLargeAsAllowed) {
    const std::vector<double> scales = NodeScales({2, 0.5, 4, 1});
    ASSERT_EQ(scales.size(), 4u);
    EXPECT_EQ(scales[0], 0.5);   // node 1: 2 * 0.5 = 1
    EXPECT_EQ(scales[1], 2);     // node 2: 0.5 * 1 = 0.5, left as it is
    EXPECT_EQ(scales[2], 0.25);  // node 3: 4 * 0.25 = 1
    EXPECT_EQ(scales[3], 4);     // node 4: 1 * 1, nothing removed where nothing must be
}

CmsisFixedCascade Gain(std::int32_t b0, int postShift) {
    return CmsisFixedCascade{{{b0, 0, 0, 0, 0}}, postShift};
}

// A gain of 1.5 in Q1.15 saturates a full-scale sine, and wraps in Q1.31; a gain of 0.5 in Q1.15
// halves noise on the Q1.15 grid, so every odd sample loses half a step to truncation, which
// sets the SNR; Q1.31 and float hold the same products exactly.
TEST(MeasureTarget, WorkedFiguresOfPlainGains) {
    const std::vector<Biquad> half = {{0.5, 0, 0, 0, 0}};
    const ReferenceRuns ref = RunReference(half, 0.1);
    TargetCascade q15{Arithmetic::Q15Df1, {}, Gain(1 << 14, 0)};
    const TargetMeasures m = MeasureTarget(q15, ref);
    EXPECT_EQ(m.overflows, 0);
    EXPECT_NEAR(m.peakOutput, 0.5, 1E-4);
    // Signal power 0.25^2 / 3 against error power (2^-16)^2 / 2: 10 log10(2^33 / 48) = 82.5 dB.
    EXPECT_NEAR(m.snrDb, 82.5, 0.1);
    EXPECT_EQ(m.residueDbfs, kFloorDb);  // silence in, silence out

    const ReferenceRuns loud = RunReference({{1.5, 0, 0, 0, 0}}, 0.1);
    const TargetMeasures s = MeasureTarget({Arithmetic::Q15Df1, {}, Gain(24576, 1)}, loud);
    EXPECT_GT(s.overflows, 1000);
    EXPECT_EQ(s.peakOutput, 1);  // saturated at -1
    const TargetMeasures w = MeasureTarget({Arithmetic::Q31Df1, {}, Gain(3 << 29, 1)}, loud);
    EXPECT_GT(w.overflows, 1000);
    EXPECT_EQ(w.snrDb, -kFloorDb);  // the noise of peak 0.5 gives 0.75: no wrap, exact

    const TargetMeasures f = MeasureTarget({Arithmetic::Float32Df1, {{0.5f, 0, 0, 0, 0}}, {}}, ref);
    EXPECT_EQ(f.snrDb, -kFloorDb);
    EXPECT_EQ(f.overflows, 0);
}

// A DC offset after the input stops: y = 0.01 x + 0.99 y[n-1] truncated in Q1.15 stays at any
// -k steps with 0.01 k < 1 (floor(-0.99 k) = -k), where the double run dies away.
TEST(MeasureTarget, ResidueSeesAnOffsetThatTruncationKeeps) {
    const std::vector<Biquad> stages = {{0.01, 0, 0, -0.99, 0}};
    const ReferenceRuns ref = RunReference(stages, 0);
    const CmsisFixedCascade fixed{{{328, 0, 0, 32440, 0}}, 0};
    const TargetMeasures m = MeasureTarget({Arithmetic::Q15Df1, {}, fixed}, ref);
    std::printf("residue %.2f dBFS\n", m.residueDbfs);
    EXPECT_GT(m.residueDbfs, -80);
    EXPECT_LT(m.residueDbfs, -40);  // at most 100 steps
}

// The figures measured with the signal and the double run going side by side a block at a time
// are those of the kept reference runs, bit for bit (NaN as NaN): in every arithmetic, for a
// cascade that is exact, one that wraps or saturates, one of seven stages (two groups side by
// side), one that grows without bound and one with a coefficient that is not a number.
TEST(MeasureTarget, SideBySideGivesTheFiguresOfTheReferenceRuns) {
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    struct Case {
        const char* name;
        std::vector<Biquad> stages;
    };
    std::vector<Biquad> seven;
    for (int k = 0; k < 7; ++k) seven.push_back({0.4, 0.1 * k, 0.05, -0.3, 0.02 * k});
    const std::vector<Case> cases = {
        {"half", {{0.5, 0, 0, 0, 0}}},
        {"loud", {{1.5, 0, 0, 0, 0}}},
        {"resonant", {{0.02, 0.04, 0.02, -1.6, 0.7}, {0.3, -0.1, 0.05, -0.4, 0.1}}},
        {"seven stages", seven},
        {"growing", {{1, 0, 0, -1.01, 0}}},
        {"not a number", {{std::nan(""), 0, 0, 0, 0}}},
    };
    // The stages as each target holds them: feedback added, fixed point with postShift 1.
    const auto fixed = [](const std::vector<Biquad>& stages, int bits) {
        CmsisFixedCascade c{{}, 1};
        const double full = std::ldexp(1.0, bits - 1);
        const auto q = [&](double v) {
            if (std::isnan(v)) return std::int32_t{0};
            return static_cast<std::int32_t>(
                std::clamp(std::round(v * full), -full * 2, full * 2 - 1));
        };
        for (const Biquad& b : stages)
            c.stages.push_back({q(b.b0), q(b.b1), q(b.b2), q(-b.a1), q(-b.a2)});
        return c;
    };
    const auto f = [](double v) { return static_cast<float>(v); };
    for (const Case& c : cases) {
        std::vector<CmsisF32Stage> floats;
        for (const Biquad& b : c.stages)
            floats.push_back({f(b.b0), f(b.b1), f(b.b2), f(-b.a1), f(-b.a2)});
        const std::vector<TargetCascade> targets = {
            {Arithmetic::Float32Df1, floats, {}},
            {Arithmetic::Float32Df2T, floats, {}},
            {Arithmetic::Q31Df1, {}, fixed(c.stages, 31)},
            {Arithmetic::Q31x64Df1, {}, fixed(c.stages, 31)},
            {Arithmetic::Q15Df1, {}, fixed(c.stages, 15)},
        };
        const double nu = 0.1;
        const ReferenceRuns kept = RunReference(c.stages, nu);
        for (const TargetCascade& t : targets) {
            const TargetMeasures want = MeasureTarget(t, kept);
            std::int64_t overflows = -1;
            double peak = -1;
            MeasureHeadroomOnSine(t, nu, overflows, peak);
            const double snr = MeasureSnrOnNoise(t, c.stages);
            const double residue = MeasureResidueOnBurst(t, c.stages);
            const int arithmetic = static_cast<int>(t.arithmetic);
            EXPECT_TRUE(same(snr, want.snrDb)) << c.name << " " << arithmetic;
            EXPECT_TRUE(same(residue, want.residueDbfs)) << c.name << " " << arithmetic;
            EXPECT_TRUE(same(peak, want.peakOutput)) << c.name << " " << arithmetic;
            EXPECT_EQ(overflows, want.overflows) << c.name << " " << arithmetic;
        }
    }
}

}  // namespace
}  // namespace sonteva::target
