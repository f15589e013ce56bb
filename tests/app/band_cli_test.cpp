// Band designs on the command line: --type bandpass|bandstop --fc F1,F2 and --type notch --fc F0
// --q Q, every bad combination refused with one line, and every output of the design.
#include "app/designer_cli.h"
#include "designer_run.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bands.h"
#include "export/export.h"
#include "listing/coefficient_listing.h"

namespace sonteva {
namespace {

// Puts each argument in brackets, so a failure message shows where one ends and the next begins,
// and an empty one still shows: {"--fc", "300,"} gives "[--fc] [300,] ".
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    return text;
}

struct BadCase {
    std::vector<std::string> args;
    std::string message;  // the whole stderr line after "sonteva-design: "
};

TEST(BandCli, RefusesBadCombinationsWithOneLineAndNoOutput) {
    // The order of the checks shows in these texts. Without --fc the first message quotes the
    // default corner 3500, while the second quotes the given 1000. "300," splits into "300" and
    // "", and the empty half is the one reported. Order 11 fails the general range of 1 to 10, but
    // order 6 passes that and fails the band limit of 5. For the notch with Q 0.01 at 50 Hz the
    // width is 50 / 0.01 = 5000 Hz, far above the 500 Hz of Fs/2.
    const std::vector<BadCase> cases = {
        {{"--type", "bandpass"},
         "--type: \"bandpass\" is not one of lowpass, highpass, which take one corner (--fc "
         "3500); a bandpass takes two: --fc F1,F2"},
        {{"--type", "bandstop", "--fc", "1000"},
         "--type: \"bandstop\" is not one of lowpass, highpass, which take one corner (--fc "
         "1000); a bandstop takes two: --fc F1,F2"},
        {{"--type", "bandpass", "--fc", "1,2,3"}, "--fc: \"1,2,3\" is not two corners F1,F2 in Hz"},
        {{"--type", "bandpass", "--fc", "300,"}, "--fc: \"\" is not a finite number"},
        {{"--type", "bandpass", "--fc", "0,3400"}, "--fc: \"0\" is not above 0 Hz"},
        {{"--type", "bandpass", "--fc", "3400,300"},
         "--fc 3400,300: the lower corner F1 = 3400 Hz is not below the upper corner F2 = 300 Hz"},
        {{"--type", "bandpass", "--fc", "300,300"},
         "--fc 300,300: the lower corner F1 = 300 Hz is not below the upper corner F2 = 300 Hz"},
        {{"--type", "bandstop", "--fc", "300,4000", "--fs", "8000"},
         "--fc 300,4000: the upper corner F2 = 4000 Hz is not below Fs/2 = 4000 Hz"},
        {{"--type", "bandpass", "--fc", "300,3400", "--order", "6"},
         "--order: \"6\" is above 5: the prototype order of a band design is 1 to 5 (its digital "
         "order is twice that)"},
        {{"--type", "bandpass", "--fc", "300,3400", "--order", "11"},
         "--order: \"11\" is not a whole number from 1 to 10"},
        {{"--q", "30"}, "--q goes only with --type notch"},
        {{"--type", "bandstop", "--fc", "45,55", "--q", "30"},
         "--q goes only with --type notch; a bandstop takes its corners: --fc F1,F2"},
        {{"--type", "bandpass", "--fc", "300,3400", "--prototype", "none"},
         "--prototype none: a band design takes the Bessel, Butterworth or Chebycheff prototype, "
         "not \"None\""},
        {{"--type", "bandpass", "--fc", "300,3400", "--prototype", "chebyshev"},
         "--ripple 3: a Chebycheff band design needs a ripple below 3 dB (at 3 dB its -3 dB "
         "points are not defined)"},
        {{"--type", "bandstop", "--fc", "300,3400", "--prototype", "chebyshev", "--ripple", "5"},
         "--ripple 5: a Chebycheff band design needs a ripple below 3 dB (at 5 dB its -3 dB "
         "points are not defined)"},
        {{"--type", "bandpass", "--fc", "300,3400", "--ripple", "1"},
         "--ripple goes with --prototype chebyshev; a butterworth bandpass has no ripple"},
        {{"--type", "bandpass", "--fc", "1e-300,1e-299"},
         "--fc 1e-300,1e-299 --fs 48000: the design at these frequencies is not finite and "
         "stable in double precision"},
        {{"--type", "notch", "--fc", "50"},
         "--type notch needs --q Q, the notch frequency over its -3 dB width"},
        {{"--type", "notch", "--fc", "50,60", "--q", "30"},
         "--fc: \"50,60\": a notch takes one frequency, --fc F0"},
        {{"--type", "notch", "--fc", "50", "--q", "0"}, "--q: \"0\" is not above 0"},
        {{"--type", "notch", "--fc", "500", "--q", "30", "--fs", "1000"},
         "--fc 500: the notch frequency F0 = 500 Hz is not below Fs/2 = 500 Hz"},
        {{"--type", "notch", "--fc", "50", "--q", "0.01", "--fs", "1000"},
         "--q 0.01: the notch's -3 dB width F0/Q = 5000 Hz is not below Fs/2 = 500 Hz"},
        {{"--type", "notch", "--fc", "50", "--q", "30", "--order", "2"},
         "--order: a notch has no prototype, order or ripple; it is --type notch --fc F0 --q Q"},
        {{"--type", "notch", "--fc", "50", "--q", "30", "--prototype", "butterworth"},
         "--prototype: a notch has no prototype, order or ripple; it is --type notch --fc F0 --q Q"},
        {{"--type", "allpass"},
         "--type: \"allpass\" is not one of lowpass, highpass, bandpass, bandstop, notch"},
        // The output options are checked as for any design.
        {{"--type", "notch", "--fc", "50", "--q", "30", "--response", "--format", "csv"},
         "--response prints the frequency response instead of coefficients; leave out --format"},
    };
    for (const BadCase& c : cases) {
        const DesignerRun run = Designer(c.args);
        EXPECT_EQ(run.status, kDesignerBadUsage) << Joined(c.args);
        EXPECT_EQ(run.out, "") << Joined(c.args);
        // Compares the whole of stderr, so a changed word, a second line or a missing final
        // newline fails the case.
        EXPECT_EQ(run.err, "sonteva-design: " + c.message + "\n") << Joined(c.args);
    }
}

// Pairs an argument vector with the request it has to be read as. The request is written out by
// hand and does not pass through the option parser, so a parsing error cannot cancel itself out.
struct GoodCase {
    std::vector<std::string> args;
    BandRequest request;
};

// Fills the fields a two-corner design uses and leaves the others at the defaults of BandRequest.
// The ripple stays 1 for the Butterworth and Bessel cases, which give no --ripple; the Chebycheff
// case passes its own 0.5.
BandRequest Band(BandType type, const char* family, int order, double F1, double F2, double Fs,
                 double ripple = 1) {
    BandRequest r;
    r.type = type;
    r.family = family;
    r.order = order;
    r.F1 = F1;
    r.F2 = F2;
    r.Fs = Fs;
    r.ChebydB = ripple;
    return r;
}

// Sets no family, order or ripple, just as the command line refuses --order and --prototype beside
// a notch.
BandRequest Notch(double F0, double Q, double Fs) {
    BandRequest r;
    r.type = BandType::Notch;
    r.F0 = F0;
    r.Q = Q;
    r.Fs = Fs;
    return r;
}

// The table is built on the first call and lives until the program ends, so both tests can walk
// the returned reference. Its rows also cover the --option=value form, mixed case in "BandStop",
// exponents ("2.5e3" is 2500) and a missing --fs, which means 48000.
const std::vector<GoodCase>& GoodCases() {
    static const std::vector<GoodCase> cases = {
        // Without --prototype and --order: Butterworth of prototype order 3.
        {{"--type", "bandpass", "--fc", "300,3400", "--fs", "8000"},
         Band(BandType::BandPass, "Butterworth", 3, 300, 3400, 8000)},
        {{"--type=BandStop", "--prototype", "chebycheff", "--ripple", "0.5", "--order", "5",
          "--fc=45,55", "--fs", "1000"},
         Band(BandType::BandStop, "Chebycheff", 5, 45, 55, 1000, 0.5)},
        {{"--type", "bandpass", "--prototype", "bessel", "--order", "1", "--fc", "1e3,2.5e3"},
         Band(BandType::BandPass, "Bessel", 1, 1000, 2500, 48000)},
        {{"--type", "notch", "--fc", "50", "--q", "30", "--fs", "1000"}, Notch(50, 30, 1000)},
    };
    return cases;
}

DesignState Designed(const BandRequest& r) {
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. When the design fails, a default state goes back, so the optional
    // is not dereferenced empty and the test runs on to its text comparisons.
    const std::optional<BandDesign> d = DesignBand(r);
    EXPECT_TRUE(d.has_value());
    return d ? d->state : DesignState{};
}

TEST(BandCli, ListingAndEveryFormatAreThoseOfTheBandDesign) {
    for (const GoodCase& c : GoodCases()) {
        // The expected texts come from DesignBand and the writers called directly, so this test
        // covers the path from the arguments to them and not the filter mathematics.
        const DesignState s = Designed(c.request);
        const DesignerRun listing = Designer(c.args);
        EXPECT_EQ(listing.status, kDesignerOk) << Joined(c.args) << listing.err;
        EXPECT_EQ(listing.out, WriteCoefficientListing(s, DesignMarks{})) << Joined(c.args);
        // Walks the exporter's own table, so a format added there is tested here without a change.
        for (const ExportFormatInfo& info : kExportFormats) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--format", std::string(info.name)});
            const DesignerRun run = Designer(args);
            EXPECT_EQ(run.status, kDesignerOk) << Joined(args) << run.err;
            EXPECT_EQ(run.out, ExportText(info.format, s, DesignMarks{})) << Joined(args);
        }
    }
}

// A design document of the band, opened again, lists the same; the design options are refused
// beside --design, --q among them.
TEST(BandCli, DesignDocumentKeepsTheBand) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sonteva_band_cli";
    std::filesystem::create_directories(dir);
    for (const GoodCase& c : GoodCases()) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--format", "design"});
        const DesignerRun saved = Designer(args);
        // Stops the test here, since a refused run leaves no document to write and open again.
        ASSERT_EQ(saved.status, kDesignerOk) << saved.err;
        // Every row has to be saved as version 2, the notch as well as the corner pairs.
        EXPECT_NE(saved.out.find("\"version\": 2"), std::string::npos);
        const std::string file = (dir / "band.json").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the designer opens it. Binary mode keeps the line ends exactly as they
        // were printed.
        std::ofstream(file, std::ios::binary) << saved.out;
        const DesignerRun opened = Designer({"--design", file});
        EXPECT_EQ(opened.status, kDesignerOk) << opened.err;
        // Both listings come from the designer, one from the file and one from the arguments, so a
        // value that lost digits in the document would show as a difference.
        EXPECT_EQ(opened.out, Designer(c.args).out) << Joined(c.args);
        // The document is the one just opened with success, so the refusal can only come from --q.
        // It applies to the notch as well, although a notch design needs --q when it is given by
        // options.
        const DesignerRun withQ = Designer({"--design", file, "--q", "30"});
        EXPECT_EQ(withQ.status, kDesignerBadUsage);
        EXPECT_EQ(withQ.err, "sonteva-design: --q: the design comes from --design; leave out the "
                             "design options\n");
    }
    std::filesystem::remove_all(dir);
}

// Reads the number in a zero-based column by stepping over that many commas. The text must hold at
// least that many. Parsing stops at the first character that is not part of the number, so further
// cells and even further rows may follow. A cell that is not a number reads as 0.
double Cell(const std::string& line, int column) {
    std::size_t start = 0;
    for (int k = 0; k < column; ++k) start = line.find(',', start) + 1;
    double value = 0;
    std::from_chars(line.data() + start, line.data() + line.size(), value);
    return value;
}

// The other outputs run on a band as on any design: the response is 3.0103 dB down at both
// corners, and the roots, the time responses and the target check are printed.
TEST(BandCli, ResponsePolesTimeResponsesAndTheCheckOfABand) {
    // The two response frequencies are the corners themselves, so the table has one row for each.
    const DesignerRun response =
        Designer({"--type", "bandpass", "--prototype", "chebyshev", "--ripple", "1", "--order",
                  "4", "--fc", "300,3400", "--fs", "8000", "--response", "300", "3400"});
    ASSERT_EQ(response.status, kDesignerOk) << response.err;
    // Drops the header line, and the next statement drops the first row too. Both strings may run
    // on past their row, because Cell stops at the comma after column 4, the digital decibels. The
    // expected 10 * log10(0.5) is half power, about -3.0103 dB, and not the 1 dB ripple.
    const std::string rows = response.out.substr(response.out.find('\n') + 1);
    const std::string second = rows.substr(rows.find('\n') + 1);
    for (const std::string& row : {rows, second})
        EXPECT_NEAR(Cell(row, 4), 10 * std::log10(0.5), 1e-9) << row;

    const std::vector<std::string> notch = {"--type", "notch", "--fc", "60", "--q", "35"};
    // Appends options to a copy of the notch arguments, so the runs below do not affect each
    // other.
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = notch;
        args.insert(args.end(), more.begin(), more.end());
        return Designer(args);
    };
    const DesignerRun poles = with({"--poles"});
    ASSERT_EQ(poles.status, kDesignerOk) << poles.err;
    // Two zeros on the unit circle at 60 Hz.
    int zeros = 0;
    // Finds the zero rows of digital stage 1 by their prefix. The increment of at moves past the
    // start of the match, without which find would return the same row for ever.
    for (std::size_t at = 0; (at = poles.out.find("digital,1,zero,", at)) != std::string::npos;
         ++at) {
        const std::string row = poles.out.substr(at, poles.out.find('\n', at) - at);
        // Column 6 is held against the radius 1 and column 8 against the frequency. Both rows of
        // the pair have to read +60, so the sign of the angle does not reach that column.
        EXPECT_NEAR(Cell(row, 6), 1, 1e-15) << row;
        EXPECT_NEAR(Cell(row, 8), 60, 1e-9) << row;
        ++zeros;
    }
    // Without this count, output with no zero rows would pass the loop unnoticed.
    EXPECT_EQ(zeros, 2) << poles.out;
    // These runs are only required to succeed and print something; no value is compared. --step is
    // accepted together with --format, whereas --response refuses it.
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"--impulse", "16"}, {"--step", "16", "--format", "cmsis-q15"},
          {"--check", "--headroom", "peak"}, {"--format", "cmsis-q31", "--headroom", "l1"}}) {
        const DesignerRun run = with(more);
        EXPECT_EQ(run.status, kDesignerOk) << Joined(more) << run.err;
        EXPECT_FALSE(run.out.empty()) << Joined(more);
    }
}

}  // namespace
}  // namespace sonteva
