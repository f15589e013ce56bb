// Fuzzes the number texts: any bytes as a box text, and the first 8 (4) bytes as a double
// (float) written and read back.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/number_text.h"

namespace {

[[noreturn]] void Fail(const char* what, double x, const std::string& text, double back) {
    std::fprintf(stderr, "%s: x = %a (%.17g), text \"%s\", read back %a (%.17g)\n", what, x, x,
                 text.c_str(), back, back);
    std::abort();
}

// x rounded to `significant` digits along another road than the code under test (printf and
// strtod, both correctly rounded in the "C" locale the fuzzer runs in). Where the rounding
// leaves the double range the text keeps the largest 15-digit value that is a double.
double RoundTo(double x, int significant) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, x);
    const double r = std::strtod(buf, nullptr);
    if (std::isinf(r)) return std::copysign(1.79769313486231E308, x);
    return r;
}

void CheckDouble(double x) {
    const std::string text = sonteva::NumToText(x);
    const double back = sonteva::TextToNum(text);
    if (!std::isfinite(back)) Fail("non-finite read back", x, text, back);
    if (std::isfinite(x) && back != RoundTo(x, 15)) Fail("round trip (15 digits)", x, text, back);
    if (!std::isfinite(x) && back != 0) Fail("non-finite text must read 0", x, text, back);

    const std::string eng = sonteva::FormatEng(x);
    if (eng.empty() || eng.find(' ') == std::string::npos) Fail("FormatEng", x, eng, 0);
    const int index = sonteva::GDScaleIndexOf(x);
    if (index < -3000 || index > 3000) Fail("GDScaleIndexOf out of range", x, text, index);
    if (x > 0) (void)sonteva::Log10(x);
}

void CheckFloat(float f) {
    const std::string text = sonteva::NumToText(f);
    const double back = sonteva::TextToNum(text);
    if (!std::isfinite(back)) Fail("non-finite read back (float)", f, text, back);
    if (std::isfinite(f) && back != RoundTo(f, 7)) Fail("round trip (7 digits)", f, text, back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = sonteva::TextToNum(text);
    if (!std::isfinite(value)) Fail("TextToNum returned a non-finite value", value, "", value);
    // Whatever a box held, showing it again and reading it back keeps 15 digits.
    CheckDouble(value);

    if (size >= sizeof(double)) {
        double x;
        std::memcpy(&x, data, sizeof x);
        CheckDouble(x);
    }
    if (size >= sizeof(float)) {
        float f;
        std::memcpy(&f, data, sizeof f);
        CheckFloat(f);
    }
    return 0;
}
