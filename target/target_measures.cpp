#include "target/target_measures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace sonteva::target {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// SplitMix64: a 64-bit state stepped by a constant and mixed; portable and fully specified.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// The noise one value after another: UniformNoise(n, seed) is the first n values.
class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : random_(seed) {}

    double Next() { return NextStep() / 32768.0; }

    // The same value in steps of 2^-15.
    std::int16_t NextStep() {
        const auto k = static_cast<std::int32_t>((random_.Next() >> 11) % kLevels);
        return static_cast<std::int16_t>(k - kHalfLevels);
    }

private:
    // Multiples of 2^-15 from -0.5 to 0.5.
    static constexpr auto kLevels = static_cast<std::uint64_t>(2 * kNoisePeak * 32768 + 1);
    static constexpr auto kHalfLevels = static_cast<std::int32_t>(kLevels / 2);
    SplitMix64 random_;
};

double OnQ15Grid(double v) {
    const double steps = std::min(std::round(v * 32768), 32767.0);
    return std::max(steps, -32768.0) / 32768;
}

// cos(2 pi nu n) for n = 0..count-1. Every kRotationRun samples the cosine and sine start from
// the library's at the phase of that sample (the fractional part of nu n, which keeps its
// precision over the whole run); between them they turn by the angle 2 pi nu, a rotation of
// four products. The values stay within about 1e-14 of the library's cosine, far inside the
// half step of 2^-16 at which a sample on the Q1.15 grid could change, at a small part of the cost.
constexpr int kRotationRun = 64;

std::vector<double> Cosines(double nu, int count) {
    const double turnCos = std::cos(kTwoPi * nu);
    const double turnSin = std::sin(kTwoPi * nu);
    std::vector<double> out(static_cast<std::size_t>(std::max(count, 0)));
    double c = 1, s = 0;
    for (int n = 0; n < count; ++n) {
        if (n % kRotationRun == 0) {
            const double turns = nu * n - std::floor(nu * n);
            c = std::cos(kTwoPi * turns);
            s = std::sin(kTwoPi * turns);
        }
        out[static_cast<std::size_t>(n)] = c;
        const double next = c * turnCos - s * turnSin;
        s = s * turnCos + c * turnSin;
        c = next;
    }
    return out;
}

// The raised-cosine onset at sample n < kSineFadeInSamples.
double Fade(int n) { return 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * n / kSineFadeInSamples); }

// Sample n of a full-scale signal, given the cosine at its frequency and the fade there.
double SignalSample(const FullScaleSignal& signal, int n, double cosine, double fade) {
    if (signal.shape == SignalShape::Step) return kSineAmplitude;
    if (signal.shape != SignalShape::FadedSine || n >= kSineFadeInSamples) fade = 1;
    return OnQ15Grid(kSineAmplitude * fade * cosine);
}

int SignalLength(const FullScaleSignal& signal) {
    switch (signal.shape) {
        case SignalShape::FadedSine: return kSineSamples;
        case SignalShape::AbruptSine: return kAbruptSineSamples;
        case SignalShape::Step: return kStepSamples;
    }
    return 0;
}

// Points of the search for the peak gain: 0, then log-spaced from 1e-5 to 0.5 (f / fs).
constexpr int kPeakGridPoints = 2000;
constexpr double kPeakGridLowest = 1E-5;
constexpr int kGoldenSteps = 48;

std::vector<double> PeakGrid() {
    std::vector<double> grid{0};
    const double step = std::pow(0.5 / kPeakGridLowest, 1.0 / (kPeakGridPoints - 1));
    for (int i = 0; i < kPeakGridPoints; ++i) grid.push_back(kPeakGridLowest * std::pow(step, i));
    grid.back() = 0.5;
    return grid;
}

// Golden-section search for the largest |H|^2 of stages [first, last) in [lo, hi].
double RefinePeak(const Biquad* first, const Biquad* last, double lo, double hi, double& bestNu) {
    const double ratio = 0.6180339887498949;
    const auto gain = [&](double nu) { return SquaredCascadeAmplitude(first, last, PhiOf(nu)); };
    double a = lo, b = hi;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double gc = gain(c), gd = gain(d);
    for (int i = 0; i < kGoldenSteps; ++i) {
        if (gc >= gd) {
            b = d;
            d = c;
            gd = gc;
            c = b - ratio * (b - a);
            gc = gain(c);
        } else {
            a = c;
            c = d;
            gc = gd;
            d = a + ratio * (b - a);
            gd = gain(d);
        }
    }
    bestNu = gc >= gd ? c : d;
    return std::max(gc, gd);
}

}  // namespace

std::vector<double> UniformNoise(int n, std::uint64_t seed) {
    NoiseSource source(seed);
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) out.push_back(source.Next());
    return out;
}

std::vector<FullScaleSignal> OverflowSignals(const std::vector<double>& peaks) {
    std::vector<FullScaleSignal> signals;
    for (double nu : peaks) {
        if (nu == 0) continue;
        signals.push_back({SignalShape::FadedSine, nu});
        signals.push_back({SignalShape::AbruptSine, nu});
    }
    signals.push_back({SignalShape::Step, 0});
    return signals;
}

std::vector<double> SignalSamples(const FullScaleSignal& signal) {
    const std::vector<std::vector<std::int16_t>> steps = SignalSteps({signal});
    std::vector<double> samples;
    for (std::int16_t k : steps.front()) samples.push_back(k / 32768.0);
    return samples;
}

std::vector<double> OnsetNodePeaks(const std::vector<Biquad>& stages,
                                   const std::vector<FullScaleSignal>& signals,
                                   const std::vector<std::vector<std::int16_t>>& signalSteps) {
    std::vector<double> peaks(stages.size(), 0.0);
    std::vector<double> samples;
    for (std::size_t s = 0; s < signals.size() && s < signalSteps.size(); ++s) {
        if (signals[s].shape == SignalShape::FadedSine) continue;
        const std::vector<std::int16_t>& steps = signalSteps[s];
        samples.assign(steps.begin(), steps.end());
        for (double& v : samples) v /= 32768;  // exact
        const std::vector<double> driven = PartialCascadePeaks(stages, samples);
        for (std::size_t k = 0; k < peaks.size(); ++k)
            peaks[k] = std::max(peaks[k], driven[k] / kSineAmplitude);
    }
    return peaks;
}

std::vector<std::vector<std::int16_t>> SignalSteps(const std::vector<FullScaleSignal>& signals) {
    std::vector<double> fade(kSineFadeInSamples);
    for (int n = 0; n < kSineFadeInSamples; ++n) fade[static_cast<std::size_t>(n)] = Fade(n);
    std::vector<std::vector<std::int16_t>> out;
    std::vector<double> cosines;
    double cosinesNu = std::nan("");
    for (const FullScaleSignal& signal : signals) {
        const int length = SignalLength(signal);
        const bool sine = signal.shape != SignalShape::Step;
        if (sine && !(signal.nu == cosinesNu && cosines.size() >= static_cast<std::size_t>(length))) {
            cosines = Cosines(signal.nu, std::max(length, kSineSamples));
            cosinesNu = signal.nu;
        }
        std::vector<std::int16_t>& steps = out.emplace_back();
        steps.reserve(static_cast<std::size_t>(length));
        for (int n = 0; n < length; ++n) {
            const auto i = static_cast<std::size_t>(n);
            const double v = SignalSample(signal, n, sine ? cosines[i] : 0,
                                          n < kSineFadeInSamples ? fade[i] : 1);
            steps.push_back(static_cast<std::int16_t>(v * 32768));  // exact: v is on the grid
        }
    }
    return out;
}

PartialCascadeGains MeasureGains(const std::vector<Biquad>& stages) {
    PartialCascadeGains gains;
    gains.peak = PartialPeakGains(stages, gains.peakNu);
    gains.l1 = PartialL1Norms(stages);
    return gains;
}

std::vector<double> PartialPeakGains(const std::vector<Biquad>& stages, double& peakNu) {
    const std::size_t n = stages.size();
    std::vector<double> peaks(n, 0.0);
    peakNu = 0;

    const std::vector<double> grid = PeakGrid();
    std::vector<std::size_t> bestAt(n, 0);
    std::vector<double> best2(n, -1);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double phi = PhiOf(grid[i]);
        double m2 = 1;
        for (std::size_t k = 0; k < n; ++k) {
            m2 *= SquaredCascadeAmplitude(&stages[k], &stages[k] + 1, phi);
            // NaN never wins, so a stage that is not finite leaves the peak at -1 and then NaN.
            if (m2 > best2[k]) {
                best2[k] = m2;
                bestAt[k] = i;
            }
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = bestAt[k];
        const double lo = grid[i == 0 ? 0 : i - 1];
        const double hi = grid[std::min(i + 1, grid.size() - 1)];
        double nu = grid[i];
        const double refined = RefinePeak(stages.data(), stages.data() + k + 1, lo, hi, nu);
        double peak2 = best2[k];
        if (refined > peak2) {
            peak2 = refined;
        } else {
            nu = grid[i];
        }
        // A peak at an edge of the band (a Butterworth low-pass peaks at DC) is taken there,
        // where the refinement may stop a hair inside it.
        for (double edge : {0.0, 0.5}) {
            const double at2 = SquaredCascadeAmplitude(stages.data(), stages.data() + k + 1, PhiOf(edge));
            if (at2 >= peak2 * (1 - 1E-9)) {
                peak2 = std::max(peak2, at2);
                nu = edge;
                break;
            }
        }
        peaks[k] = best2[k] < 0 ? std::nan("") : std::sqrt(peak2);
        // The sine of the headroom test runs on a grid of 2^-24 fs: the peak of |H| is flat,
        // so the search's last digits follow the platform's libm, and without the grid two
        // platforms would run (and report) slightly different sines.
        if (k + 1 == n) peakNu = std::round(nu * kSineNuGrid) / kSineNuGrid;
    }
    return peaks;
}

std::vector<double> PartialL1Norms(const std::vector<Biquad>& stages) {
    return ImpulseResponseMagnitudeSums(stages, kNormSamples);
}

std::vector<double> NodeScales(const std::vector<double>& partialGains) {
    std::vector<double> scales;
    double before = 1;  // s_1..s_(k-1)
    for (double gain : partialGains) {
        const double node = gain > 1 && std::isfinite(gain) ? 1 / gain : 1;
        scales.push_back(node / before);
        before = node;
    }
    return scales;
}

std::vector<double> PassbandPeaks(const std::vector<Biquad>& stages, double peakNu) {
    const std::vector<double> grid = PeakGrid();
    std::vector<double> g;
    g.reserve(grid.size());
    for (double nu : grid) {
        const double m2 = SquaredCascadeAmplitude(stages, PhiOf(nu));
        if (!std::isfinite(m2)) return {};
        g.push_back(m2);
    }
    const double highest = SquaredCascadeAmplitude(stages, PhiOf(peakNu));
    // A maximum counts when |H|^2 falls by more than rounding on both sides before it rises to
    // the next candidate again: the flat passband of a Butterworth holds no ripple peaks.
    constexpr double kProminence = 1E-6;
    const std::size_t last = g.size() - 1;
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i <= last; ++i) {
        const bool risesTo = i == 0 || g[i] > g[i - 1];
        const bool fallsAfter = i == last || g[i] >= g[i + 1];
        if (risesTo && fallsAfter) candidates.push_back(i);
    }
    struct Peak {
        double nu, gain2;
    };
    std::vector<Peak> peaks{{peakNu, highest}};
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const std::size_t i = candidates[c];
        const std::size_t from = c == 0 ? 0 : candidates[c - 1];
        const std::size_t to = c + 1 == candidates.size() ? last : candidates[c + 1];
        const double left = i == 0 ? 0 : *std::min_element(g.begin() + from, g.begin() + i);
        const double right = i == last ? 0 : *std::min_element(g.begin() + i + 1, g.begin() + to + 1);
        if (!(std::max(left, right) < g[i] * (1 - kProminence))) continue;
        if (g[i] < highest * kPassbandPeakDepth * kPassbandPeakDepth) continue;
        double nu = grid[i];
        double gain2 = g[i];
        if (i > 0 && i < last) {
            double refinedNu = nu;
            const double refined =
                RefinePeak(stages.data(), stages.data() + stages.size(), grid[i - 1], grid[i + 1], refinedNu);
            if (refined > gain2) {
                gain2 = refined;
                nu = refinedNu;
            }
        }
        nu = std::round(nu * kSineNuGrid) / kSineNuGrid;
        // The highest is peakNu, found the same way; a neighbour of its grid point is that peak.
        const bool same = std::abs(nu - peakNu) <= std::max(grid[i] - grid[i == 0 ? 0 : i - 1],
                                                            grid[std::min(i + 1, last)] - grid[i]);
        if (!same) peaks.push_back({nu, gain2});
    }
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak& a, const Peak& b) { return a.gain2 > b.gain2; });
    if (peaks.size() > static_cast<std::size_t>(kMostPassbandPeaks)) peaks.resize(kMostPassbandPeaks);
    std::vector<double> out;
    for (const Peak& p : peaks) out.push_back(p.nu);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

double LimitedDb(double db) {
    if (std::isnan(db)) return db;
    return std::clamp(db, kFloorDb, -kFloorDb);
}

namespace {

// What each measurement gathers from the outputs, in sample order: the double run's (exact)
// and the target's (v).

struct SnrSums {
    double signal = 0, error = 0;

    void Add(double exact, double v) {
        const double d = v - exact;
        signal += exact * exact;
        error += d * d;
    }
    double Db() const {
        if (!std::isfinite(signal)) return std::nan("");
        if (!std::isfinite(error)) return kFloorDb;
        if (error == 0) return -kFloorDb;  // exact, a silent design included
        if (signal == 0) return kFloorDb;
        return LimitedDb(10 * std::log10(signal / error));
    }
};

struct PeakOutput {
    double peak = 0;

    void Add(double v) {
        // A value that is not finite makes the peak so, whatever comes after it.
        if (!std::isnan(peak) && !(std::abs(v) <= peak)) peak = std::abs(v);
    }
};

struct WorstDifference {
    double worst = 0;

    void Add(double exact, double v) {
        const double d = std::abs(v - exact);
        if (!(d <= worst)) worst = d;  // NaN is kept
    }
    double Dbfs() const { return std::isnan(worst) ? worst : LimitedDb(20 * std::log10(worst)); }
};

}  // namespace

namespace {

constexpr std::size_t kBlock = 1024;

// A signal of `length` samples, made by next() in steps of 2^-15, through the target a block at a
// time and, given stages, through their double run beside it: visit(i, exact output or 0,
// target output) for every sample in order. Returns the target's overflows.
template <class Next, class Visit>
std::int64_t SideBySide(const TargetCascade& cascade, const std::vector<Biquad>* stages,
                        std::size_t length, MeasureScratch& scratch, Next&& next, Visit&& visit) {
    std::vector<Df1State> reference(stages != nullptr ? stages->size() : 0);
    TargetRunner target(cascade);
    std::vector<std::int16_t>& input = scratch.input;
    input.resize(kBlock);
    scratch.exact.assign(kBlock, 0.0);
    std::int64_t overflows = 0;
    for (std::size_t done = 0; done < length; done += kBlock) {
        const std::size_t n = std::min(kBlock, length - done);
        for (std::size_t i = 0; i < n; ++i) input[i] = next(done + i);
        if (stages != nullptr) {
            for (std::size_t i = 0; i < n; ++i) scratch.exact[i] = input[i] / 32768.0;
            RunDoubleFrom(*stages, reference.data(), scratch.exact.data(), n);
        }
        target.Run(input.data(), n, scratch.run);
        overflows += scratch.run.overflows;
        const double* exact = scratch.exact.data();
        scratch.run.ForEach([&](std::size_t i, double v) { visit(done + i, exact[i], v); });
    }
    return overflows;
}

}  // namespace

namespace {

// The samples of noise draw d (seed kNoiseSeed + d) in steps of 2^-15, made once a check.
const std::vector<std::int16_t>& NoiseDraw(MeasureScratch& scratch, int d) {
    scratch.noise.resize(kNoiseDraws);
    std::vector<std::int16_t>& draw = scratch.noise[static_cast<std::size_t>(d)];
    if (draw.empty()) {
        NoiseSource noise(kNoiseSeed + static_cast<std::uint64_t>(d));
        draw.resize(kNoiseDrawSamples);
        for (std::int16_t& v : draw) v = noise.NextStep();
    }
    return draw;
}

}  // namespace

NoiseFigures MeasureNoise(const TargetCascade& cascade, const std::vector<Biquad>* stages,
                          MeasureScratch& scratch) {
    // The draws four at a time: their double runs in the two lanes of two pairs, and a Q1.15
    // cascade whose sums fit 32 bits in the four lanes of its own run; any other target runs
    // each draw on its own.
    constexpr std::size_t kLanes = 4;
    static_assert(kNoiseDraws % kLanes == 0, "the draws run four at a time");
    const bool fourLanes =
        cascade.arithmetic == Arithmetic::Q15Df1 && Q15SumsFit32Bits(cascade.fixed);
    NoiseFigures figures;
    PeakOutput peak;
    const auto length = static_cast<std::size_t>(kNoiseDrawSamples);
    for (int d = 0; d < kNoiseDraws; d += static_cast<int>(kLanes)) {
        const std::uint64_t seed = kNoiseSeed + static_cast<std::uint64_t>(d);
        std::array<const std::int16_t*, kLanes> noise{};
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            noise[lane] = NoiseDraw(scratch, d + static_cast<int>(lane)).data();
        std::array<TargetRunner, kLanes> target{TargetRunner(cascade), TargetRunner(cascade),
                                                TargetRunner(cascade), TargetRunner(cascade)};
        std::vector<FixedDf1Lanes> laneStates(fourLanes ? cascade.fixed.stages.size() : 0);
        const std::size_t stageCount = stages != nullptr ? stages->size() : 0;
        std::array<std::vector<Df1PairState>, kLanes / 2> reference{
            std::vector<Df1PairState>(stageCount), std::vector<Df1PairState>(stageCount)};
        std::array<SnrSums, kLanes> sums;
        scratch.exactPairs.resize(kLanes / 2 * kBlock);
        scratch.exact.resize(kBlock);
        if (fourLanes) scratch.lanes.resize(kBlock);
        for (std::size_t done = 0; done < length; done += kBlock) {
            const std::size_t n = std::min(kBlock, length - done);
            std::array<const std::int16_t*, kLanes> input{};
            for (std::size_t lane = 0; lane < kLanes; ++lane) input[lane] = noise[lane] + done;
            for (std::size_t pair = 0; stages != nullptr && pair < kLanes / 2; ++pair) {
                DoublePair* exact = scratch.exactPairs.data() + pair * kBlock;
                const std::int16_t* first = input[2 * pair];
                const std::int16_t* second = input[2 * pair + 1];
                for (std::size_t i = 0; i < n; ++i)
                    exact[i] = DoublePair{first[i] / 32768.0, second[i] / 32768.0};
                RunDoublePairFrom(*stages, reference[pair].data(), exact, n);
            }
            if (fourLanes) {
                for (std::size_t i = 0; i < n; ++i)
                    scratch.lanes[i] = Q15Lanes{input[0][i], input[1][i], input[2][i], input[3][i]};
                figures.overflows +=
                    RunCmsisDf1Q15LanesFrom(cascade.fixed, laneStates.data(), scratch.lanes.data(), n);
                // The four lanes' sums side by side: four independent chains of additions, each
                // in sample order as ever.
                Q15Lanes largest{};
                std::array<SnrSums, kLanes> laneSums = sums;
                const DoublePair* first = scratch.exactPairs.data();
                const DoublePair* second = first + kBlock;
                for (std::size_t i = 0; i < n; ++i) {
                    const Q15Lanes y = scratch.lanes[i];
                    largest = largest > y ? largest : y;
                    largest = largest > -y ? largest : -y;  // |-32768| fits 32 bits
                    if (stages == nullptr) continue;
                    laneSums[0].Add(first[i][0], y[0] / 32768.0);
                    laneSums[1].Add(first[i][1], y[1] / 32768.0);
                    laneSums[2].Add(second[i][0], y[2] / 32768.0);
                    laneSums[3].Add(second[i][1], y[3] / 32768.0);
                }
                sums = laneSums;
                for (std::size_t lane = 0; lane < kLanes; ++lane) peak.Add(largest[lane] / 32768.0);
                continue;
            }
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                target[lane].Run(input[lane], n, scratch.run);
                figures.overflows += scratch.run.overflows;
                peak.Add(scratch.run.PeakMagnitude());
                if (stages == nullptr) continue;
                const DoublePair* pairs = scratch.exactPairs.data() + lane / 2 * kBlock;
                for (std::size_t i = 0; i < n; ++i) scratch.exact[i] = pairs[i][lane % 2];
                // The sums in locals, in sample order as ever: registers, not memory, carry them.
                SnrSums laneSums = sums[lane];
                const double* exact = scratch.exact.data();
                scratch.run.ForEach([&](std::size_t i, double v) { laneSums.Add(exact[i], v); });
                sums[lane] = laneSums;
            }
        }
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const double db = stages != nullptr ? sums[lane].Db() : std::nan("");
            // A NaN (a double run that is not finite) wins and is kept.
            if (d + static_cast<int>(lane) == 0 ||
                (!std::isnan(figures.snrDb) && !(db >= figures.snrDb))) {
                figures.snrDb = db;
                figures.worstSeed = seed + lane;
            }
        }
    }
    figures.peakOutput = peak.peak;
    return figures;
}

SignalFigures MeasureSignal(const TargetCascade& cascade, const std::vector<std::int16_t>& steps,
                            MeasureScratch& scratch) {
    // The signal's own samples a block at a time: nothing to compare, the peak of each block.
    PeakOutput peak;
    SignalFigures figures;
    TargetRunner target(cascade);
    for (std::size_t done = 0; done < steps.size(); done += kBlock) {
        const std::size_t n = std::min(kBlock, steps.size() - done);
        target.Run(steps.data() + done, n, scratch.run);
        figures.overflows += scratch.run.overflows;
        peak.Add(scratch.run.PeakMagnitude());
    }
    figures.peakOutput = peak.peak;
    return figures;
}

double MeasureResidue(const TargetCascade& cascade, const std::vector<Biquad>& stages,
                      MeasureScratch& scratch) {
    // The burst: the first kBurstSamples of the first draw, then kSilenceSamples of zeros.
    static_assert(kBurstSamples <= kNoiseDrawSamples);
    const std::vector<std::int16_t>& noise = NoiseDraw(scratch, 0);
    const std::size_t length = kBurstSamples + kSilenceSamples;
    const std::size_t from = length - kResidueSamples;
    WorstDifference worst;
    SideBySide(cascade, &stages, length, scratch,
               [&](std::size_t i) { return i < kBurstSamples ? noise[i] : std::int16_t{0}; },
               [&](std::size_t i, double exact, double v) {
                   if (i >= from) worst.Add(exact, v);
               });
    return worst.Dbfs();
}

}  // namespace sonteva::target
