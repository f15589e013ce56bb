#include "target/arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

#include "target/noise_prediction.h"
#include "target/target_measures.h"

namespace sonteva::target {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Arrangements run bit-true: the best predicted ones until this many have run without
// overflow, or this many in all. An arrangement that overflows rules out the same order with
// its nodes as high or higher (a peak scaling of less margin).
constexpr int kSimulatedClean = 4;
constexpr int kSimulatedMost = 24;

// The gains of partial cascades depend on which stages they hold, not on their order: each
// subset of the design's stages (a bit mask) measured once serves every order.
struct SubsetGains {
    std::vector<double> peak;   // largest |H| over 0..fs/2, or the largest |output| the check's
                                // full-scale onsets drive it to, whichever is more
    std::vector<double> onset;  // that largest |output| alone: what the check's signals reach
    std::vector<double> l1;     // sum of |h[n]| over kNormSamples
};

// The check's full-scale signals: the same for every arrangement (reordering and scaling the
// numerators moves no peak of the whole cascade).
struct CheckSignals {
    std::vector<FullScaleSignal> signals;
    std::vector<std::vector<std::int16_t>> steps;
};

SubsetGains MeasureSubsets(const std::vector<Biquad>& stages, bool fixed, const CheckSignals& check) {
    const std::size_t masks = std::size_t{1} << stages.size();
    SubsetGains g;
    g.peak.assign(masks, kNaN);
    g.onset.assign(masks, 0.0);
    g.l1.assign(masks, kNaN);
    for (std::size_t mask = 1; mask < masks; ++mask) {
        std::vector<Biquad> subset;
        for (std::size_t k = 0; k < stages.size(); ++k)
            if (mask & (std::size_t{1} << k)) subset.push_back(stages[k]);
        double nu = 0;
        g.peak[mask] = PartialPeakGains(subset, nu).back();
        if (!fixed) continue;
        // A sine starting abruptly at a passband peak, and the step, overshoot the steady peak.
        g.onset[mask] = OnsetNodePeaks(subset, check.signals, check.steps).back();
        g.peak[mask] = std::max(g.peak[mask], g.onset[mask]);
        g.l1[mask] = PartialL1Norms(subset).back();
    }
    return g;
}

// The node levels (s_1..s_k) of each position for a rule, from the gains of the partial
// cascades in run order.
std::vector<double> Nodes(const Scaling& scaling, const std::vector<double>& peak,
                          const std::vector<double>& l1) {
    std::vector<double> nodes(peak.size(), 1.0);
    if (scaling.rule == ScalingRule::None) return nodes;
    const double target = scaling.rule == ScalingRule::PeakAt ? std::pow(10.0, -scaling.marginDb / 20) : 1.0;
    const std::vector<double>& gain = scaling.rule == ScalingRule::PeakAt ? peak : l1;
    for (std::size_t k = 0; k < gain.size(); ++k)
        nodes[k] = gain[k] > 0 && std::isfinite(gain[k]) ? target / gain[k] : kNaN;
    return nodes;
}

// A scale held to 24 significant bits. The gains it comes from pass through the library's sine
// and power, whose last bits differ between platforms; a numerator times such a scale could
// round to another fixed-point step on another platform. Held so, every platform exports the
// same array, and the node moves by less than 1e-6 dB.
double HeldScale(double scale) {
    if (!std::isfinite(scale) || scale == 0) return scale;
    int exponent = 0;
    const double mantissa = std::frexp(scale, &exponent);
    return std::ldexp(std::nearbyint(std::ldexp(mantissa, 24)), exponent - 24);
}

Arrangement Make(const std::vector<int>& order, const Scaling& scaling,
                 const std::vector<double>& nodes) {
    Arrangement a;
    a.order = order;
    a.scaling = scaling;
    double before = 1;
    a.kept = 1;
    for (double node : nodes) {
        a.scales.push_back(HeldScale(node / before));
        a.kept *= a.scales.back();
        before = node;
    }
    return a;
}

struct Candidate {
    std::vector<int> order;
    Scaling scaling;
    std::vector<double> nodes;
    double predictedNoise = 0;  // relative to the unscaled output's signal power
};

}  // namespace

std::vector<Biquad> Arrangement::Apply(const std::vector<Biquad>& designStages) const {
    std::vector<Biquad> out;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Biquad q = designStages[static_cast<std::size_t>(order[k])];
        const double s = k < scales.size() ? scales[k] : 1.0;
        q.b0 *= s;
        q.b1 *= s;
        q.b2 *= s;
        out.push_back(q);
    }
    return out;
}

std::vector<Scaling> ScalingsOf(ScalingRule rule) {
    std::vector<Scaling> out;
    for (const Scaling& s : kScalings)
        if (rule == ScalingRule::None || s.rule == rule) out.push_back(s);
    return out;
}

ArrangementSearch FindBestArrangement(const std::vector<Biquad>& stages, Arithmetic arithmetic,
                                      const Quantiser& quantise,
                                      const std::vector<Scaling>& scalings, bool exhaustive) {
    const std::vector<Scaling> family =
        scalings.empty() ? std::vector<Scaling>(kScalings.begin(), kScalings.end()) : scalings;
    ArrangementSearch search;
    std::vector<int> plainOrder(stages.size());
    std::iota(plainOrder.begin(), plainOrder.end(), 0);
    search.best = Make(plainOrder, {}, std::vector<double>(stages.size(), 1.0));
    const bool fixed = SampleFractionBits(arithmetic) > 0;
    const ErrorPath path = arithmetic == Arithmetic::Q31x64Df1 ? ErrorPath::PassedOn : ErrorPath::FedBack;
    const double step = std::ldexp(1.0, -SampleFractionBits(arithmetic));
    CheckSignals check;
    double peakNu = 0;
    PartialPeakGains(stages, peakNu);
    check.signals = OverflowSignals(PassbandPeaks(stages, peakNu));
    check.steps = SignalSteps(check.signals);
    const SubsetGains subsets = MeasureSubsets(stages, fixed, check);

    // Rank every order and scaling by the predicted round-off relative to the signal. The
    // coefficients' own error hardly depends on the arrangement (the poles are the same in
    // every one): it is left to the runs.
    std::vector<Candidate> candidates;
    std::vector<int> order = plainOrder;
    do {
        std::vector<Biquad> ordered;
        for (int k : order) ordered.push_back(stages[static_cast<std::size_t>(k)]);
        const NoiseGains gains = CascadeNoiseGains(ordered, path);
        if (!std::isfinite(gains.signalEnergy) || !(gains.signalEnergy > 0)) continue;
        std::vector<double> peak, onset, l1;
        std::size_t mask = 0;
        for (int k : order) {
            mask |= std::size_t{1} << static_cast<std::size_t>(k);
            peak.push_back(subsets.peak[mask]);
            onset.push_back(subsets.onset[mask]);
            l1.push_back(subsets.l1[mask]);
        }
        if (!fixed) {
            // A float's rounding follows the signal's level: scaling changes nothing.
            const double noise = PredictRoundoff(arithmetic, FloatContraction::Off, ordered, gains);
            candidates.push_back({order, {}, std::vector<double>(order.size(), 1.0),
                                  noise / gains.signalEnergy});
            ++search.ranked;
            continue;
        }
        for (const Scaling& scaling : family) {
            const std::vector<double> nodes = Nodes(scaling, peak, l1);
            bool fits = true;
            double noise = 0;
            std::vector<double> means(nodes.size());
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                // A node that the check's full-scale onsets drive beyond full scale overflows;
                // one that only a sine at its own peak would (not a signal of the check: the
                // check's sines lie at the whole cascade's peaks) is left to the runs.
                fits = fits && std::isfinite(nodes[k]) && nodes[k] > 0 &&
                       (exhaustive || nodes[k] * onset[k] <= 1 + 1e-12);
                // Stage k's error reaches the output scaled by the stages after it, s_k+1..s_n:
                // against the output's signal, by 1 / node_k.
                noise += step * step * gains.energy[k] / 12 / (nodes[k] * nodes[k]);
                means[k] = -step / 2 / nodes[k];
            }
            noise += OffsetPower(gains, means, kNoiseDrawSamples);
            ++search.ranked;
            if (fits && std::isfinite(noise)) candidates.push_back({order, scaling, nodes, noise / gains.signalEnergy});
        }
    } while (std::next_permutation(order.begin(), order.end()));
    // Ranked on the prediction to float precision, ties kept in the order enumerated: a last bit
    // of difference between platforms' libraries does not reorder the runs.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return static_cast<float>(a.predictedNoise) < static_cast<float>(b.predictedNoise);
    });

    MeasureScratch scratch;
    const std::vector<std::vector<std::int16_t>>& steps = check.steps;
    bool found = false;
    int clean = 0;
    std::vector<std::pair<std::vector<int>, double>> overflowed;  // order, margin of PeakAt
    for (const Candidate& c : candidates) {
        if (!exhaustive && (clean >= kSimulatedClean || search.simulated >= kSimulatedMost)) break;
        const bool ruledOut = !exhaustive && std::any_of(overflowed.begin(), overflowed.end(), [&c](const auto& o) {
            return c.scaling.rule == ScalingRule::PeakAt && o.first == c.order &&
                   c.scaling.marginDb <= o.second;
        });
        if (ruledOut) continue;
        const Arrangement a = Make(c.order, c.scaling, c.nodes);
        const std::vector<Biquad> run = a.Apply(stages);
        const TargetCascade cascade = quantise(run);
        ++search.simulated;
        bool overflows = false;
        for (std::size_t i = 0; fixed && !overflows && i < steps.size(); ++i)
            overflows = MeasureSignal(cascade, steps[i], scratch).overflows > 0;
        const NoiseFigures noise = overflows ? NoiseFigures{} : MeasureNoise(cascade, &run, scratch);
        if (overflows || noise.overflows > 0) {
            if (c.scaling.rule == ScalingRule::PeakAt) overflowed.emplace_back(c.order, c.scaling.marginDb);
            continue;
        }
        if (!std::isfinite(noise.snrDb)) continue;
        ++clean;
        if (!found || noise.snrDb > search.snrDb) {
            found = true;
            search.best = a;
            search.snrDb = noise.snrDb;
            search.predictedSnrDb = PredictNoise(cascade, run).snrDb;
        }
    }
    search.overflows = !found;
    return search;
}

}  // namespace sonteva::target
