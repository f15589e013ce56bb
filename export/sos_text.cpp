/*
 * Writes a design's stages as four coefficient tables: a Python array, C headers in double and in
 * float, and CSV. Each text opens with the lines from HeaderLines behind the comment mark of its
 * language, and each row takes its values from Row. The two C headers share CHeaderText and differ
 * in the type name and in the function that writes a number. The float header alone applies
 * headroom scaling and adds build notes and the target check's report.
 */
#include "export/sos_text.h"

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "export/export_common.h"
#include "export/quantisation.h"
#include "export/target_check.h"

namespace sonteva {

namespace {

constexpr std::string_view kRowOrder =
    "Rows: b0, b1, b2, a0, a1, a2 (the row order of scipy's sosfilt)";

// Sets the column order for all four tables; kRowOrder and the CSV heading spell it out and must
// change with it.
std::array<double, 6> Row(const ExportStage& st) {
    return {st.b0, st.b1, st.b2, st.a0, st.a1, st.a2};
}

std::vector<std::string> HeaderLines(const DesignState& s, const DesignMarks& marks) {
    std::vector<std::string> lines = DesignCommentLines(s, marks);
    lines.emplace_back();
    for (std::string& line : SubtractedFeedbackConventionLines()) lines.push_back(std::move(line));
    lines.emplace_back(kRowOrder);
    return lines;
}

template <class Number>
std::string JoinRow(const ExportStage& st, Number number) {
    std::string text;
    for (double v : Row(st)) {
        if (!text.empty()) text += ", ";
        text += number(v);
    }
    return text;
}

// The C header of both precisions; `number` writes one coefficient as a literal of the type.
// The names are the type's own (sonteva_sos_double, SONTEVA_DOUBLE_STAGES, ...), so that both
// headers of one design can be included together.
template <class Number>
std::string CHeaderText(const std::vector<ExportStage>& stages,
                        const std::vector<std::string>& comment, std::string_view type,
                        Number number) {
    std::string upper;
    // For "float" this leads to the guard SONTEVA_C_FLOAT_H and the count SONTEVA_FLOAT_STAGES.
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char c : type) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string guard = "SONTEVA_C_" + upper + "_H";
    const std::string count = "SONTEVA_" + upper + "_STAGES";
    std::string out;
    AppendComment(out, "// ", comment);
    out += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    out += "#define " + count + " " + std::to_string(stages.size()) + "\n\n";
    out += "static const ";
    out += type;
    out += " sonteva_sos_" + std::string(type) + "[" + count + "][6] = {\n";
    for (const ExportStage& st : stages) out += "    {" + JoinRow(st, number) + "},\n";
    out += "};\n\n#endif /* " + guard + " */\n";
    return out;
}

}  // namespace

std::string ScipySosText(const DesignState& s, const DesignMarks& marks) {
    std::string out;
    std::vector<std::string> lines = HeaderLines(s, marks);
    lines.emplace_back("Use: y = scipy.signal.sosfilt(sos, x)");
    AppendComment(out, "# ", lines);
    out += "import numpy as np\n\nsos = np.array([\n";
    for (const ExportStage& st : ExportedStages(s))
        out += "    [" + JoinRow(st, DoubleText) + "],\n";
    out += "])\n";
    return out;
}

std::string CDoubleText(const DesignState& s, const DesignMarks& marks) {
    return CHeaderText(ExportedStages(s), HeaderLines(s, marks), "double", DoubleText);
}

std::string CFloatText(const DesignState& s, const DesignMarks& marks,
                       const ExportOptions& options) {
    // The report below is made with the same headroom, so its figures hold for the scaled numbers
    // printed here.
    const std::vector<ExportStage> stages = HeadroomStages(s, options.headroom);
    std::vector<std::string> lines = HeaderLines(s, marks);
    for (std::string& line : FloatBuildLines(options.contract)) lines.push_back(std::move(line));
    lines.insert(lines.end(), options.arrangementLines.begin(), options.arrangementLines.end());
    // With arrangement lines present the report does not offer --optimize as a remedy for a
    // warning; without them it may.
    for (std::string& line :
         RoundedFormatLines(ExportFormat::CFloat, s, options.headroom, options.contract,
                            options.arrangementLines.empty() ? OptimizeFix::Named : OptimizeFix::NotNamed))
        lines.push_back(std::move(line));
    // Rounding to float comes before printing, and the suffix keeps C from reading the literal as
    // a double.
    return CHeaderText(stages, lines, "float",
                       [](double v) { return FloatText(ToFloat(v)) + "f"; });
}

std::string CsvText(const DesignState& s, const DesignMarks& marks) {
    std::string out;
    AppendComment(out, "# ", HeaderLines(s, marks));
    out += "stage,b0,b1,b2,a0,a1,a2\n";
    int k = 0;
    for (const ExportStage& st : ExportedStages(s)) {
        // Stages count from 1, as k goes up before it is printed.
        out += std::to_string(++k);
        for (double v : Row(st)) {
            out += ',';
            out += DoubleText(v);
        }
        out += '\n';
    }
    return out;
}

}  // namespace sonteva
