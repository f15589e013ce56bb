#include "export/cmsis.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "export/export_common.h"
#include "export/quantisation.h"

namespace sonteva {

namespace {

struct CmsisShape {
    std::string_view guard;   // include guard
    std::string_view type;    // element type
    std::string_view suffix;  // of the array name and the init function
    int perStage;             // values per stage
    std::string_view layout;  // what one stage holds
};

constexpr CmsisShape kF32{"SONTEVA_CMSIS_F32_H", "float32_t", "f32", 5, "{b0, b1, b2, -a1, -a2}"};
constexpr CmsisShape kQ31{"SONTEVA_CMSIS_Q31_H", "q31_t", "q31", 5, "{b0, b1, b2, -a1, -a2}"};
constexpr CmsisShape kQ15{"SONTEVA_CMSIS_Q15_H", "q15_t", "q15", 6, "{b0, 0, b1, b2, -a1, -a2}"};

// `stages` are the target stages of `s`, `reduced` the ones TargetStages reduced.
std::vector<std::string> CommentLines(const DesignState& s, const DesignMarks& marks,
                                      const CmsisShape& shape, Quantisation q,
                                      const std::vector<ExportStage>& stages,
                                      const std::vector<int>& reduced) {
    std::vector<std::string> lines = DesignCommentLines(s, marks);
    lines.emplace_back();
    lines.emplace_back("CMSIS-DSP biquad stage (direct form I), feedback terms ADDED:");
    lines.emplace_back("  y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] + a1*y[n-1] + a2*y[n-2]");
    lines.emplace_back("This design's own stage subtracts them:");
    lines.emplace_back("  y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2]");
    lines.push_back("so each stage here holds " + std::string(shape.layout) +
                    ", the feedback coefficients negated.");
    if (q != Quantisation::Float32) {
        lines.push_back("Values are those coefficients times 2^-postShift in " +
                        std::string(QuantisationName(q)) + " (integer / 2^" +
                        std::to_string(FractionBits(q)) + ");");
        lines.emplace_back("the cascade shifts its accumulator left by postShift to undo it.");
    }
    for (std::string& line : RoundedTargetLines(stages, reduced, s.Fs, q))
        lines.push_back(std::move(line));
    return lines;
}

// The whole header around the rows; `rows` are the array's lines without indentation.
std::string CmsisText(const std::vector<std::string>& comment, const CmsisShape& shape,
                      std::size_t stageCount, const std::string& postShift,
                      const std::vector<std::string>& rows) {
    const std::string suffix(shape.suffix);
    const std::string array = "sonteva_coeffs_" + suffix;
    std::string out;
    AppendComment(out, "// ", comment);
    out += "#ifndef ";
    out += shape.guard;
    out += "\n#define ";
    out += shape.guard;
    out += "\n\n#include \"arm_math.h\"\n\n";
    out += "#define SONTEVA_NUM_STAGES " + std::to_string(stageCount) + "\n";
    if (!postShift.empty()) out += "#define SONTEVA_POST_SHIFT " + postShift + "\n";
    out += "\n// arm_biquad_cascade_df1_init_" + suffix + "(&instance, SONTEVA_NUM_STAGES, " +
           array + ", state" + (postShift.empty() ? "" : ", SONTEVA_POST_SHIFT") + ")\n";
    out += "// with ";
    out += shape.type;
    out += " state[4 * SONTEVA_NUM_STAGES]\n";
    if (postShift.empty()) {
        out += "// or arm_biquad_cascade_df2T_init_" + suffix + "(&instance, SONTEVA_NUM_STAGES, " +
               array + ", state)\n// with ";
        out += shape.type;
        out += " state[2 * SONTEVA_NUM_STAGES]\n";
    }
    out += "static const ";
    out += shape.type;
    out += " " + array + "[" + std::to_string(shape.perStage) + " * SONTEVA_NUM_STAGES] = {\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        out += "    " + rows[k] + ",  /* stage " + std::to_string(k + 1) + " */\n";
    }
    out += "};\n\n#endif /* ";
    out += shape.guard;
    out += " */\n";
    return out;
}

// An integer literal of the fixed-point type; the most negative value is written as an
// expression, since its magnitude alone does not fit the type in C.
std::string IntegerText(std::int64_t v, int fractionBits) {
    const std::int64_t most = (std::int64_t{1} << fractionBits) - 1;
    if (v < -most) return "(-" + std::to_string(most) + " - 1)";
    return std::to_string(v);
}

std::string FixedPointText(const DesignState& s, const DesignMarks& marks, Quantisation q) {
    const CmsisShape& shape = q == Quantisation::Q31 ? kQ31 : kQ15;
    const int bits = FractionBits(q);
    std::vector<int> reduced;
    const std::vector<ExportStage> stages = TargetStages(s, &reduced);
    const FixedPointStages fixed = QuantiseFixedPoint(stages, bits);
    std::vector<std::string> rows;
    for (const auto& st : fixed.stages) {
        std::vector<std::int64_t> values(st.begin(), st.end());
        if (q == Quantisation::Q15) values.insert(values.begin() + 1, 0);  // CMSIS's pad after b0
        std::string row;
        for (std::int64_t v : values) {
            if (!row.empty()) row += ", ";
            row += IntegerText(v, bits);
        }
        rows.push_back(row);
    }
    return CmsisText(CommentLines(s, marks, shape, q, stages, reduced), shape, fixed.stages.size(),
                     std::to_string(fixed.postShift), rows);
}

}  // namespace

std::string CmsisF32Text(const DesignState& s, const DesignMarks& marks) {
    std::vector<int> reduced;
    const std::vector<ExportStage> stages = TargetStages(s, &reduced);
    std::vector<std::string> rows;
    for (const ExportStage& st : stages) {
        std::string row;
        // 0 - a rather than -a: a zero feedback term reads 0.0f, not -0.0f.
        for (double v : {st.b0, st.b1, st.b2, 0 - st.a1, 0 - st.a2}) {
            if (!row.empty()) row += ", ";
            row += FloatText(ToFloat(v)) + "f";
        }
        rows.push_back(row);
    }
    return CmsisText(CommentLines(s, marks, kF32, Quantisation::Float32, stages, reduced), kF32,
                     rows.size(), "", rows);
}

std::string CmsisQ31Text(const DesignState& s, const DesignMarks& marks) {
    return FixedPointText(s, marks, Quantisation::Q31);
}

std::string CmsisQ15Text(const DesignState& s, const DesignMarks& marks) {
    return FixedPointText(s, marks, Quantisation::Q15);
}

}  // namespace sonteva
