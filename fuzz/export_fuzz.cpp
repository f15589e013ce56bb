// Fuzzes the exports: any design the window accepts (preset, order, pass type, corner and
// sample frequency, ripple), then any hand-edited digital cells (any finite double, as a
// box reads it: subnormals and the largest values included), written in every format. Every
// number in every text must read back finite, no text may spell a non-number ("nan", "inf"),
// and the JSON must parse with all its numbers finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/design.h"
#include "core/design_check.h"
#include "core/presets.h"
#include "export/export.h"
#include "text/number_text.h"

namespace {

[[noreturn]] void Fail(std::string_view format, const std::string& what, const std::string& text) {
    std::fprintf(stderr, "export %.*s: %s\n--- text ---\n%s\n", static_cast<int>(format.size()),
                 format.data(), what.c_str(), text.c_str());
    std::abort();
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every number that stands alone in the text (not the digits of a name such as q15 or sos2)
// reads back finite; no word of the text spells a non-number.
void CheckText(std::string_view format, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool starts = std::isdigit(static_cast<unsigned char>(c)) ||
                            (c == '.' && i + 1 < text.size() &&
                             std::isdigit(static_cast<unsigned char>(text[i + 1])));
        if (!starts || (i > 0 && (IsWordChar(text[i - 1]) || text[i - 1] == '.'))) continue;
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + i, &end);
        if (!std::isfinite(v))
            Fail(format, "number \"" + text.substr(i, 32) + "\" does not read back finite", text);
        i = static_cast<std::size_t>(end - text.c_str());
    }
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view word : {"nan", "inf", "infinity", "not finite"}) {
        for (std::size_t at = lower.find(word); at != std::string::npos;
             at = lower.find(word, at + 1)) {
            const bool alone = (at == 0 || !IsWordChar(lower[at - 1])) &&
                               (at + word.size() >= lower.size() ||
                                !IsWordChar(lower[at + word.size()]));
            if (alone) Fail(format, "spells \"" + std::string(word) + "\"", text);
        }
    }
}

void CheckJson(const nlohmann::json& j, const std::string& text) {
    if (j.is_number_float() && !std::isfinite(j.get<double>()))
        Fail("json", "a number that is not finite", text);
    if (j.is_structured())
        for (const auto& item : j) CheckJson(item, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonteva;
    FuzzedDataProvider in(data, size);
    DesignRequest request;
    request.filter = kPresetNames[in.ConsumeIntegralInRange<std::size_t>(0, kPresetNames.size() - 1)];
    request.order = in.ConsumeIntegralInRange(1, kMaxOrder);
    request.lowPass = in.ConsumeBool();
    // Frequencies and ripple as a box reads them, taken only where the window would take them.
    const auto boxValue = [&in] {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6ge%d", in.ConsumeFloatingPointInRange<double>(0, 10),
                      in.ConsumeIntegralInRange(-320, 320));
        return TextToNum(buf);
    };
    const double fc = boxValue();
    const double fs = boxValue();
    const double ripple = boxValue();
    if (DesignsAreFinite(fc, fs, ripple)) {
        request.Fc = fc;
        request.Fs = fs;
        request.ChebydB = ripple;
    }
    if (!RippleAllowsOrder(request.filter, request.ChebydB, request.order)) request.order = 2;
    DesignState s = DesignFilter(request);

    // Hand edits of the digital cells: any double, as its text reads back (always finite).
    DesignMarks marks;
    marks.lowPass = request.lowPass;
    while (in.remaining_bytes() > 0) {
        const int stage = in.ConsumeIntegralInRange(1, kStageCount);
        const int cell = in.ConsumeIntegralInRange(0, 4);  // b0, b1, b2, a1, a2
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", in.ConsumeFloatingPoint<double>());
        (cell < 3 ? s.b(stage, cell) : s.a(stage, cell - 2)) = TextToNum(buf);
        marks.digitalModified = true;
    }

    for (const ExportFormatInfo& info : kExportFormats) {
        const std::string text = ExportText(info.format, s, marks);
        if (text.empty()) Fail(info.name, "empty text", text);
        CheckText(info.name, text);
        if (info.format == ExportFormat::Json) {
            const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
            if (j.is_discarded()) Fail(info.name, "does not parse", text);
            CheckJson(j, text);
        }
    }
    return 0;
}
