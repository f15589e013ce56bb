// The frequency boxes' reading: a number as an engineer types it, with an optional SI
// multiplier and unit ("48k", "48 kHz", "2.4k", "1.5M", "48000 Hz").
#pragma once

#include <optional>
#include <string_view>

namespace sonteva {

// Hertz. Blanks, tabs and line feeds are ignored wherever they stand, as TextToNum ignores
// them ("1 000" is 1000). The number ([+|-] digits [. digits] [(E|e) [+|-] digits]) may be
// followed by "k" or "K" (x 1000) or "M" (x 1E6), then by "Hz" in any case, each optional;
// the multiplier is applied to the decimal text, so "2.4k" is exactly the double nearest 2400.
// Any other text, a digit-group comma among them ("48,000"), or a lone multiplier gives no
// value: a box that reads the text shows it refused instead of taking a leading part of it.
// The value may be 0 or negative (the caller tests it) but is always finite.
std::optional<double> TextToFrequency(std::string_view text);

}  // namespace sonteva
