// The coefficients as the CMSIS-DSP biquad cascades hold them: per stage {b0, b1, b2, a1, a2}
// with the feedback terms ADDED, y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// (the sign convention of every CMSIS-DSP biquad; see the group pages cited in the models).
#pragma once

#include <cstdint>
#include <vector>

namespace sonteva::target {

// How the float cascades were compiled. Off: every product and every sum rounded to float on
// its own (-ffp-contract=off, and any build without fused multiply-add instructions). On: the
// multiply-adds that the Arm GNU toolchain fuses into vfma.f32 at its default -O2 for a
// Cortex-M4F (-ffp-contract=fast), each rounded once. -Ofast also reorders the sums and is
// not modelled.
enum class FloatContraction { Off, On };

struct CmsisF32Stage {
    float b0 = 1;
    float b1 = 0;
    float b2 = 0;
    float a1 = 0;
    float a2 = 0;
};

// Fixed point: each value is a multiple of 2^-fractionBits (Q1.31: 31, Q1.15: 15), stored as
// that multiple; the cascade shifts its accumulator left by postShift to undo the scaling of
// coefficients beyond [-1, 1).
struct CmsisFixedStage {
    std::int32_t b0 = 0;
    std::int32_t b1 = 0;
    std::int32_t b2 = 0;
    std::int32_t a1 = 0;
    std::int32_t a2 = 0;
};

// What each stage keeps between samples (and between blocks of a long run), from rest at 0:
// {x[n-1], x[n-2], y[n-1], y[n-2]} of the direct form I cascades, in their own formats (Q1.31,
// Q1.15 or 1.63 as whole multiples, or float), and {d1, d2} of the transposed direct form II.
struct FixedDf1State {
    std::int64_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
struct FloatDf1State {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
struct FloatDf2TState {
    float d1 = 0, d2 = 0;
};

struct CmsisFixedCascade {
    std::vector<CmsisFixedStage> stages;
    int postShift = 0;  // 0..fractionBits
};

}  // namespace sonteva::target
