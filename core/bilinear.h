// Bilinear transformation of the five analog stages into digital biquads, prewarped so that
// the digital corner lands on Fc.
#pragma once

#include <array>

#include "core/design_state.h"

namespace sonteva {

// Prewarp factor 1/tan(pi*Fc/Fs); frequencies in Hz.
double PrewarpFactor(double Fc, double Fs);

// What the transformation did with one stage.
enum class StageTransform {
    Transformed,     // b and a hold the new digital coefficients
    ZeroNormaliser,  // c0 + c1 K + c2 K^2 is zero: the stage keeps its digital coefficients
    NotFinite,       // K or a result would not be finite: the stage keeps its coefficients
};
using StageReports = std::array<StageTransform, kStageCount>;

// Computes b and a of stage `stage` (1..5) from its d and c, Fc and g with
// s = K(1 - 1/z)/(1 + 1/z), K = g*2*pi*Fc, unless the report says otherwise.
StageTransform BilinearTransformStage(DesignState& s, int stage);

// The same for every stage; the report of each, in stage order.
StageReports BilinearTransform(DesignState& s);

}  // namespace sonteva
