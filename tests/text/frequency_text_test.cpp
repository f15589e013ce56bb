#include "text/frequency_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace sonteva {
namespace {

struct FrequencyCase {
    const char* text;
    std::optional<double> value;
};

TEST(TextToFrequency, ReadsWhatAnEngineerTypesAndRefusesAnyOtherText) {
    const FrequencyCase cases[] = {
        // Plain numbers read as TextToNum reads them.
        {"3500", 3500},
        {" 3500 ", 3500},
        {"1 000", 1000},
        {".5", 0.5},
        {"1.5E3", 1500},
        {"-48000", -48000},
        {"0", 0},
        // Multipliers and the unit, with or without blanks, in any case of the unit.
        {"48k", 48000},
        {"48 kHz", 48000},
        {"48K", 48000},
        {"48khz", 48000},
        {"44.1k", 44100},
        {"2.4k", 2400},  // the double nearest 2400, not 2.4 * 1000
        {"1.5M", 1.5e6},
        {"1.5 MHz", 1.5e6},
        {"48000 Hz", 48000},
        {"48000HZ", 48000},
        {"1e-3k", 1},
        {".001k", 1},
        // Anything else is refused, not read in part.
        {"48,000", std::nullopt},
        {"44,1k", std::nullopt},
        {"12x", std::nullopt},
        {"48 kHz!", std::nullopt},
        {"48m", std::nullopt},  // milli is no frequency anyone types here
        {"48 MM", std::nullopt},
        {"48 kk", std::nullopt},
        {"48 Hzk", std::nullopt},
        {"48 H", std::nullopt},
        {"k", std::nullopt},
        {"Hz", std::nullopt},
        {"", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {".", std::nullopt},
        {"0x10", std::nullopt},
        {"&H10", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e400", std::nullopt},
        {"1e308k", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"1e-99999999999999999999", std::nullopt},  // below every double: no frequency either
        {"250\xe2\x80\x8e", std::nullopt},  // a left-to-right mark after the number
    };
    for (const FrequencyCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToFrequency(c.text), c.value);
    }
}

}  // namespace
}  // namespace sonteva
