// Every export of a band design states the band in its header, and the JSON export carries the
// band's fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/bands.h"
#include "export/export.h"

namespace sonteva {
namespace {

// Builds band-pass, band-stop and notch requests, designs them with DesignBand and inspects what
// ExportText makes of the resulting state. One test looks for the same header lines in the text of
// every entry of kExportFormats; the other parses the JSON export and checks which fields its
// design object has and which it leaves out. The marks are default ones throughout, so the band
// wording has to come from the state.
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

// Family, order and both corners keep their defaults, since F0 and Q fix the notch: its -3 dB
// width is F0 / Q, here 60 / 35 = 1.714 Hz.
BandRequest Notch(double F0, double Q, double Fs) {
    BandRequest r;
    r.type = BandType::Notch;
    r.F0 = F0;
    r.Q = Q;
    r.Fs = Fs;
    return r;
}

struct HeaderCase {
    const char* label;
    BandRequest request;
    std::vector<std::string> lines;  // each found in every format's text
};

TEST(BandExport, EveryFormatStatesTheBandInItsHeader) {
    // A band design doubles the prototype order, so order 3 gives 6 and three second-order stages.
    // The centre is the geometric mean of the prewarped corners, not of the corners in Hz: 300 and
    // 3400 Hz at 8000 Hz give about 1558.8 Hz, where the plain mean would be about 1010 Hz.
    const std::vector<HeaderCase> cases = {
        {"BandPass", Band(BandType::BandPass, "Bessel", 3, 300, 3400, 8000),
         {"Analog Prototype: Bessel, BPF, Order = 6 (prototype order 3)",
          "Corner Frequencies (-3 dB) = 300 Hz and 3400 Hz, Sample Rate = 8000 Hz",
          "Centre Frequency = 1558.84867 Hz (the bilinear transformation is prewarped there)",
          "3 second-order stages in cascade, stage 1 first"}},
        {"BandStop", Band(BandType::BandStop, "Chebycheff", 5, 45, 55, 1000, 0.25),
         {"Analog Prototype: Chebycheff .25 dB, BSF, Order = 10 (prototype order 5)",
          "Corner Frequencies (-3 dB) = 45 Hz and 55 Hz, Sample Rate = 1000 Hz",
          "Centre Frequency = 49.7576117 Hz (the bilinear transformation is prewarped there)",
          "5 second-order stages in cascade, stage 1 first"}},
        {"Notch", Notch(60, 35, 48000),
         {"Notch Filter, Order = 2",
          "Notch Frequency = 60 Hz, Q = 35 (-3 dB width 1.71428571 Hz), Sample Rate = 48000 Hz",
          "1 second-order stage in cascade, stage 1 first"}},
    };
    for (const HeaderCase& c : cases) {
        const std::optional<BandDesign> d = DesignBand(c.request);
        ASSERT_TRUE(d.has_value()) << c.label;
        for (const ExportFormatInfo& info : kExportFormats) {
            SCOPED_TRACE(std::string(c.label) + " " + std::string(info.name));
            const std::string text = ExportText(info.format, d->state, DesignMarks{});
            for (const std::string& line : c.lines)
                EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
            // Neither the low-pass wording nor the single-corner line may slip into a band header.
            // The search text is singular, so it does not hit the "Corner Frequencies" line.
            EXPECT_EQ(text.find("LPF"), std::string::npos);
            EXPECT_EQ(text.find("Corner Frequency ="), std::string::npos);
        }
    }
}

TEST(BandExport, JsonCarriesTheBandsFields) {
    using nlohmann::json;
    // Returns only the design object; at() throws if the export lacks it, which fails the test.
    const auto design = [](const DesignState& s) {
        return json::parse(ExportText(ExportFormat::Json, s, DesignMarks{})).at("design");
    };
    const json bandStop =
        design(DesignBand(Band(BandType::BandStop, "Butterworth", 2, 45, 55, 1000))->state);
    EXPECT_EQ(bandStop.at("type"), "bandstop");
    EXPECT_EQ(bandStop.at("order"), 4);
    EXPECT_EQ(bandStop.at("f1_hz"), 45.0);
    EXPECT_EQ(bandStop.at("f2_hz"), 55.0);
    EXPECT_FALSE(bandStop.contains("f0_hz") || bandStop.contains("q"));
    // Band() put a ripple of 1 in this request too, yet the export leaves it out for a
    // Butterworth.
    EXPECT_FALSE(bandStop.contains("ripple_db"));

    const json notch = design(DesignBand(Notch(50, 30, 1000))->state);
    EXPECT_EQ(notch.at("type"), "notch");
    // The prototype key stays present for a notch, with an empty string as its value.
    EXPECT_EQ(notch.at("prototype"), "");
    EXPECT_EQ(notch.at("f0_hz"), 50.0);
    EXPECT_EQ(notch.at("q"), 30.0);
    // For a notch, fc_hz repeats the notch frequency.
    EXPECT_EQ(notch.at("fc_hz"), 50.0);
    EXPECT_FALSE(notch.contains("f1_hz") || notch.contains("f2_hz"));

    const json chebyshev =
        design(DesignBand(Band(BandType::BandPass, "Chebycheff", 1, 300, 3400, 8000, 0.5))->state);
    EXPECT_EQ(chebyshev.at("type"), "bandpass");
    EXPECT_EQ(chebyshev.at("ripple_db"), 0.5);
}

}  // namespace
}  // namespace sonteva
