#include "export/target_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <utility>

#include "export/optimize.h"
#include "target/biquad.h"
#include "target/target_measures.h"
#include "target/target_model.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

using target::Arithmetic;

// What each rounded format is for: the rounding of its numbers and the arithmetic that runs them.
struct FormatTarget {
    ExportFormat format;
    Quantisation quantisation;
    Arithmetic arithmetic;
    std::string_view runner;      // who runs the array
    std::string_view arithmeticText;  // how, in a few words
    std::string_view overflowWord;    // what an overflow is called there ("" for float)
};

constexpr std::string_view kFloatRounding = "float32, every product and sum rounded on its own";

constexpr std::array<FormatTarget, 8> kTargets = {{
    {ExportFormat::CFloat, Quantisation::Float32, Arithmetic::Float32Df1,
     "a float loop of the equation above", kFloatRounding, ""},
    {ExportFormat::CmsisF32, Quantisation::Float32, Arithmetic::Float32Df1,
     "arm_biquad_cascade_df1_f32", kFloatRounding, ""},
    {ExportFormat::CmsisF32Df2T, Quantisation::Float32, Arithmetic::Float32Df2T,
     "arm_biquad_cascade_df2T_f32", kFloatRounding, ""},
    {ExportFormat::CmsisQ31, Quantisation::Q31, Arithmetic::Q31Df1, "arm_biquad_cascade_df1_q31",
     "64-bit accumulator shifted right by 31 - postShift and truncated; a result beyond Q1.31 "
     "wraps around",
     "wraps"},
    {ExportFormat::CmsisQ31x64, Quantisation::Q31, Arithmetic::Q31x64Df1,
     "arm_biquad_cas_df1_32x64_q31",
     "64-bit accumulator, outputs kept in 1.63 and truncated to Q1.31; a result beyond range "
     "wraps around",
     "wraps"},
    {ExportFormat::CmsisQ15, Quantisation::Q15, Arithmetic::Q15Df1, "arm_biquad_cascade_df1_q15",
     "64-bit accumulator shifted right by 15 - postShift and truncated; a result beyond Q1.15 "
     "saturates",
     "saturations"},
    {ExportFormat::CQ15ErrorFeedback, Quantisation::Q31, Arithmetic::Q15ErrorFeedback, "sonteva_q15_ef_process",
     "Q1.31 coefficients, Q1.15 samples, 64-bit sum with the last two remainders fed back, "
     "truncated; a result beyond Q1.15 saturates",
     "saturations"},
    {ExportFormat::CQ31ErrorFeedback, Quantisation::Q31, Arithmetic::Q31ErrorFeedback, "sonteva_q31_ef_process",
     "64-bit sum with the last two remainders fed back, truncated; a result beyond Q1.31 "
     "saturates",
     "saturations"},
}};

const FormatTarget& TargetOf(ExportFormat format) {
    for (const FormatTarget& t : kTargets)
        if (t.format == format) return t;
    return kTargets[3];
}

std::string FormatName(ExportFormat format) {
    return std::string(ExportFormatInfoOf(format).name);
}

// ---- numbers as text ----------------------------------------------------------------------------

// A figure as text: "n/a" where it could not be measured, "unbounded" where it is infinite.
std::string Figure(double v, std::chars_format style, int precision) {
    if (std::isnan(v)) return "n/a";
    if (std::isinf(v)) return "unbounded";
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v, style, precision);
    std::string text(buf.data(), result.ptr);
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

std::string Decibels(double db) { return Figure(db, std::chars_format::fixed, 1); }
std::string Significant(double v, int digits) { return Figure(v, std::chars_format::general, digits); }

// ---- the stages with their headroom ----------------------------------------------------------

std::vector<target::Biquad> Biquads(const std::vector<ExportStage>& stages) {
    std::vector<target::Biquad> out;
    for (const ExportStage& st : stages) out.push_back({st.b0, st.b1, st.b2, st.a1, st.a2});
    return out;
}

// The numbers the format prints, exactly, as the model of its target holds them.
target::TargetCascade CascadeOf(const std::vector<ExportStage>& stages, const FormatTarget& t,
                                FpContract contract) {
    const RoundedStages rounded = RoundStages(stages, t.quantisation);
    target::TargetCascade cascade;
    cascade.arithmetic = t.arithmetic;
    cascade.contraction = contract == FpContract::On ? target::FloatContraction::On
                                                     : target::FloatContraction::Off;
    for (const auto& row : rounded.floats)
        cascade.floats.push_back({row[0], row[1], row[2], row[3], row[4]});
    cascade.fixed.postShift = rounded.fixed.postShift;
    // The multiples fit 32 bits: QuantiseFixedPoint limits them to the format's range.
    for (const auto& row : rounded.fixed.stages) {
        cascade.fixed.stages.push_back(
            {static_cast<std::int32_t>(row[0]), static_cast<std::int32_t>(row[1]),
             static_cast<std::int32_t>(row[2]), static_cast<std::int32_t>(row[3]),
             static_cast<std::int32_t>(row[4])});
    }
    return cascade;
}

struct Scaled {
    std::vector<ExportStage> stages;
    std::vector<int> reduced;
    double kept = 1;
    std::vector<double> peak;  // of the scaled partial cascades
    std::vector<double> nodes;  // s_1..s_k: the factor of partial cascade k's gain
    double peakNu = 0;
    // Whether the double stages are finite and stable: else no run of them settles, and there
    // is nothing to compare the target with.
    bool measurable = true;
};

// The gains of the partial cascades of the stages before scaling and the full-scale signals of
// their passband: the same for every headroom (numerator scaling moves no peak), so a check of
// several formats and headrooms makes them once.
struct UnscaledGains {
    std::optional<std::vector<double>> peak;
    double peakNu = 0;
    std::optional<std::vector<double>> l1;
    std::optional<std::vector<double>> passbandPeaks;  // f / fs; numerator scaling keeps them
    std::vector<target::FullScaleSignal> signals;       // at those peaks, and the step
    std::vector<std::vector<std::int16_t>> signalSteps;  // of `signals`

    // The full-scale signals of the stages (unscaled), made once.
    void MakeSignals(const std::vector<target::Biquad>& stages) {
        if (!passbandPeaks) passbandPeaks = target::PassbandPeaks(stages, peakNu);
        if (signalSteps.empty()) {
            signals = target::OverflowSignals(*passbandPeaks);
            signalSteps = target::SignalSteps(signals);
        }
    }
};

Scaled ScaleStages(const DesignState& s, Headroom headroom, bool measure,
                   UnscaledGains* cache = nullptr) {
    Scaled r;
    r.stages = TargetStages(s, &r.reduced);
    for (const ExportStage& st : r.stages) {
        const bool finite = std::isfinite(st.b0) && std::isfinite(st.b1) && std::isfinite(st.b2);
        r.measurable = r.measurable && finite && IsStable(st);
    }
    if (!r.measurable) {
        r.peak.assign(r.stages.size(), std::nan(""));
        return r;
    }
    if (headroom == Headroom::None && !measure) return r;
    const std::vector<target::Biquad> biquads = Biquads(r.stages);
    UnscaledGains local;
    UnscaledGains& gains = cache ? *cache : local;
    if (!gains.peak) gains.peak = target::PartialPeakGains(biquads, gains.peakNu);
    r.peakNu = gains.peakNu;
    const std::vector<double>& peak = *gains.peak;
    std::vector<double> scales(r.stages.size(), 1.0);
    if (headroom == Headroom::Peak) {
        // The steady peak of each partial cascade, and the overshoot of the onsets: a sine that
        // starts abruptly at a passband peak, and the step, drive a node above its steady peak.
        gains.MakeSignals(biquads);
        std::vector<double> needed = target::OnsetNodePeaks(biquads, gains.signals, gains.signalSteps);
        for (std::size_t k = 0; k < needed.size(); ++k) needed[k] = std::max(needed[k], peak[k]);
        scales = target::NodeScales(needed);
    }
    if (headroom == Headroom::L1) {
        if (!gains.l1) gains.l1 = target::PartialL1Norms(biquads);
        scales = target::NodeScales(*gains.l1);
    }
    double node = 1;
    for (std::size_t k = 0; k < r.stages.size(); ++k) {
        node *= scales[k];
        ExportStage& st = r.stages[k];
        st.b0 *= scales[k];
        st.b1 *= scales[k];
        st.b2 *= scales[k];
        r.peak.push_back(peak[k] * node);
        r.nodes.push_back(node);
    }
    r.kept = node;
    return r;
}

std::vector<std::string> HeadroomLines(Headroom headroom, double kept) {
    if (headroom == Headroom::None) return {};
    std::vector<std::string> lines;
    if (headroom == Headroom::Peak) {
        lines.emplace_back("Headroom (--headroom peak): numerators scaled so that no partial cascade "
                           "(stages 1..k) peaks above 0 dB");
        lines.emplace_back(" or overshoots full scale on a full-scale sine starting abruptly at a "
                           "passband peak or on the full-scale step;");
    } else {
        lines.emplace_back("Headroom (--headroom l1): numerators scaled so that no partial cascade "
                           "(stages 1..k) has an l1 norm above 1 (no input of peak 1 can overflow);");
    }
    if (kept == 1) {
        lines.emplace_back(" this removes no gain here.");
    } else {
        lines.push_back(" this removes " + Figure(-20 * std::log10(kept), std::chars_format::fixed, 2) +
                        " dB in all: multiply the output by " + DoubleText(1 / kept) +
                        " to restore the design's gain.");
    }
    return lines;
}

// ---- the measurements, shared between formats and the fixes tried ---------------------------

enum class Criterion { Overflow, WorstCase, Snr, Residue, Stability };

struct Fix {
    ExportFormat format;
    Headroom headroom;
    std::string label;
    bool optimize = false;  // --optimize of the same format and headroom
};

// Measures lazily and remembers: the fixes a WARNING names are measured only as far as their
// verdict needs, and c-float and cmsis-f32 share their runs.
class Checker {
public:
    Checker(const DesignState& s, FpContract contract, OptimizeFix optimize)
        : s_(s), contract_(contract), optimize_(optimize) {}

    struct Prepared {
        Scaled scaled;
        std::vector<target::Biquad> biquads;
    };

    struct Measured {
        target::TargetCascade cascade;
        QuantisationCheck coefficients;
        std::optional<target::NoiseFigures> noise;
        std::optional<std::int64_t> noiseOverflows;
        std::optional<double> residueDbfs;
        std::vector<std::optional<target::SignalFigures>> signals;  // of unscaled_.signals
    };

    Prepared& Stages(Headroom h) {
        auto& slot = prepared_[static_cast<std::size_t>(h)];
        if (!slot) {
            slot = std::make_unique<Prepared>();
            slot->scaled = ScaleStages(s_, h, true, &unscaled_);
            slot->biquads = Biquads(slot->scaled.stages);
            // Numerator scaling keeps where the passband peaks: the signals of the unscaled
            // stages serve every headroom.
            if (slot->scaled.measurable)
                unscaled_.MakeSignals(h == Headroom::None ? slot->biquads
                                                          : Stages(Headroom::None).biquads);
        }
        return *slot;
    }

    Measured& Of(ExportFormat f, Headroom h) {
        // Formats of the same rounding and arithmetic (c-float and cmsis-f32) run the same
        // cascade: they share its measurements.
        const FormatTarget& t = TargetOf(f);
        const auto key = std::tuple{static_cast<int>(t.quantisation),
                                    static_cast<int>(t.arithmetic), static_cast<int>(h)};
        if (const auto it = measured_.find(key); it != measured_.end()) return it->second;
        const Prepared& p = Stages(h);
        Measured x{CascadeOf(p.scaled.stages, t, contract_),
                   CheckQuantisation(p.scaled.stages, s_.Fs, t.quantisation), {}, {}, {}, {}};
        return measured_.emplace(key, std::move(x)).first->second;
    }

    // The noise with its SNR against the double run.
    const target::NoiseFigures& Noise(ExportFormat f, Headroom h) {
        Measured& x = Of(f, h);
        if (!x.noise) x.noise = target::MeasureNoise(x.cascade, &Stages(h).biquads, scratch_);
        return *x.noise;
    }

    // The noise's overflows: where the SNR has not been asked for, without the double run.
    std::int64_t NoiseOverflows(ExportFormat f, Headroom h) {
        Measured& x = Of(f, h);
        if (x.noise) return x.noise->overflows;
        if (!x.noiseOverflows)
            x.noiseOverflows = target::MeasureNoise(x.cascade, nullptr, scratch_).overflows;
        return *x.noiseOverflows;
    }

    // The figures of signal i of unscaled_.signals, measured once.
    const target::SignalFigures& Signal(ExportFormat f, Headroom h, std::size_t i) {
        Measured& x = Of(f, h);
        x.signals.resize(unscaled_.signals.size());
        if (!x.signals[i])
            x.signals[i] = target::MeasureSignal(x.cascade, unscaled_.signalSteps[i], scratch_);
        return *x.signals[i];
    }

    double Residue(ExportFormat f, Headroom h) {
        Measured& x = Of(f, h);
        if (!x.residueDbfs) x.residueDbfs = target::MeasureResidue(x.cascade, Stages(h).biquads, scratch_);
        return *x.residueDbfs;
    }

    // The largest l1 norm of the scaled partial cascades: the unscaled norms times the factors
    // the headroom put on them.
    double WorstCaseGain(Headroom h) {
        const Scaled& scaled = Stages(h).scaled;
        if (!unscaled_.l1) unscaled_.l1 = target::PartialL1Norms(Stages(Headroom::None).biquads);
        if (scaled.nodes.size() != unscaled_.l1->size()) return std::nan("");  // not measurable
        double worst = 0;
        for (std::size_t k = 0; k < unscaled_.l1->size(); ++k) {
            const double v = (*unscaled_.l1)[k] * scaled.nodes[k];
            worst = std::isnan(v) || std::isnan(worst) ? std::nan("") : std::max(worst, v);
        }
        return worst;
    }

    // Wraps or saturations on any signal: the sines and the step first, one at a time, as they
    // fail most often and need no double run; the noise draws last.
    // `snrNext`: the noise's SNR will be asked for next, so its run measures it at once.
    bool Overflows(ExportFormat f, Headroom h, bool snrNext = false) {
        if (IsFloatFormat(f)) return false;
        Stages(h);
        for (std::size_t i = 0; i < unscaled_.signals.size(); ++i)
            if (Signal(f, h, i).overflows > 0) return true;
        return (snrNext ? Noise(f, h).overflows : NoiseOverflows(f, h)) > 0;
    }

    bool Fails(ExportFormat f, Headroom h, Criterion c) {
        switch (c) {
            case Criterion::Overflow: return Overflows(f, h);
            case Criterion::WorstCase:
                return !IsFloatFormat(f) && target::kNoisePeak * WorstCaseGain(h) > 1;
            case Criterion::Snr: return !(Noise(f, h).snrDb >= kMinimumSnrDb);
            case Criterion::Residue: return !(Residue(f, h) <= kMaximumResidueDbfs);
            case Criterion::Stability: return !Of(f, h).coefficients.unstableStages.empty();
        }
        return false;
    }

    // What --optimize makes of the format with this headroom: searched once, against the
    // figures of the plain export measured here.
    const OptimizedDesign& Optimized(ExportFormat f, Headroom h) {
        auto& slot = optimized_[{static_cast<int>(f), static_cast<int>(h)}];
        if (!slot) {
            TargetCheck plain;
            plain.snrDb = Noise(f, h).snrDb;
            plain.overflows = Overflows(f, h) ? 1 : 0;
            plain.unstableStages = Of(f, h).coefficients.unstableStages;
            slot = std::make_unique<OptimizedDesign>(OptimizeForFormat(f, s_, h, contract_, &plain));
        }
        return *slot;
    }

    // Whether --optimize removes a failure as a named fix must: its arrangement passes the
    // criterion, overflows on no signal and keeps the worst-case gain in bounds.
    bool OptimizePasses(ExportFormat f, Headroom h, Criterion c) {
        const OptimizedDesign& o = Optimized(f, h);
        const TargetCheck& a = o.check;
        if (!o.arranged || a.overflows > 0) return false;
        if (!IsFloatFormat(f) && !(target::kNoisePeak * a.worstCaseGain <= 1)) return false;
        switch (c) {
            case Criterion::Snr: return a.snrDb >= kMinimumSnrDb;
            case Criterion::Residue: return a.residueDbfs <= kMaximumResidueDbfs;
            default: return true;
        }
    }

    TargetCheck Check(ExportFormat f, Headroom h);

private:
    std::vector<Fix> Candidates(ExportFormat f, Headroom h, Criterion c);
    std::string WhatHelps(ExportFormat f, Headroom h, Criterion c);
    void CollectWarnings(TargetCheck& check) const;

    const DesignState& s_;
    FpContract contract_;
    OptimizeFix optimize_;
    UnscaledGains unscaled_;
    target::MeasureScratch scratch_;  // the block buffers of every run of this check
    std::array<std::unique_ptr<Prepared>, 3> prepared_;
    std::map<std::tuple<int, int, int>, Measured> measured_;
    std::map<std::pair<int, int>, std::unique_ptr<OptimizedDesign>> optimized_;  // format, headroom
};

std::vector<Fix> Checker::Candidates(ExportFormat f, Headroom h, Criterion c) {
    const FormatTarget& t = TargetOf(f);
    std::vector<Fix> fixes;
    const bool headroomHelps = c == Criterion::Overflow || c == Criterion::WorstCase;
    if (headroomHelps || (Overflows(f, h) && c != Criterion::Stability)) {
        if (h == Headroom::None) fixes.push_back({f, Headroom::Peak, "--headroom peak"});
        if (h != Headroom::L1) fixes.push_back({f, Headroom::L1, "--headroom l1"});
    }
    // Reordering and scaling numerators leave the rounded poles as they are: --optimize is no
    // fix for a stage turned unstable.
    if (optimize_ == OptimizeFix::Named && c != Criterion::Stability) {
        fixes.push_back({f, h, "--optimize", true});
        if (h != Headroom::L1 && !IsFloatFormat(f)) fixes.push_back({f, Headroom::L1, "--optimize --headroom l1", true});
    }
    if (headroomHelps) return fixes;
    const bool q15 = t.arithmetic == Arithmetic::Q15Df1;
    if (q15) fixes.push_back({ExportFormat::CmsisQ31, h, "q31 instead of q15 (--format cmsis-q31)"});
    if (q15) fixes.push_back({ExportFormat::CQ15ErrorFeedback, h, "error feedback in q15 (--format c-q15-ef)"});
    if (f != ExportFormat::CmsisQ31x64 && t.arithmetic != Arithmetic::Q31ErrorFeedback)
        fixes.push_back({ExportFormat::CmsisQ31x64, h,
                         "the 32x64 q31 function (--format cmsis-q31x64)"});
    if (!IsFloatFormat(f) && t.arithmetic != Arithmetic::Q31ErrorFeedback)
        fixes.push_back({ExportFormat::CQ31ErrorFeedback, h, "error feedback in q31 (--format c-q31-ef)"});
    if (f != ExportFormat::CmsisF32Df2T)
        fixes.push_back({ExportFormat::CmsisF32Df2T, h, "float (--format cmsis-f32-df2t)"});
    return fixes;
}

// A fix is named only where it passes the failed criterion, overflows on no signal and keeps
// the worst-case gain in bounds, so that it never trades one WARNING for another.
std::string Checker::WhatHelps(ExportFormat f, Headroom h, Criterion c) {
    std::string helps;
    bool headroomNamed = false;
    bool optimizeNamed = false;
    // Where the format's own SNR fails, every fix that passes here is asked for its SNR next:
    // its noise run measures it at once rather than run twice.
    const bool snrNext = c == Criterion::Snr || Fails(f, h, Criterion::Snr);
    for (const Fix& fix : Candidates(f, h, c)) {
        // Of the headrooms only the gentlest that passes, peak before l1: l1 takes more gain,
        // and it is not measured where peak will do.
        // Of the searches only the first that passes: with the headroom given before the l1
        // norms, which take more gain.
        if (fix.optimize) {
            if (!optimizeNamed && OptimizePasses(fix.format, fix.headroom, c)) {
                helps += (helps.empty() ? "" : ", ") + fix.label;
                optimizeNamed = true;
            }
            continue;
        }
        const bool headroom = fix.format == f && fix.headroom != h;
        if (headroom && headroomNamed) continue;
        // The cheap verdicts first: the worst-case gain needs no run, the overflows no double
        // run; the criterion last.
        if (Fails(fix.format, fix.headroom, Criterion::WorstCase)) continue;
        if (Overflows(fix.format, fix.headroom, snrNext) ||
            Fails(fix.format, fix.headroom, c))
            continue;
        if (!helps.empty()) helps += ", ";
        helps += fix.label;
        headroomNamed = headroomNamed || headroom;
    }
    if (helps.empty()) return "none of the formats and headrooms offered here passes this";
    return "passes with " + helps;
}

// What a full-scale sine at nu is called in the check's lines.
std::string SineName(double nu, double fs) {
    return nu == 0.5 ? "the full-scale tone at Fs/2"
                     : "the full-scale sine at " + Significant(nu * fs, 6) + " Hz";
}

// What a full-scale signal is called in the check's lines.
std::string SignalName(const target::FullScaleSignal& signal, double fs) {
    if (signal.shape == target::SignalShape::Step) return "the full-scale step";
    return SineName(signal.nu, fs) +
           (signal.shape == target::SignalShape::FadedSine ? " faded in" : " starting abruptly");
}

TargetCheck Checker::Check(ExportFormat f, Headroom h) {
    const FormatTarget& t = TargetOf(f);
    const Prepared& p = Stages(h);
    const QuantisationCheck& coefficients = Of(f, h).coefficients;
    TargetCheck check;
    check.format = f;
    check.headroom = h;
    check.contract = contract_;
    check.gainKept = p.scaled.kept;
    check.coefficientDeviationDb = coefficients.maxDeviationDb;
    check.unstableStages = coefficients.unstableStages;
    const double none = std::nan("");
    check.snrDb = check.peakOutput = check.residueDbfs = check.worstCaseGain = none;
    check.sineHz = p.scaled.peakNu * s_.Fs;
    const double peakGain = p.scaled.peak.empty() ? 1 : p.scaled.peak.back();
    check.peakGainDb = 20 * std::log10(peakGain);

    std::vector<std::string>& lines = check.lines;
    lines = ReducedStageLines(p.scaled.reduced);
    for (std::string& line : HeadroomLines(h, p.scaled.kept)) lines.push_back(std::move(line));
    lines.emplace_back();
    for (std::string& line : QuantisationReportLines(coefficients, t.quantisation))
        lines.push_back(std::move(line));
    lines.emplace_back();
    if (!p.scaled.measurable) {
        lines.emplace_back("WARNING: no target check: the double design has a pole on or outside "
                           "the unit circle or a value that is not finite, so no run of it settles");
        lines.emplace_back(" to compare the target with");
        CollectWarnings(check);
        return check;
    }
    const target::NoiseFigures& noise = Noise(f, h);
    check.snrDb = noise.snrDb;
    check.noiseSeed = noise.worstSeed;
    check.overflows = noise.overflows;
    check.peakOutput = noise.peakOutput;
    for (std::size_t i = 0; i < unscaled_.signals.size(); ++i) {
        const target::FullScaleSignal& signal = unscaled_.signals[i];
        const target::SignalFigures& figures = Signal(f, h, i);
        const double gain2 = target::SquaredCascadeAmplitude(p.biquads, target::PhiOf(signal.nu));
        check.signalChecks.push_back({SignalName(signal, s_.Fs), signal.nu * s_.Fs,
                                 10 * std::log10(gain2), figures.peakOutput, figures.overflows});
        check.overflows += figures.overflows;
        if (!(figures.peakOutput <= check.peakOutput)) check.peakOutput = figures.peakOutput;
    }
    check.residueDbfs = Residue(f, h);
    check.worstCaseGain = WorstCaseGain(h);
    // "12 wraps", "3 saturations"
    const auto count = [&t](std::int64_t n) { return std::to_string(n) + " " + std::string(t.overflowWord); };
    const auto overflowText = [&](std::int64_t n) {
        return IsFloatFormat(t.format) ? std::string("float does not overflow") : count(n);
    };
    lines.push_back("Target check: the array run bit-true as " + std::string(t.runner) + " runs it");
    lines.push_back(" (" + std::string(t.arithmeticText) + "),");
    lines.emplace_back(" against a double run of the same stages:");
    lines.push_back("  SNR " + Decibels(check.snrDb) + " dB on uniform noise of peak " +
                    ShortestText(target::kNoisePeak) + " (" +
                    Decibels(20 * std::log10(target::kNoisePeak)) + " dBFS): the worst of " +
                    std::to_string(target::kNoiseDraws) + " draws of " +
                    std::to_string(target::kNoiseDrawSamples) + " samples, seeds " +
                    std::to_string(target::kNoiseSeed) + ".." +
                    std::to_string(target::kNoiseSeed + target::kNoiseDraws - 1) + " (" +
                    std::to_string(noise.worstSeed) + ")");
    lines.push_back("   the noise: largest output " + Significant(noise.peakOutput, 6) + ", " +
                    overflowText(noise.overflows));
    const std::vector<double>& peaks = *unscaled_.passbandPeaks;
    const bool dcIsPeak = std::find(peaks.begin(), peaks.end(), 0.0) != peaks.end();
    for (std::size_t i = 0; i < check.signalChecks.size(); ++i) {
        const TargetSignalCheck& c = check.signalChecks[i];
        const target::FullScaleSignal& signal = unscaled_.signals[i];
        // Where the signal meets a peak of the passband, its gain there; the step stands for
        // the sine at 0 Hz.
        std::string what = c.name;
        const bool atPeak = signal.shape == target::SignalShape::FadedSine ||
                            (signal.shape == target::SignalShape::Step && dcIsPeak);
        if (atPeak) {
            what += std::string(signal.nu == p.scaled.peakNu ? ", the cascade's peak gain ("
                                                             : ", a passband peak (") +
                    Figure(c.gainDb, std::chars_format::fixed, 2) + " dB)";
        }
        lines.push_back("  " + what + ": largest output " + Significant(c.peakOutput, 6) + ", " +
                        overflowText(c.overflows));
    }
    lines.push_back("  worst-case gain " + Significant(check.worstCaseGain, 4) +
                    " (the largest l1 norm of the partial cascades, stages 1..k)");
    lines.push_back("  residue " + Decibels(check.residueDbfs) +
                    " dBFS: the largest difference over the last " +
                    std::to_string(target::kResidueSamples) + " of " +
                    std::to_string(target::kSilenceSamples) + " zero samples");
    lines.push_back("   after a " + std::to_string(target::kBurstSamples) +
                    "-sample noise burst (limit cycles, offsets)");

    if (Fails(f, h, Criterion::Overflow)) {
        // One entry a signal, the faded and the abrupt sine at one frequency together.
        std::vector<std::string> where;
        if (noise.overflows > 0)
            where.push_back("the noise (" + count(noise.overflows) + ")");
        for (std::size_t i = 0; i < check.signalChecks.size(); ++i) {
            const target::FullScaleSignal& signal = unscaled_.signals[i];
            const std::int64_t n = check.signalChecks[i].overflows;
            if (signal.shape == target::SignalShape::Step) {
                if (n > 0) where.push_back("the full-scale step (" + count(n) + ")");
                continue;
            }
            if (signal.shape != target::SignalShape::FadedSine) continue;
            // The abrupt sine at the same frequency follows its faded one.
            const std::int64_t abrupt = check.signalChecks[i + 1].overflows;
            if (n == 0 && abrupt == 0) continue;
            const std::string sine = SineName(signal.nu, s_.Fs);
            std::string counts;
            if (n > 0) counts = count(n) + " faded in";
            if (abrupt > 0)
                counts += (counts.empty() ? count(abrupt) : ", " + std::to_string(abrupt)) +
                          " starting abruptly";
            where.push_back(sine + " (" + counts + ")");
        }
        std::string joined;
        for (const std::string& w : where) joined += (joined.empty() ? "" : ", ") + w;
        lines.push_back("WARNING: overflows on " + joined + "; " +
                        WhatHelps(f, h, Criterion::Overflow));
    }
    if (Fails(f, h, Criterion::WorstCase)) {
        const std::string gain = Significant(check.worstCaseGain, 4);
        lines.push_back("WARNING: worst-case gain " + gain + ": noise of peak " +
                        ShortestText(target::kNoisePeak) + " can overflow (" +
                        ShortestText(target::kNoisePeak) + " x " + gain + " > 1); " +
                        WhatHelps(f, h, Criterion::WorstCase));
    }
    if (Fails(f, h, Criterion::Snr)) {
        lines.push_back("WARNING: SNR " + Decibels(check.snrDb) + " dB is below " +
                        Decibels(kMinimumSnrDb) + " dB; " + WhatHelps(f, h, Criterion::Snr));
    }
    if (Fails(f, h, Criterion::Residue)) {
        lines.push_back("WARNING: residue " + Decibels(check.residueDbfs) + " dBFS is above " +
                        Decibels(kMaximumResidueDbfs) +
                        " dBFS, the output does not settle after the input stops; " +
                        WhatHelps(f, h, Criterion::Residue));
    }
    if (Fails(f, h, Criterion::Stability)) {
        std::string stages;
        for (int k : check.unstableStages) stages += (stages.empty() ? "" : ", ") + std::to_string(k);
        lines.push_back("WARNING: the rounded cascade is unstable (stage " + stages + "); " +
                        WhatHelps(f, h, Criterion::Stability));
    }
    // Where a WARNING asked for the search, its figures are the check's best.
    if (const auto it = optimized_.find({static_cast<int>(f), static_cast<int>(h)}); it != optimized_.end()) {
        check.bestSnrDb = it->second->snrDb;
        check.bestArrangement = it->second->arranged ? ArrangementText(it->second->search.best) : "the plain export";
    }
    CollectWarnings(check);
    return check;
}

// Every WARNING a text of the format carries: the design's own and the check's lines.
void Checker::CollectWarnings(TargetCheck& check) const {
    for (const std::string& line : DesignCommentLines(s_, DesignMarks{}))
        if (line.rfind("WARNING", 0) == 0) check.warnings.push_back(line);
    for (const std::string& line : check.lines)
        if (line.rfind("WARNING", 0) == 0) check.warnings.push_back(line);
}

}  // namespace

std::string_view HeadroomName(Headroom headroom) {
    switch (headroom) {
        case Headroom::None: return "none";
        case Headroom::Peak: return "peak";
        case Headroom::L1: return "l1";
    }
    return "";
}

std::optional<Headroom> HeadroomNamed(std::string_view name) {
    for (Headroom h : {Headroom::None, Headroom::Peak, Headroom::L1})
        if (HeadroomName(h) == name) return h;
    return std::nullopt;
}

std::vector<ExportStage> HeadroomStages(const DesignState& s, Headroom headroom,
                                        std::vector<int>* reduced, double* kept) {
    Scaled scaled = ScaleStages(s, headroom, false);
    if (reduced) *reduced = scaled.reduced;
    if (kept) *kept = scaled.kept;
    return std::move(scaled.stages);
}

target::TargetCascade FormatCascade(ExportFormat format, const std::vector<ExportStage>& stages,
                                    FpContract contract) {
    return CascadeOf(stages, TargetOf(format), contract);
}

target::Arithmetic FormatArithmetic(ExportFormat format) { return TargetOf(format).arithmetic; }

std::vector<std::string> FloatBuildLines(FpContract contract) {
    if (contract == FpContract::On) {
        return {"Float figures for the code built as arm-none-eabi-gcc -O2 builds it for a Cortex-M4F",
                "(-mcpu=cortex-m4 -mfpu=fpv4-sp-d16 -mfloat-abi=hard; --fp-contract on): products fused",
                "into the following addition (vfma.f32), the default -ffp-contract=fast. With",
                "-ffp-contract=off, export with --fp-contract off. -Ofast also reorders the sums: no",
                "figure here holds for it."};
    }
    return {"Float figures for the code built with -ffp-contract=off (--fp-contract off): every",
            "product and sum rounded on its own. A compiler's default may fuse multiply-adds",
            "(arm-none-eabi-gcc -O2 does for a Cortex-M4F or M7): build the library and this loop",
            "with -ffp-contract=off, or export with --fp-contract on. -Ofast also reorders the sums:",
            "no figure here holds for it."};
}

TargetCheck CheckTarget(ExportFormat format, const DesignState& s, Headroom headroom,
                        FpContract contract, OptimizeFix optimize) {
    Checker checker(s, contract, optimize);
    return checker.Check(format, headroom);
}

std::vector<TargetCheck> CheckAllTargets(const DesignState& s, Headroom headroom,
                                         FpContract contract) {
    Checker checker(s, contract, OptimizeFix::Named);
    std::vector<TargetCheck> checks;
    for (const ExportFormatInfo& info : kExportFormats)
        if (IsRoundedFormat(info.format)) checks.push_back(checker.Check(info.format, headroom));
    return checks;
}

std::vector<std::string> RoundedFormatLines(ExportFormat format, const DesignState& s,
                                            Headroom headroom, FpContract contract,
                                            OptimizeFix optimize) {
    return CheckTarget(format, s, headroom, contract, optimize).lines;
}

std::string TargetCheckJson(const std::vector<TargetCheck>& checks, bool asArray) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const TargetCheck& c : checks) {
        nlohmann::ordered_json j;
        j["format"] = FormatName(c.format);
        j["headroom"] = std::string(HeadroomName(c.headroom));
        j["gain_removed_db"] = c.gainKept == 1 ? 0.0 : -20 * std::log10(c.gainKept);
        if (IsFloatFormat(c.format))
            j["fp_contract"] = c.contract == FpContract::On ? "on" : "off";
        j["snr_db"] = c.snrDb;
        if (c.bestSnrDb) {
            j["best_snr_db"] = *c.bestSnrDb;
            j["best_arrangement"] = c.bestArrangement;
        }
        j["noise_draws"] = target::kNoiseDraws;
        j["worst_noise_seed"] = c.noiseSeed;
        j["overflows"] = c.overflows;
        j["peak_output"] = c.peakOutput;
        j["sine_hz"] = c.sineHz;
        j["worst_case_gain"] = c.worstCaseGain;
        nlohmann::ordered_json signals = nlohmann::ordered_json::array();
        for (const TargetSignalCheck& signal : c.signalChecks) {
            nlohmann::ordered_json js;
            js["signal"] = signal.name;
            js["hz"] = signal.hz;
            js["gain_db"] = signal.gainDb;
            js["peak_output"] = signal.peakOutput;
            js["overflows"] = signal.overflows;
            signals.push_back(std::move(js));
        }
        j["signals"] = std::move(signals);
        j["residue_dbfs"] = c.residueDbfs;
        j["coefficient_deviation_db"] = c.coefficientDeviationDb;
        j["stable"] = c.Stable();
        j["unstable_stages"] = c.unstableStages;
        j["warnings"] = c.warnings;
        all.push_back(std::move(j));
    }
    // Numbers that are not finite (an unbounded design) are written as null.
    const nlohmann::ordered_json& out = asArray || all.empty() ? all : all.front();
    return out.dump(2) + "\n";
}

std::string TimeResponseCsv(const DesignState& s, Headroom headroom,
                            const std::vector<ExportFormat>& formats, int samples, bool step,
                            FpContract contract) {
    const std::vector<ExportStage> stages = HeadroomStages(s, headroom);
    std::vector<double> input(static_cast<std::size_t>(std::max(samples, 0)), 0.0);
    for (std::size_t i = 0; i < input.size(); ++i)
        if (step || i == 0) input[i] = kTimeResponseHeight;
    std::vector<std::vector<double>> columns;
    std::vector<double> exact = input;
    target::RunDouble(Biquads(stages), exact);
    columns.push_back(std::move(exact));
    std::string out = "n,double";
    for (ExportFormat f : formats) {
        out += ',';
        out += FormatName(f);
        const FormatTarget& t = TargetOf(f);
        columns.push_back(target::RunTarget(CascadeOf(stages, t, contract), input).output);
    }
    out += '\n';
    for (std::size_t i = 0; i < input.size(); ++i) {
        out += std::to_string(i);
        for (const std::vector<double>& column : columns) {
            out += ',';
            std::array<char, 32> buf{};
            const auto result = std::to_chars(buf.data(), buf.data() + buf.size(),
                                              column[i] / kTimeResponseHeight,
                                              std::chars_format::general, 17);
            out.append(buf.data(), result.ptr);
        }
        out += '\n';
    }
    return out;
}

TimeResponseRuns RunTimeResponses(const DesignState& s, Headroom headroom,
                                  std::optional<ExportFormat> format, int samples,
                                  FpContract contract) {
    const std::vector<ExportStage> stages = HeadroomStages(s, headroom);
    const std::size_t n = static_cast<std::size_t>(std::max(samples, 0));
    std::vector<double> impulse(n, 0.0);
    if (n > 0) impulse[0] = kTimeResponseHeight;
    const std::vector<double> step(n, kTimeResponseHeight);
    const auto dequantise = [](std::vector<double>& v) {
        for (double& x : v) x /= kTimeResponseHeight;  // a power of two: exact
    };
    TimeResponseRuns runs;
    const std::vector<target::Biquad> biquads = Biquads(stages);
    runs.impulse = impulse;
    target::RunDouble(biquads, runs.impulse);
    dequantise(runs.impulse);
    runs.step = step;
    target::RunDouble(biquads, runs.step);
    dequantise(runs.step);
    if (format && IsRoundedFormat(*format)) {
        const target::TargetCascade cascade = CascadeOf(stages, TargetOf(*format), contract);
        target::TargetRun i = target::RunTarget(cascade, impulse);
        target::TargetRun u = target::RunTarget(cascade, step);
        dequantise(i.output);
        dequantise(u.output);
        runs.targetImpulse = std::move(i.output);
        runs.targetStep = std::move(u.output);
        runs.targetOverflows = i.overflows + u.overflows;
    }
    return runs;
}

}  // namespace sonteva
