#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sonteva {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

struct DoubleCase {
    double x;
    const char* text;
};

TEST(NumToText, DoubleTable) {
    const DoubleCase cases[] = {
        {0, " 0"},
        {-0.0, " 0"},  // negative zero is not negative
        {3, " 3"},
        {3.5, " 3.5"},
        {-0.25, "-.25"},
        {0.5, " .5"},
        {1.0 / 3, " .333333333333333"},
        {-2.0 / 3, "-.666666666666667"},
        {0.05, " .05"},
        {-3, "-3"},
        {100, " 100"},
        {1234.5, " 1234.5"},
        {0.1 + 0.2, " .3"},
        {20.0 * static_cast<double>(0.3f), " 6.00000023841858"},
        // Fixed form from 1E-4 up to below 1E15, decided after rounding.
        {1E-4, " .0001"},
        {std::nextafter(1E-4, 0.0), " .0001"},
        {9.9E-5, " 9.9E-05"},
        {999999999999999.0, " 999999999999999"},
        {std::nextafter(1E15, 0.0), " 1E+15"},
        {1E15, " 1E+15"},
        {123456789012345678.0, " 1.23456789012346E+17"},
        {1.5E20, " 1.5E+20"},
        {-2.5E-7, "-2.5E-07"},
        {1E100, " 1E+100"},
        {1E-300, " 1E-300"},
        {kDenormMin, " 4.94065645841247E-324"},
        // The 15-digit rounding of the largest doubles is beyond the double range; the text
        // stays at the largest 15-digit value that reads back finite.
        {kMax, " 1.79769313486231E+308"},
        {-kMax, "-1.79769313486231E+308"},
        {1.79769313486231E308, " 1.79769313486231E+308"},
        {kInf, " not finite"},
        {-kInf, " not finite"},
        {kNaN, " not finite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumToText(c.x), c.text) << "x = " << c.x;
    }
}

struct FloatCase {
    float x;
    const char* text;
};

TEST(NumToText, SingleTable) {
    const float pointThree = 0.3f;
    const FloatCase cases[] = {
        {20.0f * pointThree, " 6"},  // the single-precision product rounds to 6 in 7 digits
        {0.1f, " .1"},
        {-2.5f, "-2.5"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {1E-4f, " .0001"},
        {1E-5f, " 1E-05"},
        {-0.0f, " 0"},
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {std::numeric_limits<float>::infinity(), " not finite"},
        {std::numeric_limits<float>::quiet_NaN(), " not finite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumToText(c.x), c.text) << "x = " << c.x;
    }
}

struct TextCase {
    std::string text;
    double value;
};

TEST(TextToNum, Table) {
    const std::vector<TextCase> cases = {
        {"3500", 3500},
        {" .5", 0.5},
        {"-1.5E3", -1500},
        {"12 kHz", 12},
        {"1 000", 1000},
        {"1,5", 1},
        {"abc", 0},
        {"", 0},
        {"  -  2.5x", -2.5},
        {"\t1\n2 3", 123},
        {"+7", 7},
        {"5.", 5},
        {"1.2.3", 1.2},
        {"1e5e3", 1E5},
        {" 1.5E+20", 1.5E20},
        {"-2.5E-07", -2.5E-7},
        {"1E+02", 100},
        {" 4.94065645841247E-324", kDenormMin},
        {" 1.79769313486231E+308", 1.79769313486231E308},
        // Incomplete or foreign forms.
        {"-", 0},
        {"+", 0},
        {".", 0},
        {"-.", 0},
        {"--5", 0},
        {"+-5", 0},
        {"1e", 1},
        {"1e+", 1},
        {"1.e-", 1},
        {"e5", 0},
        {".e5", 0},
        {"0x10", 0},
        {"&H10", 0},
        {"\xef\xbc\x91\xef\xbc\x92", 0},  // full-width digits
        {"\xe2\x80\x8f" "12", 0},          // right-to-left mark before the digits
        {"12\xe2\x80\x8f" "3", 12},
        {"\xff\xfe" "5", 0},               // invalid UTF-8
        {"5\xff", 5},
        {"\x01" "5", 0},
        {"1\r2", 1},  // only blanks, tabs and line feeds are skipped
        {std::string("7\0" "8", 3), 7},
        // Nothing that is not finite may come in.
        {"nan", 0},
        {"inf", 0},
        {"-inf", 0},
        {" not finite", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {" 1.79769313486232E+308", 0},
        {"1e99999999999999999999999", 0},
        {"1e-400", 0},
        {"0e99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToNum(c.text), c.value) << "text = \"" << c.text << "\"";
    }
}

TEST(TextToNum, HundredThousandCharacterNumbers) {
    const std::string ones(100000, '1');
    EXPECT_EQ(TextToNum(ones), 0);  // overflows the double range
    EXPECT_EQ(TextToNum("0." + std::string(100000, '0') + "1"), 0);  // underflows to 0
    EXPECT_EQ(TextToNum("1" + std::string(100000, '0') + "e-100000"), 1);
    EXPECT_EQ(TextToNum(std::string(100000, '0') + "2.5"), 2.5);
    EXPECT_EQ(TextToNum("3" + std::string(100000, ' ') + "4"), 34);
    EXPECT_EQ(TextToNum("1." + std::string(100000, '0') + "1"), 1);
}

// x rounded to 15 significant digits, computed along another road than the code under test
// (printf and strtod). Where the rounding leaves the double range the text keeps the largest
// 15-digit value that is a double.
double RoundTo15(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    errno = 0;
    const double r = std::strtod(buf, nullptr);
    if (std::isinf(r)) return std::copysign(1.79769313486231E308, x);
    return r;
}

TEST(NumToText, RoundTripHoldsFifteenDigits) {
    const std::uint64_t seed = 20260314;
    std::mt19937_64 rng(seed);
    std::vector<double> values = {0, kDenormMin, -kDenormMin, std::numeric_limits<double>::min(),
                                  kMax, -kMax, std::nextafter(kMax, 0.0), 1.797693134862315E308,
                                  1.7976931348623149E308, 1E15, std::nextafter(1E15, 0.0),
                                  1E-4, std::nextafter(1E-4, 0.0), 0.1, 1.0 / 3};
    // Random bit patterns cover every exponent, denormals included, evenly.
    for (int i = 0; i < 200000; ++i) {
        double x;
        const std::uint64_t bits = rng();
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) values.push_back(x);
    }
    // Values with few digits stress the trailing-zero and fixed-form paths.
    std::uniform_int_distribution<int> digits(0, 999), exponent(-330, 310);
    for (int i = 0; i < 50000; ++i) {
        const double x = digits(rng) * std::pow(10.0, exponent(rng));
        if (std::isfinite(x)) values.push_back(x);
    }
    int failures = 0;
    for (double x : values) {
        const std::string text = NumToText(x);
        const double back = TextToNum(text);
        if (back != RoundTo15(x) && ++failures <= 10) {
            ADD_FAILURE() << "seed " << seed << ": x = " << std::hexfloat << x << std::defaultfloat
                          << " text \"" << text << "\" reads back " << back;
        }
    }
    EXPECT_EQ(failures, 0) << "seed " << seed;
}

struct EngCase {
    double x;
    const char* text;
};

TEST(FormatEng, Table) {
    const EngCase cases[] = {
        {3500, "3.5 k"},
        {48000, "48 k"},
        {100, "100 "},
        {1234.56789, "1.2346 k"},
        {0.0005, "500 \u00b5"},
        {2.857142857142857E-4, "285.7143 \u00b5"},
        {0.001, "1 m"},
        {0.5, "500 m"},
        {1E-6, "1 \u00b5"},
        {1000, "1 k"},
        {999.9, "999.9 "},
        {999.99999, "1000 "},  // rounding never moves a value to the next prefix
        {0.002, "2 m"},
        {1E-9, ".001 \u00b5"},
        {2E-7, ".2 \u00b5"},
        {5E-10, ".5 n"},
        {1E-13, ".1 p"},
        {2.2E6, "2.2 M"},
        {1.5E9, "1.5 G"},
        {1E12, "1 T"},
        {1E300, "1E+288 T"},
        {kMax, "1.79769313486232E+296 T"},  // the factor 10000 must not overflow first
        {0, "0 p"},
        {-1, "-1000000000000 p"},
        {kInf, "not finite "},
        {kNaN, "not finite "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatEng(c.x), c.text) << "x = " << c.x;
    }
}

// Values below pico: femto to yocto, then E notation.
TEST(FormatEngBelowPico, Table) {
    const EngCase cases[] = {
        {2E-14, "20 f"},
        {2E-16, "200 a"},
        {1E-15, "1 f"},
        {9.99999E-16, "999.999 a"},
        {4.9E-17, "49 a"},
        {1.23456789E-17, "12.3457 a"},
        {2E-19, "200 z"},
        {1E-21, "1 z"},
        {5E-23, "50 y"},
        {1E-24, "1 y"},
        {9.9E-25, "9.9E-25 "},
        {2E-37, "2E-37 "},
        {1.9999999999999998E-38, "2E-38 "},  // a ladder value one rounding below 2E-38
        {1.23456E-30, "1.235E-30 "},
        {1E-300, "1E-300 "},
    };
    for (const auto& c : cases) {
        // Below 5E-17 FormatEng reads "0 p", the case this is for.
        if (c.x < 5E-17) {
            EXPECT_EQ(FormatEng(c.x), "0 p") << "x = " << c.x;
        }
        EXPECT_EQ(FormatEngBelowPico(c.x), c.text) << "x = " << c.x;
    }
}

TEST(Log10, IsTheQuotientOfNaturalLogarithms) {
    EXPECT_EQ(Log10(1000), 2.9999999999999996);
    EXPECT_EQ(Log10(1E6), 5.999999999999999);
    EXPECT_EQ(Log10(1), 0);
}

// The compiler reads each literal to the nearest double: the oracle for every platform's pow.
TEST(PowerOfTen, IsTheNearestDoubleToTheDecimalPower) {
    const struct {
        int exponent;
        double value;
    } cases[] = {
        {0, 1},          {1, 10},          {-1, 0.1},        {-6, 1E-6},    {-7, 1E-7},
        {-15, 1E-15},    {22, 1E22},       {23, 1E23},       {30, 1E30},    {210, 1E210},
        {-300, 1E-300},  {308, 1E308},     {-308, 1E-308},   {-323, 1E-323},
        {309, std::numeric_limits<double>::infinity()},      {-324, 0},     {1000, HUGE_VAL},
        {-1000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PowerOfTen(c.exponent), c.value) << "10^" << c.exponent;
}

TEST(GDScaleIndexOf, Table) {
    const struct {
        double v;
        int index;
    } cases[] = {
        {1 / 3500.0, -11}, {3E-3, -8},  {6E-4, -10}, {2E-3, -9},  {0.01, -6},
        {4.9E-4, -11},     {5.1E-4, -10}, {1000, 8},
        // No undefined behaviour and a bounded result for any double.
        {0, 0}, {-0.0, 0}, {-1, 0}, {kInf, 0}, {-kInf, 0}, {kNaN, 0},
        {kDenormMin, -970},  // full scale 1E-323
        {kMax, 924},         // full scale 2E308
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GDScaleIndexOf(c.v), c.index) << "v = " << c.v;
    }
}

// The index names the smallest full scale of the 1-2-5 ladder that is not below v; away from
// the ladder values themselves, where rounding may pick either neighbour, that holds exactly.
TEST(GDScaleIndexOf, PicksSmallestFullScaleNotBelow) {
    const unsigned seed = 7;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> logV(-15, 5);
    auto fullScale = [](int n) {
        const int e = n >= 0 ? n / 3 : -((-n + 2) / 3);
        const double steps[] = {2, 5, 10};
        return steps[n - 3 * e] * std::pow(10.0, e);
    };
    for (int i = 0; i < 20000; ++i) {
        const double v = std::pow(10.0, logV(rng));
        const int n = GDScaleIndexOf(v);
        const double hi = fullScale(n), lo = fullScale(n - 1);
        if (std::fabs(v / hi - 1) < 1E-9 || std::fabs(v / lo - 1) < 1E-9) continue;
        ASSERT_TRUE(hi >= v && lo < v) << "seed " << seed << ": v = " << v << " index " << n;
    }
}

}  // namespace
}  // namespace sonteva

namespace sonteva {
namespace {

// The two exact texts of a double: the shortest that reads back, and 17 significant digits.
TEST(ExactNumberTexts, Table) {
    struct Case {
        double x;
        const char* shortest;
        const char* roundTrip;
    };
    const Case cases[] = {
        {3500, "3500", "3500"},
        {0.1, "0.1", "0.10000000000000001"},
        {-0.25, "-0.25", "-0.25"},
        {1e-5, "1e-05", "1.0000000000000001e-05"},
        {2400, "2400", "2400"},
        {1.0 / 3, "0.3333333333333333", "0.33333333333333331"},
        {1e300, "1e+300", "1.0000000000000001e+300"},
        {0, "0", "0"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324", "4.9406564584124654e-324"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortest);
        EXPECT_EQ(ShortestText(c.x), c.shortest);
        EXPECT_EQ(RoundTripText(c.x), c.roundTrip);
        if (std::isfinite(c.x)) {
            EXPECT_EQ(std::strtod(ShortestText(c.x).c_str(), nullptr), c.x);
            EXPECT_EQ(std::strtod(RoundTripText(c.x).c_str(), nullptr), c.x);
        }
    }
}

}  // namespace
}  // namespace sonteva
