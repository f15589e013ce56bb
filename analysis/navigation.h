// View navigation as pure changes of the state. Each step returns whether a redraw follows;
// false means the button stands at its limit and nothing changed.
#pragma once

#include "analysis/plot_surface.h"
#include "core/design_state.h"

namespace sonteva {

bool StepFLeftUp(DesignState& s);     // cmdFLeftUp: 1 -> 2 -> 5 -> 10 (x 10^e)
bool StepFLeftDown(DesignState& s);   // cmdFLeftDn: 5 -> 2 -> 1 -> 0.5
bool StepFSpanUp(DesignState& s);     // cmdFSpanUp: one decade wider, up to 5
bool StepFSpanDown(DesignState& s);   // cmdFSpanDn: one decade narrower, down to 1
void CenterOnFc(DesignState& s);      // cmdFcCenter: Fc near the middle (caller decides redraw)
bool StepATopUp(DesignState& s);      // cmdATopUp
bool StepATopDown(DesignState& s);    // cmdATopDn
bool StepASpanShorter(DesignState& s);  // cmdASpanDn: bottom moves up
bool StepASpanTaller(DesignState& s);   // cmdASpanUp: bottom moves down
void PresetAmplitude120dB(DesignState& s);  // cmd120dB: +20 / -100 dB
void PresetAmplitude15dB(DesignState& s);   // cmd15dB: +5 / -10 dB

// The amplitude surface's vertical scale for ATop and ASpan: ScaleTop = ATop, then
// ScaleHeight = -ASpan/2.
void ApplyAmplitudeScale(const DesignState& s, PlotSurface& freq);

}  // namespace sonteva
