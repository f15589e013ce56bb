// The round-off noise spectrum of a target run: the measured one (Welch) and the predicted one
// agree bin by bin where the noise lies, and each adds up to its SNR.
#include "companion/noise_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/design.h"
#include "core/presets.h"

namespace sonteva::companion {
namespace {

DesignState Design(std::string_view family, int order, bool low, double fc) {
    DesignRequest r;
    r.filter = family;
    r.order = order;
    r.lowPass = low;
    r.Fc = fc;
    r.Fs = 48000;
    r.ChebydB = 1;
    return DesignFilter(r);
}

// Total power of a spectrum in dB bins.
double TotalDb(const std::vector<double>& db) {
    double sum = 0;
    for (double v : db) sum += std::pow(10.0, v / 10);
    return 10 * std::log10(sum);
}

TEST(NoiseSpectrum, MeasuredAndPredictedAgreeWhereTheNoiseLies) {
    struct Case {
        DesignState s;
        ExportFormat format;
    };
    const std::vector<Case> cases = {
        {Design(kPresetButterworth, 4, true, 4800), ExportFormat::CmsisQ15},
        {Design(kPresetChebyshev, 6, true, 2000), ExportFormat::CmsisQ31},
        {Design(kPresetBessel, 5, false, 480), ExportFormat::CmsisQ31x64},
        {Design(kPresetChebyshev, 4, true, 9000), ExportFormat::CmsisF32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ExportFormatInfoOf(c.format).name);
        const std::optional<NoiseSpectrum> spectrum = NoiseSpectrumOf(c.s, c.format);
        ASSERT_TRUE(spectrum.has_value());
        ASSERT_EQ(spectrum->hz.size(), static_cast<std::size_t>(kSpectrumSegment / 2 + 1));
        EXPECT_EQ(spectrum->hz.back(), 24000);
        // Where the prediction is within 30 dB of its highest bin, the measured bins follow it.
        const double top = *std::max_element(spectrum->predictedDb.begin(), spectrum->predictedDb.end());
        std::vector<double> differences;
        for (std::size_t k = 1; k + 1 < spectrum->hz.size(); ++k)
            if (spectrum->predictedDb[k] > top - 30)
                differences.push_back(std::abs(spectrum->measuredDb[k] - spectrum->predictedDb[k]));
        ASSERT_GT(differences.size(), 10u);
        std::sort(differences.begin(), differences.end());
        EXPECT_LT(differences[differences.size() / 2], 3.0);
        // Each spectrum adds up to the power its SNR states (the signal's power is the same).
        EXPECT_NEAR(TotalDb(spectrum->measuredDb) + spectrum->measuredSnrDb,
                    TotalDb(spectrum->predictedDb) + spectrum->predictedSnrDb, 3.0);
    }
}

}  // namespace
}  // namespace sonteva::companion
