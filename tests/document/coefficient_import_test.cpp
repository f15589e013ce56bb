// Imports: every export of this program reads back to the stages it was written from, and each
// foreign format reads from a text written the way its tool prints it, in this design's
// convention (feedback subtracted, a0 = 1, gain in the numerators).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/design.h"
#include "document/coefficient_import.h"
#include "document/design_document.h"
#include "export/ef_kernel.h"
#include "export/export.h"
#include "export/export_common.h"
#include "export/export_test_support.h"
#include "export/quantisation.h"

namespace sonteva {
namespace {

using Stage = std::array<double, 6>;

using testing::Request;

std::vector<Stage> AsRows(const std::vector<ExportStage>& stages) {
    std::vector<Stage> rows;
    for (const ExportStage& st : stages) rows.push_back({st.b0, st.b1, st.b2, st.a0, st.a1, st.a2});
    return rows;
}

// The stages a format's text holds, as the target runs them.
std::vector<Stage> WrittenStages(ExportFormat f, const DesignState& s) {
    switch (f) {
        case ExportFormat::CFloat:
        case ExportFormat::CmsisF32:
        case ExportFormat::CmsisF32Df2T:
            return AsRows(QuantisedStages(TargetStages(s), Quantisation::Float32));
        case ExportFormat::CmsisQ31:
        case ExportFormat::CmsisQ31x64:
            return AsRows(QuantisedStages(TargetStages(s), Quantisation::Q31));
        case ExportFormat::CmsisQ15: return AsRows(QuantisedStages(TargetStages(s), Quantisation::Q15));
        case ExportFormat::CQ15ErrorFeedback:
        case ExportFormat::CQ31ErrorFeedback: {
            // Q1.31 multiples, feedback added, times 2^postShift.
            const target::CmsisFixedCascade c = ErrorFeedbackCoefficients(TargetStages(s));
            const double unit = std::ldexp(1.0, c.postShift - 31);
            std::vector<Stage> rows;
            for (const target::CmsisFixedStage& st : c.stages)
                rows.push_back({st.b0 * unit, st.b1 * unit, st.b2 * unit, 1, -st.a1 * unit, -st.a2 * unit});
            return rows;
        }
        default: return AsRows(ExportedStages(s));
    }
}

struct OwnCase {
    const char* label;
    DesignRequest request;
};

class OwnExportImport : public ::testing::TestWithParam<OwnCase> {};

TEST_P(OwnExportImport, ReadsBackTheStagesOfEveryFormat) {
    DesignState s = DesignFilter(GetParam().request);
    s.b(1, 1) *= 1.25;  // a hand edit, so the text is not a design the reader could redo
    const DesignMarks marks{GetParam().request.lowPass, false, true};
    for (const ExportFormatInfo& info : kExportFormats) {
        SCOPED_TRACE(info.name);
        const std::string text = ExportText(info.format, s, marks);
        const ReadResult<ImportedCoefficients> read = ImportCoefficients(text);
        ASSERT_TRUE(read) << read.error;
        const ReadResult<DesignDocument> design = ImportedDesign(*read.value);
        ASSERT_TRUE(design) << design.error;
        const DesignState& got = design.value->state;
        EXPECT_EQ(got.Order, s.Order);
        EXPECT_EQ(got.Fs, s.Fs);
        EXPECT_EQ(got.Fc, s.Fc);
        EXPECT_EQ(got.Filter, s.Filter);
        EXPECT_EQ(design.value->marks.lowPass, marks.lowPass);
        EXPECT_TRUE(design.value->marks.digitalModified);
        if (info.format == ExportFormat::Json) {
            EXPECT_TRUE(got.b == s.b && got.a == s.a && got.c == s.c && got.d == s.d);
            continue;
        }
        const std::vector<Stage> want = WrittenStages(info.format, s);
        ASSERT_EQ(read.value->stages.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k)
            for (std::size_t i = 0; i < 6; ++i)
                EXPECT_EQ(read.value->stages[k][i], want[k][i]) << "stage " << k + 1 << " value " << i;
        for (int k = 1; k <= static_cast<int>(want.size()); ++k)
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(got.b(k, p), want[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)]);
                EXPECT_EQ(got.a(k, p), want[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p) + 3]);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, OwnExportImport,
    ::testing::Values(OwnCase{"StartUp", DesignRequest{}},
                      OwnCase{"Chebycheff10", Request(kPresetChebyshev, 10, true, 3500, 48000, 0.1)},
                      OwnCase{"BesselHP5", Request(kPresetBessel, 5, false, 1000, 44100)},
                      OwnCase{"Butterworth1", Request(kPresetButterworth, 1, true, 200, 8000)},
                      OwnCase{"ButterworthLowFc", Request(kPresetButterworth, 4, true, 48, 48000)}),
    [](const auto& info) { return std::string(info.param.label); });

// A row of the readers' table: a file's bytes and what they read as, the stages (in this
// design's convention) or a part of the one-line message.
struct ReaderCase {
    const char* label;
    std::string text;
    std::vector<Stage> stages;  // empty: refused
    std::string message;        // for a refusal
    ImportOptions options{};
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c) { return os << c.label; }

// Two sections written the ways the tools print them. Stage 1: b = 0.1 0.2 0.1, a = 1 -1.2 0.5;
// stage 2: b = 1 -2 1, a = 1 -1.5 0.75 (feedback subtracted).
const Stage kS1{0.1, 0.2, 0.1, 1, -1.2, 0.5};
const Stage kS2{1, -2, 1, 1, -1.5, 0.75};

// A stage as a float array holds it.
Stage Floats(Stage st) {
    for (double& v : st) v = static_cast<float>(v);
    return st;
}

ReaderCase Reads(const char* label, std::string text, std::vector<Stage> stages,
                 ImportOptions options = {}) {
    return {label, std::move(text), std::move(stages), {}, options};
}
ReaderCase Refuses(const char* label, std::string text, std::string message,
                   ImportOptions options = {}) {
    return {label, std::move(text), {}, std::move(message), options};
}

std::string SixStages() {
    std::string text = "[";
    for (int k = 0; k < 6; ++k) text += "[1, 0, 0, 1, 0, 0],";
    return text + "]";
}

const std::string kNumpyPrint =
    "[[ 1.0000000e-01  2.0000000e-01  1.0000000e-01  1.0000000e+00\n"
    "  -1.2000000e+00  5.0000000e-01]\n"
    " [ 1.0000000e+00 -2.0000000e+00  1.0000000e+00  1.0000000e+00\n"
    "  -1.5000000e+00  7.5000000e-01]]\n";
const std::string kMatlabDisplay =
    "SOS =\n\n"
    "   1.000000000000000   2.000000000000000   1.000000000000000   1.000000000000000  -1.200000000000000   0.500000000000000\n"
    "   1.000000000000000  -2.000000000000000   1.000000000000000   1.000000000000000  -1.500000000000000   0.750000000000000\n\n"
    "G =\n\n"
    "   0.100000000000000\n"
    "   0.500000000000000\n"
    "   2.000000000000000\n\n";
const std::string kOwnCsv =
    "# Sonteva Multistage digital IIR filter\n"
    "# 2 second-order stages in cascade, stage 1 first\n"
    "stage,b0,b1,b2,a0,a1,a2\n"
    "1,0.1,0.2,0.1,1.0,-1.2,0.5\n"
    "2,1.0,-2.0,1.0,1.0,-1.5,0.75\n";
const std::string kQ31Stage2 = "1073741824, -2147483648, 1073741824, 1610612736, -805306368";

std::vector<ReaderCase> ReaderTable() {
    const std::string nul("[[0.1, 0.2, 0.1, 1, -1.2, 0.5]]\n\0[[1", 36);
    std::string tooLarge = "[[0.1, 0.2, 0.1, 1, -1.2, 0.5]]";
    tooLarge.append(kMaxDocumentBytes, ' ');
    return {
        // -- texts of the tools, read whole ------------------------------------------------
        // print(sos) in NumPy: rows wrapped at 75 columns, no commas.
        Reads("NumpyPrint", kNumpyPrint, {kS1, kS2}),
        // repr(sos) in NumPy, the text the interpreter echoes.
        Reads("NumpyRepr",
              "array([[ 0.1 ,  0.2 ,  0.1 ,  1.  , -1.2 ,  0.5 ],\n"
              "       [ 1.  , -2.  ,  1.  ,  1.  , -1.5 ,  0.75]])",
              {kS1, kS2}),
        // A float32 array's repr: its values are floats.
        Reads("NumpyReprFloat32",
              "array([[ 0.1,  0.2,  0.1,  1. , -1.2,  0.5]], dtype=float32)", {Floats(kS1)}),
        // np.savetxt('sos.txt', sos): blank delimiter, '%.18e'.
        Reads("SavetxtDefault",
              "1.000000000000000056e-01 2.000000000000000111e-01 1.000000000000000056e-01 "
              "1.000000000000000000e+00 -1.199999999999999956e+00 5.000000000000000000e-01\n"
              "1.000000000000000000e+00 -2.000000000000000000e+00 1.000000000000000000e+00 "
              "1.000000000000000000e+00 -1.500000000000000000e+00 7.500000000000000000e-01\n",
              {kS1, kS2}),
        // np.savetxt('sos.csv', sos, delimiter=',', header='b0,b1,b2,a0,a1,a2').
        Reads("SavetxtCsvHeader",
              "# b0,b1,b2,a0,a1,a2\n"
              "1.000000000000000056e-01,2.000000000000000111e-01,1.000000000000000056e-01,"
              "1.000000000000000000e+00,-1.199999999999999956e+00,5.000000000000000000e-01\n"
              "1.000000000000000000e+00,-2.000000000000000000e+00,1.000000000000000000e+00,"
              "1.000000000000000000e+00,-1.500000000000000000e+00,7.500000000000000000e-01\n",
              {kS1, kS2}),
        // A spreadsheet's "CSV UTF-8": a byte order mark and a header of column names.
        Reads("SpreadsheetCsvWithByteOrderMark",
              "\xEF\xBB\xBF" "b0,b1,b2,a0,a1,a2\r\n0.1,0.2,0.1,1,-1.2,0.5\r\n", {kS1}),
        Reads("OwnCsv", kOwnCsv, {kS1, kS2}),
        // A CMSIS-DSP float table of a project: {b0, b1, b2, a1, a2} with the feedback added.
        Reads("CmsisF32",
              "#define NUM_STAGES 2\n"
              "static float32_t iirState[4 * NUM_STAGES];\n"
              "const float32_t iirCoeffs[5 * NUM_STAGES] = {\n"
              "    0.1f, 0.2f, 0.1f, 1.2f, -0.5f,   // section 1\n"
              "    1.0f, -2.0f, 1.0f, 1.5f, -0.75f  /* section 2 */\n"
              "};\n"
              "arm_biquad_cascade_df1_init_f32(&S, NUM_STAGES, iirCoeffs, iirState);\n",
              {Floats(kS1), Floats(kS2)}),
        // q31 with postShift 1 as the init call's last argument: value * 2^-1 * 2^31.
        Reads("CmsisQ31PostShiftInCall",
              "q31_t coeffs[10] = {107374182, 214748365, 107374182, 1288490189, -536870912,\n"
              "                    1073741824, -2147483648, 1073741824, 1610612736, -805306368};\n"
              "arm_biquad_cascade_df1_init_q31(&S, 2, coeffs, state, 1);\n",
              {{107374182.0 / 1073741824, 214748365.0 / 1073741824, 107374182.0 / 1073741824, 1,
                -1288490189.0 / 1073741824, 0.5},
               kS2}),
        // q15 with the pad after b0 and postShift as a define; given again as the same option.
        Reads("CmsisQ15PostShiftDefine",
              "#define POST_SHIFT 1\n"
              "const q15_t coeffs[6 * 2] = {1638, 0, 3277, 1638, 19661, -8192,\n"
              "                             16384, 0, -32768, 16384, 24576, -12288};\n",
              {{1638.0 / 16384, 3277.0 / 16384, 1638.0 / 16384, 1, -19661.0 / 16384, 0.5}, kS2},
              ImportOptions{1}),
        // q31 without a postShift in the text: given on the command line.
        Reads("CmsisQ31PostShiftGiven", "q31_t coeffs[5] = {" + kQ31Stage2 + "};\n", {kS2},
              ImportOptions{1}),
        // Hexadecimal, as C writes integers too; the upper half of 32 bits is negative in q31_t.
        Reads("CmsisQ31Hexadecimal",
              "q31_t coeffs[10] = {0x08000000, 0x10000000, 0x08000000, 0x40000000, 0xE0000000,\n"
              "                    " + kQ31Stage2 + "};\npostShift = 1;\n",
              {{0.125, 0.25, 0.125, 1, -1, 0.5}, kS2}),
        // C's octal: a leading 0.
        Reads("CmsisQ31Octal", "q31_t c[5] = {010000000000, 0, 0, 0, 0};\n",
              {{0.5, 0, 0, 1, -0.0, -0.0}}, ImportOptions{0}),
        // Our own headers by the names of every release: the old SONTEVA_POST_SHIFT and
        // sonteva_sos, the new ones of each format.
        Reads("OwnQ31OldNames",
              "#define SONTEVA_NUM_STAGES 1\n#define SONTEVA_POST_SHIFT 1\n"
              "static const q31_t sonteva_coeffs[5 * SONTEVA_NUM_STAGES] = {\n    " + kQ31Stage2 +
                  ",  /* stage 1 */\n};\n",
              {kS2}),
        Reads("OwnQ31x64NewNames",
              "#ifndef SONTEVA_CMSIS_Q31X64_H\n#define SONTEVA_CMSIS_Q31X64_H\n"
              "#define SONTEVA_Q31X64_NUM_STAGES 1\n#define SONTEVA_Q31X64_POST_SHIFT 1\n"
              "// arm_biquad_cas_df1_32x64_init_q31(&instance, SONTEVA_Q31X64_NUM_STAGES, "
              "sonteva_coeffs_q31x64, state, SONTEVA_Q31X64_POST_SHIFT)\n"
              "static const q31_t sonteva_coeffs_q31x64[5 * SONTEVA_Q31X64_NUM_STAGES] = {\n    " +
                  kQ31Stage2 + ",  /* stage 1 */\n};\n\n#endif /* SONTEVA_CMSIS_Q31X64_H */\n",
              {kS2}),
        Reads("OwnCDoubleOldName",
              "#define SONTEVA_NUM_STAGES 1\n"
              "static const double sonteva_sos[SONTEVA_NUM_STAGES][6] = {\n"
              "    {0.1, 0.2, 0.1, 1.0, -1.2, 0.5},\n};\n",
              {kS1}),
        Reads("OwnCDoubleNewName",
              "#define SONTEVA_DOUBLE_STAGES 1\n"
              "static const double sonteva_sos_double[SONTEVA_DOUBLE_STAGES][6] = {\n"
              "    {0.1, 0.2, 0.1, 1.0, -1.2, 0.5},\n};\n",
              {kS1}),
        // MATLAB command window, format long, with the scale values of filterDesigner (L+1).
        Reads("MatlabDisplayWithG", kMatlabDisplay, {kS1, kS2}),
        // The same display in an 80-column window: column blocks, and format short's common factor.
        Reads("MatlabDisplayColumnsAndFactor",
              "SOS =\n\n"
              "  Columns 1 through 4\n\n"
              "   0.100000000000000   0.200000000000000   0.100000000000000   1.000000000000000\n"
              "   1.000000000000000  -2.000000000000000   1.000000000000000   1.000000000000000\n\n"
              "  Columns 5 through 6\n\n"
              "  -1.200000000000000   0.500000000000000\n"
              "  -1.500000000000000   0.750000000000000\n\n"
              "G =\n\n"
              "   1.0e-03 *\n\n"
              "   1000\n"
              "   1000\n",
              {kS1, kS2}),
        // A scalar on the line of its name, as newer releases show it.
        Reads("MatlabDisplayScalarG",
              "SOS =\n\n   1   2   1   1  -1.2   0.5\n\nG = 0.1000\n", {kS1}),
        // mat2str(SOS) and mat2str(G) pasted as assignments; L values of G.
        Reads("Mat2str", "SOS = [1 2 1 1 -1.2 0.5;1 -2 1 1 -1.5 0.75];\nG = [0.1;1];\n", {kS1, kS2}),
        // One row and a scalar G: mat2str writes them without semicolons inside brackets.
        Reads("Mat2strOneRow", "SOS = [1 2 1 1 -1.2 0.5];\nG = 0.1;\n", {kS1}),
        // A biquad list of an audio DSP tool: a1 and a2 are the terms it adds to the output.
        Reads("BiquadBlocks",
              "biquad1,\nb0=0.1,\nb1=0.2,\nb2=0.1,\na1=1.2,\na2=-0.5,\n"
              "biquad2,\nb0=1,\nb1=-2,\nb2=1,\na1=1.5,\na2=-0.75\n",
              {kS1, kS2}),
        Reads("BiquadBlocksOneLine", "biquad1, b0=0.1, b1=0.2, b2=0.1, a1=1.2, a2=-0.5\n", {kS1}),
        // a0 other than 1 in a scipy row: divided through.
        Reads("ScipyRowWithA0", "[[0.2, 0.4, 0.2, 2.0, -2.4, 1.0]]", {kS1}),
        // A last line complete but for its line feed.
        Reads("CsvWithoutFinalLineFeed", kOwnCsv.substr(0, kOwnCsv.size() - 1), {kS1, kS2}),
        Reads("MatlabWithoutFinalLineFeed", "SOS =\n\n 1 2 1 1 -1.2 0.5\n\nG =\n\n 0.1", {kS1}),
        Reads("ScipyWithByteOrderMark", "\xEF\xBB\xBF" "[[0.1, 0.2, 0.1, 1, -1.2, 0.5]]\n", {kS1}),

        // -- numbers as the types hold them --------------------------------------------------
        // Below the smallest subnormal: 0 with its sign; a subnormal as it is; "-0" keeps its
        // sign, and the CMSIS feedback of +0 is -0 here.
        Reads("Underflow", "[[1e-400, -1e-400, 4.9406564584124654e-324, 1, -0, 0]]",
              {{0.0, -0.0, 4.9406564584124654e-324, 1, -0.0, 0}}),
        Reads("CmsisZeroFeedback", "float32_t c[5] = {1, 0, -0, 0, -0};", {{1, 0, -0.0, 1, -0.0, 0}}),
        Refuses("Float32BeyondRange", "float32_t c[5] = {1e39f, 0.2f, 0.1f, 1.2f, -0.5f};",
                "line 1: '1e39f' is not a finite number: it is beyond the range of float"),
        Refuses("CFloatBeyondRange", "float sos[1][6] = {{0.1, 0.2, 3.5e38, 1, -1.2, 0.5}};",
                "line 1: '3.5e38' is not a finite number: it is beyond the range of float"),
        Refuses("Overflow", "[[1e999, 0, 0, 1, 0, 0]]", "not a finite number"),
        Refuses("NanNamed", "[[ 0.1  nan  0.1  1.  -1.2  0.5]]",
                "line 1: 'nan' is NaN, which no coefficient may be"),
        Refuses("InfinityNamed", "b0,b1,b2,a0,a1,a2\n0.1,0.2,0.1,1,-Inf,0.5\n",
                "line 2: 'Inf' is infinite, which no coefficient may be"),
        Refuses("Q31Fraction", "q31_t c[5] = {1.5, 0, 2, 3, 4};", "not an integer", ImportOptions{0}),
        Refuses("Q31BeyondRange", "q31_t c[5] = {2147483648, 0, 2, 3, 4};",
                "line 1: '2147483648' is beyond the range of q31_t", ImportOptions{0}),

        // -- texts cut short, where their syntax shows it ------------------------------------
        Refuses("ScipyCutInARow",
                "import numpy as np\nsos = np.array([\n    [0.1, 0.2, 0.1, 1.0, -1.2, 0.5],\n"
                "    [1.0, -2.0",
                "line 4: the '[' opened here is not closed (cut short?)"),
        Refuses("ScipyCutAfterTheArray",
                "sos = np.array([\n    [0.1, 0.2, 0.1, 1.0, -1.2, 0.5],\n]",
                "line 1: the '(' opened here is not closed (cut short?)"),
        Refuses("NumpyPrintCutInExponent", kNumpyPrint.substr(0, kNumpyPrint.find("e-01]]") + 1),
                "line 4: '7.5000000e' is a number cut inside its exponent"),
        Refuses("SavetxtCutInExponent", "0.1 0.2 0.1 1 -1.2 9.047e-",
                "line 1: '9.047e-' is a number cut inside its exponent"),
        Refuses("CsvRowCutShort", kOwnCsv.substr(0, kOwnCsv.size() - 11),
                "line 5: a row of 5 values after rows of 7 (cut short?)"),
        Refuses("CsvLastRowLost", kOwnCsv.substr(0, kOwnCsv.find("2,1.0")),
                "the header states 2 second-order stages, the text holds 1 (cut short?)"),
        Refuses("CArrayCountDisagrees",
                "#define N 2\ndouble sos[N][6] = {\n  {0.1, 0.2, 0.1, 1.0, -1.2, 0.5},\n};\n",
                "line 2: 'sos'[N][6] declares 2 rows and holds 1 (cut short?)"),
        Refuses("CmsisCountDisagrees",
                "#define STAGES 2\nq31_t c[5 * STAGES] = {" + kQ31Stage2 + "};\n",
                "line 2: 'c'[5 * STAGES] declares 10 values and holds 5 (cut short?)",
                ImportOptions{1}),
        Refuses("CArrayWithoutSemicolon", "double sos[1][6] = {{0.1, 0.2, 0.1, 1.0, -1.2, 0.5}}",
                "the initialiser of 'sos' ends without ';' (cut short?)"),
        Refuses("CHeaderWithoutEndif",
                "#ifndef SOS_H\n#define SOS_H\n"
                "double sos[1][6] = {{0.1, 0.2, 0.1, 1, -1.2, 0.5}};\n",
                "line 1: '#ifndef SOS_H' is not closed by #endif (cut short?)"),
        Refuses("CCommentLeftOpen", "double sos[1][6] = {{0.1, 0.2, 0.1, 1, -1.2, 0.5}}; /* stage",
                "line 1: the comment opened here is not closed (cut short?)"),
        Refuses("MatlabDisplayWithoutItsG", kMatlabDisplay.substr(0, kMatlabDisplay.find("G =")),
                "every section's b0 is 1, as MATLAB writes the sections when it keeps their gains "
                "in G, but the text shows no G (cut short?)"),
        Refuses("MatlabDisplayGCutOff", kMatlabDisplay.substr(0, kMatlabDisplay.find("G =") + 5),
                "line 6: 'G =' shows no values (cut short?)"),
        Refuses("MatlabDisplayRowCutShort",
                kMatlabDisplay.substr(0, kMatlabDisplay.find("  -2.000")),
                "line 4: a row of 1 value after rows of 6 (cut short?)"),
        Refuses("MatlabColumnBlockCutShort",
                "SOS =\n\n  Columns 1 through 4\n\n  0.1 0.2 0.1 1\n  1 -2 1 1\n\n"
                "  Columns 5 through 6\n\n  -1.2 0.5\n",
                "line 8: columns 5 to 6 show 1 of the 2 rows (cut short?)"),
        Refuses("Mat2strCut", "SOS = [1 2 1 1 -1.2 0.5;1 -2",
                "line 1: the '[' opened here is not closed (cut short?)"),
        Refuses("BiquadMissingA2", "biquad1, b0=1, b1=0, b2=0, a1=0.5\n", "has no a2"),
        Refuses("BiquadBlockSkipped",
                "biquad1, b0=1, b1=0, b2=0, a1=0.5, a2=0\n"
                "biquad3, b0=1, b1=0, b2=0, a1=0.5, a2=0\n",
                "line 2: 'biquad3' where biquad2 belongs"),

        // -- tokens the format does not hold: named with their line ---------------------------
        Refuses("UnknownTokenInARow", "[[0.1, 0.2, x1, 1, -1.2, 0.5]]",
                "line 1: 'x1' where a number belongs"),
        Refuses("UnknownTokenInCsv", "0.1,0.2,0.1,1,-1.2,0.5\n1,-2,1,1,-1.5,0.75 dB\n",
                "line 2: 'dB' without the ',' before it"),
        Refuses("NumberRunIntoLetters", "0.1 0.2 0.1 1 -1.2 0.5x\n", "line 1: '0.5x' is not a number"),
        Refuses("UnknownBiquadKey", "biquad1, b0=1, b1=0, b2=0, a1=0.5, a2=0, gain=2\n",
                "line 1: 'gain' is not part of a biquad block"),
        Refuses("UnknownMatlabLine", "SOS =\n\n 1 2 1 1 -1.2 0.5\n ans 3\n",
                "line 4: 'ans' where a number belongs"),
        Refuses("TextAfterTheArray", "[[0.1, 0.2, 0.1, 1, -1.2, 0.5]]\nprint(sos)\n",
                "line 2: 'print' after the array"),

        // -- the other refusals --------------------------------------------------------------
        Refuses("Empty", "  \n", "empty"),
        Refuses("Prose", "Dear colleague,\nhere are the coefficients.\n", "matches no format"),
        Refuses("SixStages", SixStages(), "holds 6 stages; a design has at most 5"),
        Refuses("FiveValues", "[[1, 2, 1, 1, -1.2, 0.5],\n [1, 2, 1, 1, 0.5]]",
                "line 2: row 2 holds 5 values, not 6"),
        Refuses("A0Zero", "[[1, 2, 1, 0, 0.5, 0.2]]", "line 1: stage 1: a0 is 0"),
        Refuses("Q31NoPostShift", "q31_t c[5] = {1, 2, 3, 4, 5};", "no postShift in the text"),
        Refuses("Q31PostShiftDisagrees", "#define POST_SHIFT 2\nq31_t c[5] = {1, 2, 3, 4, 5};",
                "states postShift 2, the option gives 1", ImportOptions{1}),
        Refuses("Q31PostShiftOutOfRange",
                "q31_t c[5] = {1, 2, 3, 4, 5};\npostShift = 99999999999;\n",
                "line 2: postShift 99999999999 is out of range (0 to 31)"),
        Refuses("Q31PostShiftsDisagree",
                "#define POST_SHIFT 1\nq31_t c[5] = {1, 2, 3, 4, 5};\n"
                "arm_biquad_cascade_df1_init_q31(&S, 1, c, s, 2);\n",
                "the text states postShift 1 (line 1) and 2 (line 3)"),
        Refuses("Q15Pad", "q15_t c[6] = {1, 7, 2, 3, 4, 5};", "pad and must be 0", ImportOptions{0}),
        Refuses("Q15Count", "q15_t c[5] = {1, 0, 2, 3, 4};", "not a multiple of 6", ImportOptions{0}),
        Refuses("MatlabGCount", "SOS = [1 2 1 1 -1.2 0.5];\nG = [1;2;3];\n", "G holds 3 values"),
        Refuses("BadJson", "{\"design\": 3, \"stages\": []}",
                "design document / json export: design: is not an object"),

        // -- files as they come ----------------------------------------------------------------
        Refuses("Utf16WithItsMark", std::string("\xFF\xFE[\0[\0" "1\0]\0]\0", 10),
                "the text is UTF-16; save it as UTF-8"),
        Refuses("Utf16WithoutItsMark", std::string("[\0[\0" "1\0,\0" "2\0]\0]\0", 14),
                "the text is UTF-16; save it as UTF-8"),
        Refuses("NulByte", nul, "byte 33 (line 2) is a NUL byte, which no text holds"),
        Refuses("TooLarge", tooLarge, "is larger than 1 MB, the limit (1048576 bytes)"),
    };
}

class Readers : public ::testing::TestWithParam<ReaderCase> {};

// What each text reads as: its stages, each value to its last bit and sign where it is 0 or
// subnormal, or a refusal in one line that says why.
TEST_P(Readers, ReadATextWholeOrRefuseItSayingWhy) {
    const ReaderCase& c = GetParam();
    const ReadResult<ImportedCoefficients> read = ImportCoefficients(c.text, c.options);
    if (c.stages.empty()) {
        ASSERT_FALSE(read) << read.value->source;
        EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
        return;
    }
    ASSERT_TRUE(read) << read.error;
    ASSERT_EQ(read.value->stages.size(), c.stages.size()) << read.value->source;
    for (std::size_t k = 0; k < c.stages.size(); ++k) {
        for (std::size_t i = 0; i < 6; ++i) {
            const double got = read.value->stages[k][i];
            const double want = c.stages[k][i];
            const auto where = [&] {
                return read.value->source + " stage " + std::to_string(k + 1) + " value " +
                       std::to_string(i);
            };
            if (std::abs(want) < 1e-300) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                    << where() << ": " << got;
            } else {
                EXPECT_NEAR(got, want, 1e-15) << where();
            }
        }
    }
    const ReadResult<DesignDocument> design = ImportedDesign(*read.value, 44100.0);
    ASSERT_TRUE(design) << design.error;
    EXPECT_EQ(design.value->state.Order, 2 * static_cast<int>(c.stages.size()));
    EXPECT_EQ(design.value->state.Fs, 44100);
    EXPECT_TRUE(design.value->marks.digitalModified);
    EXPECT_FALSE(design.value->marks.analogModified);
}

INSTANTIATE_TEST_SUITE_P(Texts, Readers, ::testing::ValuesIn(ReaderTable()),
                         [](const auto& info) { return std::string(info.param.label); });

// Every text of every export, cut after any of its bytes, reads as the whole text or is
// refused: the cut shows in its syntax. Only a cut inside the last number of a CSV row shows
// nowhere.
TEST(Readers, EveryCutOfAnExportIsRefusedOrReadsAsTheWhole) {
    DesignState s = DesignFilter(Request(kPresetChebyshev, 4, false, 1000, 44100, 0.5));
    const DesignMarks marks{false, false, true};
    for (const ExportFormatInfo& info : kExportFormats) {
        SCOPED_TRACE(info.name);
        const std::string text = ExportText(info.format, s, marks);
        const ReadResult<ImportedCoefficients> whole = ImportCoefficients(text);
        ASSERT_TRUE(whole) << whole.error;
        const std::size_t lastValue = text.find_last_of(',') + 1;
        int accepted = 0;
        for (std::size_t n = 0; n < text.size(); ++n) {
            const ReadResult<ImportedCoefficients> cut = ImportCoefficients(text.substr(0, n));
            if (!cut) continue;
            ++accepted;
            if (info.format == ExportFormat::Csv && n > lastValue) continue;
            EXPECT_TRUE(cut.value->stages == whole.value->stages &&
                        cut.value->design == whole.value->design)
                << "cut after " << n << " of " << text.size() << " bytes: "
                << text.substr(n > 40 ? n - 40 : 0, std::min<std::size_t>(n, 40));
        }
        EXPECT_LE(accepted, 30) << "cuts read as the whole";
    }
}

TEST(ImportedDesign, OrderFollowsTheStagesAndFsTheText) {
    const ReadResult<ImportedCoefficients> read = ImportCoefficients(
        "# Sample Rate = 8000 Hz\n[[0.1, 0.2, 0.1, 1, -1.2, 0.5]]");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->Fs, 8000);
    const ReadResult<DesignDocument> own = ImportedDesign(*read.value);
    ASSERT_TRUE(own) << own.error;
    EXPECT_EQ(own.value->state.Order, 2);
    EXPECT_EQ(own.value->state.Fs, 8000);
    const ReadResult<DesignDocument> given = ImportedDesign(*read.value, 96000.0);
    ASSERT_TRUE(given);
    EXPECT_EQ(given.value->state.Fs, 96000);
    // Fc of the start-up design is beyond half of a sample frequency this low, but the window
    // takes it; an Fs of 0 it refuses.
    EXPECT_FALSE(ImportedDesign(*read.value, 0.0));
}

}  // namespace
}  // namespace sonteva
