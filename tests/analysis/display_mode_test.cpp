/*
 * Checks which controls each view shows, which view button is bold, and the order of the button
 * and rule tables. The view tests load the form defaults into a state, switch it with SelectView
 * and then evaluate the table's rules against that state.
 */
#include "analysis/display_mode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sonteva {
namespace {

// Keeps the table's order, so the comparisons below fail on a reordered rule as well as on a
// missing or extra control.
std::vector<std::string> Visible(const DesignState& s) {
    std::vector<std::string> names;
    for (const ViewRule& rule : DisplayModeTable()) {
        if (IsVisible(rule, s)) names.emplace_back(rule.control);
    }
    return names;
}

TEST(DisplayMode, SelectViewRaisesExactlyOneFlag) {
    DesignState s;
    FormLoadDefaults(s);
    // Amplitude comes twice in a row: selecting the view already shown must keep it selected, not
    // toggle it off.
    for (View v : {View::Phase, View::GroupDelay, View::BlockDiagram, View::Coefficients,
                   View::Amplitude, View::Amplitude}) {
        SelectView(s, v);
        EXPECT_EQ(s.AR + s.PR + s.GD + s.BD + s.CT, 1);
        int bold = 0;
        // Both checks are needed: the count alone would accept the wrong button in bold, the view
        // comparison alone would accept no bold button.
        for (const ViewButton& button : ViewButtons()) {
            if (IsBold(button, s)) {
                ++bold;
                EXPECT_EQ(button.view, v);
            }
        }
        EXPECT_EQ(bold, 1);
    }
}

TEST(DisplayMode, ButtonsInFlagOrder) {
    std::vector<std::string_view> names;
    for (const ViewButton& button : ViewButtons()) names.push_back(button.control);
    EXPECT_EQ(names, (std::vector<std::string_view>{"cmdAmplResp", "cmdPhaseResp", "cmdGrpDelay",
                                                    "cmdBlkDiagram", "cmdCoeffTxt"}));
}

TEST(DisplayMode, EachViewShowsItsOwnControls) {
    DesignState s;
    FormLoadDefaults(s);
    const std::vector<std::string> navigation{
        "cmdFcCenter", "lblFLeft", "lblFRight", "cmdFLeftDn", "cmdFLeftUp",
        "cmdFSpanUp",  "cmdFSpanDn", "lblFLeftUpDn", "lblFSpanUpDn"};
    // Takes the view's own controls by value and appends the shared navigation, which therefore
    // has to follow them in the table.
    auto with = [&](std::vector<std::string> own) {
        own.insert(own.end(), navigation.begin(), navigation.end());
        return own;
    };
    // One state passes through all five views, so each comparison also shows that the controls of
    // the view before are hidden again.
    SelectView(s, View::Amplitude);
    EXPECT_EQ(Visible(s), with({"pbFrequResp", "lblATop", "lblABottom", "lblATopUpDn",
                                "lblASpanUpDn", "cmdATopUp", "cmdATopDn", "cmdASpanUp",
                                "cmdASpanDn", "cmd15dB", "cmd120dB"}));
    SelectView(s, View::Phase);
    EXPECT_EQ(Visible(s), with({"pbPhaseResp", "lblPTop", "lblPpos90", "lblPnull", "lblPneg90",
                                "lblPBottom"}));
    SelectView(s, View::GroupDelay);
    EXPECT_EQ(Visible(s), with({"pbGrpDelay", "lblGD10", "lblGD9", "lblGD6", "lblGD5", "lblGD4",
                                "lblGD1", "lblGD0", "lblGDTopUpDn", "lblGDFit", "cmdGDTopUp",
                                "cmdGDTopDn", "cmdGDFit"}));
    // Block diagram and listing: the frequency navigation goes too.
    SelectView(s, View::BlockDiagram);
    EXPECT_EQ(Visible(s), std::vector<std::string>{"pbBlkDiag"});
    SelectView(s, View::Coefficients);
    EXPECT_EQ(Visible(s), std::vector<std::string>{"tbCoeffTxt"});
}

TEST(DisplayMode, SurfacesComeFirstAndNoControlTwice) {
    const auto table = DisplayModeTable();
    // ASSERT, not EXPECT: the loop below indexes the first five rules and would read past the end
    // of a shorter table.
    ASSERT_GE(table.size(), 5u);
    const std::vector<std::string_view> surfaces{"pbFrequResp", "pbPhaseResp", "pbGrpDelay",
                                                 "pbBlkDiag", "tbCoeffTxt"};
    for (size_t i = 0; i < surfaces.size(); ++i) EXPECT_EQ(table[i].control, surfaces[i]);
    std::set<std::string_view> names;
    // insert reports false in `second` for a name already in the set, and the failure message then
    // names that control.
    for (const ViewRule& rule : table) EXPECT_TRUE(names.insert(rule.control).second) << rule.control;
}

}  // namespace
}  // namespace sonteva
