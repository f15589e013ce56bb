#include "analysis/display_mode.h"

#include <array>

namespace sonteva {

namespace {

constexpr ViewRule Amplitude(std::string_view c) { return {c, true, false, false, false, false}; }
constexpr ViewRule Phase(std::string_view c) { return {c, false, true, false, false, false}; }
constexpr ViewRule Delay(std::string_view c) { return {c, false, false, true, false, false}; }
constexpr ViewRule AnyPlot(std::string_view c) { return {c, true, true, true, false, false}; }

// The view surfaces first, so that a view change never shows two views at once.
constexpr std::array kDisplayModeTable{
    Amplitude("pbFrequResp"),
    Phase("pbPhaseResp"),
    Delay("pbGrpDelay"),
    ViewRule{"pbBlkDiag", false, false, false, true, false},
    ViewRule{"tbCoeffTxt", false, false, false, false, true},
    Amplitude("lblATop"),
    Amplitude("lblABottom"),
    Amplitude("lblATopUpDn"),
    Amplitude("lblASpanUpDn"),
    Amplitude("cmdATopUp"),
    Amplitude("cmdATopDn"),
    Amplitude("cmdASpanUp"),
    Amplitude("cmdASpanDn"),
    Amplitude("cmd15dB"),
    Amplitude("cmd120dB"),
    Phase("lblPTop"),
    Phase("lblPpos90"),
    Phase("lblPnull"),
    Phase("lblPneg90"),
    Phase("lblPBottom"),
    Delay("lblGD10"),
    Delay("lblGD9"),
    Delay("lblGD6"),
    Delay("lblGD5"),
    Delay("lblGD4"),
    Delay("lblGD1"),
    Delay("lblGD0"),
    Delay("lblGDTopUpDn"),
    Delay("lblGDFit"),
    Delay("cmdGDTopUp"),
    Delay("cmdGDTopDn"),
    Delay("cmdGDFit"),
    AnyPlot("cmdFcCenter"),
    AnyPlot("lblFLeft"),
    AnyPlot("lblFRight"),
    AnyPlot("cmdFLeftDn"),
    AnyPlot("cmdFLeftUp"),
    AnyPlot("cmdFSpanUp"),
    AnyPlot("cmdFSpanDn"),
    AnyPlot("lblFLeftUpDn"),
    AnyPlot("lblFSpanUpDn"),
};

constexpr std::array kViewButtons{
    ViewButton{"cmdAmplResp", View::Amplitude},
    ViewButton{"cmdPhaseResp", View::Phase},
    ViewButton{"cmdGrpDelay", View::GroupDelay},
    ViewButton{"cmdBlkDiagram", View::BlockDiagram},
    ViewButton{"cmdCoeffTxt", View::Coefficients},
};

bool FlagOf(View v, const DesignState& s) {
    switch (v) {
        case View::Amplitude: return s.AR;
        case View::Phase: return s.PR;
        case View::GroupDelay: return s.GD;
        case View::BlockDiagram: return s.BD;
        case View::Coefficients: return s.CT;
    }
    return false;
}

}  // namespace

void SelectView(DesignState& s, View v) {
    s.AR = v == View::Amplitude;
    s.PR = v == View::Phase;
    s.GD = v == View::GroupDelay;
    s.BD = v == View::BlockDiagram;
    s.CT = v == View::Coefficients;
}

std::span<const ViewRule> DisplayModeTable() { return kDisplayModeTable; }

bool IsVisible(const ViewRule& rule, const DesignState& s) {
    return (rule.amplitude && s.AR) || (rule.phase && s.PR) || (rule.groupDelay && s.GD) ||
           (rule.blockDiagram && s.BD) || (rule.coefficients && s.CT);
}

std::span<const ViewButton> ViewButtons() { return kViewButtons; }

bool IsBold(const ViewButton& button, const DesignState& s) { return FlagOf(button.view, s); }

}  // namespace sonteva
