#include "core/design_state.h"

#include "core/bilinear.h"
#include "core/presets.h"

namespace sonteva {

int StagesInUse(int order) {
    if (order < 1) return 0;
    if (order > kMaxOrder) return kStageCount;
    return (order + 1) / 2;
}

void FormLoadDefaults(DesignState& s) {
    s.CalculationRun = true;
    s.Fc = 3500;
    s.Fs = 48000;
    s.Order = 3;
    s.Stage = 1;
    s.Filter = kPresetChebyshev;
    s.ChebydB = 3;
    s.FLeft = 100;
    s.FScaleSpan = 3;
    s.AR = true;
    s.ATop = 1;
    s.ASpan = 12;
    s.NextGDGuess = true;
    // What the sample frequency handler does at load: accept Fs and prewarp for it.
    s.g = PrewarpFactor(s.Fc, s.Fs);
    s.CalculationRun = false;
}

}  // namespace sonteva
