// The CMSIS-DSP cascade models: hand-worked cases where each documented rule bites (a wrap, a
// saturation, truncation of a negative accumulator, postShift), and every model against a slow
// straightforward loop on seeded random stages and signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "target/biquad.h"
#include "target/cmsis_df1_32x64_q31.h"
#include "target/cmsis_df1_f32.h"
#include "target/cmsis_df1_q15.h"
#include "target/cmsis_df1_q31.h"
#include "target/cmsis_df2t_f32.h"
#include "target/fused_multiply_add.h"

namespace sonteva::target {
namespace {

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

constexpr std::int32_t kQ31Most = 2147483647;

CmsisFixedCascade OneStage(CmsisFixedStage stage, int postShift) {
    return CmsisFixedCascade{{stage}, postShift};
}

// A fused multiply-add rounds once. (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 lies halfway between two
// floats; a tiny c decides the side, which rounding through double loses (to the even one).
// Subnormal results round correctly too. Both the portable way and the one used here.
TEST(FusedMultiplyAdd, RoundsOnceWhereRoundingTwiceTies) {
    const float a = 1 + std::ldexp(1.0f, -12);
    const float tiny = std::ldexp(1.0f, -80);
    const float below = 1 + std::ldexp(1.0f, -11);
    const float above = below + std::ldexp(1.0f, -23);
    const float sub = std::ldexp(1.0f, -140);  // a subnormal's last bit is 2^-149
    const float last = std::ldexp(1.0f, -149);
    for (const auto fma : {&FusedMultiplyAddThroughDouble, &FusedMultiplyAdd}) {
        EXPECT_EQ(fma(a, a, tiny), above);
        EXPECT_EQ(fma(a, a, -tiny), below);
        EXPECT_EQ(fma(a, a, 0), below);  // an exact tie goes to even
        EXPECT_EQ(fma(-a, a, -tiny), -above);
        EXPECT_EQ(fma(sub, a, 0), sub);  // 2^-140 + 2^-152 rounds to 2^-140
        // 2^-140 + 2^-150 + 2^-149 lies halfway between two subnormals: to the even one.
        EXPECT_EQ(fma(sub, 1 + std::ldexp(1.0f, -10), last), sub + 2 * last);
        EXPECT_EQ(fma(2, 3, 4), 10);
    }
}

// The portable way equals the processor's fused multiply-add on random operands: products and
// addends of every size, cancellations, subnormals (seeded, the seed printed). The GNU C
// library's fmaf stands for the instruction.
TEST(FusedMultiplyAdd, ThroughDoubleEqualsTheInstruction) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "this C library's fmaf does not round once (MinGW's rounds through double)";
#endif
    constexpr std::uint32_t kSeed = 20261217;
    std::printf("seed %u\n", kSeed);
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<std::uint32_t> bits;
    const auto any = [&] {
        float v = std::bit_cast<float>(bits(random));
        return std::isfinite(v) ? v : 1.0f;
    };
    for (int i = 0; i < 200000; ++i) {
        const float a = any(), b = any();
        // Half the addends near -a * b, where the sum cancels.
        const float c = i % 2 == 0 ? any() : -a * b * (1 + std::ldexp(static_cast<float>(i % 7), -20));
        const float want = std::fma(a, b, c);
        const float got = FusedMultiplyAddThroughDouble(a, b, c);
        if (std::isnan(want)) continue;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
            << a << " * " << b << " + " << c;
    }
}

// ---- hand-worked cases --------------------------------------------------------------------------

TEST(CmsisDf1Q31, AnOutputBeyondFullScaleWrapsAround) {
    // b0 = b1 = 0.5 with postShift 1: y[n] = x[n] + x[n-1]. Two samples of almost 1 sum to almost
    // 2: the accumulator holds 2^62 - 2^31, shifted right by 30 that is 2^32 - 2, whose low word
    // is -2.
    const CmsisFixedCascade c = OneStage({1 << 30, 1 << 30, 0, 0, 0}, 1);
    std::vector<std::int32_t> x = {kQ31Most, kQ31Most, 0};
    EXPECT_EQ(RunCmsisDf1Q31(c, x), 1);
    EXPECT_EQ(x, (std::vector<std::int32_t>{kQ31Most, -2, kQ31Most}));
}

TEST(CmsisDf1Q15, AnOutputBeyondFullScaleSaturates) {
    // The same stage in Q1.15: 65534 steps saturate to 32767; the next output fits again.
    const CmsisFixedCascade c = OneStage({1 << 14, 1 << 14, 0, 0, 0}, 1);
    std::vector<std::int32_t> x = {32767, 32767, 0, -32768, -32768};
    EXPECT_EQ(RunCmsisDf1Q15(c, x), 2);
    EXPECT_EQ(x, (std::vector<std::int32_t>{32767, 32767, 32767, -32768, -32768}));
}

// Discarding the low bits truncates towards minus infinity: half a step below zero is a whole
// step below zero, half a step above zero is zero.
TEST(CmsisFixedPoint, TruncationOfANegativeAccumulatorGoesDown) {
    {
        const CmsisFixedCascade c = OneStage({1 << 14, 0, 0, 0, 0}, 0);  // b0 = 0.5
        std::vector<std::int32_t> x = {-1, 1, -3, 3};
        RunCmsisDf1Q15(c, x);
        EXPECT_EQ(x, (std::vector<std::int32_t>{-1, 0, -2, 1}));
    }
    {
        const CmsisFixedCascade c = OneStage({1 << 30, 0, 0, 0, 0}, 0);
        std::vector<std::int32_t> x = {-1, 1, -3, 3};
        RunCmsisDf1Q31(c, x);
        EXPECT_EQ(x, (std::vector<std::int32_t>{-1, 0, -2, 1}));
        std::vector<std::int32_t> y = {-1, 1, -3, 3};
        RunCmsisDf1_32x64Q31(c, y);
        EXPECT_EQ(y, x);
    }
}

// postShift p multiplies every coefficient by 2^p: 0.75 with postShift 1 is a gain of 1.5.
TEST(CmsisFixedPoint, PostShiftScalesTheCoefficients) {
    {
        const CmsisFixedCascade c = OneStage({24576, 0, 0, 0, 0}, 1);
        std::vector<std::int32_t> x = {1000, -1000, 3};
        RunCmsisDf1Q15(c, x);
        EXPECT_EQ(x, (std::vector<std::int32_t>{1500, -1500, 4}));  // 4.5 truncates to 4
    }
    for (auto run : {RunCmsisDf1Q31, RunCmsisDf1_32x64Q31}) {
        // 0.75 * 2^2 = 3 with postShift 2.
        const CmsisFixedCascade c = OneStage({3 << 29, 0, 0, 0, 0}, 2);
        std::vector<std::int32_t> x = {1000, -1000, 1 << 28};
        EXPECT_EQ(run(c, x), 0);
        EXPECT_EQ(x, (std::vector<std::int32_t>{3000, -3000, 3 << 28}));
    }
}

// Feedback y[n] = x[n] + 0.5 y[n-1] on a step of 1 step: the Q1.31 cascade rounds its state
// to whole steps and stops at 1 step (1 + 0.5 truncates to 1), the 64-bit state keeps the
// fraction and its output reaches the 2 steps of the exact sum (1 + 0.5 + 0.25 + ...).
TEST(CmsisDf1_32x64Q31, TheSixtyFourBitStateKeepsWhatQ31Truncates) {
    const CmsisFixedCascade c = OneStage({kQ31Most, 0, 0, 1 << 30, 0}, 0);
    std::vector<std::int32_t> q31(64, 1 << 20);
    std::vector<std::int32_t> x64 = q31;
    RunCmsisDf1Q31(c, q31);
    RunCmsisDf1_32x64Q31(c, x64);
    EXPECT_EQ(q31.back(), (1 << 21) - 2);  // b0 is one step below 1: each term loses a bit
    EXPECT_EQ(x64.back(), (1 << 21) - 1);
}

TEST(CmsisDf1_32x64Q31, StateTimesCoefficientIsTheFloorOfTheExactProduct) {
    const std::int64_t states[] = {0, 1, -1, INT64_MAX, INT64_MIN, 0x123456789ABCDEF0, -0x0FEDCBA987654321,
                                   (std::int64_t{1} << 32) - 1, -(std::int64_t{1} << 32)};
    const std::int32_t coefficients[] = {0, 1, -1, kQ31Most, -kQ31Most - 1, 123456789, -987654321};
    for (std::int64_t y : states) {
        for (std::int32_t a : coefficients) {
            const Wide exact = static_cast<Wide>(y) * a;
            EXPECT_EQ(MultiplyStateByCoefficient(y, a), static_cast<std::int64_t>(exact >> 32))
                << y << " * " << a;
        }
    }
}

// ---- against slow loops ------------------------------------------------------------------------

std::int64_t Wrap64(Wide v) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<UnsignedWide>(v)));
}
std::int32_t Wrap32(Wide v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<UnsignedWide>(v)));
}

enum class Fixed { Q15, Q31, Q31x64 };

// Sample by sample through every stage, with 128-bit sums wrapped to the documented widths.
std::vector<std::int32_t> SlowFixed(const CmsisFixedCascade& c, std::vector<std::int32_t> x,
                                    Fixed kind) {
    struct State {
        Wide x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::vector<State> states(c.stages.size());
    const int p = c.postShift;
    for (std::int32_t& v : x) {
        Wide in = v;
        for (std::size_t k = 0; k < c.stages.size(); ++k) {
            const CmsisFixedStage& s = c.stages[k];
            State& st = states[k];
            Wide out = 0, keep = 0;
            if (kind == Fixed::Q15) {
                const Wide acc = s.b0 * in + s.b1 * st.x1 + s.b2 * st.x2 + s.a1 * st.y1 + s.a2 * st.y2;
                Wide y = acc >> (15 - p);
                if (y > 32767) y = 32767;
                if (y < -32768) y = -32768;
                out = keep = y;
            } else if (kind == Fixed::Q31) {
                const std::int64_t acc =
                    Wrap64(s.b0 * in + s.b1 * st.x1 + s.b2 * st.x2 + s.a1 * st.y1 + s.a2 * st.y2);
                out = keep = Wrap32(static_cast<Wide>(acc) >> (31 - p));
            } else {
                const std::int64_t acc = Wrap64(s.b0 * in + s.b1 * st.x1 + s.b2 * st.x2 +
                                                ((st.y1 * s.a1) >> 32) + ((st.y2 * s.a2) >> 32));
                keep = Wrap64(static_cast<Wide>(acc) * (Wide{1} << (p + 1)));
                out = keep >> 32;
            }
            st.x2 = st.x1;
            st.x1 = in;
            st.y2 = st.y1;
            st.y1 = keep;
            in = out;
        }
        v = static_cast<std::int32_t>(in);
    }
    return x;
}

float Rounded(double v) { return static_cast<float>(v); }

// Each product and each sum computed in double (a product of two floats is exact there) and
// rounded to float at once: the rounding of every operation spelt out. Fused, a * b + c is
// formed in 113-bit binary128 (where the product is exact and the sum of floats rounds far
// below a float's last bit) and rounded to float once; the order of the sums is the library's
// generic C path, and with fusing the one arm-none-eabi-gcc -O2 compiles for a Cortex-M4F.
__extension__ typedef __float128 Quad;

std::vector<float> SlowFloat(const std::vector<CmsisF32Stage>& stages, std::vector<float> x,
                             bool transposed, bool fused) {
    struct State {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0, d1 = 0, d2 = 0;
    };
    std::vector<State> states(stages.size());
    const auto mul = [](float a, float b) { return Rounded(double{a} * b); };
    const auto add = [](float a, float b) { return Rounded(double{a} + b); };
    const auto fma = [](float a, float b, float c) {
        return static_cast<float>(static_cast<Quad>(a) * static_cast<Quad>(b) + static_cast<Quad>(c));
    };
    for (float& v : x) {
        float in = v;
        for (std::size_t k = 0; k < stages.size(); ++k) {
            const CmsisF32Stage& c = stages[k];
            State& st = states[k];
            float y = 0;
            if (transposed && fused) {
                y = fma(c.b0, in, st.d1);
                st.d1 = fma(c.a1, y, fma(c.b1, in, st.d2));
                st.d2 = fma(c.b2, in, mul(c.a2, y));
            } else if (transposed) {
                // d1 = b1 x + d2; d1 += a1 y; d2 = b2 x; d2 += a2 y
                y = add(mul(c.b0, in), st.d1);
                st.d1 = add(add(mul(c.b1, in), st.d2), mul(c.a1, y));
                st.d2 = add(mul(c.b2, in), mul(c.a2, y));
            } else {
                if (fused) {
                    y = fma(c.a2, st.y2,
                            fma(c.a1, st.y1, fma(c.b2, st.x2, fma(c.b0, in, mul(c.b1, st.x1)))));
                } else {
                    y = add(add(add(add(mul(c.b0, in), mul(c.b1, st.x1)), mul(c.b2, st.x2)),
                                mul(c.a1, st.y1)),
                            mul(c.a2, st.y2));
                }
                st.x2 = st.x1;
                st.x1 = in;
                st.y2 = st.y1;
                st.y1 = y;
            }
            in = y;
        }
        v = in;
    }
    return x;
}

// A stage with poles at radius r and angle w, zeros anywhere near the unit circle: in CMSIS
// order (feedback added), scaled by 2^-shift.
struct RandomStage {
    double b0, b1, b2, a1, a2;
};

RandomStage MakeStage(std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double r = 0.5 + 0.4999 * unit(random);
    const double w = 3.14159 * unit(random);
    const double zr = 1.1 * unit(random);
    const double zw = 3.14159 * unit(random);
    const double g = 0.05 + 0.5 * unit(random);
    return {g, -2 * g * zr * std::cos(zw), g * zr * zr, 2 * r * std::cos(w), -r * r};
}

// Runs `run(samples, n)` over x in blocks of uneven lengths, the states carried from one to the
// next as the model leaves them.
template <typename T, typename Run>
void InBlocks(std::vector<T>& x, Run run) {
    static constexpr std::size_t kLengths[] = {1, 13, 700, 2, 1024};
    std::size_t done = 0;
    for (std::size_t b = 0; done < x.size(); ++b) {
        const std::size_t n = std::min(kLengths[b % std::size(kLengths)], x.size() - done);
        run(x.data() + done, n);
        done += n;
    }
}

// Up to seven stages: the models run five side by side, then the rest. Each model from rest over
// the whole signal, and a block at a time with its states carried between blocks.
TEST(CmsisModels, EveryModelIsTheSlowLoopBitForBit) {
    const std::uint64_t seed = 20261216;
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> stageCount(1, 7);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = stageCount(random);
        std::vector<RandomStage> design;
        for (int k = 0; k < n; ++k) design.push_back(MakeStage(random));
        // Loud inputs in some trials, so that wraps and saturations happen too.
        const double peak = trial % 3 == 0 ? 1.0 : 0.25;
        std::uniform_real_distribution<double> sample(-peak, peak);
        std::vector<double> signal(3000);
        for (double& v : signal) v = sample(random);
        signal[100] = peak;

        for (int postShift : {1, 2}) {
            for (const auto& [kind, bits] :
                 {std::pair{Fixed::Q15, 15}, std::pair{Fixed::Q31, 31}, std::pair{Fixed::Q31x64, 31}}) {
                CmsisFixedCascade c;
                c.postShift = postShift;
                const double full = std::ldexp(1.0, bits - postShift);
                const auto q = [&](double v) {
                    return static_cast<std::int32_t>(
                        std::clamp(std::round(v * full), -std::ldexp(1.0, bits),
                                   std::ldexp(1.0, bits) - 1));
                };
                for (const RandomStage& s : design) c.stages.push_back({q(s.b0), q(s.b1), q(s.b2), q(s.a1), q(s.a2)});
                std::vector<std::int32_t> x;
                for (double v : signal)
                    x.push_back(static_cast<std::int32_t>(
                        std::clamp(std::round(std::ldexp(v, bits)), -std::ldexp(1.0, bits),
                                   std::ldexp(1.0, bits) - 1)));
                const std::vector<std::int32_t> want = SlowFixed(c, x, kind);
                std::vector<std::int32_t> blocks = x;
                std::vector<FixedDf1State> states(c.stages.size());
                std::int64_t whole = 0, summed = 0;
                const auto block = [&](std::int32_t* v, std::size_t n) {
                    FixedDf1State* const st = states.data();
                    switch (kind) {
                        case Fixed::Q15: summed += RunCmsisDf1Q15From(c, st, v, n); break;
                        case Fixed::Q31: summed += RunCmsisDf1Q31From(c, st, v, n); break;
                        case Fixed::Q31x64: summed += RunCmsisDf1_32x64Q31From(c, st, v, n); break;
                    }
                };
                switch (kind) {
                    case Fixed::Q15: whole = RunCmsisDf1Q15(c, x); break;
                    case Fixed::Q31: whole = RunCmsisDf1Q31(c, x); break;
                    case Fixed::Q31x64: whole = RunCmsisDf1_32x64Q31(c, x); break;
                }
                InBlocks(blocks, block);
                ASSERT_EQ(x, want) << "trial " << trial << " bits " << bits << " kind "
                                   << static_cast<int>(kind) << " postShift " << postShift;
                ASSERT_EQ(blocks, want) << "in blocks, trial " << trial << " kind "
                                        << static_cast<int>(kind) << " postShift " << postShift;
                ASSERT_EQ(summed, whole) << "trial " << trial;
            }
        }
        std::vector<CmsisF32Stage> floats;
        for (const RandomStage& s : design)
            floats.push_back({Rounded(s.b0), Rounded(s.b1), Rounded(s.b2), Rounded(s.a1), Rounded(s.a2)});
        for (const auto& [transposed, fused] : {std::pair{false, false}, std::pair{true, false},
                                                std::pair{false, true}, std::pair{true, true}}) {
            const FloatContraction contraction = fused ? FloatContraction::On : FloatContraction::Off;
            std::vector<float> x(signal.begin(), signal.end());
            const std::vector<float> want = SlowFloat(floats, x, transposed, fused);
            std::vector<float> blocks = x;
            std::vector<FloatDf1State> df1(floats.size());
            std::vector<FloatDf2TState> df2t(floats.size());
            if (transposed) {
                RunCmsisDf2TF32(floats, x, contraction);
                InBlocks(blocks, [&](float* v, std::size_t n) {
                    RunCmsisDf2TF32From(floats, df2t.data(), v, n, contraction);
                });
            } else {
                RunCmsisDf1F32(floats, x, contraction);
                InBlocks(blocks, [&](float* v, std::size_t n) {
                    RunCmsisDf1F32From(floats, df1.data(), v, n, contraction);
                });
            }
            const std::string what = std::string(transposed ? " df2T" : " df1") + (fused ? " fused" : "");
            ASSERT_EQ(std::memcmp(x.data(), want.data(), x.size() * sizeof(float)), 0)
                << "trial " << trial << what;
            ASSERT_EQ(std::memcmp(blocks.data(), want.data(), x.size() * sizeof(float)), 0)
                << "in blocks, trial " << trial << what;
        }
    }
}

// The runs of several signals side by side (four Q1.15 lanes, two double lanes) give each lane
// what the run of that signal alone gives, saturations counted the same, loud or quiet, from rest
// and a block at a time.
TEST(CmsisModels, SignalsSideBySideAreEachRunAloneBitForBit) {
    const std::uint64_t seed = 20261217;
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> stageCount(1, 7);
    int laneTrials = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int n = stageCount(random);
        std::vector<RandomStage> design;
        for (int k = 0; k < n; ++k) design.push_back(MakeStage(random));
        std::array<std::vector<std::int32_t>, 4> x;
        const int loudest = trial % 2 == 0 ? 32767 : 8192;
        std::uniform_int_distribution<int> sample(-loudest - 1, loudest);
        for (std::vector<std::int32_t>& lane : x) {
            lane.resize(1500);
            for (std::int32_t& v : lane) v = sample(random);
        }
        for (int postShift : {1, 2}) {
            CmsisFixedCascade c;
            c.postShift = postShift;
            const double full = std::ldexp(1.0, 15 - postShift);
            const auto q = [&](double v) {
                return static_cast<std::int32_t>(std::clamp(std::round(v * full), -32768.0, 32767.0));
            };
            for (const RandomStage& s : design) c.stages.push_back({q(s.b0), q(s.b1), q(s.b2), q(s.a1), q(s.a2)});
            if (!Q15SumsFit32Bits(c)) continue;
            ++laneTrials;
            std::int64_t alone = 0;
            std::array<std::vector<std::int32_t>, 4> want = x;
            for (std::vector<std::int32_t>& lane : want) alone += RunCmsisDf1Q15(c, lane);
            std::vector<Q15Lanes> lanes;
            for (std::size_t i = 0; i < x[0].size(); ++i) lanes.push_back(Q15Lanes{x[0][i], x[1][i], x[2][i], x[3][i]});
            std::vector<FixedDf1Lanes> states(c.stages.size());
            std::int64_t together = 0;
            InBlocks(lanes, [&](Q15Lanes* v, std::size_t count) {
                together += RunCmsisDf1Q15LanesFrom(c, states.data(), v, count);
            });
            for (std::size_t lane = 0; lane < 4; ++lane)
                for (std::size_t i = 0; i < lanes.size(); ++i)
                    ASSERT_EQ(lanes[i][lane], want[lane][i]) << "trial " << trial << " lane " << lane << " sample " << i;
            ASSERT_EQ(together, alone) << "trial " << trial;
        }

        std::vector<Biquad> stages;
        for (const RandomStage& s : design) stages.push_back({s.b0, s.b1, s.b2, -s.a1, -s.a2});
        std::array<std::vector<double>, 2> y;
        for (std::size_t lane = 0; lane < 2; ++lane)
            for (std::int32_t v : x[lane]) y[lane].push_back(v / 32768.0);
        std::vector<DoublePair> pairs;
        for (std::size_t i = 0; i < y[0].size(); ++i) pairs.push_back(DoublePair{y[0][i], y[1][i]});
        std::vector<Df1PairState> states(stages.size());
        InBlocks(pairs, [&](DoublePair* v, std::size_t count) {
            RunDoublePairFrom(stages, states.data(), v, count);
        });
        for (std::size_t lane = 0; lane < 2; ++lane) {
            RunDouble(stages, y[lane]);
            for (std::size_t i = 0; i < pairs.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(pairs[i][lane]), std::bit_cast<std::uint64_t>(y[lane][i]))
                    << "trial " << trial << " lane " << lane << " sample " << i;
        }
    }
    EXPECT_GT(laneTrials, 20);  // the cascades whose sums fit 32 bits, loud and quiet
}

}  // namespace
}  // namespace sonteva::target
