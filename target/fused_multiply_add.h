// a * b + c with one rounding to float, as a fused multiply-add instruction (vfma.f32) computes
// it, without the C library's fmaf: some libraries round twice there (through double).
//
// The product of two floats is exact in double, and TwoSum gives the double sum s and its
// rounding error e with s + e = a * b + c exactly. Rounding that exact value first to odd in double
// (of the two doubles around it, the one with an odd last bit) and then to nearest in float rounds
// it correctly: double has more than two bits beyond float's precision (Boldo and Melquiond, "When
// double rounding is odd", 2005), subnormal floats included.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// A run of fused multiply-adds, compiled twice on x86-64 with the GNU C library: once for
// processors with the FMA instruction set, where FusedMultiplyAdd becomes the instruction itself
// (everything the run calls inlined into it), and once for the others; the loader picks one.
#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SONTEVA_FMA_CLONES __attribute__((target_clones("fma", "default"), flatten))
#else
#define SONTEVA_FMA_CLONES
#endif

namespace sonteva::target {

// Needs each product and sum rounded on its own (-ffp-contract=off), as the files of the models
// are compiled.
inline float FusedMultiplyAddThroughDouble(float a, float b, float c) {
    const double p = static_cast<double>(a) * static_cast<double>(b);  // exact
    const double z = c;
    const double s = p + z;
    const double back = s - p;
    const double e = (p - (s - back)) + (z - back);  // s + e == p + z exactly
    std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
    if (e == 0 || (bits & 1) != 0 || !std::isfinite(s)) return static_cast<float>(s);
    // The neighbour towards the exact value: one step of the magnitude up where e has the sign
    // of s, down where it has the other (s is not 0, or e would be).
    bits = (e > 0) == (s > 0) ? bits + 1 : bits - 1;
    return static_cast<float>(std::bit_cast<double>(bits));
}

// The GNU C library's fmaf rounds once too, with the processor's own instruction where there is
// one, which is quicker: it is used there.
inline float FusedMultiplyAdd(float a, float b, float c) {
#if defined(__GLIBC__)
    return std::fma(a, b, c);
#else
    return FusedMultiplyAddThroughDouble(a, b, c);
#endif
}

}  // namespace sonteva::target
