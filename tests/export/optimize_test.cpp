// --optimize: the round-off predictor against the bit-true runs, the search against an
// exhaustive one, and the optimized export's text and stages.
#include "export/optimize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/design.h"
#include "core/presets.h"
#include "export/export_common.h"
#include "export/target_check.h"
#include "target/noise_prediction.h"
#include "tests/export/export_test_support.h"

namespace sonteva {
namespace {

using testing::Request;

std::vector<target::Biquad> Biquads(const std::vector<ExportStage>& stages) {
    std::vector<target::Biquad> out;
    for (const ExportStage& st : stages) out.push_back({st.b0, st.b1, st.b2, st.a1, st.a2});
    return out;
}

struct PredictionCase {
    DesignRequest request;
    ExportFormat format;
    Headroom headroom;
};

std::string Label(const PredictionCase& c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s order %d %s Fc/Fs %g %s %s", c.request.filter.c_str(),
                  c.request.order, c.request.lowPass ? "LP" : "HP", c.request.Fc / c.request.Fs,
                  std::string(HeadroomName(c.headroom)).c_str(),
                  c.format == ExportFormat::CmsisQ15     ? "q15"
                  : c.format == ExportFormat::CmsisQ31   ? "q31"
                  : c.format == ExportFormat::CmsisQ31x64 ? "q31x64"
                  : c.format == ExportFormat::CmsisF32   ? "f32"
                                                         : "df2t");
    return buf;
}

// The predictor against the check's bit-true SNR over designs that neither overflow nor turn
// unstable: within 1 dB in the median and 3 dB for 95 % of them, for every rounded CMSIS
// arithmetic.
TEST(NoisePrediction, FollowsTheBitTrueSnr) {
    std::vector<PredictionCase> cases;
    for (ExportFormat f : {ExportFormat::CmsisQ15, ExportFormat::CmsisQ31, ExportFormat::CmsisQ31x64,
                           ExportFormat::CmsisF32, ExportFormat::CmsisF32Df2T})
        for (const char* family : {"Butterworth", "Bessel", "Chebycheff"})
            for (int order : {2, 5, 10})
                for (bool low : {true, false})
                    for (double nu : {0.001, 0.02, 0.3})
                        cases.push_back({Request(family, order, low, nu * 48000, 48000, 1), f,
                                         order == 5 ? Headroom::L1 : Headroom::Peak});
    std::vector<double> errors;
    std::string worst;
    double worstError = 0;
    for (const PredictionCase& c : cases) {
        const DesignState s = DesignFilter(c.request);
        const TargetCheck check = CheckTarget(c.format, s, c.headroom);
        if (check.overflows > 0 || !check.Stable() || !std::isfinite(check.snrDb)) continue;
        const std::vector<ExportStage> stages = HeadroomStages(s, c.headroom);
        const target::NoisePrediction p =
            target::PredictNoise(FormatCascade(c.format, stages), Biquads(stages));
        const double error = std::abs(p.snrDb - check.snrDb);
        errors.push_back(error);
        if (error > worstError) {
            worstError = error;
            worst = Label(c) + ": measured " + std::to_string(check.snrDb) + " dB, predicted " +
                    std::to_string(p.snrDb) + " dB";
        }
    }
    ASSERT_GT(errors.size(), 200u);
    std::sort(errors.begin(), errors.end());
    EXPECT_LE(errors[errors.size() / 2], 1.0) << worst;
    EXPECT_LE(errors[errors.size() * 95 / 100], 3.0) << worst;
}

double Gain(const OptimizedDesign& o) { return o.snrDb - o.plainSnrDb; }

// Where reordering and scaling win, --optimize finds it: designs where the plain export loses
// most (q31, and one in q15), each without overflow; where nothing wins, the plain export
// stands.
TEST(Optimize, FindsTheBestRealisationWhereItWins) {
    struct Case {
        DesignRequest request;
        ExportFormat format;
        Headroom plainHeadroom;
        double atLeastDb;  // the optimized export's SNR
    };
    const std::vector<Case> cases = {
        // Bessel order 5 high-pass at Fc/Fs 0.001: the stages reversed.
        {Request("Bessel", 5, false, 48, 48000), ExportFormat::CmsisQ31, Headroom::None, 105},
        // Chebycheff 1 dB order 8 high-pass at 0.01: only l1 avoids overflow in the plain export
        // (116.5 dB); with l1 scalings alone the search still gains.
        {Request("Chebycheff", 8, false, 480, 48000, 1), ExportFormat::CmsisQ31, Headroom::None, 125},
        {Request("Chebycheff", 8, false, 480, 48000, 1), ExportFormat::CmsisQ31, Headroom::L1, 120},
        // Chebycheff 3 dB order 8 low-pass at 0.45 (plain with l1: 148.6 dB in q31).
        {Request("Chebycheff", 8, true, 21600, 48000, 3), ExportFormat::CmsisQ31, Headroom::None, 150},
        {Request("Chebycheff", 8, true, 21600, 48000, 3), ExportFormat::CmsisQ15, Headroom::None, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Label({c.request, c.format, c.plainHeadroom}));
        const DesignState s = DesignFilter(c.request);
        const OptimizedDesign o = OptimizeForFormat(c.format, s, c.plainHeadroom);
        ASSERT_TRUE(o.arranged);
        EXPECT_GE(o.snrDb, c.atLeastDb);
        EXPECT_GT(Gain(o), 3);
        const TargetCheck check = CheckTarget(c.format, o.state, Headroom::None);
        EXPECT_EQ(check.overflows, 0);
        EXPECT_EQ(check.snrDb, o.snrDb);
        // The arrangement's stages are the design's, reordered, each numerator scaled.
        std::vector<int> numbers = o.stageNumbers;
        std::sort(numbers.begin(), numbers.end());
        for (std::size_t k = 0; k < numbers.size(); ++k) EXPECT_EQ(numbers[k], static_cast<int>(k) + 1);
        for (std::size_t k = 0; k < o.stageNumbers.size(); ++k) {
            const int from = o.stageNumbers[k];
            const int to = static_cast<int>(k) + 1;
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(o.state.a(to, p), s.a(from, p));
                EXPECT_DOUBLE_EQ(o.state.b(to, p), s.b(from, p) * o.search.best.scales[k]);
            }
        }
    }
    // A single first-order stage has nothing to reorder, and its plain export with the peak
    // headroom leaves little to gain.
    const DesignState single = DesignFilter(Request("Butterworth", 1, true, 200, 8000));
    const OptimizedDesign o = OptimizeForFormat(ExportFormat::CmsisQ31, single, Headroom::Peak);
    EXPECT_LT(Gain(o), 1.0);
}

// Where the zeros lie at different frequencies (Chebycheff II, elliptic), moving a zero pair to
// other poles is a lever of its own: on high-pass designs whose best arrangement in the design's
// pairing stays well below (measured over every order and scaling of it: 112.6, 150.9, 52.1
// and 56.0 dB), the search pairs anew. Where all numerators have the same zeros, there is no
// other pairing.
TEST(Optimize, PairsZerosWithPolesWhereItWins) {
    const auto request = [](std::string_view family, int order, double nu) {
        DesignRequest r = Request(family, order, false, nu * 48000, 48000, 0.5);
        r.AttendB = 60;
        return r;
    };
    struct Case {
        DesignRequest request;
        ExportFormat format;
        double atLeastDb;
    };
    const std::vector<Case> cases = {
        {request(kFamilyElliptic, 8, 0.005), ExportFormat::CmsisQ31, 117},
        {request(kFamilyChebyshevII, 10, 0.05), ExportFormat::CmsisQ31, 155},
        {request(kFamilyElliptic, 8, 0.05), ExportFormat::CmsisQ15, 56},
        {request(kFamilyElliptic, 6, 0.05), ExportFormat::CmsisQ15, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Label({c.request, c.format, Headroom::None}));
        const DesignState s = DesignFilter(c.request);
        const OptimizedDesign o = OptimizeForFormat(c.format, s, Headroom::None);
        ASSERT_TRUE(o.arranged);
        EXPECT_TRUE(o.search.best.Repaired());
        EXPECT_GT(o.search.pairings, 1);
        EXPECT_GE(o.snrDb, c.atLeastDb);
        const TargetCheck check = CheckTarget(c.format, o.state, Headroom::None);
        EXPECT_EQ(check.overflows, 0);
        EXPECT_EQ(check.snrDb, o.snrDb);
        // Each array stage has the poles of one design stage and the zeros of one, each used once.
        std::vector<int> zeros = o.zeroNumbers;
        std::sort(zeros.begin(), zeros.end());
        for (std::size_t k = 0; k < zeros.size(); ++k) EXPECT_EQ(zeros[k], static_cast<int>(k) + 1);
        for (std::size_t k = 0; k < o.stageNumbers.size(); ++k) {
            const int to = static_cast<int>(k) + 1;
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(o.state.a(to, p), s.a(o.stageNumbers[k], p));
                EXPECT_DOUBLE_EQ(o.state.b(to, p), s.b(o.zeroNumbers[k], p) * o.search.best.scales[k]);
            }
        }
        const std::string text = OptimizedExportText(c.format, s, DesignMarks{});
        EXPECT_NE(text.find("zeros paired anew"), std::string::npos);
    }
    const DesignState alike = DesignFilter(Request("Butterworth", 8, false, 240, 48000));
    const OptimizedDesign o = OptimizeForFormat(ExportFormat::CmsisQ31, alike, Headroom::None);
    EXPECT_EQ(o.search.pairings, 1);
    EXPECT_FALSE(o.search.best.Repaired());
    EXPECT_EQ(o.zeroNumbers, o.stageNumbers);
}

// The ranked search finds what running every arrangement bit-true finds, on small designs.
TEST(Optimize, TheRankedSearchMatchesAnExhaustiveOne) {
    for (ExportFormat f : {ExportFormat::CmsisQ15, ExportFormat::CmsisQ31, ExportFormat::CmsisF32})
        for (const DesignRequest& r :
             {Request("Butterworth", 4, true, 480, 48000), Request("Chebycheff", 5, false, 4800, 48000, 0.5),
              Request("Bessel", 6, true, 12000, 48000), Request("Chebycheff", 6, true, 2000, 48000, 1),
              // Zeros at different frequencies: every pairing too.
              Request(kFamilyElliptic, 4, false, 2400, 48000, 0.5),
              Request(kFamilyChebyshevII, 6, false, 240, 48000, 0.5)}) {
            SCOPED_TRACE(Label({r, f, Headroom::None}));
            const std::vector<target::Biquad> stages = Biquads(TargetStages(DesignFilter(r)));
            const auto quantise = [f](const std::vector<target::Biquad>& run) {
                std::vector<ExportStage> rows;
                for (const target::Biquad& q : run) rows.push_back({q.b0, q.b1, q.b2, 1, q.a1, q.a2});
                return FormatCascade(f, rows);
            };
            const target::ArrangementSearch ranked =
                target::FindBestArrangement(stages, FormatArithmetic(f), quantise);
            const target::ArrangementSearch every =
                target::FindBestArrangement(stages, FormatArithmetic(f), quantise, {}, true);
            ASSERT_FALSE(every.overflows);
            ASSERT_FALSE(ranked.overflows);
            EXPECT_LE(ranked.simulated, every.simulated);
            EXPECT_GE(ranked.snrDb, every.snrDb - 0.5)
                << "ranked " << ArrangementText(ranked.best) << ", exhaustive " << ArrangementText(every.best);
        }
}

}  // namespace
}  // namespace sonteva
