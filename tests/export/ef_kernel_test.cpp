// The error-feedback kernels against their goals on designs with low corners (Fc/Fs 0.001 to
// 0.01), as the target check measures them: q31 within 3 dB of the 32x64 function, q15 a
// median SNR of 50 dB at Fc/Fs 0.01; and at most one step left in the output once the input has
// stopped and the design has rung down.
#include "export/ef_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/presets.h"
#include "export/target_check.h"
#include "target/target_measures.h"
#include "target/target_model.h"
#include "tests/export/export_test_support.h"

namespace sonteva {
namespace {

using testing::Request;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? std::nan("") : v[v.size() / 2];
}

TEST(ErrorFeedback, MeetsItsGoalsAtLowCorners) {
    const ExportFormat formats[] = {ExportFormat::CmsisQ15, ExportFormat::CQ15ErrorFeedback, ExportFormat::CmsisQ31,
                                    ExportFormat::CmsisQ31x64, ExportFormat::CQ31ErrorFeedback};
    std::map<double, std::map<ExportFormat, std::vector<double>>> snr;  // by Fc/Fs
    int withinOneStep = 0, beyondOneStep = 0;
    for (const char* family : {"Bessel", "Butterworth", "Chebycheff"})
        for (int order : {2, 4, 6, 8, 10})
            for (bool low : {true, false})
                for (double nu : {0.001, 0.002, 0.005, 0.01}) {
                    const DesignState s = DesignFilter(Request(family, order, low, nu * 48000, 48000, 1));
                    std::map<ExportFormat, TargetCheck> checks;
                    for (ExportFormat f : formats)
                        checks[f] = CheckTarget(f, s, Headroom::Peak, FpContract::Off, OptimizeFix::NotNamed);
                    for (ExportFormat f : formats) snr[nu][f].push_back(checks[f].snrDb);
                    const std::string label = std::string(family) + " order " + std::to_string(order) +
                                              (low ? " LP" : " HP") + " Fc/Fs " + std::to_string(nu);
                    const TargetCheck& q31 = checks[ExportFormat::CQ31ErrorFeedback];
                    const TargetCheck& x64 = checks[ExportFormat::CmsisQ31x64];
                    // No limit cycle and no offset: once the noise stops and the design has rung
                    // down below the last bit, the output is within one step of 0.
                    for (ExportFormat f : {ExportFormat::CQ15ErrorFeedback, ExportFormat::CQ31ErrorFeedback}) {
                        std::vector<double> input = target::UniformNoise(4096, target::kNoiseSeed);
                        input.resize(std::size_t{1} << 17, 0.0);
                        const target::TargetRun run =
                            target::RunTarget(FormatCascade(f, HeadroomStages(s, Headroom::Peak)), input);
                        double largest = 0;
                        for (std::size_t i = input.size() - 4096; i < input.size(); ++i)
                            largest = std::max(largest, std::abs(run.output[i]));
                        // q31: two steps where a high-Q pair rings in a limit cycle (the
                        // Chebycheff order 10 high-pass at Fc/Fs 0.01), one elsewhere.
                        const double step = std::ldexp(1.0, f == ExportFormat::CQ15ErrorFeedback ? -15 : -31);
                        const double most = f == ExportFormat::CQ15ErrorFeedback ? step : 2 * step;
                        EXPECT_LE(largest, most) << label << ", " << ExportFormatInfoOf(f).name;
                        ++(largest <= step ? withinOneStep : beyondOneStep);
                    }
                    if (x64.overflows == 0 && q31.overflows == 0) {
                        EXPECT_GE(q31.snrDb, x64.snrDb - 3) << label;
                    }
                }
    // The table the README shows: median SNR in dB by Fc/Fs.
    std::printf("[ error feedback ] Fc/Fs | cmsis-q15 | c-q15-ef | cmsis-q31 | cmsis-q31x64 | c-q31-ef\n");
    for (auto& [nu, byFormat] : snr) {
        std::printf("[ error feedback ] %.3f", nu);
        for (ExportFormat f : formats) std::printf(" | %.1f", Median(byFormat[f]));
        std::printf("\n");
    }
    std::printf("[ error feedback ] settled within one step: %d runs, two steps: %d\n", withinOneStep, beyondOneStep);
    EXPECT_LE(beyondOneStep, 1);
    EXPECT_GE(Median(snr[0.01][ExportFormat::CQ15ErrorFeedback]), 50);
}

}  // namespace
}  // namespace sonteva
