// Decimal numbers as the readers of design documents and coefficient texts take them: rounded
// correctly to a double, or to a float where the text's type is float, whatever the C locale;
// a value too small for the type reads as the nearest one (0 or a subnormal) with its sign,
// and a value beyond the type's range is refused, never taken as infinite.
#pragma once

#include <string>
#include <string_view>

namespace sonteva {

enum class Precision { Double, Float };

// Reads `literal`, the whole text: an optional sign, digits with an optional point and
// fraction (or a point and digits), and an optional exponent. Empty, with `value` set, when it
// reads; else why not ("is beyond the range of float (3.4028235e+38)"). Only the range is
// refused with a reason: a text of another shape gives "is not a decimal number".
std::string ReadDecimal(std::string_view literal, Precision precision, double& value);

}  // namespace sonteva
