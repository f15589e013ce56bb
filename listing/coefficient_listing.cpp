/*
 * Builds the text listing of a design by appending to one string, from top to bottom: header
 * lines, analog stages, digital stages, then the digital stages with each gain factored out. The
 * header takes one of two forms, depending on whether the state holds a band. The state and the
 * marks are only read, so a listing can be written again at any time, as the session does when its
 * boxes have rounded the shown stage.
 */
#include "listing/coefficient_listing.h"

#include <string_view>

#include "core/presets.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kDigitalModified =
    "//   (Modified, not representing the analog coefficients)";

// "d(1,2) =  0.5" style: power first, then stage, as the coefficient labels are subscripted.
void AppendCoefficient(std::string& out, char name, int power, int stage, double value) {
    out += name;
    out += '(';
    out += std::to_string(power);
    out += ',';
    out += std::to_string(stage);
    out += ") = ";
    // NumToText brings its own leading blank for a value that is not negative, hence the two
    // blanks after the equals sign in the sample above.
    out += NumToText(value);
    out += kCrLf;
}

void AppendStage(std::string& out, char numName, const StageTable& num, char denName,
                 const StageTable& den, int stage) {
    // The tables are indexed stage first, the labels power first: num(1, 2) is printed as "d(2,1)"
    // when numName is 'd'.
    for (int p = 0; p <= 2; ++p) AppendCoefficient(out, numName, p, stage, num(stage, p));
    for (int p = 0; p <= 2; ++p) AppendCoefficient(out, denName, p, stage, den(stage, p));
}

// A heading whose colon moves to the "modified" line when that line is present.
void AppendHeading(std::string& out, std::string_view heading, bool modified,
                   std::string_view modifiedLine) {
    out += heading;
    if (modified) {
        out += kCrLf;
        out += modifiedLine;
    }
    out += ':';
    out += kCrLf;
}

// The lines that state a band design: its kind and order, its corners and centre, or the
// notch's frequency and Q.
void AppendBandHeader(std::string& out, const DesignState& s, const BandShape& band) {
    const std::string order = "Order =" + NumToText(static_cast<double>(s.Order));
    // A notch has no prototype to name and a single frequency, so it leaves before the prototype
    // and corner lines.
    if (band.type == BandType::Notch) {
        out += "//   Notch Filter, " + order;
        out += kCrLf;
        out += "//   Notch Frequency = " + FormatEng(band.F0) + "Hz, Q = " +
               WithoutBlanks(NumToText(band.Q));
        out += kCrLf;
        return;
    }
    out += "//   Analog Prototype: ";
    out += s.Filter;
    // The state keeps a ripple under other presets too, so it is printed only when Filter names
    // Chebyshev.
    if (s.Filter == kPresetChebyshev) {
        out += ' ';
        out += WithoutBlanks(NumToText(s.ChebydB));
        out += " dB";
    }
    // Notch has already returned, so whatever is not a band-pass here is labelled BSF.
    out += band.type == BandType::BandPass ? ", BPF, " : ", BSF, ";
    // Order counts the whole band design, twice that of its prototype: order 4 is listed with
    // prototype order 2.
    out += order + " (prototype order " + std::to_string(s.Order / 2) + ")";
    out += kCrLf;
    out += "//   Corner Frequencies = " + FormatEng(band.F1) + "Hz, " + FormatEng(band.F2) + "Hz";
    out += kCrLf;
    out += "//   Centre Frequency = " + FormatEng(s.Fc) + "Hz";
    out += kCrLf;
}

}  // namespace

std::string WriteCoefficientListing(const DesignState& s, const ListingMarks& marks) {
    const int n = StagesInUse(s.Order);
    std::string out;

    if (s.band) {
        AppendBandHeader(out, s, *s.band);
    } else {
        out += "//   Analog Prototype: ";
        out += s.Filter;
        if (s.Filter == kPresetChebyshev) {
            out += ' ';
            out += WithoutBlanks(NumToText(s.ChebydB));
            out += " dB, ";
        } else {
            out += ", ";
        }
        // The pass type is read only here, for a design without a band.
        out += marks.lowPass ? "LPF, " : "HPF, ";
        out += "Order =";
        out += NumToText(static_cast<double>(s.Order));
        out += kCrLf;

        out += "//   Corner Frequency = ";
        out += FormatEng(s.Fc);
        out += "Hz";
        out += kCrLf;
    }
    out += "//   Sample Rate = ";
    out += FormatEng(s.Fs);
    out += "Hz";
    out += kCrLf;

    AppendHeading(out, "//   Analog Transfer Function Coefficients", marks.analogModified,
                  "//   (Modified, not representing the Analog Prototype)");
    for (int k = 1; k <= n; ++k) AppendStage(out, 'd', s.d, 'c', s.c, k);

    AppendHeading(out, "//   Digital Transfer Function Coefficients, b0 - b2",
                  marks.digitalModified, kDigitalModified);
    for (int k = 1; k <= n; ++k) AppendStage(out, 'b', s.b, 'a', s.a, k);

    AppendHeading(out, "//   Digital Transfer Function Coefficients, k = b0",
                  marks.digitalModified, kDigitalModified);
    // All gains are tested before any stage is written, so the section is complete or absent: a
    // zero b0 in stage 2 also keeps stage 1 out.
    for (int k = 1; k <= n; ++k) {
        if (s.b(k, 0) == 0) {
            // Factoring out a zero gain is impossible; the listing ends here without a line end.
            out += "//   Not available, one or more b0 = 0";
            return out;
        }
    }
    for (int k = 1; k <= n; ++k) {
        const double gain = s.b(k, 0);
        out += "k(";
        out += std::to_string(k);
        out += ") =";
        out += NumToText(gain);
        out += kCrLf;
        // Only the numerator is divided by the gain: b = 0.5, 1, 0.5 is listed as k = 0.5 with b =
        // 1, 2, 1, while the a values stay as stored.
        for (int p = 0; p <= 2; ++p) AppendCoefficient(out, 'b', p, k, s.b(k, p) / gain);
        for (int p = 0; p <= 2; ++p) AppendCoefficient(out, 'a', p, k, s.a(k, p));
    }
    return out;
}

}  // namespace sonteva
