#include "export/optimize.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

#include "export/export_common.h"
#include "export/target_check.h"

namespace sonteva {

namespace {

std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v)) return "n/a";
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    std::string text(buf.data(), r.ptr);
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

std::vector<target::Biquad> Biquads(const std::vector<ExportStage>& stages) {
    std::vector<target::Biquad> out;
    for (const ExportStage& st : stages) out.push_back({st.b0, st.b1, st.b2, st.a1, st.a2});
    return out;
}

std::string StageList(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
    return text;
}

std::string ScalingText(const target::Scaling& scaling) {
    switch (scaling.rule) {
        case target::ScalingRule::None: return "numerators as designed";
        case target::ScalingRule::PeakAt:
            return "numerators at " + (scaling.marginDb == 0 ? std::string("0") : "-" + Fixed(scaling.marginDb, 2)) +
                   " dB peak";
        case target::ScalingRule::L1: return "numerators at l1 norm 1";
    }
    return {};
}

std::vector<int> StageNumbers(const std::vector<int>& indices) {
    std::vector<int> numbers;
    for (int k : indices) numbers.push_back(k + 1);
    return numbers;
}

}  // namespace

std::string ArrangementText(const target::Arrangement& a) {
    const std::string zeros = a.Repaired() ? "; zeros of stages " + StageList(StageNumbers(a.zeros)) : "";
    return "stages " + StageList(StageNumbers(a.order)) + zeros + "; " + ScalingText(a.scaling);
}

OptimizedDesign OptimizeForFormat(ExportFormat format, const DesignState& s, Headroom headroom,
                                  FpContract contract, const TargetCheck* plainCheck) {
    OptimizedDesign out;
    out.state = s;
    out.headroom = headroom;
    const std::vector<target::Biquad> stages = Biquads(TargetStages(s));
    const auto quantise = [format, contract](const std::vector<target::Biquad>& run) {
        std::vector<ExportStage> rows;
        for (const target::Biquad& q : run) rows.push_back({q.b0, q.b1, q.b2, 1, q.a1, q.a2});
        return FormatCascade(format, rows, contract);
    };
    // A headroom given with --optimize picks the scalings tried: peak the peak margins, l1 the
    // l1 norms (so that the worst case cannot overflow); none the whole family.
    const target::ScalingRule rule = headroom == Headroom::Peak ? target::ScalingRule::PeakAt
                                     : headroom == Headroom::L1 ? target::ScalingRule::L1
                                                                : target::ScalingRule::None;
    out.search = target::FindBestArrangement(stages, FormatArithmetic(format), quantise,
                                             target::ScalingsOf(rule));
    for (std::size_t k = 0; k < stages.size(); ++k) out.stageNumbers.push_back(static_cast<int>(k) + 1);
    out.zeroNumbers = out.stageNumbers;
    const TargetCheck plain =
        plainCheck ? *plainCheck : CheckTarget(format, s, headroom, contract, OptimizeFix::NotNamed);
    out.plainSnrDb = plain.snrDb;
    out.snrDb = out.plainSnrDb;

    std::vector<std::string>& lines = out.lines;
    const std::string head = "Optimized (--optimize): ";
    const std::string pairings =
        out.search.pairings > 1 ? " of " + std::to_string(out.search.pairings) + " pairings of zeros with poles" : "";
    const std::string tried = std::to_string(out.search.ranked) + " arrangements" + pairings +
                              " ranked by their predicted noise, " + std::to_string(out.search.simulated) +
                              " of them run bit-true";
    if (out.search.overflows) {
        lines.push_back(head + "no order or scaling of the stages runs without overflow on every signal");
        lines.push_back(" of the check (" + tried + "); the plain export stands.");
        return out;
    }

    // The arrangement's tables: each position takes the poles of one design stage and the zeros
    // of another or the same (digital and analog rows alike), its numerator scaled.
    DesignState arranged = s;
    const target::Arrangement& a = out.search.best;
    for (std::size_t k = 0; k < a.order.size(); ++k) {
        const int poles = a.order[k] + 1;
        const int zeros = a.zeros[k] + 1;
        const int to = static_cast<int>(k) + 1;
        for (int p = 0; p < 3; ++p) {
            arranged.b(to, p) = s.b(zeros, p) * a.scales[k];
            arranged.a(to, p) = s.a(poles, p);
            arranged.c(to, p) = s.c(poles, p);
            arranged.d(to, p) = s.d(zeros, p);
        }
    }
    TargetCheck check = CheckTarget(format, arranged, Headroom::None, contract, OptimizeFix::NotNamed);
    const double snr = check.snrDb;
    // A plain export that overflows somewhere is no match for one that does not.
    const bool plainFails = plain.overflows > 0 || !plain.Stable();
    if (check.overflows > 0 || (!plainFails && !(snr > out.plainSnrDb))) {
        lines.push_back(head + "the plain export is the best found (" + tried + ").");
        return out;
    }
    out.state = arranged;
    out.arranged = true;
    out.headroom = Headroom::None;
    out.snrDb = snr;
    out.check = std::move(check);
    out.stageNumbers = StageNumbers(a.order);
    out.zeroNumbers = StageNumbers(a.zeros);
    lines.push_back(head + "the design's stages run in the order " + StageList(out.stageNumbers) +
                    " (array stage 1 is the design's stage " + std::to_string(out.stageNumbers.front()) + ");");
    if (a.Repaired()) {
        lines.push_back(" zeros paired anew: the array's stages take the zeros (and gain) of the design's stages " +
                        StageList(StageNumbers(a.zeros)) + ";");
    } else {
        lines.emplace_back(" zeros stay with the poles they were designed with;");
    }
    switch (a.scaling.rule) {
        case target::ScalingRule::None: lines.emplace_back(" numerators as designed;"); break;
        case target::ScalingRule::PeakAt:
            lines.push_back(" numerators scaled so that every partial cascade (stages 1..k) peaks at " +
                            std::string(a.scaling.marginDb == 0 ? "0" : "-" + Fixed(a.scaling.marginDb, 2)) + " dB;");
            break;
        case target::ScalingRule::L1:
            lines.emplace_back(" numerators scaled so that every partial cascade (stages 1..k) has an l1 norm of 1;");
            break;
    }
    if (a.kept == 1) {
        lines.emplace_back(" this keeps the design's gain.");
    } else {
        const double db = 20 * std::log10(a.kept);
        lines.push_back(" this " + std::string(db < 0 ? "removes " : "adds ") + Fixed(std::abs(db), 2) +
                        " dB in all: multiply the output by " + DoubleText(1 / a.kept) +
                        " to restore the design's gain.");
    }
    const std::string plainText =
        plainFails ? "the plain export " + std::string(plain.overflows > 0 ? "overflows" : "is unstable") +
                         " (SNR " + Fixed(out.plainSnrDb, 1) + " dB)"
                   : "the plain export has " + Fixed(out.plainSnrDb, 1) + " dB (" +
                         Fixed(snr - out.plainSnrDb, 1) + " dB better)";
    lines.push_back("SNR " + Fixed(snr, 1) + " dB where " + plainText + "; predicted " +
                    Fixed(out.search.predictedSnrDb, 1) + " dB;");
    lines.push_back(" chosen among " + tried + ".");
    return out;
}

std::string OptimizedExportText(ExportFormat format, const DesignState& s, const DesignMarks& marks,
                                Headroom headroom, FpContract contract, int selfTestSamples) {
    OptimizedDesign best = OptimizeForFormat(format, s, headroom, contract);
    return ExportText(format, best.state, marks,
                      ExportOptions{best.headroom, contract, std::move(best.lines), selfTestSamples});
}

void AddBestArrangements(std::vector<TargetCheck>& checks, const DesignState& s, Headroom headroom,
                         FpContract contract) {
    for (TargetCheck& c : checks) {
        // The check in hand is the plain export's where it was made with this headroom and
        // contract: it is not run again, and where its WARNINGs asked for the search already, the
        // search is not run again either.
        const bool plain = c.headroom == headroom && c.contract == contract;
        if (plain && c.bestSnrDb) continue;
        const OptimizedDesign best = OptimizeForFormat(c.format, s, headroom, contract, plain ? &c : nullptr);
        c.bestSnrDb = best.snrDb;
        c.bestArrangement = best.arranged ? ArrangementText(best.search.best) : "the plain export";
    }
}

}  // namespace sonteva
