// Fuzzes the coefficient import readers (every format; the first byte picks a postShift option):
// any text gives either one message, or 1..5 finite stages with a0 = 1 whose design the window
// can hold and whose document reads back identical. And a text is never misread: the stages of
// every text it accepts, written again in the text's own format (by this program's export, or
// for MATLAB and biquad blocks as those tools write them), read back as the same stages, bit
// for bit.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/coefficient_import.h"
#include "export/export.h"
#include "export/export_common.h"
#include "export/quantisation.h"

namespace {

using sonteva::ImportFormat;
using Stages = std::vector<std::array<double, 6>>;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

std::string Shortest(double x) {
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x);
    return std::string(buf.data(), r.ptr);
}

// The stages as MATLAB's mat2str writes SOS, with G = 1.
std::string Mat2strText(const Stages& stages) {
    std::string text = "SOS = [";
    for (std::size_t k = 0; k < stages.size(); ++k) {
        if (k > 0) text += ';';
        for (std::size_t i = 0; i < 6; ++i) text += (i > 0 ? " " : "") + Shortest(stages[k][i]);
    }
    return text + "];\nG = 1;\n";
}

// The stages as the command window shows SOS and G = 1.
std::string DisplayText(const Stages& stages) {
    std::string text = "SOS =\n\n";
    for (const auto& st : stages) {
        for (double v : st) text += "   " + Shortest(v);
        text += '\n';
    }
    return text + "\nG =\n\n     1\n\n";
}

// The stages as biquad blocks, whose a1 and a2 are the terms added to the output.
std::string BiquadText(const Stages& stages) {
    std::string text;
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const auto& st = stages[k];
        text += "biquad" + std::to_string(k + 1) + ",\nb0=" + Shortest(st[0]) +
                ",\nb1=" + Shortest(st[1]) + ",\nb2=" + Shortest(st[2]) +
                ",\na1=" + Shortest(-st[4]) + ",\na2=" + Shortest(-st[5]) + ",\n";
    }
    return text;
}

bool SameBits(const Stages& x, const Stages& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
}

std::string Listed(const Stages& stages) {
    std::string text;
    for (const auto& st : stages) {
        for (double v : st) text += Shortest(v) + " ";
        text += "\n";
    }
    return text;
}

Stages Rows(const std::vector<sonteva::ExportStage>& stages) {
    Stages rows;
    for (const auto& st : stages) rows.push_back({st.b0, st.b1, st.b2, st.a0, st.a1, st.a2});
    return rows;
}

// The text of the stages in the format they were read from, and the stages it must give: a
// format that rounds holds the stages as the target runs them (first-order stages reduced,
// values rounded), the others the stages as read. Empty for a design document, whose own
// round trip is checked apart.
std::string Rewritten(const sonteva::ImportedCoefficients& imported,
                      const sonteva::DesignDocument& design, Stages& expected) {
    using sonteva::ExportFormat;
    using sonteva::Quantisation;
    const sonteva::DesignMarks& marks = design.marks;
    const sonteva::DesignState& s = design.state;
    expected = imported.stages;
    const auto rounded = [&](ExportFormat format, Quantisation q) {
        expected = Rows(sonteva::QuantisedStages(sonteva::TargetStages(s), q));
        return sonteva::ExportText(format, s, marks);
    };
    switch (imported.format) {
        case ImportFormat::Document: return {};
        case ImportFormat::ScipyArray: return sonteva::ExportText(ExportFormat::Scipy, s, marks);
        case ImportFormat::NumberRows: return sonteva::ExportText(ExportFormat::Csv, s, marks);
        case ImportFormat::CRows:
            if (imported.elementType == "float")
                return rounded(ExportFormat::CFloat, Quantisation::Float32);
            return sonteva::ExportText(ExportFormat::CDouble, s, marks);
        case ImportFormat::Cmsis:
            if (imported.elementType == "q31_t")
                return rounded(ExportFormat::CmsisQ31, Quantisation::Q31);
            if (imported.elementType == "q15_t")
                return rounded(ExportFormat::CmsisQ15, Quantisation::Q15);
            return rounded(ExportFormat::CmsisF32, Quantisation::Float32);
        case ImportFormat::MatlabDisplay: return DisplayText(imported.stages);
        case ImportFormat::Mat2str: return Mat2strText(imported.stages);
        case ImportFormat::BiquadBlocks: return BiquadText(imported.stages);
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    sonteva::ImportOptions options;
    if (data[0] < 40) options.postShift = data[0] - 4;  // -4..35: out of range ones included
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto read = sonteva::ImportCoefficients(text, options);
    if (!read) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos)
            Fail("refused without one line of message", read.error);
        return 0;
    }
    const sonteva::ImportedCoefficients& imported = *read.value;
    if (!imported.design) {
        if (imported.stages.empty() || imported.stages.size() > 5)
            Fail("stage count", std::to_string(imported.stages.size()));
        for (const auto& st : imported.stages) {
            if (st[3] != 1) Fail("a0 is not 1", imported.source);
            for (double v : st)
                if (!std::isfinite(v)) Fail("a stage value is not finite", imported.source);
        }
    }
    const auto design = sonteva::ImportedDesign(imported);
    if (!design) {
        if (design.error.empty() || design.error.find('\n') != std::string::npos)
            Fail("design refused without one line of message", design.error);
        return 0;
    }
    if (const std::string problem = sonteva::DocumentProblem(*design.value); !problem.empty())
        Fail("import gives a design the window refuses", problem);
    const auto again = sonteva::ReadDesignDocument(sonteva::WriteDesignDocument(*design.value));
    if (!again || !(*again.value == *design.value)) Fail("document does not read back", again.error);

    // Written again in its own format, the text reads as the same stages.
    Stages expected;
    const std::string rewritten = Rewritten(imported, *design.value, expected);
    if (rewritten.empty()) return 0;
    for (const auto& st : expected)
        for (double v : st)
            if (!std::isfinite(v)) return 0;  // beyond float: the export cannot write it
    const auto reread = sonteva::ImportCoefficients(rewritten);
    if (!reread) Fail("the rewritten text is refused", reread.error + "\n" + rewritten);
    if (!SameBits(reread.value->stages, expected))
        Fail("the rewritten text reads as other stages",
             imported.source + "\nread:\n" + Listed(expected) + "read again:\n" +
                 Listed(reread.value->stages) + "from:\n" + rewritten);
    return 0;
}
