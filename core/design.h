// The design pipeline in one call: preset, denormalisation to Fc, prewarp and bilinear
// transformation, from a small request to a complete design state.
#pragma once

#include <string>

#include "core/bilinear.h"
#include "core/design_state.h"
#include "core/presets.h"

namespace sonteva {

// What a design needs; the defaults are the window's start-up design.
struct DesignRequest {
    std::string filter{kPresetChebyshev};  // one of kPresetNames, kFamilyChebyshevII, kFamilyElliptic
    int order = 3;                         // 1..10
    bool lowPass = true;
    double Fc = 3500;       // corner frequency, Hz, > 0
    double Fs = 48000;      // sample frequency, Hz, > 0
    double ChebydB = 3;     // Chebyshev passband ripple, dB, > 0 (also the elliptic one)
    double AttendB = 60;    // Chebycheff II and elliptic stopband attenuation, dB
};

struct DesignOutcome {
    DesignState state;
    StageReports transform;  // what the transformation did with each of the five stages
};

// The start-up state (view, stage 1) with the request's parameters, the prewarp factor for
// them, the analog tables of the preset and the digital tables transformed from them. Takes
// any values, as the design steps do: an order outside 1..10 leaves every stage
// pass-through, and a stage whose transformation would not be finite keeps zero tables.
DesignOutcome DesignFilterWithReport(const DesignRequest& request);
DesignState DesignFilter(const DesignRequest& request);

}  // namespace sonteva
