// The round-off noise of a target run as a spectrum, measured and predicted side by side: the
// difference between the target's run and the double run of the same stages on the check's
// first noise draw (Welch's average of Hann-windowed periodograms), and the predictor's
// spectrum of the same (target/noise_prediction.h: each stage's rounding through its path to
// the output, and the rounded coefficients' error on the input noise).
#pragma once

#include <optional>
#include <vector>

#include "core/design_state.h"
#include "export/export.h"

namespace sonteva::companion {

inline constexpr int kSpectrumSegment = 512;  // samples per periodogram; bins of Fs / 512

struct NoiseSpectrum {
    std::vector<double> hz;           // bin centres, 0 .. Fs/2
    std::vector<double> measuredDb;   // 10 log10 of the error power in each bin (full scale 1)
    std::vector<double> predictedDb;  // the same, predicted
    double measuredSnrDb = 0;         // of this draw: signal over the whole error's power
    double predictedSnrDb = 0;        // target::PredictNoise of the same cascade
};

// The spectra of a rounded format (IsRoundedFormat) running the design's stages as the target
// check runs them (no headroom scaling); none where the stages are not stable or a run is not
// finite.
std::optional<NoiseSpectrum> NoiseSpectrumOf(const DesignState& s, ExportFormat format);

}  // namespace sonteva::companion
