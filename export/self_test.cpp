/*
 * Writes the C source of a self-test that travels inside an export. SelfTestBlock looks its format
 * up in a table of target functions, makes the input with SelfTestInput, runs it through the model
 * of the target and turns input and output into literals of the sample type. The same table row
 * names the types and calls of the generated C, which has two shapes: library calls with a
 * separate state buffer, or a kernel call on one filter object. A format without a row gets no
 * block.
 */
#include "export/self_test.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "export/export_common.h"
#include "export/target_check.h"
#include "target/target_measures.h"
#include "target/target_model.h"

namespace sonteva {

namespace {

// What the test calls for each format: of the library (CMSIS-DSP,
// Include/dsp/filtering_functions.h), or of the error-feedback kernel in the same text, whose
// filter holds its own state.
struct LibraryCalls {
    ExportFormat format;
    std::string_view sampleType;
    int sampleBits;  // 0 for float
    std::string_view instanceType;
    std::string_view init;
    std::string_view run;
    std::string_view stateType;  // empty for a kernel
    // Sizes the generated state buffer: with 4, a cascade of 3 stages gets 12 words. Unused for a
    // kernel.
    int statePerStage;
};

// Found by format, so the rows may stand in any order. Sample and state types can differ: the
// 32x64 function takes q31_t samples but keeps q63_t state.
constexpr std::array<LibraryCalls, 7> kCalls = {{
    {ExportFormat::CmsisF32, "float32_t", 0, "arm_biquad_casd_df1_inst_f32", "arm_biquad_cascade_df1_init_f32",
     "arm_biquad_cascade_df1_f32", "float32_t", 4},
    {ExportFormat::CmsisF32Df2T, "float32_t", 0, "arm_biquad_cascade_df2T_instance_f32",
     "arm_biquad_cascade_df2T_init_f32", "arm_biquad_cascade_df2T_f32", "float32_t", 2},
    {ExportFormat::CmsisQ31, "q31_t", 31, "arm_biquad_casd_df1_inst_q31", "arm_biquad_cascade_df1_init_q31",
     "arm_biquad_cascade_df1_q31", "q31_t", 4},
    {ExportFormat::CmsisQ31x64, "q31_t", 31, "arm_biquad_cas_df1_32x64_ins_q31", "arm_biquad_cas_df1_32x64_init_q31",
     "arm_biquad_cas_df1_32x64_q31", "q63_t", 4},
    {ExportFormat::CmsisQ15, "q15_t", 15, "arm_biquad_casd_df1_inst_q15", "arm_biquad_cascade_df1_init_q15",
     "arm_biquad_cascade_df1_q15", "q15_t", 4},
    {ExportFormat::CQ15ErrorFeedback, "int16_t", 15, "sonteva_q15_ef", "sonteva_q15_ef_init", "sonteva_q15_ef_process",
     "", 0},
    {ExportFormat::CQ31ErrorFeedback, "int32_t", 31, "sonteva_q31_ef", "sonteva_q31_ef_init", "sonteva_q31_ef_process",
     "", 0},
}};

// Points into the static table, so the result stays valid; null, as for CFloat, means no
// self-test.
const LibraryCalls* CallsOf(ExportFormat format) {
    for (const LibraryCalls& c : kCalls)
        if (c.format == format) return &c;
    return nullptr;
}

// An array of `values`.
std::string Array(std::string_view type, const std::string& name, const std::string& size,
                  const std::vector<std::string>& values) {
    // `size` goes in as text, the name of the sample-count macro, so arrays and loop follow one
    // #define that has to come before them.
    return "static const " + std::string(type) + " " + name + "[" + size + "] = {\n" + InitialiserLines(values) + "};\n";
}

}  // namespace

bool HasSelfTest(ExportFormat format) { return CallsOf(format) != nullptr; }

// Noise takes the larger half of an odd count: 5 samples are 3 of noise, then 2 of 0.5 filled in
// by the resize. `samples` must not be negative, since the cast to size_t would make it huge.
std::vector<double> SelfTestInput(int samples) {
    const int noise = (samples + 1) / 2;
    std::vector<double> input = target::UniformNoise(noise, target::kNoiseSeed);
    input.resize(static_cast<std::size_t>(samples), 0.5);
    return input;
}

std::string SelfTestBlock(ExportFormat format, const DesignState& s, const ExportOptions& options,
                          const SelfTestNames& names) {
    const LibraryCalls* calls = CallsOf(format);
    const int n = options.selfTestSamples;
    if (!calls || n <= 0) return {};
    const std::vector<double> input = SelfTestInput(n);
    target::TargetSamples run;
    // Headroom and contraction must be those of the exported array, else the expected output would
    // belong to other coefficients or another rounding.
    target::RunTargetInto(FormatCascade(format, HeadroomStages(s, options.headroom), options.contract),
                          input.data(), input.size(), run);
    const bool isFloat = calls->sampleBits == 0;
    const bool kernel = calls->stateType.empty();
    const int bits = calls->sampleBits;
    std::vector<std::string> in, expected;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Whole steps of 2^-15: exact in every sample type.
        const auto steps = static_cast<std::int64_t>(input[i] * 32768);
        if (isFloat) {
            in.push_back(FloatText(static_cast<float>(input[i])) + "f");
            expected.push_back(FloatText(run.floats[i]) + "f");
        } else {
            // Steps of 2^-15 move up to the type's fraction bits: 0.5 is 16384 steps, unchanged
            // for 15 bits and shifted by 16 to 1073741824 for 31. Float has `bits` 0, which would
            // make the shift count negative, so it takes the other branch.
            in.push_back(FixedPointLiteral(steps << (bits - 15), bits));
            expected.push_back(FixedPointLiteral(run.fixed[i], bits));
        }
    }

    const std::string size = names.prefix + "_SELF_TEST_SAMPLES";
    // Only referred to here, like the coefficient array and the post-shift macro: the block has to
    // follow the text that defines them.
    const std::string stages = names.prefix + "_NUM_STAGES";
    const std::string inputName = "sonteva_self_test_input_" + names.name;
    const std::string expectedName = "sonteva_self_test_expected_" + names.name;
    const std::string noise = std::to_string((n + 1) / 2);
    std::string out = "\n#ifdef SONTEVA_SELF_TEST\n";
    out += "/* Self-test (--self-test " + std::to_string(n) + "): " + noise + " samples of noise of peak 0.5, then " +
           std::to_string(n - (n + 1) / 2) + " of a step of 0.5,\n";
    if (kernel) {
        out += "   and the output of " + std::string(calls->run) + " for them as this tool models it, bit for bit.\n"
               "   sonteva_self_test() runs the inputs through it from rest and returns how many outputs\n"
               "   differ: 0 when this code and its build run the cascade as modelled. */\n";
    } else {
        out += "   each a whole multiple of 2^-15, and the output of " + std::string(calls->run) + "\n";
        out += "   for them as this tool models it, bit for bit";
        // A fused multiply-add rounds once where a separate product and sum round twice, so the
        // expected float output holds for one build setting only.
        if (isFloat)
            out += std::string(",\n   for a build with --fp-contract ") +
                   (options.contract == FpContract::On ? "on" : "off") + " as the header says";
        out += ".\n"
               "   sonteva_self_test() runs the inputs through the library from rest and returns how many\n"
               "   outputs differ: 0 when the array, the library and its build run this cascade as\n"
               "   modelled. */\n";
    }
    out += "#define " + size + " " + std::to_string(n) + "\n";
    out += Array(calls->sampleType, inputName, size, in);
    out += Array(calls->sampleType, expectedName, size, expected);
    out += "static int sonteva_self_test(void)\n{\n";
    if (kernel) {
        out += "    static " + std::string(calls->instanceType) + " filter;\n";
        out += "    static " + std::string(calls->sampleType) + " output[" + size + "];\n";
        out += "    uint32_t i;\n    int differing = 0;\n";
        out += "    " + std::string(calls->init) + "(&filter);\n";
        out += "    " + std::string(calls->run) + "(&filter, " + inputName + ", output, " + size + ");\n";
    } else {
        // Static because the instance works on this buffer through a pointer and it can be large
        // for a stack. The init call clears it, so a repeated self-test starts from rest too.
        out += "    static " + std::string(calls->stateType) + " state[" + std::to_string(calls->statePerStage) +
               " * " + stages + "];\n";
        out += "    static " + std::string(calls->sampleType) + " output[" + size + "];\n";
        out += "    " + std::string(calls->instanceType) + " instance;\n";
        out += "    uint32_t i;\n    int differing = 0;\n";
        // The fixed-point init functions take the post-shift as a last argument, the float ones do
        // not.
        out += "    " + std::string(calls->init) + "(&instance, " + stages + ", " + names.array + ", state" +
               (isFloat ? "" : ", " + names.prefix + "_POST_SHIFT") + ");\n";
        out += "    " + std::string(calls->run) + "(&instance, " + inputName + ", output, " + size + ");\n";
    }
    out += "    for (i = 0; i < " + size + "; ++i)\n";
    out += "        if (output[i] != " + expectedName + "[i]) ++differing;\n";
    out += "    return differing;\n}\n#endif /* SONTEVA_SELF_TEST */\n";
    return out;
}

}  // namespace sonteva
