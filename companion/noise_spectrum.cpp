/*
 * Feeds one noise draw through the design's stages twice, in the target's arithmetic and in
 * double, and turns the difference into a power spectrum beside a predicted one. The unrounded
 * stages serve both as the reference run and as the paths of the predicted errors. Both curves use
 * the same bins and fold negative frequencies the same way, so they compare bin by bin.
 */
#include "companion/noise_spectrum.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>

#include "export/export_common.h"
#include "export/quantisation.h"
#include "export/target_check.h"
#include "target/noise_prediction.h"
#include "target/target_measures.h"

namespace sonteva::companion {

namespace {

using Complex = std::complex<double>;

// In-place radix-2 FFT of a power-of-two length.
void Fft(std::vector<Complex>& x) {
    const std::size_t n = x.size();
    // j is i with its bits reversed, counted up from the top bit: for n = 8, i = 1, 2, 3 gives j =
    // 4, 2, 6. Swapping only where i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    // The result is not scaled by 1 / n; the caller's normalisation does that.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const Complex turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            Complex w = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex u = x[i + k];
                const Complex v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                w *= turn;
            }
        }
    }
}

// H of the stages [first, last) at z^-1 = zi.
Complex Response(const std::vector<target::Biquad>& stages, std::size_t first, std::size_t last,
                 Complex zi) {
    // An empty range gives 1, which is the path after the last stage.
    Complex h = 1;
    for (std::size_t k = first; k < last; ++k) {
        const target::Biquad& q = stages[k];
        h *= (q.b0 + (q.b1 + q.b2 * zi) * zi) / (1.0 + (q.a1 + q.a2 * zi) * zi);
    }
    return h;
}

Complex Denominator(const target::Biquad& q, Complex zi) { return 1.0 + (q.a1 + q.a2 * zi) * zi; }

double Db(double power) { return 10 * std::log10(std::max(power, 1e-300)); }

}  // namespace

std::optional<NoiseSpectrum> NoiseSpectrumOf(const DesignState& s, ExportFormat format) {
    const std::vector<ExportStage> rows = TargetStages(s);
    std::vector<target::Biquad> exact;
    for (const ExportStage& st : rows) {
        if (!IsStable(st)) return std::nullopt;
        exact.push_back({st.b0, st.b1, st.b2, st.a1, st.a2});
    }
    const target::TargetCascade cascade = FormatCascade(format, rows);
    const std::vector<target::Biquad> held = target::HeldStages(cascade);

    // Measured: the first draw of the check's noise through both runs.
    const std::vector<double> input = target::UniformNoise(target::kNoiseDrawSamples, target::kNoiseSeed);
    // A copy, because RunDouble overwrites its buffer and the target run needs the same input.
    std::vector<double> reference = input;
    target::RunDouble(exact, reference);
    const target::TargetRun run = target::RunTarget(cascade, input);
    std::vector<double> error(input.size());
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        error[i] = run.output[i] - reference[i];
        signal += reference[i] * reference[i];
        noise += error[i] * error[i];
    }
    // One infinite or NaN sample makes a sum non-finite, so these two tests cover every sample of
    // both runs.
    if (!std::isfinite(signal) || !std::isfinite(noise)) return std::nullopt;

    constexpr std::size_t n = kSpectrumSegment;
    constexpr std::size_t bins = n / 2 + 1;
    std::vector<double> window(n), power(bins, 0.0);
    double windowEnergy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Divided by n, not n - 1: the squares then sum to 3n / 8, 192 for 512 samples.
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
        windowEnergy += window[i] * window[i];
    }
    int segments = 0;
    std::vector<Complex> x(n);
    // Segments overlap by half: 1024 samples would give starts 0, 256 and 512. Samples left over
    // at the end are not used.
    for (std::size_t start = 0; start + n <= error.size(); start += n / 2, ++segments) {
        for (std::size_t i = 0; i < n; ++i) x[i] = error[start + i] * window[i];
        Fft(x);
        for (std::size_t k = 0; k < bins; ++k) power[k] += std::norm(x[k]);
    }
    NoiseSpectrum spectrum;
    spectrum.measuredSnrDb = target::LimitedDb(10 * std::log10(signal / noise));
    // Each bin's share of the error's power (the bins of 0 < f < Fs/2 hold both halves).
    for (std::size_t k = 0; k < bins; ++k) {
        // White error of variance v gives on average 2v / 512 in an inner bin and v / 512 in the
        // first and last, v in total.
        const double share = power[k] / segments / windowEnergy / n * (k == 0 || k == n / 2 ? 1 : 2);
        spectrum.hz.push_back(s.Fs * static_cast<double>(k) / n);
        spectrum.measuredDb.push_back(Db(share));
    }

    // Predicted: each stage's rounding through its path, the coefficients' error on the input.
    const target::ErrorPath errorPath = target::ErrorPathOf(FormatArithmetic(format));
    const bool passedOn = errorPath == target::ErrorPath::PassedOn;
    // The error-feedback kernels' errors enter as e[n] - 2 e[n-1] + e[n-2]: no offset, and
    // |1 - z^-1|^4 on the density.
    const bool shaped = errorPath == target::ErrorPath::Shaped;
    const target::StageErrors e = target::InjectedErrors(cascade.arithmetic, cascade.contraction, exact);
    const double inputPower = target::NoiseInputPower();
    double offset = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        // Means add with their signs, so they are summed here and squared only at bin 0. Shaped
        // errors add none, since (1 - z^-1)^2 is 0 at z = 1.
        Complex dc = Response(exact, k + 1, exact.size(), 1.0);
        if (!passedOn) dc /= Denominator(exact[k], 1.0);
        if (!shaped) offset += e.mean[k] * dc.real();
    }
    for (std::size_t b = 0; b < bins; ++b) {
        const Complex zi = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(b) / n);
        // The responses are subtracted as complex numbers before squaring, so a phase error counts
        // too.
        double density = inputPower * std::norm(Response(held, 0, held.size(), zi) -
                                                Response(exact, 0, exact.size(), zi));
        for (std::size_t k = 0; k < exact.size(); ++k) {
            Complex path = Response(exact, k + 1, exact.size(), zi);
            if (!passedOn) path /= Denominator(exact[k], zi);
            if (shaped) path *= (1.0 - zi) * (1.0 - zi);
            density += e.variance[k] * std::norm(path);
        }
        // A bin's share of a density over the whole circle: its width is 1 / n of it.
        double share = density / n * (b == 0 || b == n / 2 ? 1 : 2);
        // The squared offset is already a power, not a density, so it is added after the division
        // by n. The measured curve sees a constant through the Hann window: 2/3 of its power in
        // bin 0, 1/3 in bin 1.
        if (b == 0) share += offset * offset;
        spectrum.predictedDb.push_back(Db(share));
    }
    spectrum.predictedSnrDb = target::PredictNoise(cascade, exact).snrDb;
    return spectrum;
}

}  // namespace sonteva::companion
