// The five views and which controls each shows, as data.
#pragma once

#include <span>
#include <string_view>

#include "core/design_state.h"

namespace sonteva {

enum class View { Amplitude, Phase, GroupDelay, BlockDiagram, Coefficients };

// Sets the view's flag and clears the other four.
void SelectView(DesignState& s, View v);

// The control names whose visibility depends on the view, in the order they are applied
// (the view surfaces first), each with the views in which it is visible.
struct ViewRule {
    std::string_view control;
    bool amplitude;
    bool phase;
    bool groupDelay;
    bool blockDiagram;
    bool coefficients;
};
std::span<const ViewRule> DisplayModeTable();

// Whether a rule's control is visible for the flags of the state.
bool IsVisible(const ViewRule& rule, const DesignState& s);

// The view buttons in the order of their flags AR, PR, GD, BD, CT, and which one is bold.
struct ViewButton {
    std::string_view control;
    View view;
};
std::span<const ViewButton> ViewButtons();
bool IsBold(const ViewButton& button, const DesignState& s);

}  // namespace sonteva
