#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace sonteva {

namespace {

// The one text the product shows for infinities and NaN. It reads back as 0 and therefore
// never carries a non-finite value into a table through a box's echo.
constexpr std::string_view kNotFinite = " not finite";

// Decimal digits (no point, no trailing zeros) and the power of ten of the first digit.
struct RoundedDigits {
    std::string digits;
    int exponent = 0;
};

// Rounds |x| to `significant` digits with the library's exact binary-to-decimal conversion,
// so the result does not depend on the locale or on the rounding of repeated scaling.
template <typename Real>
RoundedDigits RoundToDigits(Real magnitude, int significant) {
    // Worst case: "d." + 14 digits + "e-324" for a double; 64 is ample.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                   significant - 1);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));

    RoundedDigits out;
    const std::size_t ePos = text.find('e');
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.') out.digits.push_back(text[i]);
    }
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0),
                    text.data() + text.size(), out.exponent);
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

// Writes sign, digits and exponent in the product's style: a blank for values that are not
// negative, no zero before the point, fixed form when the rounded magnitude lies in
// [1E-4, 10^fixedLimitExponent), exponent form with at least two exponent digits otherwise.
std::string Compose(bool negative, const RoundedDigits& r, int fixedLimitExponent) {
    std::string out(1, negative ? '-' : ' ');
    const std::string& d = r.digits;
    const int e = r.exponent;
    if (e >= -4 && e < fixedLimitExponent) {
        if (e >= 0) {
            const auto intDigits = static_cast<std::size_t>(e) + 1;
            if (d.size() <= intDigits) {
                out += d;
                out.append(intDigits - d.size(), '0');
            } else {
                out.append(d, 0, intDigits);
                out += '.';
                out.append(d, intDigits, std::string::npos);
            }
        } else {
            out += '.';
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += d;
        }
        return out;
    }
    out += d[0];
    if (d.size() > 1) {
        out += '.';
        out.append(d, 1, std::string::npos);
    }
    out += 'E';
    out += e < 0 ? '-' : '+';
    const int absExp = e < 0 ? -e : e;
    if (absExp < 10) out += '0';
    out += std::to_string(absExp);
    return out;
}

template <typename Real>
std::string FormatNumber(Real x, int significant, int fixedLimitExponent) {
    if (!std::isfinite(x)) return std::string(kNotFinite);
    if (x == 0) return " 0";  // also -0: it is not negative
    RoundedDigits r = RoundToDigits(std::fabs(x), significant);
    // The largest doubles round to 1.79769313486232E+308, which is beyond the double range and
    // would read back as 0. Writing the largest 15-digit value that is still a double keeps the
    // text readable as (almost) the shown value.
    if (r.exponent == 308 && r.digits == "179769313486232") r.digits = "179769313486231";
    return Compose(std::signbit(x), r, fixedLimitExponent);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsSkipped(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }

}  // namespace

std::string NumToText(double x) { return FormatNumber(x, 15, 15); }

std::string NumToText(float x) { return FormatNumber(x, 7, 7); }

std::string ShortestText(double x) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    return std::string(buffer.data(), result.ptr);
}

std::string RoundTripText(double x) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                      std::chars_format::general, 17);
    return std::string(buffer.data(), result.ptr);
}

double TextToNum(std::string_view s) {
    // Gather the longest number prefix with the skipped characters taken out, then convert it
    // in one go. The grammar: [+|-] digits [. digits] [(E|e) [+|-] digits], where the digits on
    // either side of the point may be missing but not both.
    std::string number;
    std::size_t acceptedLength = 0;  // length of `number` that forms a complete number
    enum class Phase { Sign, Mantissa, Fraction, ExpSign, ExpDigits } phase = Phase::Sign;
    bool mantissaDigit = false;

    for (char ch : s) {
        if (IsSkipped(ch)) continue;
        bool take = false;
        switch (phase) {
        case Phase::Sign:
            if (ch == '+' || ch == '-') {
                if (ch == '-') number += '-';  // from_chars takes no '+'
                phase = Phase::Mantissa;
                continue;
            }
            phase = Phase::Mantissa;
            [[fallthrough]];
        case Phase::Mantissa:
            if (IsDigit(ch)) {
                take = true;
                mantissaDigit = true;
            } else if (ch == '.') {
                take = true;
                phase = Phase::Fraction;
            } else if ((ch == 'E' || ch == 'e') && mantissaDigit) {
                take = true;
                phase = Phase::ExpSign;
            }
            break;
        case Phase::Fraction:
            if (IsDigit(ch)) {
                take = true;
                mantissaDigit = true;
            } else if ((ch == 'E' || ch == 'e') && mantissaDigit) {
                take = true;
                phase = Phase::ExpSign;
            }
            break;
        case Phase::ExpSign:
            if (ch == '+' || ch == '-' || IsDigit(ch)) {
                take = true;
                phase = Phase::ExpDigits;
            }
            break;
        case Phase::ExpDigits:
            take = IsDigit(ch);
            break;
        }
        if (!take) break;
        number += ch;
        if (IsDigit(ch) && mantissaDigit) acceptedLength = number.size();
    }
    if (!mantissaDigit) return 0;
    number.resize(acceptedLength);  // drop a dangling "e", "e+" or trailing point part

    double value = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value,
                                     std::chars_format::general);
    // Overflow and underflow to zero both land here; neither may bring an infinity in.
    if (res.ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::string FormatEng(double x) {
    if (!std::isfinite(x)) return std::string(kNotFinite.substr(1)) + " ";

    struct Row {
        bool holds;
        double multiplier;
        const char* prefix;
    };
    // The lower rows are deliberately not the mirror of the upper ones: everything from 1E-9
    // up to 1E-3 is written in micro, from 1E-12 up to 1E-9 in nano.
    const Row rows[] = {
        {x >= 1E12, 1 / 1E12, "T"},
        {x >= 1E9, 1 / 1E9, "G"},
        {x >= 1E6, 1 / 1E6, "M"},
        {x >= 1000, 1 / 1000.0, "k"},
        {x < 1 / 1E12, 1E12, "p"},
        {x < 1 / 1E9, 1E9, "n"},
        {x < 1 / 1000.0, 1E6, "\u00b5"},
        {x < 1, 1000, "m"},
    };
    double multiplier = 1;
    const char* prefix = "";
    for (const Row& row : rows) {
        if (row.holds) {
            multiplier = row.multiplier;
            prefix = row.prefix;
            break;
        }
    }
    double scaled = (x * 10000) * multiplier;
    // Above about 1.8E304 the factor 10000 overflows first; scaling down first keeps the
    // value finite at no cost in accuracy (four decimals are far below 15 digits there).
    if (!std::isfinite(scaled)) scaled = (x * multiplier) * 10000;
    const double v = std::floor(scaled + 0.5) / 10000;

    return WithoutBlanks(NumToText(v)) + " " + prefix;
}

std::string FormatEngBelowPico(double x) {
    struct Row {
        double at;  // smallest value the prefix writes as 1 or more
        double multiplier;
        const char* prefix;
    };
    const Row rows[] = {
        {1E-15, 1E15, "f"},
        {1E-18, 1E18, "a"},
        {1E-21, 1E21, "z"},
        {1E-24, 1E24, "y"},
    };
    for (const Row& row : rows) {
        if (x >= row.at) {
            const double v = std::floor(x * row.multiplier * 10000 + 0.5) / 10000;
            return WithoutBlanks(NumToText(v)) + " " + row.prefix;
        }
    }
    // Four significant digits, so a ladder value that is one rounding off 2E-37 reads 2E-37.
    // (to_chars and from_chars: no locale.)
    std::array<char, 32> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::scientific, 3);
    double rounded = x;
    std::from_chars(text.data(), written.ptr, rounded);
    return WithoutBlanks(NumToText(rounded)) + " ";
}

std::string WithoutBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

double Log10(double x) { return std::log(x) / std::log(10.0); }

double PowerOfTen(int exponent) {
    // The decimal text "1E<exponent>" read back is the nearest double by the rules of
    // from_chars, which does not depend on the platform's pow.
    char text[16] = "1E";
    const auto written = std::to_chars(text + 2, text + sizeof text, exponent);
    double value = 0;
    const auto read = std::from_chars(text, written.ptr, value);
    if (read.ec == std::errc::result_out_of_range) {
        return exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

int GDScaleIndexOf(double v) {
    if (!(v > 0) || !std::isfinite(v)) return 0;
    // Finite positive doubles keep e within about -324..308, so the int conversion is safe.
    const double e = std::floor(Log10(v));
    // For the smallest denormals 10^e is 0 and r inf.
    const double r = v / PowerOfTen(static_cast<int>(e));
    const int base = 3 * static_cast<int>(e);
    const int index = r > 5 ? base + 2 : r > 2 ? base + 1 : base;
    constexpr int kLimit = 3000;
    return std::clamp(index, -kLimit, kLimit);
}

}  // namespace sonteva
