// The number texts of boxes, labels and the listing, and the logarithmic scale helpers.
// "." is the decimal point in every locale. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sonteva {

// Rounded to 15 significant digits; a leading blank for values that are not negative,
// no zero before the point (" .5"), exponent form for very large or small magnitudes
// (" 1.5E+20"). Non-finite values give one fixed readable text.
std::string NumToText(double x);
// The same, rounded to 7 significant digits and worked in single precision.
std::string NumToText(float x);

// Reads the longest leading number, ignoring blanks, tabs and line feeds anywhere;
// 0 when no digit was read. Never returns a value that is not finite (overflow reads as 0).
double TextToNum(std::string_view s);

// A positive quantity with an SI prefix letter: "3.5 k", "500 \u00b5", "100 " (note the blank).
std::string FormatEng(double x);

// ln(x)/ln(10), not exact at powers of ten (1000 gives 2.9999999999999996); x > 0.
double Log10(double x);

// Index on the 1-2-5 ladder of the smallest full scale not below v (seconds, > 0).
int GDScaleIndexOf(double v);

}  // namespace sonteva
