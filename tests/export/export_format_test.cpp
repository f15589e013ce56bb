// The export texts: names, the shape of each text, and every number read back out of the text
// against the design's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/export.h"
#include "export_test_support.h"

namespace sonteva {
namespace {

using testing::ArrayRows;
using testing::DesignCase;
using testing::DesignTable;
using testing::MarksFor;

// Each listed name must lead back to its own format. EXPECT rather than ASSERT lets the loop go
// on, so one run names every entry that fails.
TEST(ExportFormatNamed, EveryListedNameAndNothingElse) {
    for (const ExportFormatInfo& info : kExportFormats) {
        EXPECT_EQ(ExportFormatNamed(info.name), info.format) << info.name;
    }
    // Upper case, a trailing blank and the empty string must give no value, so a lookup that folds
    // case, trims or falls back on a default would fail here.
    for (const char* name : {"", "CSV", "cmsis", "c_double", "json ", "listing"}) {
        EXPECT_FALSE(ExportFormatNamed(name).has_value()) << '"' << name << '"';
    }
}

// ---- shape of each text ------------------------------------------------------------------------

struct Shape {
    ExportFormat format;
    const char* mark;                  // comment mark of the header lines ("" for JSON)
    // Each text is searched for from the end of the one before it, so they may not overlap;
    // whatever stands between them is left unchecked.
    std::vector<std::string> inOrder;  // texts that follow one another in the text
    // Checked both ways: true demands the report's phrases in the header, false demands that they
    // are absent.
    bool report;                       // carries the quantisation report
    const char* convention;            // how the feedback terms are spelled out
};

// The stage counts and post shifts written into these texts hold only for the order 10 design that
// ShapeOfEachText builds: 10 / 2 = 5 stages. Another design there needs other numbers here.
std::vector<Shape> Shapes() {
    // For arrays that hold a1 and a2 with the signs of the design's tables.
    const char* subtracted = "- a1*y[n-1] - a2*y[n-2]";
    // For the CMSIS arrays, which hold a1 and a2 negated. The header has to state this, as a
    // reader who assumed the other sign would get a different filter; the read-back tests check
    // the negation itself.
    const char* added = "+ a1*y[n-1] + a2*y[n-2]";
    return {
        {ExportFormat::Scipy,
         "# ",
         {"import numpy as np\n\nsos = np.array([\n    [", "],\n])\n"},
         false,
         subtracted},
        {ExportFormat::CDouble,
         "// ",
         {"#ifndef SONTEVA_C_DOUBLE_H\n#define SONTEVA_C_DOUBLE_H\n\n#define SONTEVA_DOUBLE_STAGES 5\n\n",
          "static const double sonteva_sos_double[SONTEVA_DOUBLE_STAGES][6] = {\n    {",
          "},\n};\n\n#endif /* SONTEVA_C_DOUBLE_H */\n"},
         false,
         subtracted},
        {ExportFormat::CFloat,
         "// ",
         {"float32: amplitude within ", "#ifndef SONTEVA_C_FLOAT_H\n#define SONTEVA_C_FLOAT_H\n",
          "#define SONTEVA_FLOAT_STAGES 5\n",
          "static const float sonteva_sos_float[SONTEVA_FLOAT_STAGES][6] = {\n",
          "f},\n};\n\n#endif /* SONTEVA_C_FLOAT_H */\n"},
         true,
         subtracted},
        {ExportFormat::CmsisF32,
         "// ",
         {"float32: amplitude within ",
          "#ifndef SONTEVA_CMSIS_F32_H\n#define SONTEVA_CMSIS_F32_H\n", "#include \"arm_math.h\"\n",
          "#define SONTEVA_F32_NUM_STAGES 5\n", "arm_biquad_cascade_df1_init_f32(",
          "arm_biquad_cascade_df2T_init_f32(",
          "static const float32_t sonteva_coeffs_f32[5 * SONTEVA_F32_NUM_STAGES] = {\n",
          "f,  /* stage 5 */\n};\n\n#endif /* SONTEVA_CMSIS_F32_H */\n"},
         true,
         added},
        {ExportFormat::CmsisQ31,
         "// ",
         {"Q1.31: amplitude within ", "#ifndef SONTEVA_CMSIS_Q31_H\n", "#include \"arm_math.h\"\n",
          "#define SONTEVA_Q31_NUM_STAGES 5\n#define SONTEVA_Q31_POST_SHIFT 1\n",
          "arm_biquad_cascade_df1_init_q31(",
          "static const q31_t sonteva_coeffs_q31[5 * SONTEVA_Q31_NUM_STAGES] = {\n",
          ",  /* stage 5 */\n};\n\n#endif /* SONTEVA_CMSIS_Q31_H */\n"},
         true,
         added},
        {ExportFormat::CmsisQ15,
         "// ",
         {"Q1.15: amplitude within ", "#ifndef SONTEVA_CMSIS_Q15_H\n", "#include \"arm_math.h\"\n",
          "#define SONTEVA_Q15_NUM_STAGES 5\n#define SONTEVA_Q15_POST_SHIFT 1\n",
          "arm_biquad_cascade_df1_init_q15(",
          "static const q15_t sonteva_coeffs_q15[6 * SONTEVA_Q15_NUM_STAGES] = {\n",
          ",  /* stage 5 */\n};\n\n#endif /* SONTEVA_CMSIS_Q15_H */\n"},
         true,
         added},
        {ExportFormat::Csv, "# ", {"\nstage,b0,b1,b2,a0,a1,a2\n1,", "\n5,"}, false, subtracted},
    };
}

// Every line up to the first code line carries the comment mark; no CR anywhere.
TEST(ExportText, ShapeOfEachText) {
    const DesignState s =
        DesignFilter(testing::Request(kPresetChebyshev, 10, true, 3500, 48000, 0.1));
    DesignMarks marks;
    for (const Shape& shape : Shapes()) {
        const std::string text = ExportText(shape.format, s, marks);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        // ASSERT, because back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        const std::string mark = shape.mark;
        // rfind with position 0 can match only at the very start, so the text has to open with
        // these four lines, not merely contain them.
        EXPECT_EQ(text.rfind(mark + "Sonteva Multistage digital IIR filter\n" + mark +
                                 "Analog Prototype: Chebycheff .1 dB, LPF, Order = 10\n" + mark +
                                 "Corner Frequency = 3500 Hz, Sample Rate = 48000 Hz\n" + mark +
                                 "5 second-order stages in cascade, stage 1 first\n",
                             0),
                  0u);
        // The comment block ends at the first line without the mark.
        std::size_t pos = 0;
        bool inHeader = true;
        std::string header;
        while (pos < text.size() && inHeader) {
            // As the text ends in a newline, find succeeds for every pos below text.size(), and
            // pos steps past one newline at a time.
            const std::size_t end = text.find('\n', pos);
            const std::string line = text.substr(pos, end - pos);
            // "// " becomes "//" and "# " becomes "#", so a header line that is nothing but the
            // mark, without the blank, still counts as part of the block.
            const std::string bareMark = mark.substr(0, mark.find(' '));
            // A bare "#" also begins preprocessor lines, so #ifndef and #define are ruled out by
            // name.
            inHeader = line.rfind(bareMark, 0) == 0 && !(line.rfind("#ifndef", 0) == 0) &&
                       !(line.rfind("#define", 0) == 0);
            if (inHeader) header += line + "\n";
            pos = end + 1;
        }
        // Sought in the collected header rather than the whole text, so a match further down in
        // the code would not count.
        EXPECT_NE(header.find(shape.convention), std::string::npos);
        EXPECT_EQ(header.find("the target check covers the arithmetic") != std::string::npos,
                  shape.report);
        EXPECT_EQ(header.find(" amplitude within ") != std::string::npos, shape.report);
        std::size_t at = 0;
        for (const std::string& part : shape.inOrder) {
            // The search resumes behind the last match, so a part that equals an earlier one must
            // occur a second time. ASSERT stops at the first miss, since later positions would
            // mean nothing.
            const std::size_t found = text.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
            at = found + part.size();
        }
    }
}

// The coefficients are never touched here; only the marks claim an edit. The notes must therefore
// follow the marks and not a comparison of coefficients. Order 5 needs three stages, the last
// place for a first-order section.
TEST(ExportText, HeaderNamesTheDesignAndTheHandEdits) {
    DesignState s = DesignFilter(testing::Request(kPresetBessel, 5, false, 1000, 44100));
    DesignMarks marks{false, true, true};
    for (const ExportFormatInfo& info : kExportFormats) {
        const std::string text = ExportText(info.format, s, marks);
        SCOPED_TRACE(info.name);
        for (const char* part :
             {"Analog Prototype: Bessel, HPF, Order = 5",
              "Corner Frequency = 1000 Hz, Sample Rate = 44100 Hz",
              "3 second-order stages in cascade",
              "Analog coefficients modified by hand, not representing the Analog Prototype",
              "Digital coefficients modified by hand, not representing the analog coefficients"}) {
            EXPECT_NE(text.find(part), std::string::npos) << part;
        }
    }
    // Same state, default marks: both notes have to vanish from every format.
    marks = DesignMarks{};
    for (const ExportFormatInfo& info : kExportFormats) {
        EXPECT_EQ(ExportText(info.format, s, marks).find("modified by hand"), std::string::npos);
    }
}

// ---- numbers read back -------------------------------------------------------------------------

class ExportReadBack : public ::testing::TestWithParam<DesignCase> {
protected:
    // Members are initialised in the order of declaration, so s must stay above n, which reads
    // s.Order. GetParam() is already valid while the fixture is constructed.
    DesignState s = DesignFilter(GetParam().request);
    DesignMarks marks = MarksFor(GetParam().request);
    int n = StagesInUse(s.Order);

    // The stage a target with rounded coefficients runs. A first-order analog stage is stored
    // with a common factor: low-pass (d0 + 0 s) / (c0 + c1 s) stays second-order in z with
    // (1 + z^-1) above and below; high-pass s^2 / (c1 s + s^2) has s above and below, which
    // becomes (1 - z^-1). The target runs the stage without that factor.
    std::vector<double> TargetRow(int k) const {
        // With (1 + z^-1) cancelled, b0 (1, 2, 1) leaves b0 (1, 1), and 1 + (1 + p) z^-1 + p z^-2
        // leaves 1 + p z^-1, so p is read from a2. Example: b = 0.6, 1.2, 0.6 and a = 1, 1.2, 0.2
        // give 0.6, 0.6, 0, 1, 0.2, 0.
        if (s.c(k, 2) == 0 && s.d(k, 2) == 0) return {s.b(k, 0), s.b(k, 2), 0, 1, s.a(k, 2), 0};
        // With (1 - z^-1) cancelled, the denominator 1 + (p - 1) z^-1 - p z^-2 leaves 1 + p z^-1,
        // hence the minus on a2. Example: b = 0.6, -1.2, 0.6 and a = 1, -1.2, 0.2 give 0.6, -0.6,
        // 0, 1, -0.2, 0.
        if (s.c(k, 0) == 0 && s.d(k, 0) == 0) return {s.b(k, 0), -s.b(k, 2), 0, 1, -s.a(k, 2), 0};
        return {s.b(k, 0), s.b(k, 1), s.b(k, 2), s.a(k, 0), s.a(k, 1), s.a(k, 2)};
    }
};

TEST_P(ExportReadBack, DoubleFormatsGiveTheTablesExactly) {
    for (ExportFormat f : {ExportFormat::Scipy, ExportFormat::CDouble, ExportFormat::Csv}) {
        const auto rows = ArrayRows(ExportText(f, s, marks));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k) {
            // The stored coefficients, not TargetRow: these formats keep the common factor of a
            // first-order stage. Comparing with == requires enough printed digits to restore each
            // double, and also that a row has exactly six values.
            const std::vector<double> want{s.b(k, 0), s.b(k, 1), s.b(k, 2),
                                           s.a(k, 0), s.a(k, 1), s.a(k, 2)};
            EXPECT_EQ(rows[static_cast<std::size_t>(k - 1)], want) << "stage " << k;
        }
    }
}

TEST_P(ExportReadBack, FloatFormatsGiveTheTablesToTheFloat) {
    // Read straight to float; going through double first could round twice and miss the expected
    // value by one step.
    const auto sos = ArrayRows<float>(ExportText(ExportFormat::CFloat, s, marks));
    const auto cmsis = ArrayRows<float>(ExportText(ExportFormat::CmsisF32, s, marks));
    ASSERT_EQ(sos.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(cmsis.size(), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        const auto row = TargetRow(k);
        std::vector<float> want;
        for (double v : row) want.push_back(static_cast<float>(v));
        EXPECT_EQ(sos[static_cast<std::size_t>(k - 1)], want) << "stage " << k;
        // A CMSIS row leaves out a0 and negates the feedback: a1 = -1.5 in the table must appear
        // as 1.5. The comparison also fixes the row length at five.
        const std::vector<float> wantCmsis{want[0], want[1], want[2], 0 - want[4], 0 - want[5]};
        EXPECT_EQ(cmsis[static_cast<std::size_t>(k - 1)], wantCmsis) << "stage " << k;
    }
}

// Reads "#define SONTEVA_<format>_POST_SHIFT <n>".
int PostShiftOf(const std::string& text) {
    const std::string key = "_POST_SHIFT ";
    // The search starts at the first #define, so a mention of the shift in the header comments is
    // not taken for the value. If there is no such #define, the inner find gives npos and so does
    // the outer one.
    const std::size_t at = text.find(key, text.find("#define SONTEVA_"));
    // EXPECT, as ASSERT can't be used in a function that returns a value; the -1 below then lets
    // the caller carry on.
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size()));
}

TEST_P(ExportReadBack, FixedPointFormatsRoundToTheNearestStepWithTheSmallestShift) {
    // The numbers are the fraction bits and the values per stage in the array; Q1.15 has six
    // because of a pad.
    for (const auto& [format, bits, width] :
         {std::tuple{ExportFormat::CmsisQ31, 31, 5}, std::tuple{ExportFormat::CmsisQ15, 15, 6}}) {
        const std::string text = ExportText(format, s, marks);
        const int shift = PostShiftOf(text);
        const auto rows = ArrayRows(text);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
        // Gathered over all stages, because the whole cascade shares one shift and its largest
        // coefficient decides it.
        bool fitOneLess = true;  // whether every value would fit a shift one smaller
        for (int k = 1; k <= n; ++k) {
            const auto t = TargetRow(k);
            const std::vector<double> want{t[0], t[1], t[2], 0 - t[4], 0 - t[5]};
            std::vector<double> got = rows[static_cast<std::size_t>(k - 1)];
            ASSERT_EQ(got.size(), static_cast<std::size_t>(width));
            if (width == 6) {
                EXPECT_EQ(got[1], 0) << "the pad after b0, stage " << k;
                // Without the pad both widths line up with want, index by index.
                got.erase(got.begin() + 1);
            }
            // The value of one integer step. Q1.15 with shift 1 gives 2^(1 - 15) = 2^-14, so a
            // stored 24576 reads as 1.5.
            const double step = std::ldexp(1.0, shift - bits);
            for (std::size_t i = 0; i < want.size(); ++i) {
                // Rounding to nearest errs by half a step at most; truncation could err by nearly
                // a whole one. The product is exact in double, since step is a power of two.
                EXPECT_LE(std::abs(got[i] * step - want[i]), step / 2)
                    << "stage " << k << " #" << i;
                EXPECT_LE(got[i], std::ldexp(1.0, bits) - 1);
                EXPECT_GE(got[i], -std::ldexp(1.0, bits));
                // The range is half open, as in two's complement: -1 can be stored, +1 can't. With
                // shift 1, 1.9 becomes 0.95 and fits.
                const double scaled = std::ldexp(want[i], -shift);
                EXPECT_TRUE(scaled >= -1 && scaled < 1) << "stage " << k << " #" << i;
                // A shift one smaller doubles every scaled value, so it would fit only from -0.5
                // up to below 0.5. The 0.95 above fails this, which proves shift 1 necessary.
                fitOneLess = fitOneLess && scaled >= -0.5 && scaled < 0.5;
            }
        }
        // Shift 0 has nothing below it to rule out.
        if (shift > 0) {
            EXPECT_FALSE(fitOneLess) << "postShift " << shift << " is not the smallest";
        }
    }
}

TEST_P(ExportReadBack, JsonHoldsTheWholeDesignExactly) {
    // parse throws on malformed text and at() on a missing key, so either fails the test without a
    // check of its own.
    const auto j = nlohmann::json::parse(ExportText(ExportFormat::Json, s, marks));
    EXPECT_EQ(j.at("design").at("order"), s.Order);
    EXPECT_EQ(j.at("design").at("fc_hz").get<double>(), s.Fc);
    EXPECT_EQ(j.at("design").at("fs_hz").get<double>(), s.Fs);
    EXPECT_EQ(j.at("design").at("prototype"), s.Filter);
    EXPECT_EQ(j.at("design").at("type"), marks.lowPass ? "lowpass" : "highpass");
    EXPECT_EQ(j.at("design").at("analog_modified"), false);
    EXPECT_EQ(j.at("design").at("digital_modified"), false);
    EXPECT_EQ(j.at("design").contains("ripple_db"), s.Filter == kPresetChebyshev);
    EXPECT_TRUE(j.at("convention").at("digital").get<std::string>().find("SUBTRACTED") !=
                std::string::npos);
    const auto& stages = j.at("stages");
    ASSERT_EQ(stages.size(), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        const auto& st = stages.at(static_cast<std::size_t>(k - 1));
        EXPECT_EQ(st.at("stage"), k);
        // The index is the power of s in d and c, and of z^-1 in b and a. First-order stages are
        // expected with their common factor still in place.
        for (int p = 0; p <= 2; ++p) {
            const auto i = static_cast<std::size_t>(p);
            EXPECT_EQ(st.at("analog").at("d").at(i).get<double>(), s.d(k, p));
            EXPECT_EQ(st.at("analog").at("c").at(i).get<double>(), s.c(k, p));
            EXPECT_EQ(st.at("digital").at("b").at(i).get<double>(), s.b(k, p));
            EXPECT_EQ(st.at("digital").at("a").at(i).get<double>(), s.a(k, p));
        }
    }
}

// Every design added to DesignTable runs through each TEST_P above. Its label becomes part of the
// test name, so it must be unique and made of letters, digits and underscores, as in "0p1dB".
INSTANTIATE_TEST_SUITE_P(Designs, ExportReadBack, ::testing::ValuesIn(DesignTable()),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- hand-edited stages ------------------------------------------------------------------------

TEST(ExportHandEdits, StageWithA0OtherThanOneIsDividedThrough) {
    DesignState s = DesignFilter(testing::Request(kPresetButterworth, 4, true, 1000, 48000));
    // Scaling numerator and denominator alike leaves the filter unchanged, so dividing by a0 has
    // to bring back the original row. A power of two changes only the exponents; a factor such as
    // 3 could leave differences in the last bit.
    for (int p = 0; p <= 2; ++p) {
        s.b(2, p) *= 4;
        s.a(2, p) *= 4;
    }
    const DesignMarks marks{true, false, true};
    // Designed afresh, as s no longer holds the values to compare with.
    const DesignState original =
        DesignFilter(testing::Request(kPresetButterworth, 4, true, 1000, 48000));
    const std::string text = ExportText(ExportFormat::CDouble, s, marks);
    EXPECT_NE(text.find("Stage 2 had a0 = 4; its coefficients are divided by it"),
              std::string::npos);
    const auto rows = ArrayRows(text);
    ASSERT_EQ(rows.size(), 2u);
    for (int p = 0; p <= 2; ++p) {
        EXPECT_EQ(rows[1][static_cast<std::size_t>(p)], original.b(2, p));  // x4 /4 is exact
        EXPECT_EQ(rows[1][static_cast<std::size_t>(3 + p)], original.a(2, p));
    }
}

// a0 = 0 and coefficients that overflow: every format still writes a text and says so.
TEST(ExportHandEdits, UnrealisableStagesAreNamedAndNothingBreaks) {
    DesignState s = DesignFilter(testing::Request(kPresetChebyshev, 6, true, 1000, 48000, 0.5));
    s.a(1, 0) = 0;
    // Both values are finite in themselves; only the division shows the trouble: 1E308 / 1E-10 =
    // 1E318, beyond the largest double of about 1.8E308.
    s.b(3, 0) = 1E308;
    s.a(3, 0) = 1E-10;
    const DesignMarks marks{true, false, true};
    for (const ExportFormatInfo& info : kExportFormats) {
        const std::string text = ExportText(info.format, s, marks);
        SCOPED_TRACE(info.name);
        for (int k : {1, 3}) {
            EXPECT_NE(text.find("WARNING: stage " + std::to_string(k) +
                                " has a0 = 0 or a coefficient that is not finite"),
                      std::string::npos);
        }
        // Stage 2 is left as designed and serves as the control: a warning must name only the
        // stages that earn it.
        EXPECT_EQ(text.find("WARNING: stage 2 has"), std::string::npos);
    }
}


// Designs at the edges of what the boxes and the command line accept: every format writes a
// complete text (the sanitizers of the test build watch every conversion on the way).
TEST(ExportText, ExtremeDesignsGiveCompleteTexts) {
    // Pairs of Fc and Fs: Fc near zero, Fc just under Fs / 2 (23999.999 of 24000), a huge Fs, and
    // pairs where Fc lies above Fs / 2.
    const double corners[][2] = {{1E-300, 48000}, {23999.999, 48000}, {3500, 1E300},
                                 {1E300, 1E300},  {0.001, 0.0021},    {5, 1E-300}};
    for (const auto& [fc, fs] : corners) {
        for (std::string_view filter : kPresetNames) {
            // Odd and even at the low and the high end, so designs with and without a first-order
            // stage both occur.
            for (int order : {1, 2, 9, 10}) {
                for (bool lowPass : {true, false}) {
                    const DesignRequest r = testing::Request(filter, order, lowPass, fc, fs, 0.01);
                    const DesignState s = DesignFilter(r);
                    for (const ExportFormatInfo& info : kExportFormats) {
                        const std::string text = ExportText(info.format, s, MarksFor(r));
                        // Only completeness is checked here: the text exists and ends in a
                        // newline. No coefficient is compared, since such corners may yield stages
                        // that can't be realised.
                        ASSERT_FALSE(text.empty());
                        EXPECT_EQ(text.back(), '\n')
                            << info.name << " " << filter << " " << order << " " << fc;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace sonteva
