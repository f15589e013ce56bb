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
    constexpr int kNoiseSamples = kNoiseDraws * kNoiseDrawSamples;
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

TEST(FullScaleSignals, FadedAbruptAndStepOnTheGrid) {
    const std::vector<double> faded = SignalSamples({SignalShape::FadedSine, 0.5});
    ASSERT_EQ(faded.size(), static_cast<std::size_t>(kSineSamples));
    EXPECT_EQ(faded[0], 0);
    EXPECT_EQ(faded[kSineSamples - 2], kSineAmplitude);
    EXPECT_EQ(faded[kSineSamples - 1], -kSineAmplitude);
    const std::vector<double> abrupt = SignalSamples({SignalShape::AbruptSine, 0.5});
    ASSERT_EQ(abrupt.size(), static_cast<std::size_t>(kAbruptSineSamples));
    EXPECT_EQ(abrupt[0], kSineAmplitude);  // full scale from the first sample
    EXPECT_EQ(abrupt[1], -kSineAmplitude);
    const std::vector<double> tone = SignalSamples({SignalShape::FadedSine, 0.01});
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), kSineAmplitude);
    for (double v : tone) ASSERT_EQ(v * 32768, std::round(v * 32768));
    const std::vector<double> step = SignalSamples({SignalShape::Step, 0});
    ASSERT_EQ(step.size(), static_cast<std::size_t>(kStepSamples));
    EXPECT_TRUE(std::all_of(step.begin(), step.end(), [](double v) { return v == kSineAmplitude; }));
}

// The faded and the abrupt sine at every peak but DC, where the step stands for both.
TEST(FullScaleSignals, SinesAtEveryPeakAndTheStep) {
    using S = FullScaleSignal;
    EXPECT_EQ(OverflowSignals({0.0}), (std::vector<S>{{SignalShape::Step, 0}}));
    EXPECT_EQ(OverflowSignals({0.0, 0.125, 0.5}),
              (std::vector<S>{{SignalShape::FadedSine, 0.125},
                              {SignalShape::AbruptSine, 0.125},
                              {SignalShape::FadedSine, 0.5},
                              {SignalShape::AbruptSine, 0.5},
                              {SignalShape::Step, 0}}));
}

// The peaks of the passband: every ripple maximum of a Chebyshev-like pair of resonances, the
// band edge of a monotone low-pass, and nothing more for a flat response.
TEST(PassbandPeaks, EveryRippleMaximumAndNoFlatness) {
    // Two resonances of equal height at nu = 0.05 and 0.1 (poles at radius 0.98).
    const auto resonance = [](double nu) {
        const double r = 0.98, w = 2 * std::acos(-1.0) * nu;
        return Biquad{1 - r, 0, 0, -2 * r * std::cos(w), r * r};
    };
    const std::vector<Biquad> pair = {resonance(0.05), resonance(0.1)};
    double peakNu = 0;
    PartialPeakGains(pair, peakNu);
    const std::vector<double> peaks = PassbandPeaks(pair, peakNu);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], 0.05, 0.005);
    EXPECT_NEAR(peaks[1], 0.1, 0.005);
    for (double nu : peaks) EXPECT_EQ(nu * kSineNuGrid, std::round(nu * kSineNuGrid));

    const std::vector<Biquad> lowPass = {{0.25, 0.5, 0.25, 0, 0}};  // (1 + z^-1)^2 / 4
    PartialPeakGains(lowPass, peakNu);
    EXPECT_EQ(PassbandPeaks(lowPass, peakNu), (std::vector<double>{0}));
    const std::vector<Biquad> flat = {{1, 0, 0, 0, 0}};
    PartialPeakGains(flat, peakNu);
    EXPECT_EQ(PassbandPeaks(flat, peakNu), (std::vector<double>{peakNu}));
    EXPECT_TRUE(PassbandPeaks({{std::nan(""), 0, 0, 0, 0}}, 0).empty());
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

// A gain of 1.5 in Q1.15 saturates full-scale signals, and wraps in Q1.31; a gain of 0.5 in Q1.15
// halves noise on the Q1.15 grid, so every odd sample loses half a step to truncation, which
// sets the SNR; Q1.31 and float hold the same products exactly.
TEST(Measures, WorkedFiguresOfPlainGains) {
    MeasureScratch scratch;
    const std::vector<Biquad> half = {{0.5, 0, 0, 0, 0}};
    const TargetCascade q15{Arithmetic::Q15Df1, {}, Gain(1 << 14, 0)};
    const NoiseFigures m = MeasureNoise(q15, &half, scratch);
    EXPECT_EQ(m.overflows, 0);
    EXPECT_NEAR(m.peakOutput, 0.25, 1E-3);
    // Signal power 0.25^2 / 3 against error power (2^-16)^2 / 2: 10 log10(2^33 / 48) = 82.5 dB,
    // within a little of it in the worst of the draws.
    EXPECT_NEAR(m.snrDb, 82.5, 0.2);
    EXPECT_GE(m.worstSeed, kNoiseSeed);
    EXPECT_LT(m.worstSeed, kNoiseSeed + kNoiseDraws);
    EXPECT_EQ(MeasureResidue(q15, half, scratch), kFloorDb);  // silence in, silence out
    const auto steps = [](SignalShape shape) { return SignalSteps({{shape, 0.1}}).front(); };
    const SignalFigures sine = MeasureSignal(q15, steps(SignalShape::FadedSine), scratch);
    EXPECT_EQ(sine.overflows, 0);
    EXPECT_NEAR(sine.peakOutput, 0.5, 1E-4);

    for (SignalShape shape : {SignalShape::FadedSine, SignalShape::AbruptSine, SignalShape::Step}) {
        const SignalFigures s = MeasureSignal({Arithmetic::Q15Df1, {}, Gain(24576, 1)}, steps(shape), scratch);
        EXPECT_GT(s.overflows, 1000);
        // Saturated at -1, or at 1 - 2^-15 by the step, which never goes negative.
        EXPECT_EQ(s.peakOutput, shape == SignalShape::Step ? 32767.0 / 32768 : 1);
        const SignalFigures w = MeasureSignal({Arithmetic::Q31Df1, {}, Gain(3 << 29, 1)}, steps(shape), scratch);
        EXPECT_GT(w.overflows, 1000);
    }
    // The noise of peak 0.5 gives 0.75: no wrap, exact.
    const std::vector<Biquad> loud = {{1.5, 0, 0, 0, 0}};
    const NoiseFigures w = MeasureNoise({Arithmetic::Q31Df1, {}, Gain(3 << 29, 1)}, &loud, scratch);
    EXPECT_EQ(w.snrDb, -kFloorDb);
    EXPECT_EQ(w.overflows, 0);

    const NoiseFigures f = MeasureNoise({Arithmetic::Float32Df1, {{0.5f, 0, 0, 0, 0}}, {}}, &half, scratch);
    EXPECT_EQ(f.snrDb, -kFloorDb);
    EXPECT_EQ(f.overflows, 0);
}

// The noise's overflows are counted over every draw, and its SNR is that of the worst draw: a
// gain of 2.2 wraps Q1.31 wherever a draw holds a sample beyond 1 / 2.2 (its peak is 0.5).
// Without stages the overflows and the peak are the same, and there is no SNR.
TEST(Measures, NoiseOverflowsAndTheWorstDraw) {
    MeasureScratch scratch;
    const std::vector<Biquad> gain = {{2.2, 0, 0, 0, 0}};
    const TargetCascade q31{Arithmetic::Q31Df1, {}, Gain(static_cast<std::int32_t>(0.55 * 2147483648.0), 2)};
    const NoiseFigures m = MeasureNoise(q31, &gain, scratch);
    EXPECT_GT(m.overflows, 0);
    EXPECT_LT(m.snrDb, 20);  // a wrap is an error of about 2
    const NoiseFigures alone = MeasureNoise(q31, nullptr, scratch);
    EXPECT_EQ(alone.overflows, m.overflows);
    EXPECT_EQ(alone.peakOutput, m.peakOutput);
    EXPECT_TRUE(std::isnan(alone.snrDb));
    const std::vector<Biquad> unity = {{1, 0, 0, 0, 0}};
    const NoiseFigures quiet = MeasureNoise({Arithmetic::Q31Df1, {}, Gain(1 << 30, 1)}, &unity, scratch);
    EXPECT_EQ(quiet.overflows, 0);
}

// A DC offset after the input stops: y = 0.01 x + 0.99 y[n-1] truncated in Q1.15 stays at any
// -k steps with 0.01 k < 1 (floor(-0.99 k) = -k), where the double run dies away.
TEST(Measures, ResidueSeesAnOffsetThatTruncationKeeps) {
    MeasureScratch scratch;
    const std::vector<Biquad> stages = {{0.01, 0, 0, -0.99, 0}};
    const CmsisFixedCascade fixed{{{328, 0, 0, 32440, 0}}, 0};
    const double residue = MeasureResidue({Arithmetic::Q15Df1, {}, fixed}, stages, scratch);
    std::printf("residue %.2f dBFS\n", residue);
    EXPECT_GT(residue, -80);
    EXPECT_LT(residue, -40);  // at most 100 steps
}

}  // namespace
}  // namespace sonteva::target
