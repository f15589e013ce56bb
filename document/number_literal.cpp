#include "document/number_literal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace sonteva {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the literal (of a shape from_chars took whole) lies below 1 in magnitude: the power
// of ten of its first significant digit plus its exponent is negative. Asked only of a
// literal that from_chars found beyond the range, so a significant digit is there.
bool BelowOne(std::string_view digits) {
    std::size_t i = 0;
    long long integerDigits = 0;  // from the first significant one
    long long fractionZeros = 0;  // between the point and the first significant digit
    bool fraction = false;
    bool significant = false;
    for (; i < digits.size() && (IsDigit(digits[i]) || digits[i] == '.'); ++i) {
        if (digits[i] == '.') {
            fraction = true;
        } else if (!significant && digits[i] == '0') {
            fractionZeros += fraction ? 1 : 0;
        } else {
            significant = true;
            integerDigits += fraction ? 0 : 1;
        }
    }
    const long long power = integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1);
    long long exponent = 0;
    if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
        ++i;
        const bool negative = i < digits.size() && digits[i] == '-';
        if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
        for (; i < digits.size() && IsDigit(digits[i]); ++i)
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (digits[i] - '0');
        if (negative) exponent = -exponent;
    }
    return power + exponent < 0;
}

template <class T>
std::string Read(std::string_view digits, bool negative, const char* type, double& value) {
    T v{};
    const char* const end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, v, std::chars_format::general);
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return "is not a decimal number";
    if (ec == std::errc::result_out_of_range) {
        if (!BelowOne(digits)) {
            std::array<char, 32> largest{};
            const auto r = std::to_chars(largest.data(), largest.data() + largest.size(),
                                         std::numeric_limits<T>::max());
            return std::string("is beyond the range of ") + type + " (" +
                   std::string(largest.data(), r.ptr) + ")";
        }
        v = 0;  // nearer to 0 than to the smallest subnormal
    }
    value = negative ? -static_cast<double>(v) : static_cast<double>(v);
    return {};
}

}  // namespace

std::string ReadDecimal(std::string_view literal, Precision precision, double& value) {
    bool negative = false;
    if (!literal.empty() && (literal.front() == '-' || literal.front() == '+')) {
        negative = literal.front() == '-';
        literal.remove_prefix(1);
    }
    // from_chars also reads "nan", "inf" and hexadecimal digits: only decimal digits here.
    if (literal.empty() || !(IsDigit(literal.front()) || literal.front() == '.'))
        return "is not a decimal number";
    return precision == Precision::Float ? Read<float>(literal, negative, "float", value)
                                         : Read<double>(literal, negative, "double", value);
}

}  // namespace sonteva
