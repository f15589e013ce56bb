// The target check on the command line: a table of designs where each criterion fails or
// passes, the fixes the WARNING lines name measured to pass, --headroom, --check, --strict,
// --impulse and --step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/designer_cli.h"
#include "designer_run.h"
#include "export/export.h"

namespace sonteva {
namespace {

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

nlohmann::json Check(const std::vector<std::string>& args) {
    const DesignerRun run = Designer(With(args, {"--check"}));
    EXPECT_EQ(run.status, kDesignerOk) << run.err;
    return nlohmann::json::parse(run.out);
}

std::string Warnings(const nlohmann::json& check) {
    std::string all;
    for (const auto& w : check.at("warnings")) all += w.get<std::string>() + "\n";
    return all;
}

// Chebyshev 1 dB, order 4, low-pass at 3 kHz: every even-order Chebyshev stage has unity gain at
// DC, so the cascade peaks at +1 dB and a full-scale sine there wraps in Q1.31.
const std::vector<std::string> kPeaking = {"--prototype", "chebyshev", "--ripple", "1",
                                           "--order",     "4",         "--fc",     "3000"};
// Chebyshev 1 dB, order 2, high-pass at Fc/Fs = 0.001: poles crowd z = 1, where Q1.15's
// truncation noise drowns the signal.
const std::vector<std::string> kLowCorner = {"--prototype", "chebyshev", "--ripple", "1",
                                             "--order", "2", "--type", "highpass", "--fc", "48"};
// Butterworth, order 4, low-pass at 10 kHz: mid-band. Its step overshoots by 11 %, which
// wraps Q1.31; scaled to l1 norms of 1, nothing fails anywhere.
const std::vector<std::string> kMidBand = {"--prototype", "butterworth", "--order", "4",
                                           "--fc", "10000"};
const std::vector<std::string> kMidBandL1 = {"--prototype", "butterworth", "--order", "4",
                                             "--fc", "10000", "--headroom", "l1"};

// Faded in, both ripple peaks wrap, and so do the abrupt sines and the step's overshoot.
// --headroom peak makes room for the ripple and the onsets and passes every signal, taking off
// less than --headroom l1.
TEST(TargetCheckCli, Q31WrapsOnThePeaksAndHeadroomPeakCuresEverySignal) {
    const nlohmann::json plain = Check(With(kPeaking, {"--format", "cmsis-q31"}));
    EXPECT_GT(plain.at("overflows").get<long long>(), 0);
    // One of the two ripple peaks of order 4, at about cos(3 pi / 8) Fc and cos(pi / 8) Fc.
    const double sine = plain.at("sine_hz").get<double>();
    EXPECT_TRUE(std::abs(sine - 1150) < 150 || std::abs(sine - 2770) < 150) << sine;
    // Both peaks are run, faded in and abruptly, and the step.
    std::vector<std::string> signals;
    for (const auto& signal : plain.at("signals")) signals.push_back(signal.at("signal"));
    ASSERT_EQ(signals.size(), 5u);
    EXPECT_EQ(signals.back(), "the full-scale step");
    const std::string warnings = Warnings(plain);
    EXPECT_NE(warnings.find("WARNING: overflows on the full-scale sine at "), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("passes with --headroom peak"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("--headroom l1"), std::string::npos)  // peak will do
        << warnings;

    const nlohmann::json scaled = Check(With(kPeaking, {"--format", "cmsis-q31", "--headroom", "peak"}));
    EXPECT_EQ(scaled.at("overflows"), 0);
    for (const auto& signal : scaled.at("signals")) {
        EXPECT_EQ(signal.at("overflows"), 0) << signal.at("signal");
        EXPECT_LE(signal.at("peak_output").get<double>(), 1) << signal.at("signal");
    }
    EXPECT_TRUE(scaled.at("warnings").empty()) << Warnings(scaled);
    EXPECT_GE(scaled.at("snr_db").get<double>(), 100);
    const double removed = scaled.at("gain_removed_db").get<double>();
    EXPECT_GT(removed, 1.0);  // the ripple and the onsets' overshoot
    const nlohmann::json l1 = Check(With(kPeaking, {"--format", "cmsis-q31", "--headroom", "l1"}));
    EXPECT_TRUE(l1.at("warnings").empty()) << Warnings(l1);
    EXPECT_GT(l1.at("gain_removed_db").get<double>(), removed);

    // The text states the gain removed and the factor that restores it.
    const DesignerRun text = Designer(With(kPeaking, {"--format", "cmsis-q31", "--headroom", "peak"}));
    ASSERT_EQ(text.status, kDesignerOk) << text.err;
    const std::string key = "dB in all: multiply the output by ";
    const std::size_t at = text.out.find(key);
    ASSERT_NE(at, std::string::npos) << text.out;
    const double factor = std::stod(text.out.substr(at + key.size()));
    EXPECT_NEAR(20 * std::log10(factor), removed, 1E-9);
    EXPECT_EQ(text.out.find("WARNING"), std::string::npos);
}

// A Butterworth high-pass whose worst-case gain is above 2: noise of peak 0.5 can overflow
// although the eight draws happen not to, and the tone at Fs/2 wraps when it starts abruptly.
// Both are said, and what is named passes.
TEST(TargetCheckCli, WorstCaseGainAboveTwoAndTheAbruptToneAtHalfTheSampleRateWarn) {
    const std::vector<std::string> highPass = {"--prototype", "butterworth", "--order", "6",
                                               "--type", "highpass", "--fc", "2400",
                                               "--format", "cmsis-q31"};
    const nlohmann::json q31 = Check(highPass);
    const std::string warnings = Warnings(q31);
    EXPECT_GT(q31.at("worst_case_gain").get<double>(), 2);
    EXPECT_NE(warnings.find("WARNING: worst-case gain "), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("the full-scale tone at Fs/2 ("), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("starting abruptly"), std::string::npos) << warnings;
    const nlohmann::json l1 = Check(With(highPass, {"--headroom", "l1"}));
    EXPECT_TRUE(l1.at("warnings").empty()) << Warnings(l1);
    // The strict exit follows the WARNING.
    EXPECT_EQ(Designer(With(highPass, {"--strict"})).status, kDesignerWarned);
}

TEST(TargetCheckCli, Q15DrownsAtALowCornerAndTheNamedFixesPass) {
    const nlohmann::json q15 = Check(With(kLowCorner, {"--format", "cmsis-q15"}));
    EXPECT_LT(q15.at("snr_db").get<double>(), 40);
    const std::string warnings = Warnings(q15);
    const std::size_t snr = warnings.find("WARNING: SNR ");
    ASSERT_NE(snr, std::string::npos) << warnings;
    const std::string line = warnings.substr(snr, warnings.find('\n', snr) - snr);
    // A format is named exactly when its own check passes the criterion and every signal; the
    // 32x64 q31 function holds the noise but its Q1.31 output overflows on the ripple peak.
    int named = 0;
    for (const char* format : {"cmsis-q31", "cmsis-q31x64", "cmsis-f32-df2t"}) {
        const nlohmann::json other = Check(With(kLowCorner, {"--format", format}));
        const bool isFloat = std::string(format) == "cmsis-f32-df2t";  // cannot overflow
        const bool passes = other.at("snr_db").get<double>() >= 40 &&
                            other.at("overflows").get<long long>() == 0 &&
                            (isFloat || other.at("worst_case_gain").get<double>() * 0.5 <= 1);
        const bool isNamed = line.find(std::string("--format ") + format + ")") != std::string::npos;
        EXPECT_EQ(isNamed, passes) << format << ": " << line;
        named += isNamed;
    }
    EXPECT_NE(line.find("float (--format cmsis-f32-df2t)"), std::string::npos) << line;
    EXPECT_GE(named, 1) << line;
}

// A WARNING names --optimize where the arrangement it exports passes the failed criterion with
// no overflow and the worst-case gain in bounds (and, where only the l1 norms keep that,
// --optimize --headroom l1); the optimized export itself never names it.
TEST(TargetCheckCli, WarningsNameOptimizeWhereItsArrangementPasses) {
    const std::vector<std::string> elliptic = {"--prototype", "elliptic", "--ripple", "0.5", "--attenuation", "60",
                                               "--order", "8", "--type", "highpass", "--fc", "240"};
    struct Case {
        std::vector<std::string> design;
        std::string format;
        std::string named;  // the fix named in the first WARNING, "" for neither
    };
    const std::vector<Case> cases = {
        {kPeaking, "cmsis-q31", "--optimize"},
        // Peak scalings leave the worst-case gain above 2: only the l1 norms pass.
        {elliptic, "cmsis-q31", "--optimize --headroom l1"},
        // No arrangement lifts the SNR of Q1.15 above 40 dB here.
        {kLowCorner, "cmsis-q15", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " " + c.design[1]);
        const nlohmann::json check = Check(With(c.design, {"--format", c.format}));
        const std::string warnings = Warnings(check);
        ASSERT_FALSE(warnings.empty());
        const std::string first = warnings.substr(0, warnings.find('\n'));
        const bool bare = first.find("--optimize,") != std::string::npos || first.ends_with("--optimize");
        const bool l1 = first.find("--optimize --headroom l1") != std::string::npos;
        EXPECT_EQ(bare, c.named == "--optimize") << first;
        EXPECT_EQ(l1, c.named == "--optimize --headroom l1") << first;
        if (c.named.empty()) {
            EXPECT_LT(check.at("best_snr_db").get<double>(), 40);
            continue;
        }
        // What is named passes: the export it names warns of nothing.
        std::vector<std::string> args = With(c.design, {"--format", c.format, "--strict"});
        std::istringstream words(c.named);
        for (std::string word; words >> word;) args.push_back(word);
        const DesignerRun fixed = Designer(args);
        EXPECT_EQ(fixed.status, kDesignerOk) << fixed.out;
        EXPECT_EQ(fixed.out.find("WARNING"), std::string::npos);
    }
    const DesignerRun optimized = Designer(With(elliptic, {"--format", "cmsis-q31", "--optimize"}));
    ASSERT_EQ(optimized.status, kDesignerOk) << optimized.err;
    EXPECT_NE(optimized.out.find("WARNING: worst-case gain"), std::string::npos);
    EXPECT_EQ(optimized.out.find("passes with --optimize"), std::string::npos);
    EXPECT_EQ(optimized.out.find(", --optimize"), std::string::npos);
}

TEST(TargetCheckCli, AMidBandButterworthScaledToL1PassesEveryCriterionInEveryFormat) {
    const nlohmann::json all = Check(kMidBandL1);
    ASSERT_TRUE(all.is_array());
    std::vector<std::string> names;
    for (const auto& c : all) {
        const std::string name = c.at("format");
        names.push_back(name);
        EXPECT_TRUE(c.at("warnings").empty()) << name << Warnings(c);
        EXPECT_GE(c.at("snr_db").get<double>(), 40) << name;
        EXPECT_LE(c.at("residue_dbfs").get<double>(), -80) << name;
        EXPECT_EQ(c.at("overflows"), 0) << name;
        EXPECT_TRUE(c.at("stable").get<bool>()) << name;
        // Scaled to it: the l1 norm of every partial cascade is 1 at most.
        EXPECT_LE(c.at("worst_case_gain").get<double>(), 1 + 1E-12) << name;
        EXPECT_GT(c.at("worst_case_gain").get<double>(), 0.5) << name;
    }
    std::vector<std::string> rounded;
    for (const ExportFormatInfo& info : kExportFormats)
        if (IsRoundedFormat(info.format)) rounded.emplace_back(info.name);
    EXPECT_EQ(names, rounded);
    // The text of each says what it measured and warns of nothing.
    for (const std::string& format : rounded) {
        const DesignerRun text = Designer(With(kMidBandL1, {"--format", format, "--strict"}));
        EXPECT_EQ(text.status, kDesignerOk) << format;
        EXPECT_NE(text.out.find("// Target check: the array run bit-true as "), std::string::npos);
        EXPECT_NE(text.out.find("//   SNR "), std::string::npos);
        EXPECT_EQ(text.out.find("WARNING"), std::string::npos) << text.out;
    }
}

TEST(TargetCheckCli, CheckJsonHasEveryFieldAndStrictExitsThreeOnAWarning) {
    const nlohmann::json one = Check(With(kPeaking, {"--format", "cmsis-q15"}));
    ASSERT_TRUE(one.is_object());
    for (const char* field :
         {"format", "headroom", "gain_removed_db", "snr_db", "noise_draws", "worst_noise_seed",
          "overflows", "peak_output", "sine_hz", "worst_case_gain", "signals", "residue_dbfs",
          "coefficient_deviation_db", "stable", "warnings"})
        EXPECT_TRUE(one.contains(field)) << field;
    EXPECT_EQ(one.at("format"), "cmsis-q15");
    EXPECT_EQ(one.at("headroom"), "none");

    struct StrictCase {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<StrictCase> cases = {
        {With(kPeaking, {"--format", "cmsis-q31", "--strict"}), kDesignerWarned},
        {With(kPeaking, {"--format", "cmsis-q31", "--headroom", "peak", "--strict"}), kDesignerOk},
        {With(kPeaking, {"--format", "cmsis-q31"}), kDesignerOk},  // warns, but not strict
        {With(kPeaking, {"--check", "--strict"}), kDesignerWarned},
        {With(kMidBandL1, {"--check", "--strict"}), kDesignerOk},
        {With(kMidBand, {"--check", "--strict"}), kDesignerWarned},  // the step wraps
        {With(kMidBand, {"--format", "scipy", "--strict"}), kDesignerOk},
    };
    for (const StrictCase& c : cases) {
        const DesignerRun run = Designer(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << run.err;
        EXPECT_FALSE(run.out.empty());  // the output is written either way
    }
}

TEST(TargetCheckCli, ImpulseAndStepAreCsvOfEveryModelBesideTheDouble) {
    const DesignerRun impulse = Designer(With(kMidBand, {"--impulse", "64"}));
    ASSERT_EQ(impulse.status, kDesignerOk) << impulse.err;
    std::istringstream lines(impulse.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "n,double,c-float,cmsis-f32,cmsis-f32-df2t,cmsis-q31,cmsis-q31x64,cmsis-q15,c-q15-ef,c-q31-ef");
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
        std::vector<double> cells;
        std::istringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(std::stod(cell));
        ASSERT_EQ(cells.size(), 10u) << line;
        EXPECT_EQ(cells[0], rows);
        for (std::size_t k = 2; k < cells.size(); ++k)
            EXPECT_NEAR(cells[k], cells[1], k == 7 || k == 8 ? 2E-3 : 1E-6) << line;  // the q15 ones
    }
    EXPECT_EQ(rows, 64);

    // A step settles on the DC gain, 1 for a low-pass.
    const DesignerRun step = Designer(With(kMidBand, {"--step", "400", "--format", "cmsis-q31"}));
    ASSERT_EQ(step.status, kDesignerOk) << step.err;
    EXPECT_EQ(step.out.rfind("n,double,cmsis-q31\n", 0), 0u);
    const std::string last = step.out.substr(step.out.rfind('\n', step.out.size() - 2) + 1);
    EXPECT_EQ(last.rfind("399,", 0), 0u) << last;
    const double q31 = std::stod(last.substr(last.rfind(',') + 1));
    EXPECT_NEAR(q31, 1, 1E-6);
}

// --optimize: the header says what was chosen and what it gained, the array is the
// arrangement's (imported again, the same stages as the check of the arrangement runs), and
// --check names the best SNR and arrangement of each format.
TEST(TargetCheckCli, OptimizeArrangesTheStagesAndCheckNamesTheBest) {
    const std::vector<std::string> bessel = {"--prototype", "bessel", "--order", "5", "--type",
                                             "highpass",    "--fc",   "48"};
    // Zeros at four frequencies: they are paired anew with the poles.
    const std::vector<std::string> elliptic = {"--prototype", "elliptic", "--ripple", "0.5", "--attenuation", "60",
                                               "--order", "8", "--type", "highpass", "--fc", "240"};
    const DesignerRun plain = Designer(With(bessel, {"--format", "cmsis-q31"}));
    EXPECT_EQ(plain.out.find("Optimized"), std::string::npos);
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {bessel,
         {"// Optimized (--optimize): the design's stages run in the order 3, 2, 1 (array stage 1 is "
          "the design's stage 3);\n",
          "//  zeros stay with the poles they were designed with;\n", "; predicted ",
          "arrangements ranked by their predicted noise"}},
        {elliptic,
         {"//  zeros paired anew: the array's stages take the zeros (and gain) of the design's stages ",
          " pairings of zeros with poles ranked by their predicted noise"}},
    };
    for (const auto& [design, texts] : cases) {
        const DesignerRun optimized = Designer(With(design, {"--format", "cmsis-q31", "--optimize"}));
        ASSERT_EQ(optimized.status, kDesignerOk) << optimized.err;
        for (const std::string& text : texts)
            EXPECT_NE(optimized.out.find(text), std::string::npos) << text << optimized.out;

        // The array read back: the stages of the arrangement, in its order.
        const std::string path = ::testing::TempDir() + "optimized_q31.h";
        std::ofstream(path, std::ios::binary) << optimized.out;
        const DesignerRun imported = Designer({"--import", path, "--format", "cmsis-q31"});
        ASSERT_EQ(imported.status, kDesignerOk) << imported.err;
        const auto array = [](const std::string& text) {
            return text.substr(text.find("static const"), text.find("};") - text.find("static const"));
        };
        EXPECT_EQ(array(imported.out), array(optimized.out));
    }

    const nlohmann::json check = Check(With(bessel, {"--format", "cmsis-q31"}));
    ASSERT_TRUE(check.contains("best_snr_db"));
    EXPECT_GT(check.at("best_snr_db").get<double>(), check.at("snr_db").get<double>() + 10);
    EXPECT_EQ(check.at("best_arrangement"), "stages 3, 2, 1; numerators at -0.10 dB peak");
    const nlohmann::json all = Check(kMidBandL1);
    for (const auto& one : all) {
        EXPECT_TRUE(one.contains("best_snr_db")) << one.at("format");
        EXPECT_GE(one.at("best_snr_db").get<double>(), one.at("snr_db").get<double>());
    }
}

TEST(TargetCheckCli, RefusesWhatDoesNotGoTogether) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--headroom", "max", "--format", "cmsis-q31"}, "--headroom: \"max\" is not one of none, peak, l1"},
        {{"--headroom", "peak"}, "--headroom scales the rounded formats"},
        {{"--headroom", "peak", "--format", "scipy"}, "--headroom scales the rounded formats"},
        {{"--check", "--format", "csv"}, "--format needs a rounded format"},
        {{"--check", "--format", "listing"}, "need a rounded format"},
        {{"--impulse", "0"}, "--impulse: \"0\" is not a whole number from 1 to 1000000"},
        {{"--step", "x"}, "--step: \"x\" is not a whole number"},
        {{"--check", "--impulse", "4"}, "give one of them"},
        {{"--response", "--step", "4"}, "give one of them"},
        {{"--optimize"}, "--optimize arranges the stages of a rounded format"},
        {{"--optimize", "--format", "scipy"}, "--optimize arranges the stages of a rounded format"},
        {{"--optimize", "--step", "4"}, "--optimize arranges the stages of a rounded format"},
        {{"--self-test", "64"}, "--self-test adds test vectors to a CMSIS-DSP export"},
        {{"--self-test", "64", "--format", "c-float"}, "--self-test adds test vectors to a CMSIS-DSP export"},
        {{"--self-test", "64", "--format", "cmsis-q31", "--check"}, "--self-test adds test vectors"},
        {{"--self-test", "0", "--format", "cmsis-q31"}, "--self-test: \"0\" is not a whole number from 1 to 65536"},
        {{"--self-test", "65537", "--format", "cmsis-q15"}, "is not a whole number from 1 to 65536"},
    };
    for (const auto& [args, message] : cases) {
        const DesignerRun run = Designer(args);
        EXPECT_EQ(run.status, kDesignerBadUsage) << message;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace sonteva
