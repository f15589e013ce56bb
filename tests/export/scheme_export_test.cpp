// Every export of a design made from a tolerance scheme states the scheme, the order found and
// how the design meets it, and the JSON export carries them with the family's losses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/design.h"
#include "core/presets.h"
#include "core/tolerance.h"
#include "export/export.h"

namespace sonteva {
namespace {

ToleranceScheme Scheme(SchemeType type, std::array<double, 2> pass, std::array<double, 2> stop,
                       double rp, double as, double fs) {
    ToleranceScheme t;
    t.type = type;
    t.pass = pass;
    t.stop = stop;
    t.RP = rp;
    t.AS = as;
    t.Fs = fs;
    return t;
}

struct SchemeCase {
    const char* label;
    ToleranceScheme scheme;
    std::string_view family;
    std::vector<std::string> lines;  // each found in every format's text
};

TEST(SchemeExport, EveryFormatStatesTheSchemeTheOrderAndTheMargins) {
    const std::vector<SchemeCase> cases = {
        {"EllipticLowPass", Scheme(SchemeType::LowPass, {3400, 0}, {4000, 0}, 0.5, 60, 16000),
         kFamilyElliptic,
         {"Analog Prototype: Elliptic .5 dB ripple, 60 dB stopband, LPF, Order = 7",
          "Tolerance scheme: passband 0-3400 Hz within 0.5 dB, stopband 4000-8000 Hz at least "
          "60 dB down",
          "Least order that meets it: 7; passband edge met exactly"}},
        {"ButterworthHighPass", Scheme(SchemeType::HighPass, {1000, 0}, {300, 0}, 1, 40, 48000),
         kPresetButterworth,
         {"Tolerance scheme: passband 1000-24000 Hz within 1 dB, stopband 0-300 Hz at least 40 dB "
          "down",
          "Least order that meets it: 5; passband edge met exactly (loss 1.000 dB), stopband "
          "exceeded by"}},
        {"ChebyshevIIBandPass",
         Scheme(SchemeType::BandPass, {300, 3400}, {150, 5000}, 1, 40, 16000), kFamilyChebyshevII,
         {"Analog Prototype: Chebycheff II 40 dB stopband, BPF, Order = 10 (prototype order 5)",
          "Tolerance scheme: passband 300-3400 Hz within 1 dB, stopbands 0-150 Hz and 5000-8000 "
          "Hz at least 40 dB down",
          "Least order that meets it: 5 (prototype order); "}},
        {"EllipticBandStop", Scheme(SchemeType::BandStop, {40, 60}, {48, 52}, 1, 30, 1000),
         kFamilyElliptic,
         {"Tolerance scheme: passbands 0-40 Hz and 60-500 Hz within 1 dB, stopband 48-52 Hz at "
          "least 30 dB down"}},
    };
    for (const SchemeCase& c : cases) {
        const std::optional<SchemeDesign> d = DesignFromScheme(c.scheme, c.family);
        ASSERT_TRUE(d.has_value()) << c.label;
        for (const ExportFormatInfo& info : kExportFormats) {
            SCOPED_TRACE(std::string(c.label) + " " + std::string(info.name));
            const std::string text = ExportText(info.format, d->state, DesignMarks{});
            for (const std::string& line : c.lines)
                EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        }
    }
}

TEST(SchemeExport, JsonCarriesTheSchemeAndTheMarginsMeasuredOnTheDesign) {
    using nlohmann::json;
    const ToleranceScheme t = Scheme(SchemeType::BandPass, {300, 3400}, {150, 5000}, 1, 40, 16000);
    const std::optional<SchemeDesign> d = DesignFromScheme(t, kFamilyElliptic);
    ASSERT_TRUE(d.has_value());
    const json design = json::parse(ExportText(ExportFormat::Json, d->state, DesignMarks{})).at("design");
    EXPECT_EQ(design.at("ripple_db"), 1.0);
    EXPECT_EQ(design.at("attenuation_db"), 40.0);
    const json& scheme = design.at("scheme");
    EXPECT_EQ(scheme.at("type"), "bandpass");
    EXPECT_EQ(scheme.at("pass_hz"), json::array({300.0, 3400.0}));
    EXPECT_EQ(scheme.at("stop_hz"), json::array({150.0, 5000.0}));
    EXPECT_EQ(scheme.at("rp_db"), 1.0);
    EXPECT_EQ(scheme.at("as_db"), 40.0);
    EXPECT_EQ(scheme.at("order_found"), d->order);
    EXPECT_EQ(scheme.at("pass_loss_db"), d->margins.passLossDb);
    EXPECT_EQ(scheme.at("stop_loss_db"), d->margins.stopLossDb);
    EXPECT_LE(scheme.at("pass_loss_db").get<double>(), 1 + 1e-6);  // met to rounding
    EXPECT_GE(scheme.at("stop_loss_db").get<double>(), 40 - 1e-6);

    // A design from the window's own controls carries no scheme and no attenuation.
    const json plain = json::parse(ExportText(ExportFormat::Json, DesignFilter(DesignRequest{}), DesignMarks{})).at("design");
    EXPECT_FALSE(plain.contains("scheme") || plain.contains("attenuation_db"));
}

}  // namespace
}  // namespace sonteva
