/*
 * Runs the command-line designer on argument vectors and checks its exit status, stdout and
 * stderr. For accepted designs the expected text is made beside it: WindowDesign takes a request
 * through the window's design path, and the listing, export or response code is then called on the
 * result. Response tables are first turned back into numbers by ResponseRows and then compared row
 * by row with the evaluator. Refusals all have to meet ExpectRefused, which serves both the table
 * of bad inputs and the random argument vectors. Help and version texts are checked on their own.
 */
#include "app/designer_cli.h"
#include "designer_run.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/response.h"
#include "app/designer_window_flow.h"
#include "core/design.h"
#include "export/export.h"
#include "listing/coefficient_listing.h"
#include "text/number_text.h"

namespace sonteva {
namespace {

// The design the window shows for a request: the one every output of the designer is of.
DesignState WindowDesign(const DesignRequest& request) {
    // The result is tested as a bool before its value is used, and on failure its error text goes
    // into the test message.
    const ReadResult<DesignDocument> doc = DesignedAsInTheWindow(request);
    EXPECT_TRUE(doc) << doc.error;
    // A failed design yields a default state, so the missing value is not dereferenced and the
    // caller still reaches its own comparison.
    return doc ? doc.value->state : DesignState{};
}

// The brackets make blanks and empty arguments visible: {"--fc", " 3500"} gives "[--fc] [ 3500] ".
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    return text;
}

// A refusal: status 2, nothing on stdout, one line on stderr naming the program.
void ExpectRefused(const DesignerRun& run, const std::string& context) {
    EXPECT_EQ(run.status, kDesignerBadUsage) << context;
    EXPECT_EQ(run.out, "") << context;
    // Has to come before the line checks, because size() - 1 on an empty text would wrap round.
    // ASSERT leaves only this function, so the caller goes on with its next statement.
    ASSERT_FALSE(run.err.empty()) << context;
    // rfind with position 0 can match only at the very start, which makes it a test for the
    // prefix.
    EXPECT_EQ(run.err.rfind("sonteva-design: ", 0), 0u) << context << run.err;
    // The first line feed must be the last character, which means exactly one line. The case with
    // a line break inside its --fc value therefore fails if that value is echoed raw.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << context << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << context << run.err;
}

// The message is looked for anywhere in the line, so a row can pin just an option name or one
// phrase and leave the rest of the wording free.
struct BadCase {
    std::vector<std::string> args;
    std::string message;  // part of the stderr line
};

TEST(DesignerCli, RefusesBadInputWithOneLineAndNoOutput) {
    // Defaults matter in several rows. "--ripple 5" alone fails because the order is then 3, and
    // "--fc 24000" because it equals half of the default 48000; the corner must lie strictly
    // below. A value starting with a minus sign, such as "-48000", is read as the option's value
    // and refused for its range, not as an unknown option. "3e0" is refused although it equals 3,
    // since an order has to be written as a plain whole number. "1e400" overflows a double and
    // counts as not finite.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "--bogus"},
        {{"3500"}, "3500"},
        {{"--fc"}, "--fc"},
        {{"--order"}, "--order"},
        {{"--fc", "abc"}, "--fc: \"abc\" is not a finite number"},
        {{"--fc", "nan"}, "--fc: \"nan\" is not a finite number"},
        {{"--fs", "inf"}, "--fs: \"inf\" is not a finite number"},
        {{"--fs", "-inf"}, "--fs: \"-inf\" is not a finite number"},
        {{"--fc", "1e400"}, "--fc: \"1e400\" is not a finite number"},
        {{"--fc", "3500Hz"}, "--fc: \"3500Hz\" is not a finite number"},
        {{"--fc", " 3500"}, "--fc: \" 3500\" is not a finite number"},
        {{"--fc", "0x10"}, "--fc: \"0x10\" is not a finite number"},
        {{"--fc", "3,5"}, "--fc: \"3,5\" is not a finite number"},
        {{"--fc", ""}, "--fc: \"\" is not a finite number"},
        {{"--fc", "0"}, "--fc: \"0\" is not above 0 Hz"},
        {{"--fc=-3500"}, "--fc: \"-3500\" is not above 0 Hz"},
        {{"--fs", "-48000"}, "--fs: \"-48000\" is not above 0 Hz"},
        {{"--ripple", "0"}, "--ripple: \"0\" is not above 0 dB"},
        {{"--ripple", "nan"}, "--ripple: \"nan\" is not a finite number"},
        {{"--order", "3.5"}, "--order: \"3.5\" is not a whole number from 1 to 10"},
        {{"--order", "11"}, "--order: \"11\" is not a whole number from 1 to 10"},
        {{"--order", "0"}, "--order: \"0\" is not a whole number from 1 to 10"},
        {{"--order", "-2"}, "--order: \"-2\" is not a whole number from 1 to 10"},
        {{"--order", "3e0"}, "--order: \"3e0\" is not a whole number from 1 to 10"},
        {{"--order", "99999999999999999999"}, "is not a whole number from 1 to 10"},
        {{"--order", "3", "--order", "4"}, "--order"},
        {{"--prototype", "cauer"},
         "--prototype: \"cauer\" is not one of none, bessel, butterworth, chebyshev, chebyshev2, "
         "elliptic"},
        {{"--type", "bandpass"}, "--type: \"bandpass\" is not one of lowpass, highpass"},
        {{"--format", "matlab"}, "--format: \"matlab\" is not one of listing, scipy, c-double"},
        {{"--ripple", "5"}, "Chebycheff > 3 dB requires Filter Order = 2"},
        {{"--ripple", "3.5", "--order", "4"}, "Chebycheff > 3 dB requires Filter Order = 2"},
        // The window's ripple box refuses whatever the prototype.
        {{"--prototype", "butterworth", "--ripple", "6"},
         "Chebycheff > 3 dB requires Filter Order = 2"},
        // The window refuses a corner the prewarp cannot map.
        {{"--fc", "30000"}, "--fc 30000: the corner is not below Fs/2"},
        {{"--fc", "24000"}, "--fc 24000: the corner is not below Fs/2"},
        // Fc far below Fs puts the prewarp factor beyond what some design keeps finite.
        {{"--fc", "1e-300"}, "is not finite"},
        {{"--fs", "1e300"}, "is not finite"},
        {{"--response", "0"}, "--response: \"0\" is not above 0 Hz"},
        {{"--response", "100", "-5"}, "--response: \"-5\" is not above 0 Hz"},
        {{"--response", "100", "nan"}, "--response: \"nan\" is not a finite number"},
        {{"--response", "1e999"}, "--response: \"1e999\" is not a finite number"},
        {{"--response", ""}, "--response: \"\" is not a finite number"},
        {{"--response="}, "--response: \"\" is not a finite number"},
        {{"--response", "100", ""}, "--response: \"\" is not a finite number"},
        {{"--response", "--format", "csv"}, "leave out --format"},
        {{"--format", "listing", "--response", "100"}, "leave out --format"},
        {{"--fc", "line\nbreak"}, "is not a finite number"},
    };
    for (const BadCase& c : cases) {
        const DesignerRun run = Designer(c.args);
        // ExpectRefused checks the form of the refusal and the line after it the reason, so a row
        // refused for some other reason fails too.
        ExpectRefused(run, Joined(c.args));
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Joined(c.args) << run.err;
    }
}

// The request has to spell out the value of every option the arguments leave out, so each row also
// tests the defaults.
struct GoodCase {
    std::vector<std::string> args;
    DesignRequest request;
};

DesignRequest Request(std::string_view filter, int order, bool lowPass, double Fc, double Fs,
                      double ripple) {
    // The braces fill the fields by position, so this line depends on their order in
    // DesignRequest: moving or inserting a field there would put values in the wrong place.
    return DesignRequest{std::string(filter), order, lowPass, Fc, Fs, ripple};
}

// Every accepted design prints the window's listing for the same request, CR LF and all.
TEST(DesignerCli, ListingIsTheListingOfTheDesign) {
    // The first row fixes the start values: Chebyshev, order 3, low-pass, 3500 Hz at 48000 Hz,
    // ripple 3. Names match in any case, "chebycheff" and "ChebyShev" mean the same prototype, and
    // "1.5e3" is read as 1500. Ripple 5 is accepted here because the order is 2.
    const std::vector<GoodCase> cases = {
        {{}, Request(kPresetChebyshev, 3, true, 3500, 48000, 3)},
        {{"--format", "listing"}, Request(kPresetChebyshev, 3, true, 3500, 48000, 3)},
        {{"--format", "LISTING"}, Request(kPresetChebyshev, 3, true, 3500, 48000, 3)},
        {{"--prototype", "chebycheff", "--order", "10", "--ripple", "0.1"},
         Request(kPresetChebyshev, 10, true, 3500, 48000, 0.1)},
        {{"--prototype", "ChebyShev", "--ripple", "5", "--order", "2"},
         Request(kPresetChebyshev, 2, true, 3500, 48000, 5)},
        {{"--prototype", "BUTTERWORTH", "--order", "4", "--fc", "1000"},
         Request(kPresetButterworth, 4, true, 1000, 48000, 3)},
        {{"--prototype=bessel", "--type=HighPass", "--fc=50", "--fs=8000", "--order=5"},
         Request(kPresetBessel, 5, false, 50, 8000, 3)},
        {{"--prototype", "None", "--order", "1"}, Request(kPresetNone, 1, true, 3500, 48000, 3)},
        {{"--type", "highpass", "--fc", "1.5e3", "--fs", "44100", "--order", "7"},
         Request(kPresetChebyshev, 7, false, 1500, 44100, 3)},
        {{"--fc", "48", "--fs", "48000", "--prototype", "butterworth", "--order", "2"},
         Request(kPresetButterworth, 2, true, 48, 48000, 3)},
    };
    for (const GoodCase& c : cases) {
        const DesignerRun run = Designer(c.args);
        // The pass type goes to the listing through the marks as well as through the request, so
        // it has to follow the request for the high-pass rows.
        const DesignMarks marks{c.request.lowPass, false, false};
        EXPECT_EQ(run.status, kDesignerOk) << Joined(c.args) << run.err;
        EXPECT_EQ(run.err, "") << Joined(c.args);
        EXPECT_EQ(run.out, WriteCoefficientListing(WindowDesign(c.request), marks))
            << Joined(c.args);
    }
}

// The families with finite zeros, given an order or a tolerance scheme, are taken whole: their
// pass type goes with them into the listing and the design file.
TEST(DesignerCli, HighPassDesignsWithFiniteZerosAreListedAndSavedAsHighPass) {
    // The first row fixes the order and a corner. The second gives neither, only band edges and
    // tolerances, and its stop edge of 50 Hz lies below the pass edge of 100 Hz, as a high-pass
    // needs.
    const std::vector<std::vector<std::string>> cases = {
        {"--prototype", "elliptic", "--type", "highpass", "--fc", "1000", "--ripple", "1",
         "--attenuation", "40", "--order", "3"},
        {"--prototype", "chebyshev2", "--type", "highpass", "--pass", "100", "--stop", "50",
         "--ripple", "1", "--attenuation", "40"},
    };
    // Taken by value because the body appends --format design for the second run.
    for (std::vector<std::string> args : cases) {
        const DesignerRun listing = Designer(args);
        ASSERT_EQ(listing.status, kDesignerOk) << Joined(args) << listing.err;
        // The listing and the design file are searched only for the pass type; their coefficients
        // are not compared here.
        EXPECT_NE(listing.out.find(", HPF, Order = "), std::string::npos) << listing.out;
        args.insert(args.end(), {"--format", "design"});
        const DesignerRun design = Designer(args);
        ASSERT_EQ(design.status, kDesignerOk) << Joined(args) << design.err;
        EXPECT_NE(design.out.find("\"type\": \"highpass\""), std::string::npos) << Joined(args);
    }
}

TEST(DesignerCli, NoArgumentsAtAllIsTheStartUpDesign) {
    std::ostringstream out;
    std::ostringstream err;
    // RunDesigner is called directly with a count of 0 and a null argument array, so there is not
    // even a program name to step over. Reading the first argument unchecked would dereference
    // null.
    EXPECT_EQ(RunDesigner(0, nullptr, out, err), kDesignerOk);
    EXPECT_EQ(out.str(), WriteCoefficientListing(WindowDesign(DesignRequest{}), DesignMarks{}));
    // The first line feed must have a carriage return right before it, so the listing keeps its CR
    // LF ends on the way through the stream.
    EXPECT_EQ(out.str().find("\r\n"), out.str().find('\n') - 1);
}

TEST(DesignerCli, EveryFormatIsTheExportTextOfTheDesign) {
    // Must describe the same design as the arguments in the loop. They give no --fs or --ripple,
    // so the defaults 48000 and 3 stand here.
    const DesignRequest request = Request(kPresetButterworth, 4, false, 1000, 48000, 3);
    for (const ExportFormatInfo& info : kExportFormats) {
        const std::vector<std::string> args = {"--prototype", "butterworth", "--order", "4",
                                               "--type", "highpass", "--fc", "1000",
                                               "--format", std::string(info.name)};
        const DesignerRun run = Designer(args);
        EXPECT_EQ(run.status, kDesignerOk) << info.name << run.err;
        EXPECT_EQ(run.err, "") << info.name;
        // The mark false says high-pass, matching the third field of the request.
        EXPECT_EQ(run.out, ExportText(info.format, WindowDesign(request), DesignMarks{false}))
            << info.name;
    }
    // Format names match in any case, and a format given alone exports the start-up design.
    const DesignerRun upper = Designer({"--format", "CMSIS-Q31"});
    EXPECT_EQ(upper.status, kDesignerOk);
    EXPECT_EQ(upper.out,
              ExportText(ExportFormat::CmsisQ31, WindowDesign(DesignRequest{}), DesignMarks{}));
}

// Keeps empty parts, so there is always one part more than there are separators: "a\n" gives "a"
// and "". ResponseRows relies on that last empty part to see that the final line is ended.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // pos needs no starting value, because the condition assigns it before anything reads it.
    for (std::size_t pos; (pos = text.find(separator, start)) != std::string::npos;
         start = pos + 1)
        parts.push_back(text.substr(start, pos - start));
    parts.push_back(text.substr(start));
    return parts;
}

double Parsed(const std::string& cell) {
    double value = 0;
    // from_chars ignores the locale and also reads "-inf", which a response cell may hold. The end
    // pointer is checked too, so a cell with trailing characters such as "3dB" fails and is not
    // cut short.
    const auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    EXPECT_TRUE(ec == std::errc() && ptr == cell.data() + cell.size()) << "cell " << cell;
    return value;
}

// The rows of a response table as numbers, after checking the header and the LF line ends.
std::vector<std::vector<double>> ResponseRows(const std::string& csv) {
    EXPECT_EQ(csv.find('\r'), std::string::npos);
    std::vector<std::string> lines = Split(csv, '\n');
    EXPECT_EQ(lines.back(), "");  // the last line ends too
    // Removes the empty part after the final line feed, which would otherwise be read as a row
    // with one bad cell.
    lines.pop_back();
    // This header fixes the column numbers the tests use: 0 is the frequency, 1 the analog
    // decibels and 4 the digital decibels.
    EXPECT_EQ(lines.front(),
              "f_hz,analog_db,analog_deg,analog_delay_s,digital_db,digital_deg,digital_delay_s");
    std::vector<std::vector<double>> rows;
    // Starts at 1 to leave out the header line.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<double> row;
        for (const std::string& cell : Split(lines[i], ',')) row.push_back(Parsed(cell));
        EXPECT_EQ(row.size(), 7u) << lines[i];
        rows.push_back(row);
    }
    return rows;
}

// The cells read back to exactly the evaluator's doubles at the row's frequency.
void ExpectRowIsTheEvaluation(const std::vector<double>& row, const DesignState& design) {
    // The flags are set on a copy, so the caller's design stays as it was for the next row.
    DesignState s = design;
    s.AR = s.PR = s.GD = true;
    // The frequency is taken from the parsed row, so the printed digits have to give back the
    // exact double the designer evaluated at, or the comparison below fails.
    const double f = row[0];
    const CascadeResponse analog = AnalogCascadeResponseAt(s, Log10(f), f);
    const CascadeResponse digital = DigitalCascadeResponseAt(s, Log10(f), f);
    // The order follows the CSV header. Decibels are formed with the same Log10 as the library's,
    // because the cells are compared without a tolerance and the last bit counts.
    const std::vector<double> expected = {f,
                                          20 * Log10(analog.magnitude),
                                          analog.phase,
                                          analog.delay,
                                          20 * Log10(digital.magnitude),
                                          digital.phase,
                                          digital.delay};
    // Exact equality is right here even for a zero of the filter, since -inf equals -inf. A NaN in
    // a cell would fail, as it is not equal to itself.
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(row[k], expected[k]) << "f " << f << " column " << k;
}

TEST(DesignerCli, ResponseAtGivenFrequenciesIsTheEvaluation) {
    // The frequencies run from far below the corner, through Fs/2 = 24000 Hz, to 1e9 Hz far above
    // it, so a frequency past Fs/2 is evaluated and not refused.
    const DesignerRun run = Designer({"--prototype", "chebycheff", "--order", "10", "--ripple", "0.1",
                              "--type", "HIGHPASS", "--response", "1", "100.5", "3500", "1e4",
                              "24000", "1e9"});
    ASSERT_EQ(run.status, kDesignerOk) << run.err;
    const std::vector<std::vector<double>> rows = ResponseRows(run.out);
    const std::vector<double> frequencies = {1, 100.5, 3500, 1e4, 24000, 1e9};
    // The loop indexes both lists together, so a wrong number of rows has to stop the test first.
    ASSERT_EQ(rows.size(), frequencies.size());
    const DesignState design = WindowDesign(Request(kPresetChebyshev, 10, false, 3500, 48000, 0.1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], frequencies[i]);
        ExpectRowIsTheEvaluation(rows[i], design);
    }
    // A high-pass far in its passband and deep in its stopband.
    EXPECT_NEAR(rows[3][1], 0, 0.1);
    // An order of 10 falls by about 200 dB per decade, and 1 Hz lies some 3.5 decades below 3500
    // Hz. That makes roughly 700 dB, so the bound leaves ample room.
    EXPECT_LT(rows[0][1], -300);
}

TEST(DesignerCli, ResponseWithoutFrequenciesCoversTheStartViewLogarithmically) {
    const DesignerRun run = Designer({"--response", "--fc", "1000"});
    ASSERT_EQ(run.status, kDesignerOk) << run.err;
    const std::vector<std::vector<double>> rows = ResponseRows(run.out);
    ASSERT_EQ(rows.size(), 1000u);
    // Both ends are compared exactly, so rounding in the logarithmic steps must not leak into
    // them. For a corner of 1000 Hz the view runs from 100 Hz to 100000 Hz.
    EXPECT_EQ(rows.front()[0], 100);
    EXPECT_EQ(rows.back()[0], 100000);
    // 1000 rows make 999 steps over a span of 100000 / 100 = 1000, so each frequency is
    // 1000^(1/999), about 1.00694, times the one before.
    const double ratio = std::pow(1000.0, 1.0 / 999);
    // ASSERT ends the test at the first uneven step, where EXPECT could print up to 999 messages.
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_NEAR(rows[i][0] / rows[i - 1][0], ratio, 1e-12) << "row " << i;
    const DesignState design = WindowDesign(Request(kPresetChebyshev, 3, true, 1000, 48000, 3));
    // Both ends, their neighbours and one row in the middle stand for the whole table.
    for (std::size_t i : {0u, 1u, 500u, 998u, 999u}) ExpectRowIsTheEvaluation(rows[i], design);
}

// A zero of the digital low-pass at Fs/2 reads -inf dB, which a CSV reader takes as a number.
// Stage 2 has the exact zero (b0 - b1 + b2 = 0); stage 1 holds the fifteen digits of the
// window's boxes, whose zero lies a little off -1 (about -270 dB).
TEST(DesignerCli, ResponseWritesAZeroAsMinusInfinityDecibels) {
    // 4000 Hz is exactly Fs/2 for the given rate, and the default corner of 3500 Hz still lies
    // below it, so the design is accepted.
    const DesignerRun run = Designer({"--prototype", "butterworth", "--order", "4", "--fs", "8000",
                              "--response", "4000"});
    ASSERT_EQ(run.status, kDesignerOk) << run.err;
    const std::vector<std::vector<double>> rows = ResponseRows(run.out);
    ASSERT_EQ(rows.size(), 1u);
    ExpectRowIsTheEvaluation(rows[0], WindowDesign(Request(kPresetButterworth, 4, true, 3500,
                                                           8000, 3)));
    // The comparison above would accept any value the evaluator gives, so this line states
    // separately that the digital decibels are minus infinity.
    EXPECT_TRUE(std::isinf(rows[0][4]) && rows[0][4] < 0) << rows[0][4];
}

TEST(DesignerCli, HelpDocumentsEveryOptionWithAnExampleAndVersionNamesTheProgram) {
    const DesignerRun help = Designer({"--help"});
    EXPECT_EQ(help.status, kDesignerOk);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("sonteva-design - ", 0), 0u) << help.out;
    for (const std::string option :
         {"--prototype", "--order", "--type", "--fc", "--fs", "--ripple", "--format", "--response"}) {
        // An entry starts on its own line with two blanks and has a blank after the name, so a
        // mention of the option inside another entry is not taken for it.
        const std::size_t line = help.out.find("\n  " + option + " ");
        ASSERT_NE(line, std::string::npos) << option;
        // Cuts out that one line, starting after the line feed that began the match. The example
        // therefore has to stand on the same line as its option.
        const std::string text = help.out.substr(line + 1, help.out.find('\n', line + 1) - line);
        EXPECT_NE(text.find("Example: " + option), std::string::npos) << text;
    }
    // Compares the help with the exporter's table, so a format added there but not named in the
    // help fails.
    for (const ExportFormatInfo& info : kExportFormats)
        EXPECT_NE(help.out.find(info.name), std::string::npos) << info.name;
    EXPECT_NE(help.out.find("unrounded"), std::string::npos);
    EXPECT_EQ(Designer({"-h"}).out, help.out);

    const DesignerRun version = Designer({"--version"});
    EXPECT_EQ(version.status, kDesignerOk);
    EXPECT_EQ(version.err, "");
    // The version is joined to the text as a neighbouring string literal, so SONTEVA_VERSION has
    // to be defined as a quoted string.
    EXPECT_EQ(version.out, "sonteva-design " SONTEVA_VERSION "\n");
}

// Seeded random argument vectors from the options, their values and hostile texts: either
// output and no message, or one message and no output; never an exception or a crash.
TEST(DesignerCli, RandomArgumentVectorsNeverBreakTheContract) {
    // The fixed seed makes a failure repeatable with the same standard library. The generator's
    // numbers are set by the standard, but the way the distributions map them is not, so another
    // library may try other vectors.
    const unsigned seed = 20240917;
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    // Options, valid values and limits are drawn from one pool, so an option may be followed by
    // another option, by nothing or by bytes that are not UTF-8. 1e-320 is a subnormal double, and
    // 0x1p3 is a hexadecimal form.
    const std::vector<std::string> tokens = {
        "--prototype", "--order", "--type", "--fc", "--fs", "--ripple", "--format", "--response",
        "--version", "-h", "--", "-", "--fc=", "--order=4", "bessel", "Chebycheff", "none",
        "highpass", "lowpass", "json", "cmsis-q15", "listing", "1", "2", "10", "11", "3.5", "0",
        "-1", "1e-300", "1e300", "1e400", "nan", "inf", "3500", "48000", "0.1", "5", "",
        "\xff\xfe", "--\xc3\xa9", "1e-320", "24000", "0x1p3"};
    // Both bounds are included, hence size() - 1. The length below likewise covers 0, an empty
    // vector, which asks for the start-up design.
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<int> length(0, 7);
    for (int trial = 0; trial < 1500; ++trial) {
        std::vector<std::string> args;
        // The length is drawn once, before the loop, and counted down, so it is not drawn again
        // for each argument.
        for (int n = length(random); n > 0; --n) args.push_back(tokens[pick(random)]);
        const DesignerRun run = Designer(args);
        if (run.status == kDesignerOk) {
            EXPECT_EQ(run.err, "") << Joined(args);
        } else {
            // A status other than success has to be kDesignerBadUsage, since ExpectRefused demands
            // it; no third outcome passes.
            ExpectRefused(run, Joined(args));
        }
    }
}

}  // namespace
}  // namespace sonteva
