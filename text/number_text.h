// The number texts of boxes, labels and the listing, and the logarithmic scale helpers.
// "." is the decimal point in every locale. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sonteva {

// Unitless. Rounded to 15 significant digits; a leading blank for values that are not negative,
// no zero before the point (" .5"); fixed form when the rounded magnitude is in [1E-4, 1E15),
// else exponent form with at least two exponent digits (" 1.5E+20", "-2.5E-07").
// Infinities and NaN give " not finite", which reads back as 0. The largest doubles, whose
// 15-digit rounding 1.79769313486232E+308 is beyond the double range, give
// " 1.79769313486231E+308" (or "-1.79769313486231E+308") so the text still reads back finite.
std::string NumToText(double x);
// Unitless. The same, rounded to 7 significant digits and worked in single precision;
// fixed form for rounded magnitudes in [1E-4, 1E7).
std::string NumToText(float x);

// Unitless, any double. The shortest text that reads back to exactly x, in general form
// ("3500", "0.1", "1e-05"; "inf", "-inf", "nan"), whatever the locale: what a box shows for a
// value handed over from elsewhere, so that its rule takes the same double.
std::string ShortestText(double x);

// Unitless, any double. 17 significant digits in general form ("0.10000000000000001"; "inf",
// "-inf", "nan"), which read back to x exactly in every reader of decimal doubles: the columns
// of the command-line designer's CSV texts.
std::string RoundTripText(double x);

// Unitless. Reads the longest leading number, ignoring blanks, tabs and line feeds anywhere;
// 0 when no digit was read. Never returns a value that is not finite (overflow reads as 0).
double TextToNum(std::string_view s);

// The bare number text: `text` without its leading and trailing blanks (" .5" -> ".5").
std::string WithoutBlanks(std::string_view text);

// Any unit (the caller appends it). A positive quantity with an SI prefix letter: "3.5 k",
// "500 \u00b5", "100 " (note the blank). Non-finite values give "not finite ".
std::string FormatEng(double x);

// Any unit, x > 0 too small for FormatEng, which rounds it to "0 p": the prefixes below pico,
// "f", "a", "z", "y", with four decimals as FormatEng writes them ("20 a"), and below 1E-24
// E notation with four significant digits and no prefix ("2E-37 ").
std::string FormatEngBelowPico(double x);

// Unitless, x > 0. ln(x)/ln(10), not exact at powers of ten (1000 gives 2.9999999999999996).
double Log10(double x);

// Unitless, any integer exponent. 10^exponent rounded correctly, the same on every platform
// (a maths library's pow may miss 10^-6 by several units in the last place, and the 1-2-5
// ladders compare against such values); 0 below the smallest subnormal, infinity above DBL_MAX.
double PowerOfTen(int exponent);

// v in seconds, > 0. Index on the 1-2-5 ladder of the smallest full scale not below v;
// 0 for v that is not finite or not positive, and always within -3000..3000.
int GDScaleIndexOf(double v);

}  // namespace sonteva
