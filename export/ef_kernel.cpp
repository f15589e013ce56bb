/*
 * Writes a C99 kernel as one string: comment header, macros, state struct, coefficient table, init
 * and process functions, then the self-test block. Both sample widths run through the same code,
 * and the choice between them sets the names, the sample type, the clip limits and the state sizes
 * quoted in the header. The stages are scaled for headroom first and then turned into one
 * fixed-point cascade, whose postShift sets the emitted shift and whose stage count sizes the
 * arrays. In the emitted code, init has to run before the first process call, and process then
 * carries the state from call to call.
 */
#include "export/ef_kernel.h"

#include <cstdint>

#include "export/self_test.h"
#include "export/target_check.h"

namespace sonteva {

// Both kernels use this one cascade: the sample width changes the state, while the coefficients
// are 32-bit Q1.31 in either.
target::CmsisFixedCascade ErrorFeedbackCoefficients(const std::vector<ExportStage>& stages) {
    return FormatCascade(ExportFormat::CQ15ErrorFeedback, stages).fixed;
}

std::string ErrorFeedbackKernelText(int sampleBits, const DesignState& s, const DesignMarks& marks,
                                    const ExportOptions& options) {
    // Any value other than 15 selects the Q1.31 kernel.
    const bool q15 = sampleBits == 15;
    const std::string name = q15 ? "q15" : "q31";
    const std::string type = q15 ? "int16_t" : "int32_t";
    const std::string prefix = q15 ? "SONTEVA_Q15_EF" : "SONTEVA_Q31_EF";
    const std::string f = "sonteva_" + name + "_ef";
    const target::CmsisFixedCascade c = ErrorFeedbackCoefficients(HeadroomStages(s, options.headroom));
    // The table holds each coefficient times 2^(31 - postShift), so the sum has to come down by
    // the same power. With postShift 1, a coefficient of 1.5 is stored as 0.75 * 2^31, and the
    // shift of 30 gives 1.5 * x back.
    const int shift = 31 - c.postShift;

    std::vector<std::string> comment = DesignCommentLines(s, marks);
    comment.emplace_back();
    comment.push_back("Direct form I with error feedback, " + std::string(q15 ? "Q1.15" : "Q1.31") +
                      " samples, Q1.31 coefficients:");
    comment.emplace_back("  acc  = b0*x[n] + b1*x[n-1] + b2*x[n-2] + a1*y[n-1] + a2*y[n-2]  (64 bits)");
    comment.emplace_back("       + 2*e[n-1] - e[n-2]");
    comment.push_back("  y[n] = acc >> " + std::to_string(shift) + " (saturated), e[n] = the " + std::to_string(shift) +
                      " bits it drops (0 when it saturates)");
    comment.emplace_back("Feedback terms ADDED: each stage holds {b0, b1, b2, -a1, -a2} of this design's own");
    comment.push_back("equation, times 2^-" + std::to_string(c.postShift) + " in Q1.31 (integer / 2^31).");
    comment.emplace_back("The truncation error reaches the output through (1 - z^-1)^2 / A(z) instead of");
    comment.emplace_back("1 / A(z): low corner frequencies keep their precision.");
    comment.push_back("Include this file in the one C file that runs the filter; per stage and sample: 5");
    comment.push_back("multiply-accumulates " + std::string(q15 ? "32x16" : "32x32") +
                      " into 64 bits, 2 additions and a shift for the feedback,");
    comment.emplace_back("a mask, a shift and a saturation; state " +
                         std::to_string(q15 ? 12 : 16) + " bytes per stage and " +
                         std::to_string(q15 ? 4 : 8) + " for the input.");
    comment.insert(comment.end(), options.arrangementLines.begin(), options.arrangementLines.end());
    for (std::string& line : RoundedFormatLines(q15 ? ExportFormat::CQ15ErrorFeedback : ExportFormat::CQ31ErrorFeedback,
                                                s, options.headroom, options.contract,
                                                options.arrangementLines.empty() ? OptimizeFix::Named
                                                                                 : OptimizeFix::NotNamed))
        comment.push_back(std::move(line));
    std::string out;
    AppendComment(out, "// ", comment);
    out += "#ifndef " + prefix + "_H\n#define " + prefix + "_H\n\n#include <stdint.h>\n\n";
    out += "#define " + prefix + "_STAGES " + std::to_string(c.stages.size()) + "\n";
    out += "#define " + prefix + "_POST_SHIFT " + std::to_string(c.postShift) + "\n";
    out += "#define " + prefix + "_SHIFT (31 - " + prefix + "_POST_SHIFT)\n\n";
    out += "typedef struct {\n";
    out += "    " + type + " x[2];                     /* the input's last two samples */\n";
    out += "    " + type + " y[" + prefix + "_STAGES][2];  /* each stage's last two outputs */\n";
    out += "    uint32_t e[" + prefix + "_STAGES][2]; /* and the last two remainders */\n";
    out += "} " + f + ";\n\n";
    std::vector<std::string> values;
    // This order has to match c[0] to c[4] in the emitted loop. a1 and a2 come from the cascade
    // already negated, which is why the loop adds all five products.
    for (const target::CmsisFixedStage& st : c.stages)
        for (std::int32_t v : {st.b0, st.b1, st.b2, st.a1, st.a2}) values.push_back(FixedPointLiteral(v, 31));
    out += "static const int32_t " + f + "_coeffs[5 * " + prefix + "_STAGES] = {\n";
    for (std::size_t k = 0; k < c.stages.size(); ++k) {
        out += "    ";
        for (std::size_t i = 0; i < 5; ++i) out += values[5 * k + i] + (i < 4 ? ", " : ",");
        out += "  /* stage " + std::to_string(k + 1) + " */\n";
    }
    out += "};\n\n";
    out += "static inline void " + f + "_init(" + f + " *f)\n{\n";
    out += "    int k;\n    f->x[0] = f->x[1] = 0;\n";
    out += "    for (k = 0; k < " + prefix + "_STAGES; ++k) {\n";
    out += "        f->y[k][0] = f->y[k][1] = 0;\n        f->e[k][0] = f->e[k][1] = 0;\n    }\n}\n\n";
    out += "static inline void " + f + "_process(" + f + " *f, const " + type + " *in, " + type + " *out, uint32_t n)\n{\n";
    // With postShift 0 the shift is 31 and a remainder is at most 2^31 - 1, so it fits the
    // uint32_t state.
    out += "    const uint64_t mask = ((uint64_t)1 << " + prefix + "_SHIFT) - 1;\n";
    out += "    uint32_t i;\n    int k;\n";
    out += "    for (i = 0; i < n; ++i) {\n";
    // x1 and x2 are taken before the input history moves on. in[i] is read for the last time
    // before out[i] is written, so a caller may pass one buffer as both.
    out += "        int64_t x0 = in[i], x1 = f->x[0], x2 = f->x[1];\n";
    out += "        f->x[1] = f->x[0];\n        f->x[0] = in[i];\n";
    out += "        for (k = 0; k < " + prefix + "_STAGES; ++k) {\n";
    out += "            const int32_t *c = &" + f + "_coeffs[5 * k];\n";
    out += "            /* Summed modulo 2^64: a partial sum may pass 2^63 where the whole one fits. */\n";
    out += "            int64_t acc = (int64_t)((uint64_t)(c[0] * x0) + (uint64_t)(c[1] * x1) + (uint64_t)(c[2] * x2) +\n";
    out += "                                    (uint64_t)(c[3] * (int64_t)f->y[k][0]) +\n";
    out += "                                    (uint64_t)(c[4] * (int64_t)f->y[k][1]) +\n";
    // The remainders are in units of the accumulator's lowest bit, so they go back in without any
    // scaling.
    out += "                                    (uint64_t)(2 * (int64_t)f->e[k][0] - (int64_t)f->e[k][1]));\n";
    out += "            /* The low bits of the two's complement sum, then the rest: an exact multiple, so the\n"
           "               shift (arithmetic on every compiler for Arm and x86) drops nothing. */\n";
    // The masked remainder is never negative, so y is rounded towards minus infinity. With a shift
    // of 30, acc = -1 gives e = 2^30 - 1 and y = -1, and y * 2^30 + e is acc again.
    out += "            uint32_t e = (uint32_t)((uint64_t)acc & mask);\n";
    out += "            int64_t y = (acc - (int64_t)e) >> " + prefix + "_SHIFT;\n";
    const std::string most = q15 ? "32767" : "2147483647";
    const std::string least = q15 ? "(-32767 - 1)" : "(-2147483647 - 1)";
    // A clipped output clears its remainder, so that the feedback carries truncation error and not
    // the amount cut off by the limit.
    out += "            if (y > " + most + ") {\n                y = " + most + ";\n                e = 0;\n";
    out += "            } else if (y < " + least + ") {\n                y = " + least + ";\n                e = 0;\n            }\n";
    // The previous outputs of stage k are the delayed inputs of stage k + 1, so they are picked up
    // before the history shifts. This is why the struct keeps x for the cascade's input alone.
    out += "            x2 = f->y[k][1];\n            x1 = f->y[k][0];\n";
    out += "            f->y[k][1] = f->y[k][0];\n            f->y[k][0] = (" + type + ")y;\n";
    out += "            f->e[k][1] = f->e[k][0];\n            f->e[k][0] = e;\n";
    out += "            x0 = y;\n        }\n        out[i] = (" + type + ")x0;\n    }\n}\n";
    out += SelfTestBlock(q15 ? ExportFormat::CQ15ErrorFeedback : ExportFormat::CQ31ErrorFeedback, s, options,
                         {"", name + "_ef", prefix});
    out += "\n#endif /* " + prefix + "_H */\n";
    return out;
}

}  // namespace sonteva
