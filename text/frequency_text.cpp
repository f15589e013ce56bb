#include "text/frequency_text.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

namespace sonteva {

namespace {

bool IsSkipped(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The whole of `s` is one number of TextToNum's grammar. Splits it into the mantissa and the
// exponent (0 without one); false for anything else.
bool SplitNumber(std::string_view s, std::string_view& mantissa, long& exponent) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digit = false;
    while (i < s.size() && IsDigit(s[i])) ++i, digit = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, digit = true;
    }
    if (!digit) return false;
    mantissa = s.substr(0, i);
    exponent = 0;
    if (i == s.size()) return true;
    if (s[i] != 'e' && s[i] != 'E') return false;
    ++i;
    const std::size_t expStart = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i != s.size()) return false;
    // Clamped far beyond any double's range, so the shifted exponent cannot overflow.
    const char* first = s.data() + expStart + (s[expStart] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), exponent);
    if (ec == std::errc::result_out_of_range) exponent = s[expStart] == '-' ? -100000 : 100000;
    exponent = std::clamp(exponent, -100000L, 100000L);
    return true;
}

}  // namespace

std::optional<double> TextToFrequency(std::string_view text) {
    std::string s;
    for (char ch : text)
        if (!IsSkipped(ch)) s += ch;

    std::string_view rest = s;
    if (rest.size() >= 2) {
        const char h = rest[rest.size() - 2];
        const char z = rest[rest.size() - 1];
        if ((h == 'H' || h == 'h') && (z == 'Z' || z == 'z')) rest.remove_suffix(2);
    }
    int shift = 0;
    if (!rest.empty() && (rest.back() == 'k' || rest.back() == 'K')) shift = 3;
    else if (!rest.empty() && rest.back() == 'M') shift = 6;
    if (shift != 0) rest.remove_suffix(1);

    std::string_view mantissa;
    long exponent = 0;
    if (!SplitNumber(rest, mantissa, exponent)) return std::nullopt;

    // One correctly rounded conversion of the decimal value with the multiplier in its
    // exponent: "2.4k" reads as 2.4E3, not as 2.4 times 1000.
    std::string number(mantissa.substr(!mantissa.empty() && mantissa[0] == '+' ? 1 : 0));
    number += 'e';
    number += std::to_string(exponent + shift);
    double value = 0;
    const auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value);
    // Beyond the double range either way: no frequency a box could take.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace sonteva
