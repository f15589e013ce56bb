/*
 * Writes a C header that holds the coefficients of a biquad cascade in the layout CMSIS-DSP
 * expects. CmsisText picks the format's row of kShapes, rounds the stages to that row's number
 * type and turns each stage into one line of literals. CommentLines explains the values to whoever
 * reads the header, and Text joins the comment, macros, array and self-test block. The table row,
 * the literals and the printed explanation describe the same data, so they have to change
 * together.
 */
#include "export/cmsis.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "export/export_common.h"
#include "export/quantisation.h"
#include "export/self_test.h"
#include "export/target_check.h"

namespace sonteva {

namespace {

// perStage sizes the C array and must equal the number of values CmsisText emits for a stage: too
// small gives excess initialisers, too large leaves zeros at the array's end.
struct CmsisShape {
    ExportFormat format;
    Quantisation quantisation;
    std::string_view guard;      // include guard
    std::string_view type;       // element type
    std::string_view suffix;     // of the library's function names
    // Distinct in every row, where suffix repeats (f32 and q31 each serve two formats), so the
    // array names of two formats do not clash.
    std::string_view name;       // of this format's array and macros: sonteva_coeffs_<name>
    int perStage;                // values per stage
    std::string_view layout;     // what one stage holds
    std::string_view init;       // the cascade's init function
    std::string_view stateType;  // element type of its state
    int statePerStage;
    bool transposed;             // direct form II transposed
};

constexpr std::array<CmsisShape, 5> kShapes = {{
    {ExportFormat::CmsisF32, Quantisation::Float32, "SONTEVA_CMSIS_F32_H", "float32_t", "f32", "f32",
     5, "{b0, b1, b2, -a1, -a2}", "arm_biquad_cascade_df1_init_f32", "float32_t", 4, false},
    {ExportFormat::CmsisF32Df2T, Quantisation::Float32, "SONTEVA_CMSIS_F32_DF2T_H", "float32_t",
     "f32", "f32_df2t", 5, "{b0, b1, b2, -a1, -a2}", "arm_biquad_cascade_df2T_init_f32", "float32_t", 2, true},
    {ExportFormat::CmsisQ31, Quantisation::Q31, "SONTEVA_CMSIS_Q31_H", "q31_t", "q31", "q31", 5,
     "{b0, b1, b2, -a1, -a2}", "arm_biquad_cascade_df1_init_q31", "q31_t", 4, false},
    {ExportFormat::CmsisQ31x64, Quantisation::Q31, "SONTEVA_CMSIS_Q31X64_H", "q31_t", "q31", "q31x64", 5,
     "{b0, b1, b2, -a1, -a2}", "arm_biquad_cas_df1_32x64_init_q31", "q63_t", 4, false},
    {ExportFormat::CmsisQ15, Quantisation::Q15, "SONTEVA_CMSIS_Q15_H", "q15_t", "q15", "q15", 6,
     "{b0, 0, b1, b2, -a1, -a2}", "arm_biquad_cascade_df1_init_q15", "q15_t", 4, false},
}};

// A format without a row gets the first one, CmsisF32, so a new format needs its row here or it is
// written as float32 in direct form I.
const CmsisShape& ShapeOf(ExportFormat format) {
    for (const CmsisShape& shape : kShapes)
        if (shape.format == format) return shape;
    return kShapes.front();
}

std::vector<std::string> CommentLines(const DesignState& s, const DesignMarks& marks,
                                      const CmsisShape& shape, const ExportOptions& options) {
    const Quantisation q = shape.quantisation;
    std::vector<std::string> lines = DesignCommentLines(s, marks);
    lines.emplace_back();
    // The order of the additions is printed for the transposed form because floating-point sums
    // depend on it: the same terms added in another order can round differently.
    if (shape.transposed) {
        lines.emplace_back(
            "CMSIS-DSP biquad stage (direct form II transposed), feedback terms ADDED:");
        lines.emplace_back("  y[n] = b0*x[n] + d1,  d1 = b1*x[n] + a1*y[n] + d2,  d2 = b2*x[n] + a2*y[n]");
        lines.emplace_back("summed in the order of the library's generic C path (every Cortex-M):");
        lines.emplace_back("  d1 = b1*x[n] + d2; d1 += a1*y[n]; d2 = b2*x[n]; d2 += a2*y[n]");
        lines.emplace_back("(its Helium and Neon paths for other processors sum in another order).");
    } else {
        lines.emplace_back("CMSIS-DSP biquad stage (direct form I), feedback terms ADDED:");
        lines.emplace_back("  y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] + a1*y[n-1] + a2*y[n-2]");
    }
    lines.emplace_back("This design's own stage subtracts them:");
    lines.emplace_back("  y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2]");
    lines.push_back("so each stage here holds " + std::string(shape.layout) +
                    ", the feedback coefficients negated.");
    // With a postShift of 1, a coefficient of 1.5 is stored as 0.75, since these formats hold only
    // values from -1 to just below 1; the cascade then doubles its sum.
    if (q != Quantisation::Float32) {
        lines.push_back("Values are those coefficients times 2^-postShift in " +
                        std::string(QuantisationName(q)) + " (integer / 2^" +
                        std::to_string(FractionBits(q)) + ");");
        lines.emplace_back("the cascade shifts its accumulator left by postShift to undo it.");
    }
    if (q == Quantisation::Float32) {
        for (std::string& line : FloatBuildLines(options.contract)) lines.push_back(std::move(line));
    }
    lines.insert(lines.end(), options.arrangementLines.begin(), options.arrangementLines.end());
    for (std::string& line :
         RoundedFormatLines(shape.format, s, options.headroom, options.contract,
                            options.arrangementLines.empty() ? OptimizeFix::Named : OptimizeFix::NotNamed))
        lines.push_back(std::move(line));
    return lines;
}

// The whole header around the rows; `rows` are the array's lines without indentation.
// The names of a format's array and macros.
SelfTestNames NamesOf(const CmsisShape& shape) {
    // For f32_df2t the array is sonteva_coeffs_f32_df2t and the macros begin with
    // SONTEVA_F32_DF2T. The cast to unsigned char is needed because toupper is undefined for most
    // negative values.
    std::string prefix = "SONTEVA_";
    for (char c : shape.name) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {"sonteva_coeffs_" + std::string(shape.name), std::string(shape.name), prefix};
}

// `selfTest`: the --self-test block, put after the array.
std::string Text(const std::vector<std::string>& comment, const CmsisShape& shape,
                 std::size_t stageCount, const std::string& postShift,
                 const std::vector<std::string>& rows, const std::string& selfTest) {
    const std::string suffix(shape.suffix);
    const SelfTestNames names = NamesOf(shape);
    const std::string& array = names.array;
    const std::string& prefix = names.prefix;
    const std::string stagesMacro = prefix + "_NUM_STAGES";
    const std::string shiftMacro = prefix + "_POST_SHIFT";
    std::string out;
    AppendComment(out, "// ", comment);
    out += "#ifndef ";
    out += shape.guard;
    out += "\n#define ";
    out += shape.guard;
    out += "\n\n#include \"arm_math.h\"\n\n";
    out += "#define " + stagesMacro + " " + std::to_string(stageCount) + "\n";
    // An empty postShift marks a float format: its init function takes no shift, so both this
    // macro and the last argument of the call printed below are left out.
    if (!postShift.empty()) out += "#define " + shiftMacro + " " + postShift + "\n";
    out += "\n// " + std::string(shape.init) + "(&instance, " + stagesMacro + ", " + array +
           ", state" + (postShift.empty() ? "" : ", " + shiftMacro) + ")\n";
    // The state's type can differ from the array's: q31x64 has q31_t coefficients but a q63_t
    // state.
    out += "// with " + std::string(shape.stateType) + " state[" +
           std::to_string(shape.statePerStage) + " * " + stagesMacro + "]\n";
    if (shape.format == ExportFormat::CmsisF32) {
        // The same array serves the transposed cascade, which keeps two state values per stage.
        out += "// or arm_biquad_cascade_df2T_init_" + suffix + "(&instance, " + stagesMacro +
               ", " + array + ", state)\n// with ";
        out += shape.type;
        out += " state[2 * " + stagesMacro + "]\n";
    }
    out += "static const ";
    out += shape.type;
    out += " " + array + "[" + std::to_string(shape.perStage) + " * " + stagesMacro + "] = {\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        out += "    " + rows[k] + ",  /* stage " + std::to_string(k + 1) + " */\n";
    }
    out += "};\n";
    // Placed inside the include guard and after the array, so that the block can refer to the
    // array by name.
    out += selfTest;
    out += "\n#endif /* ";
    out += shape.guard;
    out += " */\n";
    return out;
}

}  // namespace

std::string CmsisText(ExportFormat format, const DesignState& s, const DesignMarks& marks,
                      const ExportOptions& options) {
    const CmsisShape& shape = ShapeOf(format);
    const Quantisation q = shape.quantisation;
    // Headroom comes before rounding, so the rounding works on the stages as they will be written.
    // No sign is changed after this line: the rows take the values as they come, and the feedback
    // terms must already be negated here.
    const RoundedStages rounded = RoundStages(HeadroomStages(s, options.headroom), q);
    std::vector<std::string> rows;
    if (q == Quantisation::Float32) {
        for (const auto& values : rounded.floats) {
            std::string row;
            for (float v : values) {
                if (!row.empty()) row += ", ";
                row += FloatText(v) + "f";
            }
            rows.push_back(row);
        }
    } else {
        const int bits = FractionBits(q);
        for (const auto& st : rounded.fixed.stages) {
            std::vector<std::int64_t> values(st.begin(), st.end());
            // Turns b0, b1, b2, -a1, -a2 into b0, 0, b1, b2, -a1, -a2, the six values that the Q15
            // row's perStage and layout state. Without it each value after b0 would sit one place
            // too early.
            if (q == Quantisation::Q15) values.insert(values.begin() + 1, 0);  // CMSIS's pad after b0
            std::string row;
            for (std::int64_t v : values) {
                if (!row.empty()) row += ", ";
                row += FixedPointLiteral(v, bits);
            }
            rows.push_back(row);
        }
    }
    // A fixed-point shift of zero gives "0", not an empty text, so those headers still define the
    // macro and pass it to the init function.
    const std::string postShift =
        q == Quantisation::Float32 ? "" : std::to_string(rounded.fixed.postShift);
    // The stage count is the number of rows, which keeps the macro and the array in step, and the
    // self-test gets its names from NamesOf, as Text does, so both mean the same array.
    return Text(CommentLines(s, marks, shape, options), shape, rows.size(), postShift, rows,
                SelfTestBlock(format, s, options, NamesOf(shape)));
}

}  // namespace sonteva
