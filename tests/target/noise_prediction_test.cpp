// The noise gains of the predictor against sums over the impulse response run sample by sample.
#include "target/noise_prediction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "target/biquad.h"

namespace sonteva::target {
namespace {

// The impulse response of a cascade, long enough for these poles to have died away to nothing
// a double can hold against the sums.
std::vector<double> Impulse(const std::vector<Biquad>& stages) {
    std::vector<double> h(200000, 0.0);
    h[0] = 1;
    RunDouble(stages, h);
    return h;
}

// A resonance (poles at radius 0.995) behind a low-pass pair, and a first-order stage.
const std::vector<Biquad> kStages = {
    {0.2, 0.4, 0.2, -1.2, 0.5},
    {1, -1.6, 1, -1.8 * 0.995, 0.995 * 0.995},
    {0.5, 0.5, 0, -0.9, 0},
};

TEST(NoiseGains, EnergiesAndAutocorrelationAreThoseOfTheImpulseResponse) {
    const std::vector<double> h = Impulse(kStages);
    std::array<double, 3> r{};
    for (std::size_t n = 0; n + 2 < h.size(); ++n)
        for (std::size_t m = 0; m < 3; ++m) r[m] += h[n] * h[n + m];
    EXPECT_NEAR(CascadeNoiseGains(kStages, ErrorPath::FedBack).signalEnergy / r[0], 1, 1e-9);
    const std::array<double, 3> predicted = ImpulseAutocorrelation(kStages);
    for (std::size_t m = 0; m < 3; ++m) EXPECT_NEAR(predicted[m] / r[0], r[m] / r[0], 1e-9) << m;

    // A three-tap error through the cascade: the energy of h filtered by it.
    const std::array<double, 3> e = {3e-7, -5e-7, 2e-7};
    double direct = 0;
    for (std::size_t n = 0; n < h.size(); ++n) {
        const double y = e[0] * h[n] + (n >= 1 ? e[1] * h[n - 1] : 0) + (n >= 2 ? e[2] * h[n - 2] : 0);
        direct += y * y;
    }
    EXPECT_NEAR(FirEnergy(predicted, e) / direct, 1, 1e-6);

    // An error entering at stage 1's output, fed back through its poles and on through the rest.
    std::vector<Biquad> path = kStages;
    path[0] = {1, 0, 0, kStages[0].a1, kStages[0].a2};
    double energy = 0;
    for (double v : Impulse(path)) energy += v * v;
    EXPECT_NEAR(CascadeNoiseGains(kStages, ErrorPath::FedBack).energy[0] / energy, 1, 1e-9);
}

}  // namespace
}  // namespace sonteva::target
