/*
 * Turns a command line into one text on out and an exit status. Run lets CLI11 store the values as
 * plain text in Options and records which options were typed, and Output then picks one route to a
 * design: a file, a tolerance scheme, a band or notch, a family with finite zeros, or the window's
 * own path. On each route Plan refuses conflicting output options before the design is made, and
 * Written renders the finished DesignDocument. Bad input travels as a thrown UsageError and ends
 * as one line on err; because the text is complete before it is written, out then stays empty.
 */
#include "app/designer_cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "analysis/response.h"
#include "app/designer_documents.h"
#include "app/designer_poles.h"
#include "app/designer_window_flow.h"
#include "core/bands.h"
#include "core/design.h"
#include "core/design_check.h"
#include "core/presets.h"
#include "core/prototypes.h"
#include "core/tolerance.h"
#include "export/export.h"
#include "export/optimize.h"
#include "export/self_test.h"
#include "export/target_check.h"
#include "listing/coefficient_listing.h"
#include "text/number_text.h"

#ifndef SONTEVA_VERSION
// The build can define the version; without it --version prints "sonteva-design unknown".
#define SONTEVA_VERSION "unknown"
#endif

namespace sonteva {

namespace {

constexpr std::string_view kProgram = "sonteva-design";

// The window's start view: 100 Hz over three decades, 1 000 points on a logarithmic grid.
constexpr double kResponseFirstDecade = 2;  // log10 of 100 Hz
// With the first decade at 2 the view ends at exponent 2 + 3 = 5, which is 100 kHz.
constexpr double kResponseDecades = 3;
// The --response help and kFooter spell out this count and the 100 Hz to 100 kHz range by hand, so
// they have to change together with these constants.
constexpr int kResponsePoints = 1000;

// Bad input: the one line that RunDesigner writes to err.
struct UsageError {
    // Without the program name, which Run puts in front, flattening line breaks as it does so. The
    // type does not derive from std::exception, so it has to be thrown inside Run's second try
    // block: anywhere else it would end in RunDesigner as "unexpected failure" and lose its
    // message.
    std::string message;
};

// Changes only the ASCII letters A to Z, so the result does not depend on the locale and the bytes
// of a UTF-8 character pass through as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// Nothing inside the text is escaped; line breaks in it are dealt with later by OneLine.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The whole text as one finite number, locale-free ("." is the point); no blanks, no hex,
// no "inf" or "nan", nothing beyond the double range.
std::optional<double> StrictNumber(std::string_view text) {
    // An empty text, a leading "+" and a leading blank all make from_chars fail, while a minus
    // sign is accepted, so callers check the sign themselves.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars stops at the first character it cannot use: "48k" gives 48 with ptr on the "k",
    // which only the comparison with end refuses. It also reads "inf" and "nan" successfully,
    // hence the isfinite test; "1e999" fails through ec.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The whole text as one decimal integer.
std::optional<int> StrictInteger(std::string_view text) {
    // "3.0" is refused because parsing stops at the point, and a value too large for int is
    // refused through ec. Negative numbers pass, so callers that need a range test it after this.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A frequency, ripple or other quantity that must be a finite number above 0.
double PositiveNumber(std::string_view option, std::string_view text, std::string_view unit) {
    // The two failures get separate messages: "abc" is not a finite number, while "0" given for
    // --fc reads "is not above 0 Hz". The unit may be empty, as for --q, and then the message ends
    // at the 0.
    const std::optional<double> v = StrictNumber(text);
    if (!v) throw UsageError{std::string(option) + ": " + Quoted(text) + " is not a finite number"};
    if (!(*v > 0))
        throw UsageError{std::string(option) + ": " + Quoted(text) + " is not above 0" +
                         (unit.empty() ? "" : " " + std::string(unit))};
    return *v;
}

// Maps the command line's names, in any letter case, to the constants that the design code and the
// comparisons in this file use. Two spellings lead to the same Chebyshev constant.
std::string PrototypeFilter(std::string_view text) {
    const std::string name = Lower(text);
    if (name == "none") return std::string(kPresetNone);
    if (name == "bessel") return std::string(kPresetBessel);
    if (name == "butterworth") return std::string(kPresetButterworth);
    if (name == "chebyshev" || name == "chebycheff") return std::string(kPresetChebyshev);
    if (name == "chebyshev2") return std::string(kFamilyChebyshevII);
    if (name == "elliptic") return std::string(kFamilyElliptic);
    throw UsageError{"--prototype: " + Quoted(text) +
                     " is not one of none, bessel, butterworth, chebyshev, chebyshev2, elliptic"};
}

// The filter type: low- or high-pass (no band), or the band's type.
struct FilterType {
    // Has a meaning only while band is empty. FilterTypeNamed leaves it true for the band types,
    // and SchemeOptions looks at band before it looks here.
    bool lowPass = true;
    std::optional<BandType> band;
};

// Names are compared in lower case, and the low- and high-pass names are tried before
// BandTypeNamed gets the rest, so one refusal at the end covers every unknown name.
FilterType FilterTypeNamed(std::string_view text) {
    const std::string name = Lower(text);
    if (name == "lowpass") return {true, std::nullopt};
    if (name == "highpass") return {false, std::nullopt};
    if (const std::optional<BandType> band = BandTypeNamed(name)) return {true, band};
    throw UsageError{"--type: " + Quoted(text) +
                     " is not one of lowpass, highpass, bandpass, bandstop, notch"};
}

// The upper limit is kMaxOrder, but the message writes it out as 10, so both change together. Band
// designs apply their tighter limit afterwards, in BandOptions.
int FilterOrder(std::string_view text) {
    const std::optional<int> order = StrictInteger(text);
    if (!order || *order < 1 || *order > kMaxOrder)
        throw UsageError{"--order: " + Quoted(text) + " is not a whole number from 1 to 10"};
    return *order;
}

// nullopt for the coefficient listing, else an export format.
std::optional<ExportFormat> OutputFormat(std::string_view text) {
    // nullopt means the listing here, not a failure; an unknown name throws. Plan handles "design"
    // before calling this, because the return value has no way to express it.
    const std::string name = Lower(text);
    if (name == "listing") return std::nullopt;
    if (const std::optional<ExportFormat> format = ExportFormatNamed(name)) return format;
    throw UsageError{"--format: " + Quoted(text) + " is not one of listing, " +
                     ExportFormatNames(", ") + ", design"};
}

Headroom HeadroomOption(std::string_view text) {
    if (const std::optional<Headroom> h = HeadroomNamed(Lower(text))) return *h;
    throw UsageError{"--headroom: " + Quoted(text) + " is not one of none, peak, l1"};
}

// The number of samples of --impulse and --step.
constexpr int kMaxTimeSamples = 1000000;

// The result is at least 1, which lets OutputPlan use 0 for an option that was not given.
int TimeSamples(std::string_view option, std::string_view text) {
    const std::optional<int> n = StrictInteger(text);
    if (!n || *n < 1 || *n > kMaxTimeSamples)
        throw UsageError{std::string(option) + ": " + Quoted(text) +
                         " is not a whole number from 1 to " + std::to_string(kMaxTimeSamples)};
    return *n;
}

// The rounded formats: the one given, or all of them.
std::vector<ExportFormat> RoundedFormats(std::optional<ExportFormat> given, std::string_view option) {
    // A given format is returned alone, or refused if it is not a rounded one. Without one, the
    // result holds every rounded format in the order of kExportFormats, so a format added to that
    // table joins --check, --impulse and --step by itself.
    if (given) {
        if (!IsRoundedFormat(*given))
            throw UsageError{std::string(option) + " needs a rounded format (c-float or cmsis-*), not " +
                             std::string(ExportFormatInfoOf(*given).name)};
        return {*given};
    }
    std::vector<ExportFormat> formats;
    for (const ExportFormatInfo& info : kExportFormats)
        if (IsRoundedFormat(info.format)) formats.push_back(info.format);
    return formats;
}

// Whether a text has a WARNING line in any comment syntax of the formats.
bool HasWarning(const std::string& text) {
    // The first two marks are comment lines, the third is a bare line after a line break, and the
    // fourth is a quoted string that starts with the word, as in JSON.
    for (std::string_view mark : {"// WARNING", "# WARNING", "\nWARNING", "\"WARNING"})
        if (text.find(mark) != std::string::npos) return true;
    // The bare mark above needs a line break before it, so a warning on the very first line is
    // tested separately. rfind with position 0 looks only at the start of the text and does not
    // search the rest.
    return text.rfind("WARNING", 0) == 0;
}

// 17 significant digits: reads back to the same double. "inf", "-inf", "nan" where the
// evaluation gives them (a zero of the transfer function reads -inf dB).
void AppendNumber(std::string& out, double value) { out += RoundTripText(value); }

// Every field brings its own leading comma, so a row must already hold its frequency when this is
// called. A magnitude of 10 is written as 20 dB and one of 0.1 as -20 dB.
void AppendResponse(std::string& out, const CascadeResponse& r) {
    out += ',';
    AppendNumber(out, 20 * Log10(r.magnitude));
    out += ',';
    AppendNumber(out, r.phase);
    out += ',';
    AppendNumber(out, r.delay);
}

// Analog and digital cascade response in dB, degrees and seconds at each frequency (Hz),
// from the evaluation the window's curves draw.
std::string ResponseTable(const DesignState& s, const std::vector<double>& frequencies) {
    // The seven names follow the order in which a row is built below: the frequency, then level,
    // phase and delay of the analog cascade, then the same three of the digital one. kFooter
    // repeats this header, so a new column has to be added there too.
    std::string out =
        "f_hz,analog_db,analog_deg,analog_delay_s,digital_db,digital_deg,digital_delay_s\n";
    for (const double f : frequencies) {
        // Both evaluations take the frequency twice, as log10 and in Hz, so the logarithm is
        // computed once and shared by the two.
        const double x = Log10(f);
        AppendNumber(out, f);
        AppendResponse(out, AnalogCascadeResponseAt(s, x, f, kAllQuantities));
        AppendResponse(out, DigitalCascadeResponseAt(s, x, f, kAllQuantities));
        out += '\n';
    }
    return out;
}

std::vector<double> StartViewFrequencies() {
    std::vector<double> frequencies;
    frequencies.reserve(kResponsePoints);
    // Dividing by one less than the count puts points on both ends: k = 0 gives exponent 2, k =
    // 333 gives 3 and k = 999 gives 5. The double kResponseDecades is multiplied by k first; an
    // integer k / 999 would be 0 for every k but the last.
    for (int k = 0; k < kResponsePoints; ++k)
        frequencies.push_back(GridFrequency(kResponseFirstDecade +
                                            kResponseDecades * k / (kResponsePoints - 1)));
    return frequencies;
}

constexpr std::string_view kDescription =
    "sonteva-design - design multistage digital IIR filters from the command line\n"
    "\n"
    "Designs an analog prototype (None, Bessel, Butterworth, Chebyshev, Chebyshev II,\n"
    "elliptic) of order 1 to 10, low- or high-pass, splits it into up to five second-order\n"
    "stages and turns each into a digital biquad by the bilinear transformation prewarped at\n"
    "the corner frequency, as the Sonteva Multistage window does. Band-pass and band-stop\n"
    "filters come from a prototype of order N = 1 to 5 (N stages, digital order 2N) with\n"
    "their -3 dB points on the two corners; a notch is the second-order bilinear notch. A\n"
    "tolerance scheme (--pass, --stop, --ripple, --attenuation without --order) designs the\n"
    "least order that meets it. Prints the coefficient listing, the coefficients in a format\n"
    "for real code, or the frequency response.";

// Run appends kDocumentHelp to this text. It is written by hand, so the order limits, the CSV
// headers, the exit statuses and the refusals it describes have to follow the code when that
// changes.
constexpr std::string_view kFooter =
    "Output:\n"
    "  listing     the window's coefficient listing (CR LF line ends), byte for byte as the\n"
    "              window lists the design after a user sets these values in it: stage 1,\n"
    "              whose coefficients the window's boxes show, as the boxes hold it (15\n"
    "              significant digits), and the other stages unrounded. Every --format\n"
    "              is, likewise, the window's \"Copy as\" text.\n"
    "  exports     the --format names after listing: the digital stages for Python, C or\n"
    "              CMSIS-DSP, with a comment header that states the design, the difference\n"
    "              equation and, for the rounded formats (c-float and cmsis-*), how much\n"
    "              rounding the coefficients costs and the target check: the array run\n"
    "              bit-true in its target's arithmetic against a double run (SNR on the\n"
    "              worst of 8 noise draws, overflows on the noise, on full-scale sines at\n"
    "              every passband peak, faded in and starting abruptly, and on a\n"
    "              full-scale step, worst-case gain, residue after the input stops), with a\n"
    "              WARNING line for each failed criterion and the fixes that pass every\n"
    "              signal (LF line ends). --fp-contract on models the float formats as\n"
    "              arm-none-eabi-gcc -O2 builds them for a Cortex-M4F (fused multiply-adds).\n"
    "  --check     the target check as JSON instead of the text: one object for --format,\n"
    "              else an array over every rounded format.\n"
    "  --impulse N, --step N\n"
    "              CSV n,double,<format>...: the first N outputs for an impulse or a step of\n"
    "              height 0.5 (exact in every format) of the double cascade and of each\n"
    "              rounded format in its target's arithmetic, divided by 0.5.\n"
    "  --self-test N\n"
    "              with a CMSIS-DSP format: N test samples and the output the model of the\n"
    "              format gives for them, and sonteva_self_test(), under #ifdef\n"
    "              SONTEVA_SELF_TEST: 0 from it on the target means the port is right.\n"
    "  --response  CSV with the header\n"
    "              f_hz,analog_db,analog_deg,analog_delay_s,digital_db,digital_deg,digital_delay_s\n"
    "              (amplitude in dB, phase in degrees within -180..180, group delay in\n"
    "              seconds; 17 significant digits, \".\" as the point, LF line ends; -inf dB\n"
    "              at a zero of the response). It replaces the coefficient output, so it\n"
    "              does not go together with --format.\n"
    "\n"
    "Acceptance:\n"
    "  Corner frequency, sample frequency and ripple take finite numbers above 0 whose\n"
    "  designs are finite for every prototype and order; the order takes a whole number\n"
    "  1..10. A ripple above 3 dB goes only with order 2, else the message is\n"
    "  \"Chebycheff > 3 dB requires Filter Order = 2\". Names are case-insensitive.\n"
    "\n"
    "Band designs:\n"
    "  --type bandpass|bandstop --fc F1,F2: the -3 dB corners, 0 < F1 < F2 < Fs/2, exactly\n"
    "              the -3 dB points of the digital cascade (measured against the centre of a\n"
    "              band-pass, DC of a band-stop, which are at 0 dB). Both corners are\n"
    "              prewarped; the centre, their geometric mean on the prewarped axis, is the\n"
    "              design's Fc, where the bilinear transformation is prewarped. --prototype\n"
    "              bessel, butterworth (the default for bands) or chebyshev with a --ripple\n"
    "              below 3 dB (an even order peaks at +ripple); --order N = 1..5.\n"
    "  --type notch --fc F0 --q Q: zeros on the unit circle at F0, the two -3 dB points\n"
    "              F0/Q Hz apart (scipy's iirnotch); no --prototype, --order or --ripple.\n"
    "  Refused with one line: one corner for a band, F1 >= F2, a corner at or above Fs/2,\n"
    "  an order above 5, --q without notch, the none prototype, a Chebyshev ripple of\n"
    "  3 dB or more, and values whose stages are not finite and stable. A band design is\n"
    "  taken whole, as the window takes a design document: stage 1 keeps all its digits.\n"
    "\n"
    "Exit status:\n"
    "  Zero with the output on stdout; 2 on bad input, with one line on stderr and\n"
    "  nothing on stdout; with --strict, 3 when the output has a WARNING (the output is\n"
    "  still written).\n"
    "\n"
    "Examples:\n"
    "  sonteva-design\n"
    "      listing of the start-up design: Chebyshev 3 dB, order 3, low-pass, 3500 Hz at 48 kHz\n"
    "  sonteva-design --prototype butterworth --order 4 --fc 1000 --format cmsis-q31\n"
    "      a 4th-order Butterworth low-pass as a q31_t array for arm_biquad_cascade_df1_q31\n"
    "  sonteva-design --prototype chebyshev --order 8 --ripple 1 --fc 3000 --format cmsis-q31 \\\n"
    "                 --headroom peak --strict\n"
    "      a q31_t array scaled so that no stage can overflow on a sine; exit 3 if it warns\n"
    "  sonteva-design --prototype butterworth --order 4 --fc 1000 --check\n"
    "      the target check of every rounded format as JSON\n"
    "  sonteva-design --prototype bessel --type highpass --fc 50 --fs 8000 --format scipy\n"
    "      a Bessel high-pass as a scipy sos array\n"
    "  sonteva-design --order 10 --ripple 0.1 --response > response.csv\n"
    "      the response at 1000 frequencies from 100 Hz to 100 kHz into a file\n"
    "  sonteva-design --response 1000 3500 10000\n"
    "      the response at three frequencies\n"
    "  sonteva-design --type bandpass --order 3 --fc 300,3400 --fs 8000 --format cmsis-q31\n"
    "      a 6th-order Butterworth band-pass for the telephone speech band\n"
    "  sonteva-design --type notch --fc 50 --q 30 --fs 1000\n"
    "      the listing of a 50 Hz mains notch, -3 dB points 1.67 Hz apart";

// Values stay text so that a refusal can quote exactly what was typed and so that StrictNumber and
// StrictInteger, not the parser, decide what counts as a number. The defaults pass through the
// same checks as typed values. Whether a value is a default cannot be seen here;
// designOptionsGiven and Given hold that.
struct Options {
    std::string prototype = "chebyshev";
    std::string order = "3";
    std::string type = "lowpass";
    // One corner only, so a band-pass or band-stop without --fc is refused in BandOptions for lack
    // of a second one.
    std::string fc = "3500";
    std::string fs = "48000";
    // This default serves the Chebyshev families. FamilyLosses replaces it by 1 dB for an elliptic
    // design, and a tolerance scheme insists on a typed value.
    std::string ripple = "3";
    std::string attenuation = "60";  // --attenuation, of Chebycheff II and elliptic
    std::string q;  // --q, a notch's quality
    std::string pass;  // --pass F[,F2], the tolerance scheme's passband edge(s)
    std::string stop;  // --stop F[,F2], its stopband edge(s)
    std::string format = "listing";
    std::vector<std::string> response;
    std::string headroom = "none";
    std::string fpContract = "off";
    bool check = false;
    bool strict = false;
    bool optimize = false;
    std::string selfTest;  // --self-test N
    std::string impulse;
    std::string step;
    std::string designFile;  // --design
    std::string importFile;  // --import
    std::string postShift;   // --post-shift
    std::vector<std::string> designOptionsGiven;  // of --prototype ... --q, as typed
    bool poles = false;
    bool analog = false;
};

// What was given on the command line besides the values.
struct Given {
    // Needed because a typed "--format listing" leaves the same text as the default. With
    // --response, for example, the typed one is refused and the default is not.
    bool format = false;
    bool response = false;
    bool headroom = false;
    bool fpContract = false;
    bool impulse = false;
    bool step = false;
    bool selfTest = false;
};

// The design of --design or --import, with the options that go with it checked.
DesignDocument FileDesign(const Options& o) {
    // The two sources exclude each other, and Output calls this only when at least one is set, so
    // from here on exactly one file name is present.
    if (!o.designFile.empty() && !o.importFile.empty())
        throw UsageError{"--design and --import: give one of them"};
    // A file brings its own design, so every typed design option is refused, --pass and --stop
    // included. The single exception is --fs together with --import.
    for (const std::string& option : o.designOptionsGiven) {
        if (option == "--fs" && !o.importFile.empty()) continue;
        throw UsageError{option + ": the design comes from " +
                         (o.designFile.empty() ? "--import" : "--design") +
                         "; leave out the design options"};
    }
    if (!o.postShift.empty() && o.importFile.empty())
        throw UsageError{"--post-shift goes only with --import"};
    // Empty means that the option was not given, and DocumentDesign receives it in that form. A
    // negative whole number passes the test here.
    std::optional<int> postShift;
    if (!o.postShift.empty()) {
        postShift = StrictInteger(o.postShift);
        if (!postShift)
            throw UsageError{"--post-shift: " + Quoted(o.postShift) + " is not a whole number"};
    }
    // Set only when --fs was typed, so that the default of 48000 is not handed over as if the user
    // had stated it. After the loop above, --fs is the only entry the list can still hold.
    std::optional<double> fs;
    for (const std::string& option : o.designOptionsGiven)
        if (option == "--fs") fs = PositiveNumber("--fs", o.fs, "Hz");
    ReadResult<DesignDocument> doc = DocumentDesign(o.designFile, o.importFile, postShift, fs);
    // A file that cannot be read or understood counts as bad input, so it ends in the same one
    // line and status as a wrong option.
    if (!doc) throw UsageError{doc.error};
    return *doc.value;
}

// The pole-zero table: CSV unless --format json; throws UsageError.
std::string PolesOutput(const Options& o, const DesignState& state, bool formatGiven,
                        bool responseGiven) {
    // When --format was not typed, o.format holds "listing", which is no table format, so "csv" is
    // put in its place. The result is tested last, after the option conflicts have had their say.
    const std::optional<PoleTableFormat> format =
        PoleTableFormatNamed(formatGiven ? o.format : "csv");
    // Plan sets its poles flag for --analog alone as well, so that this refusal is reached instead
    // of --analog being ignored without a word.
    if (!o.poles) throw UsageError{"--analog adds the analog stages to --poles; give --poles"};
    if (responseGiven) throw UsageError{"--poles and --response do not go together"};
    if (!format) throw UsageError{"--poles: --format is csv or json, not " + Quoted(o.format)};
    return PoleZeroTable(state, o.analog, *format);
}

// What the options ask to be printed, checked before anything is designed or read.
struct OutputPlan {
    bool document = false;  // --format design
    // Empty for the listing and for the design document alike; the flag above tells the two apart.
    std::optional<ExportFormat> format;
    bool formatGiven = false;
    bool response = false;
    std::vector<double> frequencies;  // of --response; empty: the start view's
    Headroom headroom = Headroom::None;
    FpContract contract = FpContract::Off;
    bool check = false;
    bool optimize = false;              // --optimize
    std::vector<ExportFormat> checked;  // the rounded formats of --check, --impulse, --step
    // 0 means that --impulse was not given; the same holds for step and selfTest.
    int impulse = 0;
    int step = 0;
    int selfTest = 0;    // --self-test N
    bool poles = false;  // --poles (--analog): the roots instead of coefficients
};

// Looks only at the options, never at a design or a file, so a conflict costs no work. The checks
// run from top to bottom and the first failure throws, so their order decides which message a user
// with several conflicts sees.
OutputPlan Plan(const Options& o, const Given& given) {
    OutputPlan plan;
    plan.formatGiven = given.format;
    plan.response = given.response;
    plan.check = o.check;
    plan.poles = o.poles || o.analog;
    // Tested ahead of OutputFormat, which has no result for this name. plan.format then stays
    // empty, so the tests below that need an export format treat "design" like the listing.
    plan.document = Lower(o.format) == "design";
    if (!plan.document) plan.format = OutputFormat(o.format);
    if (given.response && given.format)
        throw UsageError{"--response prints the frequency response instead of coefficients; "
                         "leave out --format"};
    plan.headroom = HeadroomOption(o.headroom);
    // Counts the modes that each print a text of their own; braces around a bool convert it to 0
    // or 1. --poles and --optimize are not in the sum because they have their own conflict rules.
    const int outputs = int{given.response} + int{o.check} + int{given.impulse} + int{given.step};
    if (outputs > 1)
        throw UsageError{"--response, --check, --impulse and --step each print their own output; "
                         "give one of them"};
    plan.impulse = given.impulse ? TimeSamples("--impulse", o.impulse) : 0;
    plan.step = given.step ? TimeSamples("--step", o.step) : 0;
    // These three modes work on rounded formats by themselves, so --headroom and --fp-contract can
    // have an effect even without --format.
    const bool rounded = o.check || given.impulse || given.step;
    // The test is on what was typed, so even "--headroom none" is refused with the plain listing.
    // "--check --headroom peak" passes without any --format.
    if (given.headroom && !rounded && !(plan.format && IsRoundedFormat(*plan.format)))
        throw UsageError{"--headroom scales the rounded formats (c-float and cmsis-*); give one "
                         "of them with --format, or --check, --impulse or --step"};
    const std::string contract = Lower(o.fpContract);
    if (contract != "off" && contract != "on")
        throw UsageError{"--fp-contract: " + Quoted(o.fpContract) + " is not one of off, on"};
    plan.contract = contract == "on" ? FpContract::On : FpContract::Off;
    const bool floatFormat = plan.format && IsFloatFormat(*plan.format);
    // With --check, --impulse or --step the option is accepted only while no --format is typed,
    // because the float formats are then among those covered. "--check --format cmsis-q31
    // --fp-contract on" is refused, since it would change nothing there.
    if (given.fpContract && !(floatFormat || (rounded && !given.format)))
        throw UsageError{"--fp-contract goes with the float formats (c-float, cmsis-f32, "
                         "cmsis-f32-df2t), or with --check, --impulse or --step of every format"};
    // Catches a typed listing or design, for which plan.format is empty. Without this test the
    // next step would take the empty value for "no format given" and cover every rounded format.
    if (rounded && given.format && !plan.format)
        throw UsageError{"--format " + Lower(o.format) +
                         ": --check, --impulse and --step need a rounded format "
                         "(c-float or cmsis-*)"};
    // An empty plan.format now means that --format was not typed, which selects all rounded
    // formats. An export format that is not rounded is refused inside RoundedFormats.
    if (rounded) plan.checked = RoundedFormats(plan.format, "--format");
    plan.optimize = o.optimize;
    // --check is enough on its own; otherwise a rounded --format is needed. The time responses,
    // --response and the pole table are refused even beside a rounded format.
    if (o.optimize && (given.impulse || given.step || given.response || plan.poles ||
                       (!o.check && !(plan.format && IsRoundedFormat(*plan.format)))))
        throw UsageError{"--optimize arranges the stages of a rounded format (c-float and "
                         "cmsis-*); give one of them with --format, or --check"};
    if (given.selfTest) {
        // Test vectors can only be added to an export text, so every mode that prints something
        // else is refused before the number itself is read.
        if (o.check || given.impulse || given.step || given.response || plan.poles ||
            !(plan.format && HasSelfTest(*plan.format)))
            throw UsageError{"--self-test adds test vectors to a CMSIS-DSP export or an error-feedback "
                             "kernel; give --format cmsis-q15, cmsis-q31, cmsis-q31x64, cmsis-f32, "
                             "cmsis-f32-df2t, c-q15-ef or c-q31-ef"};
        const std::optional<int> n = StrictInteger(o.selfTest);
        if (!n || *n < 1 || *n > kMostSelfTestSamples)
            throw UsageError{"--self-test: " + Quoted(o.selfTest) + " is not a whole number from 1 to " +
                             std::to_string(kMostSelfTestSamples)};
        plan.selfTest = *n;
    }
    // A --response without frequencies leaves one empty text behind (an empty argument
    // typed as its only frequency is refused before parsing).
    const bool noFrequencies = o.response.size() == 1 && o.response.front().empty();
    // The frequencies keep their typed order, duplicates included, and each must be above 0
    // because ResponseTable takes its logarithm. If none are left, the empty list makes Written
    // use the start view.
    if (!noFrequencies)
        for (const std::string& text : o.response)
            plan.frequencies.push_back(PositiveNumber("--response", text, "Hz"));
    return plan;
}

// The output of a design, whether designed from the options or taken from a file.
std::string Written(const Options& o, const OutputPlan& plan, const DesignDocument& doc) {
    // The order of the branches is an order of precedence, and each one returns a whole text. Plan
    // has already excluded most combinations, so usually just one branch applies.
    const DesignState& state = doc.state;
    const DesignMarks& marks = doc.marks;
    // Comes before the response branch because PolesOutput is the one that refuses --poles with
    // --response; the other way round the response would be printed and --poles dropped silently.
    if (plan.poles) return PolesOutput(o, state, plan.formatGiven, plan.response);
    if (plan.response)
        return ResponseTable(state,
                             plan.frequencies.empty() ? StartViewFrequencies() : plan.frequencies);
    if (plan.check) {
        std::vector<TargetCheck> checks;
        // One entry comes from a typed --format; several come from a check over all rounded
        // formats, which CheckAllTargets does in one call.
        if (plan.checked.size() == 1) {
            checks.push_back(CheckTarget(plan.checked.front(), state, plan.headroom, plan.contract));
        } else {
            checks = CheckAllTargets(state, plan.headroom, plan.contract);
        }
        AddBestArrangements(checks, state, plan.headroom, plan.contract);
        // The flag asks for an array. It follows whether --format was typed, so a script that
        // names a format gets a single object and one that names none gets a list.
        return TargetCheckJson(checks, !plan.formatGiven);
    }
    // Plan lets at most one of the two be above 0, so the larger question is only which; the flag
    // after the sample count is true for a step and false for an impulse.
    if (plan.impulse > 0 || plan.step > 0)
        return TimeResponseCsv(state, plan.headroom, plan.checked,
                               plan.impulse > 0 ? plan.impulse : plan.step, plan.step > 0,
                               plan.contract);
    // Has to precede the listing test below, because plan.format is empty for a design document
    // too and the listing would be printed in its place.
    if (plan.document) return WriteDesignDocument(doc);
    if (!plan.format) return WriteCoefficientListing(state, marks);
    if (plan.optimize && IsRoundedFormat(*plan.format))
        return OptimizedExportText(*plan.format, state, marks, plan.headroom, plan.contract, plan.selfTest);
    return ExportText(*plan.format, state, marks, ExportOptions{plan.headroom, plan.contract, {}, plan.selfTest});
}

// Knows only the options that Run copies into designOptionsGiven. For another name, such as
// --format, it returns false even when the option was typed; those are tracked in Given.
bool OptionGiven(const Options& o, std::string_view option) {
    return std::find(o.designOptionsGiven.begin(), o.designOptionsGiven.end(), option) !=
           o.designOptionsGiven.end();
}

// Gives one part more than there are commas and keeps empty parts and blanks: "300,3400" gives
// "300" and "3400", while "300," gives "300" and "". Callers check the count, and PositiveNumber
// then refuses the empty or padded parts.
std::vector<std::string> CommaSeparated(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The options a refusal of the band request is about, as typed.
std::string BandOptionText(const Options& o, BandField field) {
    // Corners and F0 share --fc, since both are typed there. A refusal tied to no single option
    // leaves the switch and quotes both frequencies.
    switch (field) {
        case BandField::Fs: return "--fs " + o.fs;
        case BandField::Family: return "--prototype " + o.prototype;
        case BandField::Order: return "--order " + o.order;
        case BandField::Ripple: return "--ripple " + o.ripple;
        case BandField::Attenuation: return "--attenuation " + o.attenuation;
        case BandField::Corners:
        case BandField::F0: return "--fc " + o.fc;
        case BandField::Q: return "--q " + o.q;
        case BandField::Design: break;
    }
    return "--fc " + o.fc + " --fs " + o.fs;
}

// The ripple and attenuation of a family's design: --ripple for chebyshev and elliptic (an
// elliptic without it takes 1 dB), --attenuation for chebyshev2 and elliptic; each refused with
// a family that has none.
void FamilyLosses(const Options& o, const std::string& family, double& ripple, double& attenuation) {
    // ripple and attenuation are written only for a family that uses them; otherwise the caller's
    // values stay. The refusals look at typed options only, because the defaults in Options are
    // present for every family.
    const bool rippled = family == kPresetChebyshev || family == kFamilyElliptic;
    if (OptionGiven(o, "--ripple") && !rippled)
        throw UsageError{"--ripple goes with --prototype chebyshev or elliptic; " +
                         Quoted(Lower(o.prototype)) + " has no passband ripple"};
    if (OptionGiven(o, "--attenuation") && !HasFiniteZeros(family))
        throw UsageError{"--attenuation goes with --prototype chebyshev2 or elliptic; " +
                         Quoted(Lower(o.prototype)) + " has no stopband attenuation"};
    // Without this case an elliptic design would take the default text "3", which is meant for the
    // Chebyshev start-up design.
    if (family == kFamilyElliptic && !OptionGiven(o, "--ripple")) {
        ripple = 1;
    } else if (rippled) {
        ripple = PositiveNumber("--ripple", o.ripple, "dB");
    }
    if (HasFiniteZeros(family)) {
        attenuation = PositiveNumber("--attenuation", o.attenuation, "dB");
        // Judges the two losses together, so it has to come after both have been set above.
        if (const std::optional<std::string> problem = FiniteZeroLossProblem(family, ripple, attenuation))
            throw UsageError{"--attenuation " + o.attenuation + ": " + *problem};
    }
}

// The tolerance scheme of --pass and --stop with --type, --ripple RP and --attenuation AS.
ToleranceScheme SchemeOptions(const Options& o, std::string& family) {
    // A scheme determines the order and the corners itself, so these options would contradict its
    // result. The loop names the first one found.
    for (const char* option : {"--order", "--fc", "--q"})
        if (OptionGiven(o, option))
            throw UsageError{std::string(option) + ": a tolerance scheme (--pass, --stop) finds its "
                             "own order and corners; leave it out"};
    // Output calls this when at least one of the two was typed, so the message opens with the one
    // that is there and asks for the pair.
    if (!OptionGiven(o, "--pass") || !OptionGiven(o, "--stop"))
        throw UsageError{std::string(OptionGiven(o, "--pass") ? "--pass" : "--stop") +
                         ": a tolerance scheme needs both --pass F[,F2] and --stop F[,F2]"};
    // Both options have defaults in Options, but a scheme is defined by its losses, so they must
    // be typed. Falling back on 3 dB and 60 dB would design for limits nobody stated.
    for (const char* option : {"--ripple", "--attenuation"})
        if (!OptionGiven(o, option))
            throw UsageError{std::string("a tolerance scheme needs ") + option +
                             (std::string(option) == "--ripple" ? " RP, the largest passband loss in dB"
                                                                : " AS, the smallest stopband loss in dB")};
    const FilterType type = FilterTypeNamed(o.type);
    ToleranceScheme t;
    // Has to come before the mapping below, which takes every band type other than a band-pass for
    // a band-stop.
    if (type.band == BandType::Notch)
        throw UsageError{"--type notch has no tolerance scheme; give lowpass, highpass, bandpass or bandstop"};
    t.type = type.band ? (*type.band == BandType::BandPass ? SchemeType::BandPass : SchemeType::BandStop)
                       : (type.lowPass ? SchemeType::LowPass : SchemeType::HighPass);
    const std::size_t edges = type.band ? 2 : 1;
    // Handles both options in one body: each tuple holds the option's name, its text and the array
    // in t that receives the edges. With one edge only element 0 is written, and the second keeps
    // the value ToleranceScheme starts with.
    for (const auto& [option, text, target] :
         {std::tuple{"--pass", &o.pass, &t.pass}, std::tuple{"--stop", &o.stop, &t.stop}}) {
        const std::vector<std::string> parts = CommaSeparated(*text);
        if (parts.size() != edges)
            throw UsageError{std::string(option) + ": " + Quoted(*text) + " is not " +
                             (edges == 1 ? "one edge F" : "two edges F1,F2") + " in Hz for a " +
                             std::string(SchemeTypeName(t.type))};
        for (std::size_t i = 0; i < edges; ++i) (*target)[i] = PositiveNumber(option, parts[i], "Hz");
    }
    t.RP = PositiveNumber("--ripple", o.ripple, "dB");
    t.AS = PositiveNumber("--attenuation", o.attenuation, "dB");
    t.Fs = PositiveNumber("--fs", o.fs, "Hz");
    // Handed back through the reference, since the scheme itself does not hold the family. Without
    // --prototype the defaults are those of the other routes: Butterworth for bands, Chebyshev for
    // low- and high-pass.
    family = OptionGiven(o, "--prototype") ? PrototypeFilter(o.prototype)
                                           : std::string(type.band ? kPresetButterworth : kPresetChebyshev);
    // Checked when every field of t is filled, because a problem can lie between fields. The
    // switch turns the field into the options as typed; for stop edges and order that is both edge
    // options. It has no default, so a new SchemeField needs a case, or the message would begin
    // with a bare colon.
    if (const std::optional<SchemeProblem> problem = SchemeProblemOf(t, family)) {
        std::string options;
        switch (problem->field) {
            case SchemeField::Fs: options = "--fs " + o.fs; break;
            case SchemeField::Family: options = "--prototype " + o.prototype; break;
            case SchemeField::PassEdges: options = "--pass " + o.pass; break;
            case SchemeField::StopEdges: options = "--pass " + o.pass + " --stop " + o.stop; break;
            case SchemeField::RP: options = "--ripple " + o.ripple; break;
            case SchemeField::AS: options = "--attenuation " + o.attenuation; break;
            case SchemeField::Order: options = "--pass " + o.pass + " --stop " + o.stop; break;
        }
        throw UsageError{options + ": " + problem->message};
    }
    return t;
}

// The band request of the options, checked; throws UsageError.
BandRequest BandOptions(const Options& o, BandType type) {
    BandRequest r;
    r.type = type;
    const std::string name(BandTypeName(type));
    if (type == BandType::Notch) {
        for (const char* option : {"--prototype", "--order", "--ripple"})
            if (OptionGiven(o, option))
                throw UsageError{std::string(option) +
                                 ": a notch has no prototype, order or ripple; it is "
                                 "--type notch --fc F0 --q Q"};
        // Tested before the number is parsed, so "50,60" is told that a notch takes one frequency
        // and not that the text is no finite number.
        if (o.fc.find(',') != std::string::npos)
            throw UsageError{"--fc: " + Quoted(o.fc) + ": a notch takes one frequency, --fc F0"};
        r.F0 = PositiveNumber("--fc", o.fc, "Hz");
        // Q has no default, so it must be typed. It is the notch frequency over the -3 dB width:
        // F0 = 50 with Q = 30 gives 50 / 30 = 1.67 Hz.
        if (!OptionGiven(o, "--q"))
            throw UsageError{"--type notch needs --q Q, the notch frequency over its -3 dB width"};
        r.Q = PositiveNumber("--q", o.q, "");
    } else {
        if (OptionGiven(o, "--q"))
            throw UsageError{"--q goes only with --type notch; a " + name +
                             " takes its corners: --fc F1,F2"};
        // A band has no start-up design to follow: without --prototype it is Butterworth.
        r.family = OptionGiven(o, "--prototype") ? PrototypeFilter(o.prototype)
                                                 : std::string(kPresetButterworth);
        r.order = FilterOrder(o.order);
        // FilterOrder has already refused anything outside 1 to 10, so this meets orders 6 to 10.
        // Order 5 is the largest because it doubles to digital order 10.
        if (r.order > kMaxBandOrder)
            throw UsageError{"--order: " + Quoted(o.order) + " is above 5: the prototype order "
                             "of a band design is 1 to 5 (its digital order is twice that)"};
        const std::vector<std::string> corners = CommaSeparated(o.fc);
        // Also reached when --fc was not typed, through its default of 3500. The message opens
        // with --type because one corner would be right for a low- or high-pass.
        if (corners.size() == 1)
            throw UsageError{"--type: " + Quoted(o.type) +
                             " is not one of lowpass, highpass, which take one corner (--fc " +
                             o.fc + "); a " + name + " takes two: --fc F1,F2"};
        if (corners.size() != 2)
            throw UsageError{"--fc: " + Quoted(o.fc) + " is not two corners F1,F2 in Hz"};
        // Each corner is checked here by itself; how the two relate to each other and to Fs is
        // left to BandRequestProblem below.
        r.F1 = PositiveNumber("--fc", corners[0], "Hz");
        r.F2 = PositiveNumber("--fc", corners[1], "Hz");
        if (r.family == kFamilyElliptic || r.family == kFamilyChebyshevII) {
            FamilyLosses(o, r.family, r.ChebydB, r.AttendB);
        } else if (r.family == kPresetChebyshev) {
            // Without --ripple this reads the default of 3, while kFooter asks for a band ripple
            // below 3 dB, so a Chebyshev band needs the option typed.
            r.ChebydB = PositiveNumber("--ripple", o.ripple, "dB");
        } else if (OptionGiven(o, "--ripple")) {
            throw UsageError{"--ripple goes with --prototype chebyshev; a " + Lower(r.family) +
                             " " + name + " has no ripple"};
        }
    }
    r.Fs = PositiveNumber("--fs", o.fs, "Hz");
    // Needs the complete request, Fs included, so it comes last. The field it names selects the
    // options that the message quotes.
    if (const std::optional<BandProblem> problem = BandRequestProblem(r))
        throw UsageError{BandOptionText(o, problem->field) + ": " + problem->message};
    return r;
}

// The design request and output of the parsed options; throws UsageError.
std::string Output(const Options& o, const Given& given) {
    // The file route is tested first; should --pass, --type or the like be typed beside a file,
    // FileDesign refuses them and no other route is entered.
    if (!o.designFile.empty() || !o.importFile.empty()) {
        const OutputPlan plan = Plan(o, given);
        return Written(o, plan, FileDesign(o));
    }
    // Tested ahead of the band route, because a scheme may also carry --type bandpass or bandstop
    // and would otherwise be asked for two corners.
    if (OptionGiven(o, "--pass") || OptionGiven(o, "--stop")) {
        // A tolerance scheme: its least order, designed and taken whole like a band design.
        std::string family;
        const ToleranceScheme scheme = SchemeOptions(o, family);
        const OutputPlan plan = Plan(o, given);
        DesignDocument doc;
        // The result is dereferenced without a test, so SchemeOptions has to run first: it throws
        // for each scheme in which SchemeProblemOf finds a problem.
        doc.state = DesignFromScheme(scheme, family)->state;
        // The first mark is the low-pass choice. It is false for a high-pass only, so band designs
        // carry true, as they do on the band route below.
        doc.marks = {scheme.type != SchemeType::HighPass, false, false};
        return Written(o, plan, doc);
    }
    const FilterType type = FilterTypeNamed(o.type);
    if (type.band) {
        // Band designs are taken whole, as a window takes a design document: the tables
        // unrounded, stage 1 included.
        const BandRequest band = BandOptions(o, *type.band);
        const OutputPlan plan = Plan(o, given);
        DesignDocument doc;
        // Dereferenced without a test as well; BandOptions has already thrown for a request in
        // which BandRequestProblem finds a problem.
        doc.state = DesignBand(band)->state;
        doc.marks = {true, false, false};
        return Written(o, plan, doc);
    }
    // The band route has returned by now, so the type is low- or high-pass and a typed --q has
    // nothing to act on.
    if (OptionGiven(o, "--q"))
        throw UsageError{"--q goes only with --type notch"};
    DesignRequest request;
    request.filter = PrototypeFilter(o.prototype);
    if (HasFiniteZeros(request.filter)) {
        // The window has no button for these families: the design is taken whole.
        request.order = FilterOrder(o.order);
        request.lowPass = type.lowPass;
        request.Fc = PositiveNumber("--fc", o.fc, "Hz");
        request.Fs = PositiveNumber("--fs", o.fs, "Hz");
        FamilyLosses(o, request.filter, request.ChebydB, request.AttendB);
        // Written as a negated comparison, so a corner exactly at Fs/2 is refused too: 24000 Hz at
        // 48000 Hz does not pass.
        if (!(request.Fc < request.Fs / 2))
            throw UsageError{"--fc " + o.fc + ": the corner is not below Fs/2"};
        const OutputPlan plan = Plan(o, given);
        DesignDocument doc;
        doc.state = DesignFilter(request);
        doc.marks = {request.lowPass, false, false};
        return Written(o, plan, doc);
    }
    request.order = FilterOrder(o.order);
    request.lowPass = type.lowPass;
    request.Fc = PositiveNumber("--fc", o.fc, "Hz");
    request.Fs = PositiveNumber("--fs", o.fs, "Hz");
    request.ChebydB = PositiveNumber("--ripple", o.ripple, "dB");
    // Planned before the checks on the values below, so a wrong output option is reported ahead
    // of, say, a ripple that does not fit the order.
    const OutputPlan plan = Plan(o, given);

    // The window's ripple box refuses a ripple above 3 dB unless the order is 2, whatever
    // the prototype, and its frequency and ripple boxes refuse a corner at or above Fs/2 and
    // values that would put a number that is not finite into some design.
    if (RippleRefusesOrder(request.ChebydB, request.order))
        throw UsageError{std::string(kRippleNeedsOrderTwo)};
    if (!(request.Fc < request.Fs / 2))
        throw UsageError{"--fc " + o.fc + ": the corner is not below Fs/2"};
    if (!DesignsAreFinite(request.Fc, request.Fs, request.ChebydB))
        throw UsageError{"--fc " + o.fc + " --fs " + o.fs + " --ripple " + o.ripple +
                         ": some design at these values is not finite"};

    // Designed as a user sets these values in the window, so that every text is the window's.
    ReadResult<DesignDocument> doc = DesignedAsInTheWindow(request);
    if (!doc) throw UsageError{doc.error};
    return Written(o, plan, *doc.value);
}

// One line: CLI11 messages and values typed by the user may hold line breaks.
std::string OneLine(std::string_view text) {
    // Each carriage return or line feed becomes one blank, so a CR LF pair leaves two. This keeps
    // the promise of a single line on err whatever the user typed.
    std::string line(text);
    for (char& ch : line)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return line;
}

// Parses, designs and writes, and returns the exit status. Exceptions other than the parser's and
// UsageError pass through to RunDesigner.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{std::string(kDescription), std::string(kProgram)};
    app.footer(std::string(kFooter) + std::string(kDocumentHelp));
    app.get_formatter()->column_width(26);

    // CLI11 keeps references to these members and fills them in during parse, so o has to outlive
    // that call.
    Options o;
    bool versionWanted = false;
    app.add_option("--prototype", o.prototype,
                   "analog prototype: none, bessel, butterworth, chebyshev (also chebycheff), "
                   "chebyshev2 or elliptic; "
                   "default chebyshev (butterworth for bandpass and bandstop). "
                   "Example: --prototype butterworth")
        ->type_name("NAME");
    app.add_option("--order", o.order,
                   "filter order, a whole number 1..10; for bandpass and bandstop the "
                   "prototype order 1..5 (the digital order is twice that); default 3. "
                   "Example: --order 4")
        ->type_name("N");
    app.add_option("--type", o.type,
                   "lowpass, highpass, bandpass, bandstop or notch; default lowpass. "
                   "Example: --type highpass")
        ->type_name("TYPE");
    app.add_option("--fc", o.fc,
                   "corner frequency in Hz; for bandpass and bandstop the two -3 dB corners "
                   "F1,F2, for notch the notch frequency F0; default 3500. Example: --fc 1000")
        ->type_name("HZ");
    app.add_option("--fs", o.fs, "sample frequency in Hz; default 48000. Example: --fs 44100")
        ->type_name("HZ");
    app.add_option("--ripple", o.ripple,
                   "Chebyshev passband ripple in dB; default 3. Example: --ripple 0.5")
        ->type_name("DB");
    app.add_option("--attenuation", o.attenuation,
                   "stopband attenuation in dB of chebyshev2 and elliptic, or the tolerance "
                   "scheme's AS; default 60. Example: --attenuation 80")
        ->type_name("DB");
    app.add_option("--pass", o.pass,
                   "the tolerance scheme's passband edge(s) in Hz (with --stop, --ripple RP and "
                   "--attenuation AS, without --order): the least order that meets it is designed. "
                   "Example: --pass 3400")
        ->type_name("F[,F2]");
    app.add_option("--stop", o.stop,
                   "the tolerance scheme's stopband edge(s) in Hz. Example: --stop 4000")
        ->type_name("F[,F2]");
    app.add_option("--q", o.q,
                   "for notch: the notch frequency over its -3 dB width (the two -3 dB points "
                   "lie F0/Q Hz apart). Example: --q 30")
        ->type_name("Q");
    // The pointer is kept to ask after parsing whether the option was typed. The app owns the
    // option, so the pointer is valid as long as app is.
    CLI::Option* formatOption =
        app.add_option("--format", o.format,
                       "listing, " + ExportFormatNames(", ") +
                           " or design; default listing. Example: --format cmsis-q15")
            ->type_name("FORMAT");
    CLI::Option* headroomOption =
        app.add_option("--headroom", o.headroom,
                       "none, peak or l1, for the rounded formats: peak scales the stages so that "
                       "no partial cascade peaks above 0 dB or overshoots full scale when a "
                       "full-scale sine or step starts, l1 so that no input of peak 1 can "
                       "overflow; the header states the gain removed. Default none. "
                       "Example: --headroom peak")
            ->type_name("MODE");
    CLI::Option* fpContractOption =
        app.add_option("--fp-contract", o.fpContract,
                       "off or on, for the float formats: off models the library built with "
                       "-ffp-contract=off (every product and sum rounded), on the multiply-adds "
                       "that arm-none-eabi-gcc -O2 fuses for a Cortex-M4F. Default off. "
                       "Example: --fp-contract on")
            ->type_name("MODE");
    app.add_flag("--check", o.check,
                 "print the target check of the rounded format given by --format, or of every "
                 "rounded format, as JSON. Example: --check");
    app.add_flag("--optimize", o.optimize,
                 "for the rounded formats: run the stages in the order, and scale their "
                 "numerators in the way, that give the highest SNR with no overflow on every "
                 "signal of the target check; the header states the arrangement and the SNR "
                 "gained, and --check gains best_snr_db. With --headroom peak or l1 only that "
                 "kind of scaling is tried. Example: --format cmsis-q15 --optimize");
    app.add_flag("--strict", o.strict,
                 "exit with status 3 when the output has a WARNING. Example: --strict");
    CLI::Option* selfTestOption =
        app.add_option("--self-test", o.selfTest,
                       "with a CMSIS-DSP format: add, under #ifdef SONTEVA_SELF_TEST, N input "
                       "samples (noise, then a step), the output this tool's bit-true model of the "
                       "format gives for them, and int sonteva_self_test(void), which runs them "
                       "through the library and returns how many outputs differ (0: the port is "
                       "right). Example: --format cmsis-q15 --self-test 256")
            ->type_name("N");
    CLI::Option* impulseOption =
        app.add_option("--impulse", o.impulse,
                       "print N samples of the impulse response, double and each rounded format "
                       "in its target's arithmetic, as CSV. Example: --impulse 64")
            ->type_name("N");
    CLI::Option* stepOption =
        app.add_option("--step", o.step,
                       "print N samples of the step response like --impulse. Example: --step 256")
            ->type_name("N");
    // Accepts any number of values, none included, which is why --response alone is valid and
    // means the start view.
    CLI::Option* responseOption =
        app.add_option("--response", o.response,
                       "print the frequency response as CSV at the frequencies F in Hz, or "
                       "without any at 1000 log-spaced frequencies from 100 Hz to 100 kHz. "
                       "Example: --response 100 1000 10000")
            ->expected(0, CLI::detail::expected_max_vector_size)
            ->type_name("[F]");
    app.add_option("--design", o.designFile,
                   "take the design of a design document (or json export) FILE as it is. "
                   "Example: --design filter.json")
        ->type_name("FILE");
    app.add_option("--import", o.importFile,
                   "take the stages of another tool's coefficient text FILE (see below). "
                   "Example: --import sos.txt")
        ->type_name("FILE");
    app.add_option("--post-shift", o.postShift,
                   "postShift of a CMSIS-DSP q31/q15 text that does not state it. "
                   "Example: --post-shift 1")
        ->type_name("N");
    app.add_flag("--poles", o.poles,
                 "print the poles and zeros of every digital stage in use, CSV or with "
                 "--format json");
    app.add_flag("--analog", o.analog, "with --poles: the analog stages' roots too");
    app.add_flag("--version", versionWanted, "print \"sonteva-design <version>\" and exit");

    // Filled from the back, without the program name, because parse on a vector expects that
    // order: "--order 4" becomes {"4", "--order"}. A null argument is turned into an empty text.
    std::vector<std::string> args;
    for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    // The parser gives a --response without values one empty value, so an empty frequency
    // typed by the user is refused here, where the two still differ.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The list is reversed, so args[i - 1] is the argument typed right after --response. For
        // --response "" the list is {"", "--response"} and the test succeeds at i = 1.
        const bool emptyAfterResponse = args[i] == "--response" && i > 0 && args[i - 1].empty();
        if (emptyAfterResponse || args[i] == "--response=") {
            err << kProgram << ": --response: \"\" is not a finite number\n";
            return kDesignerBadUsage;
        }
    }
    try {
        app.parse(args);  // takes the arguments last first
    } catch (const CLI::CallForHelp&) {
        // Asking for help is itself a kind of ParseError in CLI11, so this handler has to stand
        // before the general one, or the help request would be reported as bad usage.
        out << app.help();
        return kDesignerOk;
    } catch (const CLI::ParseError& e) {
        err << kProgram << ": " << OneLine(e.what()) << '\n';
        return kDesignerBadUsage;
    }
    // Stands after parsing, so an unknown option is still refused, but before any value is
    // checked, so "--version --order 99" prints the version.
    if (versionWanted) {
        out << kProgram << ' ' << SONTEVA_VERSION << '\n';
        return kDesignerOk;
    }
    // Every name that OptionGiven is asked about must be in this list, and each must be registered
    // above, since get_option throws for an unknown name. The fixed order here, not the typed one,
    // decides which option FileDesign complains about first.
    for (const char* option :
         {"--prototype", "--order", "--type", "--fc", "--fs", "--ripple", "--q", "--attenuation",
          "--pass", "--stop"})
        if (app.get_option(option)->count() > 0) o.designOptionsGiven.emplace_back(option);
    try {
        Given given;
        given.format = formatOption->count() > 0;
        given.response = responseOption->count() > 0;
        given.headroom = headroomOption->count() > 0;
        given.fpContract = fpContractOption->count() > 0;
        given.impulse = impulseOption->count() > 0;
        given.step = stepOption->count() > 0;
        given.selfTest = selfTestOption->count() > 0;
        // The whole text is built before anything goes to out, so a UsageError thrown at any point
        // in Output leaves out untouched.
        const std::string text = Output(o, given);
        out << text;
        // Looked up after writing, so --strict changes the status and never the output. It scans
        // whatever text was produced, the JSON of --check included.
        if (o.strict && HasWarning(text)) return kDesignerWarned;
    } catch (const UsageError& e) {
        err << kProgram << ": " << OneLine(e.message) << '\n';
        return kDesignerBadUsage;
    }
    return kDesignerOk;
}

}  // namespace

// The outer guard: exceptions that Run lets through end here as one line on err and
// kDesignerFailed, so none reaches the caller.
int RunDesigner(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    try {
        // A null argv is treated as an empty command line. Run then reads no arguments and prints
        // the listing of the start-up design.
        if (argc > 0 && argv == nullptr) argc = 0;
        return Run(argc, argv, out, err);
    } catch (const std::exception& e) {
        // A stream set to throw on errors can throw while this message is written; the inner try
        // keeps that from leaving a handler of this function.
        try {
            err << kProgram << ": " << OneLine(e.what()) << '\n';
        } catch (...) {
        }
    } catch (...) {
        try {
            err << kProgram << ": unexpected failure\n";
        } catch (...) {
        }
    }
    // Reached only after one of the handlers above, since the normal path returns Run's status.
    return kDesignerFailed;
}

}  // namespace sonteva
