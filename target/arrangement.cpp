#include "target/arrangement.h"

#include <algorithm>
#include <array>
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
constexpr int kSimulatedClean = 6;
constexpr int kSimulatedMost = 24;

// The check's full-scale signals: the same for every arrangement (reordering and scaling the
// numerators moves no peak of the whole cascade).
struct CheckSignals {
    std::vector<FullScaleSignal> signals;
    std::vector<std::vector<std::int16_t>> steps;
};

// The gains of the partial cascades of one run, stages 1..k.
struct PrefixGains {
    std::vector<double> peak;   // largest |H| over 0..fs/2, or the largest |output| the check's
                                // full-scale onsets drive it to, whichever is more
    std::vector<double> onset;  // that largest |output| alone: what the check's signals reach
    std::vector<double> l1;     // sum of |h[n]| over kNormSamples
};

// A partial cascade's gains depend on which poles and zeros it holds, not on the order of its
// stages nor on how its zeros pair with its poles: each subset (a mask of the design stages
// whose poles it holds and one, as large, of those whose zeros it holds) is measured once, when
// first asked for, and serves every arrangement.
class SubsetGains {
public:
    SubsetGains(const std::vector<Biquad>& stages, const CheckSignals& check) : stages_(stages), check_(check) {
        measured_.resize(std::size_t{1} << (2 * stages.size()));
    }

    // The gains of the fixed-point run of the design's stages `order` with the numerators of
    // `zeros` (the l1 norms NaN without `l1`).
    PrefixGains Of(const std::vector<int>& order, const std::vector<int>& zeros, bool l1) {
        PrefixGains g;
        std::size_t poleMask = 0, zeroMask = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            poleMask |= std::size_t{1} << static_cast<std::size_t>(order[k]);
            zeroMask |= std::size_t{1} << static_cast<std::size_t>(zeros[k]);
            const Measured& m = Subset(poleMask, zeroMask, l1);
            g.peak.push_back(m.peak);
            g.onset.push_back(m.onset);
            g.l1.push_back(l1 ? m.l1 : kNaN);
        }
        return g;
    }

private:
    struct Measured {
        bool done = false;
        double peak = kNaN;
        double onset = 0;
        double l1 = kNaN;  // NaN until asked for
    };

    const Measured& Subset(std::size_t poleMask, std::size_t zeroMask, bool l1) {
        Measured& m = measured_[(poleMask << stages_.size()) | zeroMask];
        if (m.done && (!l1 || !std::isnan(m.l1))) return m;
        // The subset as stages: its poles in the design's order, each with one of its zeros.
        std::vector<Biquad> subset;
        std::size_t z = 0;
        for (std::size_t k = 0; k < stages_.size(); ++k) {
            if (!(poleMask & (std::size_t{1} << k))) continue;
            while (!(zeroMask & (std::size_t{1} << z))) ++z;
            Biquad q = stages_[k];
            q.b0 = stages_[z].b0;
            q.b1 = stages_[z].b1;
            q.b2 = stages_[z].b2;
            subset.push_back(q);
            ++z;
        }
        if (!m.done) {
            double nu = 0;
            m.peak = PartialPeakGains(subset, nu).back();
            // A sine starting abruptly at a passband peak, and the step, overshoot the steady
            // peak.
            m.onset = OnsetNodePeaks(subset, check_.signals, check_.steps).back();
            m.peak = std::max(m.peak, m.onset);
            m.done = true;
        }
        if (l1) m.l1 = PartialL1Norms(subset).back();
        return m;
    }

    const std::vector<Biquad>& stages_;
    const CheckSignals& check_;
    std::vector<Measured> measured_;  // (poles << n) | zeros
};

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

Arrangement Make(const std::vector<int>& order, const std::vector<int>& zeros, const Scaling& scaling,
                 const std::vector<double>& nodes) {
    Arrangement a;
    a.order = order;
    a.zeros = zeros;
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
    std::vector<int> zeros;
    Scaling scaling;
    std::vector<double> nodes;
    double predictedNoise = 0;  // relative to the unscaled output's signal power
};

// Numerators with the same zeros, whatever their gain: trading one for the other moves only
// where the gain sits, which every scaling but the design's own sets anew.
bool SameZeros(const Biquad& x, const Biquad& y) {
    const auto normalised = [](const Biquad& q) {
        std::array<double, 3> b = {q.b0, q.b1, q.b2};
        double largest = 0;
        for (double v : b)
            if (std::abs(v) > std::abs(largest)) largest = v;
        if (largest != 0)
            for (double& v : b) v /= largest;
        return b;
    };
    const std::array<double, 3> nx = normalised(x), ny = normalised(y);
    for (std::size_t i = 0; i < 3; ++i)
        if (!(std::abs(nx[i] - ny[i]) <= 1e-9)) return false;
    return true;
}

// The pairings that differ in which zero pairs sit with which pole pairs: for each, the design
// stage whose numerator each stage takes. The design's own pairing first. Only a stage with two
// poles and two zeros trades its zeros; a first-order stage keeps its own.
std::vector<std::vector<int>> DistinctPairings(const std::vector<Biquad>& stages) {
    std::vector<std::size_t> paired;  // the stages of two poles and two zeros
    for (std::size_t k = 0; k < stages.size(); ++k)
        if (stages[k].a2 != 0 && stages[k].b2 != 0) paired.push_back(k);
    std::vector<std::size_t> shape(paired.size());  // the first of them with the same zeros
    for (std::size_t i = 0; i < paired.size(); ++i) {
        shape[i] = i;
        for (std::size_t j = 0; j < i; ++j)
            if (SameZeros(stages[paired[i]], stages[paired[j]])) {
                shape[i] = shape[j];
                break;
            }
    }
    std::vector<std::vector<int>> pairings;
    std::vector<std::vector<std::size_t>> shapes;
    std::vector<std::size_t> takes(paired.size());  // of each, the one whose zeros it takes
    std::iota(takes.begin(), takes.end(), 0);
    do {
        std::vector<std::size_t> key;
        for (std::size_t from : takes) key.push_back(shape[from]);
        if (std::find(shapes.begin(), shapes.end(), key) != shapes.end()) continue;
        shapes.push_back(std::move(key));
        std::vector<int> pairing(stages.size());
        std::iota(pairing.begin(), pairing.end(), 0);
        for (std::size_t i = 0; i < paired.size(); ++i) pairing[paired[i]] = static_cast<int>(paired[takes[i]]);
        pairings.push_back(std::move(pairing));
    } while (std::next_permutation(takes.begin(), takes.end()));
    return pairings;
}

// Predicts the noise of arrangements for one arithmetic: the round-off of the quantisers and,
// in fixed point, the error of the rounded coefficients, which the scaling of a numerator and
// the zeros it holds change.
class Ranker {
public:
    Ranker(Arithmetic arithmetic, std::vector<Scaling> family, bool exhaustive,
           const std::vector<Biquad>& stages, const Quantiser& quantise)
        : arithmetic_(arithmetic),
          family_(std::move(family)),
          exhaustive_(exhaustive),
          fixed_(SampleFractionBits(arithmetic) > 0),
          path_(ErrorPathOf(arithmetic)),
          step_(std::ldexp(1.0, -SampleFractionBits(arithmetic))),
          quantise_(quantise) {
        if (!fixed_) return;
        // To first order, a rounded numerator B + e of a stage moves the cascade's response H by
        // e H / B, a rounded denominator A + e by -e H / A, wherever the stage runs: H / B and
        // H / A of each design stage's numerator and poles serve every arrangement. (A float
        // rounds every coefficient the same way in every arrangement: nothing to rank.)
        for (std::size_t k = 0; k < stages.size(); ++k) {
            std::vector<Biquad> withoutZeros = stages;
            withoutZeros[k].b0 = 1;
            withoutZeros[k].b1 = withoutZeros[k].b2 = 0;
            numeratorPaths_.push_back(ImpulseAutocorrelation(withoutZeros));
            std::vector<Biquad> polesTwice = stages;
            polesTwice.push_back({1, 0, 0, stages[k].a1, stages[k].a2});
            polePaths_.push_back(ImpulseAutocorrelation(polesTwice));
        }
    }

    bool Fixed() const { return fixed_; }

    // Every order of the stages of one pairing (design stage k takes the numerator of
    // pairing[k]); without `l1`, the l1 scaling is left out (its norms are the dearest measure).
    int RankOrders(const std::vector<Biquad>& stages, const std::vector<int>& pairing, SubsetGains& subsets,
                   std::vector<Candidate>& out, bool l1 = true) const {
        int ranked = 0;
        std::vector<int> order(stages.size());
        std::iota(order.begin(), order.end(), 0);
        do {
            ranked += RankRun(stages, order, pairing, subsets, l1, out);
        } while (std::next_permutation(order.begin(), order.end()));
        return ranked;
    }

    // The least predicted noise of one pairing in one order over the family, the l1 scaling left
    // out.
    double BestInOrder(const std::vector<Biquad>& stages, const std::vector<int>& pairing,
                       const std::vector<int>& order, SubsetGains& subsets, int& ranked) const {
        std::vector<Candidate> found;
        ranked += RankRun(stages, order, pairing, subsets, false, found);
        double best = std::numeric_limits<double>::infinity();
        for (const Candidate& c : found) best = std::min(best, c.predictedNoise);
        return best;
    }

private:
    // Appends the candidates of one run of stages (`ordered`: the stages of `order`, with the
    // numerators of `zeros`), every scaling of the family whose nodes the check's onsets leave
    // in range, from the gains of its partial cascades. Returns how many were predicted.
    int Rank(const std::vector<Biquad>& ordered, const std::vector<int>& order, const std::vector<int>& zeros,
             const PrefixGains& g, std::vector<Candidate>& out) const {
        const NoiseGains gains = CascadeNoiseGains(ordered, path_);
        if (!std::isfinite(gains.signalEnergy) || !(gains.signalEnergy > 0)) return 0;
        if (!fixed_) {
            // A float's rounding follows the signal's level: scaling changes nothing.
            const double noise = PredictRoundoff(arithmetic_, FloatContraction::Off, ordered, gains);
            out.push_back({order, zeros, {}, std::vector<double>(order.size(), 1.0), noise / gains.signalEnergy});
            return 1;
        }
        int ranked = 0;
        for (const Scaling& scaling : family_) {
            const std::vector<double> nodes = Nodes(scaling, g.peak, g.l1);
            bool fits = true;
            double noise = 0;
            std::vector<double> means(nodes.size());
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                // A node that the check's full-scale onsets drive beyond full scale overflows;
                // one that only a sine at its own peak would (not a signal of the check: the
                // check's sines lie at the whole cascade's peaks) is left to the runs.
                fits = fits && std::isfinite(nodes[k]) && nodes[k] > 0 &&
                       (exhaustive_ || nodes[k] * g.onset[k] <= 1 + 1e-12);
                // Stage k's error reaches the output scaled by the stages after it, s_k+1..s_n:
                // against the output's signal, by 1 / node_k.
                noise += step_ * step_ * gains.energy[k] / 12 / (nodes[k] * nodes[k]);
                means[k] = -step_ / 2 / nodes[k];
            }
            noise += OffsetPower(gains, means, kNoiseDrawSamples);
            ++ranked;
            if (!fits || !std::isfinite(noise)) continue;
            noise += CoefficientError(ordered, order, zeros, nodes);
            if (std::isfinite(noise)) out.push_back({order, zeros, scaling, nodes, noise / gains.signalEnergy});
        }
        return ranked;
    }

    // The power of the error the rounded coefficients of a fixed-point run make at its output
    // for the check's noise, to first order, the stages' errors taken as unrelated; against the
    // unscaled output, as the round-off.
    double CoefficientError(const std::vector<Biquad>& ordered, const std::vector<int>& order,
                            const std::vector<int>& zeros, const std::vector<double>& nodes) const {
        // The scales the arrangement would export with.
        const std::vector<double> scales = Make(order, zeros, {}, nodes).scales;
        std::vector<Biquad> run = ordered;
        for (std::size_t k = 0; k < run.size(); ++k) {
            run[k].b0 *= scales[k];
            run[k].b1 *= scales[k];
            run[k].b2 *= scales[k];
        }
        const std::vector<Biquad> held = HeldStages(quantise_(run));
        if (held.size() != run.size()) return kNaN;
        double energy = 0;
        for (std::size_t k = 0; k < run.size(); ++k) {
            const Biquad& q = run[k];
            const Biquad& h = held[k];
            // A numerator's error against the unscaled run: divided by its scale.
            energy += FirEnergy(numeratorPaths_[static_cast<std::size_t>(zeros[k])],
                                {h.b0 - q.b0, h.b1 - q.b1, h.b2 - q.b2}) /
                      (scales[k] * scales[k]);
            energy += FirEnergy(polePaths_[static_cast<std::size_t>(order[k])], {0, h.a1 - q.a1, h.a2 - q.a2});
        }
        return NoiseInputPower() * energy;
    }

    int RankRun(const std::vector<Biquad>& stages, const std::vector<int>& order, const std::vector<int>& pairing,
                SubsetGains& subsets, bool l1, std::vector<Candidate>& out) const {
        std::vector<Biquad> ordered;
        std::vector<int> zeros;
        for (int k : order) {
            const auto from = static_cast<std::size_t>(pairing[static_cast<std::size_t>(k)]);
            Biquad q = stages[static_cast<std::size_t>(k)];
            q.b0 = stages[from].b0;
            q.b1 = stages[from].b1;
            q.b2 = stages[from].b2;
            ordered.push_back(q);
            zeros.push_back(static_cast<int>(from));
        }
        // A float's rounding follows the signal's level: no gain of a partial cascade matters.
        const PrefixGains g = fixed_ ? subsets.Of(order, zeros, l1) : PrefixGains{};
        return Rank(ordered, order, zeros, g, out);
    }

    Arithmetic arithmetic_;
    std::vector<Scaling> family_;
    bool exhaustive_;
    bool fixed_;
    ErrorPath path_;
    double step_;
    const Quantiser& quantise_;
    std::vector<std::array<double, 3>> numeratorPaths_;  // autocorrelations of H / B of each design stage
    std::vector<std::array<double, 3>> polePaths_;       // and of H / A
};

}  // namespace

std::vector<Biquad> Arrangement::Apply(const std::vector<Biquad>& designStages) const {
    std::vector<Biquad> out;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Biquad q = designStages[static_cast<std::size_t>(order[k])];
        const Biquad& numerator = designStages[static_cast<std::size_t>(k < zeros.size() ? zeros[k] : order[k])];
        const double s = k < scales.size() ? scales[k] : 1.0;
        q.b0 = numerator.b0 * s;
        q.b1 = numerator.b1 * s;
        q.b2 = numerator.b2 * s;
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
    const Ranker ranker(arithmetic,
                        scalings.empty() ? std::vector<Scaling>(kScalings.begin(), kScalings.end()) : scalings,
                        exhaustive, stages, quantise);
    const bool fixed = ranker.Fixed();
    ArrangementSearch search;
    std::vector<int> plainOrder(stages.size());
    std::iota(plainOrder.begin(), plainOrder.end(), 0);
    search.best = Make(plainOrder, plainOrder, {}, std::vector<double>(stages.size(), 1.0));
    CheckSignals check;
    double peakNu = 0;
    PartialPeakGains(stages, peakNu);
    check.signals = OverflowSignals(PassbandPeaks(stages, peakNu));
    check.steps = SignalSteps(check.signals);

    // Rank every order and scaling by the predicted noise relative to the signal.
    SubsetGains subsets(stages, check);
    std::vector<Candidate> candidates;
    search.ranked += ranker.RankOrders(stages, plainOrder, subsets, candidates);
    const auto byPrediction = [](const Candidate& a, const Candidate& b) {
        // To float precision, ties kept in the order enumerated: a last bit of difference
        // between platforms' libraries does not reorder the runs.
        return static_cast<float>(a.predictedNoise) < static_cast<float>(b.predictedNoise);
    };
    std::stable_sort(candidates.begin(), candidates.end(), byPrediction);

    // Other pairings, where the numerators differ: each ranked in the order predicted best for
    // the design's pairing (the design's order where none of it fits), and every order of the
    // best of them ranked with the scalings but l1 (every pairing's with all, searched
    // exhaustively). The gains of partial cascades it shares with the design's pairing are
    // measured once.
    const std::vector<std::vector<int>> pairings = DistinctPairings(stages);
    search.pairings = static_cast<int>(pairings.size());
    if (pairings.size() > 1) {
        const std::vector<int> order = candidates.empty() ? plainOrder : candidates.front().order;
        const std::vector<int>* best = nullptr;
        double bestNoise = std::numeric_limits<double>::infinity();
        for (std::size_t p = 1; p < pairings.size(); ++p) {
            if (exhaustive) {
                search.ranked += ranker.RankOrders(stages, pairings[p], subsets, candidates);
                continue;
            }
            const double noise = ranker.BestInOrder(stages, pairings[p], order, subsets, search.ranked);
            if (static_cast<float>(noise) < static_cast<float>(bestNoise)) {
                bestNoise = noise;
                best = &pairings[p];
            }
        }
        if (best) {
            search.ranked += ranker.RankOrders(stages, *best, subsets, candidates, false);
        }
        std::stable_sort(candidates.begin(), candidates.end(), byPrediction);
    }

    MeasureScratch scratch;
    const std::vector<std::vector<std::int16_t>>& steps = check.steps;
    bool found = false;
    int clean = 0;
    std::vector<const Candidate*> overflowed;  // of PeakAt
    for (const Candidate& c : candidates) {
        if (!exhaustive && (clean >= kSimulatedClean || search.simulated >= kSimulatedMost)) break;
        const bool ruledOut = !exhaustive && std::any_of(overflowed.begin(), overflowed.end(), [&c](const Candidate* o) {
            return c.scaling.rule == ScalingRule::PeakAt && o->order == c.order && o->zeros == c.zeros &&
                   c.scaling.marginDb <= o->scaling.marginDb;
        });
        if (ruledOut) continue;
        const Arrangement a = Make(c.order, c.zeros, c.scaling, c.nodes);
        const std::vector<Biquad> run = a.Apply(stages);
        const TargetCascade cascade = quantise(run);
        ++search.simulated;
        bool overflows = false;
        for (std::size_t i = 0; fixed && !overflows && i < steps.size(); ++i)
            overflows = MeasureSignal(cascade, steps[i], scratch).overflows > 0;
        const NoiseFigures noise = overflows ? NoiseFigures{} : MeasureNoise(cascade, &run, scratch);
        if (overflows || noise.overflows > 0) {
            if (c.scaling.rule == ScalingRule::PeakAt) overflowed.push_back(&c);
            continue;
        }
        if (!std::isfinite(noise.snrDb)) continue;
        ++clean;
        if (!found || noise.snrDb > search.snrDb) {
            found = true;
            search.best = a;
            search.snrDb = noise.snrDb;
        }
    }
    search.overflows = !found;
    if (found) {
        const std::vector<Biquad> run = search.best.Apply(stages);
        search.predictedSnrDb = PredictNoise(quantise(run), run).snrDb;
    }
    return search;
}

}  // namespace sonteva::target
