// Two's-complement wrap-around as the Cortex-M integer unit does it, written without signed
// overflow (which C++ leaves undefined): sums in unsigned arithmetic, the low word by masking.
#pragma once

#include <cstdint>

namespace sonteva::target {

// A 64-bit accumulator that wraps and remembers whether it did.
class WrappingSum {
public:
    void Add(std::int64_t term) {
#if defined(__GNUC__) || defined(__clang__)
        // The processor's own overflow flag: the same answer as the sign test below.
        std::int64_t sum;
        wrapped_ |= __builtin_add_overflow(static_cast<std::int64_t>(sum_), term, &sum);
        sum_ = static_cast<std::uint64_t>(sum);
#else
        const std::uint64_t before = sum_;
        sum_ = before + static_cast<std::uint64_t>(term);
        // Signed overflow: both operands of one sign, the result of the other.
        const std::uint64_t signs = (before ^ sum_) & (static_cast<std::uint64_t>(term) ^ sum_);
        wrapped_ = wrapped_ || (signs >> 63) != 0;
#endif
    }

    std::int64_t Value() const { return static_cast<std::int64_t>(sum_); }
    bool Wrapped() const { return wrapped_; }

private:
    std::uint64_t sum_ = 0;
    bool wrapped_ = false;
};

// The low 32 bits as a signed value: what a cast of a wider result to q31_t keeps.
inline std::int32_t LowWord(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// v * 2^shift in 64 bits, wrapping; `lost` tells whether bits (or the sign) were lost.
inline std::int64_t ShiftLeftWrapping(std::int64_t v, int shift, bool& lost) {
    const auto shifted = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << shift);
    lost = (shifted >> shift) != v;
    return shifted;
}

}  // namespace sonteva::target
