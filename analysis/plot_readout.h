// The read-out of a plot at one frequency: the analog and the digital response there, in the
// plot's own unit, evaluated from the coefficient tables exactly as the curves are.
#pragma once

#include <optional>
#include <string>

#include "core/design_state.h"

namespace sonteva {

enum class PlottedQuantity { Amplitude, Phase, GroupDelay };

struct PlotReadout {
    double frequency = 0;      // Hz
    bool mirrored = false;     // above Fs/2: the digital value is the mirror image
    std::string frequencyText;  // FormatEng + "Hz": "3.5 kHz"
    std::string analogText;     // "-3.01 dB", "-135.0°", "285.7 µs"
    std::string digitalText;

    // The lines of the read-out, joined by '\n'.
    std::string Text() const;
};

// x: log10 of the frequency in Hz (the plots' horizontal coordinate). The response of both
// cascades at 10^x Hz in the unit of the plot: dB with two decimals (20 log10 of the
// magnitude), degrees with one decimal, seconds as FormatEng + "s". A query: the state, the
// group delay extremes that the fit reads included, is left as it is. Nothing when the plots
// show no curves (Fs not above 0) or 10^x is not a finite frequency above 0.
std::optional<PlotReadout> ReadPlotAt(const DesignState& s, PlottedQuantity quantity, double x);

// The unit texts of the read-out, for values the evaluation gives.
std::string DecibelText(double magnitude);  // magnitude >= 0, unitless
std::string DegreeText(double degrees);
std::string DelayText(double seconds);

}  // namespace sonteva
