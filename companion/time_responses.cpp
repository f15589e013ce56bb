#include "companion/time_responses.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/roots.h"
#include "export/target_check.h"
#include "text/number_text.h"

namespace sonteva::companion {

std::optional<double> LargestPoleRadius(const DesignState& s) {
    std::optional<double> largest;
    for (int stage = 1; stage <= StagesInUse(s.Order); ++stage) {
        const StageRootList roots = DigitalStageRoots(s, stage);
        if (!AllFinite(roots)) {
            // A pole that cannot be placed counts as outside: nothing about it settles.
            for (const StageRoot& r : roots)
                if (r.kind == RootKind::Pole && r.root.place != RootPlace::Finite)
                    largest = std::numeric_limits<double>::infinity();
        }
        // A pole that a zero of its stage cancels (a first-order stage in second-order form
        // keeps one at z = -1) leaves no mode in the response.
        for (const RootCluster& c : ClusterRoots(roots))
            if (c.poles > c.zeros) largest = std::max(largest.value_or(0), std::abs(c.value));
    }
    return largest;
}

int SettlingLengthForRadius(double largestRadius) {
    constexpr int kUnsettled = 1024;
    if (!(largestRadius < 1)) return kUnsettled;
    if (largestRadius <= 0) return kMinResponseSamples;
    // ln(1e-4) / ln(r): samples for the mode r^n to fall to 1e-4; half as many again for a
    // repeated pole, whose n r^n falls later.
    const double n = 1.5 * std::log(1e-4) / std::log(largestRadius);
    if (!(n < kMaxResponseSamples)) return kMaxResponseSamples;
    return std::max(kMinResponseSamples, static_cast<int>(std::ceil(n)));
}

int SettlingLength(const DesignState& s) {
    const std::optional<double> r = LargestPoleRadius(s);
    // Without any pole (a cascade of pass-through stages) the response is over at once.
    return r ? SettlingLengthForRadius(*r) : kMinResponseSamples;
}

Response CutGrowth(std::vector<double> run) {
    Response r;
    const auto beyond = std::find_if(run.begin(), run.end(), [](double v) {
        return !(std::abs(v) <= kGrowthLimit);  // also NaN
    });
    if (beyond != run.end()) {
        r.growsFrom = static_cast<int>(beyond - run.begin());
        run.erase(beyond, run.end());
    }
    r.samples = std::move(run);
    return r;
}

TimeResponses RunResponses(const DesignState& s, std::optional<ExportFormat> target, int samples) {
    TimeResponses r;
    r.samples = std::clamp(samples, 1, kMaxResponseSamples);
    TimeResponseRuns runs = RunTimeResponses(s, Headroom::None, target, r.samples);
    r.impulse = CutGrowth(std::move(runs.impulse));
    r.step = CutGrowth(std::move(runs.step));
    if (target) {
        r.targetImpulse = CutGrowth(std::move(runs.targetImpulse));
        r.targetStep = CutGrowth(std::move(runs.targetStep));
        r.targetOverflows = runs.targetOverflows;
    }
    return r;
}

namespace {

// The value at z = 1 of p0 + p1 z^-1 + p2 z^-2 over q0 + q1 z^-1 + q2 z^-2. Where both vanish
// there, the common factors (1 - z^-1) are divided out: in x = z^-1 the ratio of the first
// derivatives at x = 1, and then of the second.
std::optional<double> RatioAtOne(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    const auto vanishes = [](double v, const std::array<double, 3>& c) {
        return std::abs(v) <= 1e-12 * (std::abs(c[0]) + std::abs(c[1]) + std::abs(c[2]));
    };
    const std::array<std::array<double, 2>, 3> derivatives = {{
        {p[0] + p[1] + p[2], q[0] + q[1] + q[2]},
        {p[1] + 2 * p[2], q[1] + 2 * q[2]},
        {2 * p[2], 2 * q[2]},
    }};
    for (const auto& [num, den] : derivatives) {
        const bool numZero = vanishes(num, p);
        const bool denZero = vanishes(den, q);
        if (numZero && denZero) continue;
        if (denZero) return std::nullopt;  // a pole at z = 1: no DC gain
        const double v = numZero ? 0.0 : num / den;
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    }
    return std::nullopt;  // both identically zero
}

}  // namespace

std::optional<double> DcGain(const DesignState& s) {
    double gain = 1;
    for (int i = 1; i <= StagesInUse(s.Order); ++i) {
        const std::optional<double> g = RatioAtOne({s.b(i, 0), s.b(i, 1), s.b(i, 2)},
                                                   {s.a(i, 0), s.a(i, 1), s.a(i, 2)});
        if (!g) return std::nullopt;
        gain *= *g;
    }
    if (!std::isfinite(gain)) return std::nullopt;
    return gain;
}

StepFigures MeasureStep(const std::vector<double>& step, std::optional<double> finalValue) {
    StepFigures f;
    if (step.empty() || !finalValue || !std::isfinite(*finalValue)) return f;
    const double final = *finalValue;
    double largest = 0;
    for (double v : step) largest = std::max(largest, std::abs(v));
    const double reference = std::abs(final) > 1e-12 * largest ? std::abs(final) : largest;
    if (std::abs(final) > 1e-12 * largest) {
        double peak = 0;  // furthest beyond the final value, in the direction of the step
        for (double v : step) peak = std::max(peak, (v - final) * (final > 0 ? 1 : -1));
        f.overshootPercent = 100 * peak / std::abs(final);
    }
    const double band = 0.01 * reference;
    // The last sample outside the band; the step has settled from the one after it.
    std::size_t settled = 0;
    for (std::size_t i = step.size(); i-- > 0;) {
        if (!(std::abs(step[i] - final) <= band)) {
            settled = i + 1;
            break;
        }
    }
    if (settled < step.size()) f.settlingSamples = static_cast<int>(settled);
    return f;
}

std::optional<double> LargestDeviation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0) return std::nullopt;
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

std::string Number(double v) {
    if (std::isnan(v)) return "n/a";
    if (std::isinf(v)) return v > 0 ? "unbounded" : "\u2212unbounded";
    std::array<char, 48> buf{};
    const double magnitude = std::abs(v);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e7);
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                                      plain ? std::chars_format::general
                                            : std::chars_format::scientific,
                                      plain ? 6 : 3);
    std::string text(buf.data(), result.ptr);
    if (text == "-0") text = "0";
    if (!text.empty() && text[0] == '-') text.replace(0, 1, "\u2212");
    return text;
}

std::vector<std::string> FigureLines(const TimeResponses& r, std::optional<double> dcGain,
                                     const StepFigures& figures, double Fs,
                                     std::string_view targetName) {
    std::vector<std::string> lines;
    lines.push_back("Samples: " + std::to_string(r.samples));
    // No DC gain: a pole at z = 1, or a stage that is not finite there.
    lines.push_back("DC gain: " + (dcGain ? Number(*dcGain) : std::string("n/a")));
    lines.push_back("Overshoot: " +
                    (figures.overshootPercent ? Number(*figures.overshootPercent) + " %"
                                              : std::string("n/a")));
    if (figures.settlingSamples) {
        const int n = *figures.settlingSamples;
        // Samples at Fs as a time with an SI prefix: "1.20833 ms".
        std::string seconds = Fs > 0 && n > 0 ? FormatEng(n / Fs) + "s" : Fs > 0 ? "0 s" : "n/a";
        lines.push_back("Settles (1 %): " + std::to_string(n) + " samples");
        lines.push_back("  = " + seconds);
    } else {
        lines.push_back("Settles (1 %): not within the run");
    }
    const auto grows = [&lines](const Response& resp, std::string_view what) {
        if (resp.growsFrom)
            lines.push_back(std::string(what) + ": grows from n = " + std::to_string(*resp.growsFrom));
    };
    grows(r.step, "Step");
    grows(r.impulse, "Impulse");
    if (!targetName.empty()) {
        const std::optional<double> di = LargestDeviation(r.impulse.samples, r.targetImpulse.samples);
        const std::optional<double> ds = LargestDeviation(r.step.samples, r.targetStep.samples);
        std::optional<double> d = di;
        if (ds) d = std::max(d.value_or(0), *ds);
        lines.push_back(std::string(targetName) + " vs double:");
        lines.push_back("  largest deviation " + (d ? Number(*d) : std::string("n/a")));
        if (r.targetOverflows > 0)
            lines.push_back("  overflows: " + std::to_string(r.targetOverflows));
        grows(r.targetStep, std::string(targetName) + " step");
    }
    return lines;
}

}  // namespace sonteva::companion
