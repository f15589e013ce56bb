#include "export/json_export.h"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/bands.h"
#include "core/presets.h"
#include "core/tolerance.h"
#include "export/export_common.h"

namespace sonteva {

namespace {

nlohmann::json Coefficients(const StageTable& table, int stage) {
    return nlohmann::json::array({table(stage, 0), table(stage, 1), table(stage, 2)});
}

// "lowpass", "highpass", or the band's name.
std::string DesignTypeName(const DesignState& s, const DesignMarks& marks) {
    if (s.band) return std::string(BandTypeName(s.band->type));
    return marks.lowPass ? "lowpass" : "highpass";
}

// The corners of a band-pass or band-stop, F0 and Q of a notch.
void AddBandFields(nlohmann::ordered_json& design, const BandShape& band) {
    if (band.type == BandType::Notch) {
        design["f0_hz"] = band.F0;
        design["q"] = band.Q;
    } else {
        design["f1_hz"] = band.F1;
        design["f2_hz"] = band.F2;
    }
}

// The tolerance scheme, the order found and the margins measured on the digital cascade.
nlohmann::ordered_json SchemeJson(const DesignState& s, const ToleranceScheme& t) {
    const bool band = t.type == SchemeType::BandPass || t.type == SchemeType::BandStop;
    const SchemeMargins m = MeasureMargins(s, t);
    nlohmann::ordered_json j;
    j["type"] = std::string(SchemeTypeName(t.type));
    j["pass_hz"] = band ? nlohmann::ordered_json::array({t.pass[0], t.pass[1]})
                        : nlohmann::ordered_json::array({t.pass[0]});
    j["stop_hz"] = band ? nlohmann::ordered_json::array({t.stop[0], t.stop[1]})
                        : nlohmann::ordered_json::array({t.stop[0]});
    j["rp_db"] = t.RP;
    j["as_db"] = t.AS;
    j["order_found"] = band ? s.Order / 2 : s.Order;
    j["pass_loss_db"] = m.passLossDb;
    j["stop_loss_db"] = m.stopLossDb;
    j["pass_margin_db"] = m.passMarginDb;
    j["stop_margin_db"] = m.stopMarginDb;
    return j;
}

}  // namespace

std::string JsonText(const DesignState& s, const DesignMarks& marks) {
    nlohmann::ordered_json j;
    j["comment"] = DesignCommentLines(s, marks);
    j["convention"] = {
        {"analog", "H(s) = (d0 + d1*s + d2*s^2) / (c0 + c1*s + c2*s^2) per stage, s in rad/s"},
        {"digital",
         "H(z) = (b0 + b1*z^-1 + b2*z^-2) / (a0 + a1*z^-1 + a2*z^-2) per stage, "
         "a0*y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2], feedback terms "
         "SUBTRACTED"},
        {"cascade", "stage 1 first"},
    };
    nlohmann::ordered_json design;
    design["prototype"] = s.Filter;
    design["prototype_text"] = PrototypeText(s);
    design["type"] = DesignTypeName(s, marks);
    design["order"] = s.Order;
    if (s.band) AddBandFields(design, *s.band);
    design["fc_hz"] = s.Fc;
    design["fs_hz"] = s.Fs;
    if (s.Filter == kPresetChebyshev || s.Filter == kFamilyElliptic) design["ripple_db"] = s.ChebydB;
    if (s.Filter == kFamilyChebyshevII || s.Filter == kFamilyElliptic)
        design["attenuation_db"] = s.AttendB;
    if (s.scheme) design["scheme"] = SchemeJson(s, *s.scheme);
    design["prewarp_g"] = s.g;
    design["analog_modified"] = marks.analogModified;
    design["digital_modified"] = marks.digitalModified;
    j["design"] = design;
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (int k = 1; k <= StagesInUse(s.Order); ++k) {
        nlohmann::ordered_json stage;
        stage["stage"] = k;
        stage["analog"] = {{"d", Coefficients(s.d, k)}, {"c", Coefficients(s.c, k)}};
        stage["digital"] = {{"b", Coefficients(s.b, k)}, {"a", Coefficients(s.a, k)}};
        stages.push_back(stage);
    }
    j["stages"] = stages;
    return j.dump(2) + "\n";
}

}  // namespace sonteva
