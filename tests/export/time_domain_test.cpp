// Proof in the time domain: every exported array, read back from its text, runs through the
// difference equation it claims, in the arithmetic of its target (double; float; CMSIS-DSP
// direct form I with the feedback added; Q1.31 and Q1.15 integers with a 64-bit accumulator,
// postShift and saturation), on an impulse of 4096 samples. The result matches the impulse
// response of the double cascade within a bound computed from the format's precision:
//
//   coefficient rounding: with |dc| at most half a float step (2^-24 |c|), or for Q formats
//   one step 2^(postShift - bits) (half when rounded, one when saturated below +1), the
//   exact identity
//     Hq - H = sum_k Hq_1..Hq_(k-1) (dB_k - H_k dA_k) / Aq_k H_(k+1)..H_n
//   bounds every output sample by
//     sum_k |Hq_<k|_1 |1/Aq_k|_1 (|dB_k|_1 + |h_k|_1 |dA_k|_1) |H_>k|_1;
//   arithmetic rounding: an error of at most E_k enters every output of stage k and reaches
//   the cascade's output through 1/Aq_k and the later stages, so at most
//     sum_k E_k |1/Aq_k Hq_>k|_1,
//   with E_k = 6 u sum|c| max|signal| for floating point (u = 2^-53 or 2^-24, five products
//   and four sums) and E_k = one output step for the fixed-point shift (it truncates).
// |.|_1 are l1 norms of impulse responses, summed over 16384 samples; the test checks that
// each sum has converged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/quantisation.h"
#include "export_test_support.h"

namespace sonteva {
namespace {

using testing::ArrayRows;
using testing::ImpulseResponse;
using testing::L1;

constexpr int kSamples = 4096;
constexpr int kNormSamples = 16384;

enum class Arithmetic { Double, Float, CmsisFloat, Q31, Q15 };

struct Target {
    ExportFormat format;
    Arithmetic arithmetic;
};

const Target kTargets[] = {
    {ExportFormat::Scipy, Arithmetic::Double},        {ExportFormat::CDouble, Arithmetic::Double},
    {ExportFormat::Csv, Arithmetic::Double},          {ExportFormat::CFloat, Arithmetic::Float},
    {ExportFormat::CmsisF32, Arithmetic::CmsisFloat}, {ExportFormat::CmsisQ31, Arithmetic::Q31},
    {ExportFormat::CmsisQ15, Arithmetic::Q15},
};

// ---- the targets' arithmetic -------------------------------------------------------------------

// Rows b0, b1, b2, a0, a1, a2; y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 in T.
template <class T>
std::vector<double> RunSos(const std::vector<std::vector<T>>& rows) {
    std::vector<T> signal(kSamples, T(0));
    signal[0] = 1;
    for (const auto& r : rows) {
        EXPECT_EQ(r.at(3), T(1));
        T x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (T& v : signal) {
            const T y = r[0] * v + r[1] * x1 + r[2] * x2 - r[4] * y1 - r[5] * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return std::vector<double>(signal.begin(), signal.end());
}

// arm_biquad_cascade_df1_f32: per stage {b0, b1, b2, a1, a2} with the feedback added.
std::vector<double> RunCmsisF32(const std::vector<std::vector<float>>& rows) {
    std::vector<float> signal(kSamples, 0.0f);
    signal[0] = 1;
    for (const auto& r : rows) {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : signal) {
            const float y = r[0] * v + r[1] * x1 + r[2] * x2 + r[3] * y1 + r[4] * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return std::vector<double>(signal.begin(), signal.end());
}

struct FixedRun {
    std::vector<double> output;  // in units of full scale
    int saturations = 0;
    bool accumulatorOverflow = false;
};

// arm_biquad_cascade_df1_q31 / _q15: products summed exactly in a 64-bit accumulator, shifted
// right by bits - postShift (which truncates), saturated to the format. Q1.15 rows carry the
// pad after b0. The impulse has height `amplitude` (a power of two, exact in the format).
FixedRun RunFixed(const std::vector<std::vector<double>>& rows, int bits, int postShift,
                  double amplitude) {
    const std::int64_t most = (std::int64_t{1} << bits) - 1;
    FixedRun run;
    std::vector<std::int64_t> signal(kSamples, 0);
    signal[0] = static_cast<std::int64_t>(std::ldexp(amplitude, bits));
    for (const auto& row : rows) {
        std::vector<std::int64_t> c;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (bits == 15 && i == 1) continue;  // the pad
            c.push_back(static_cast<std::int64_t>(row[i]));
        }
        std::int64_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (std::int64_t& v : signal) {
            const std::int64_t terms[] = {c[0] * v, c[1] * x1, c[2] * x2, c[3] * y1, c[4] * y2};
            std::int64_t acc = 0;
            for (std::int64_t t : terms)
                run.accumulatorOverflow |= __builtin_add_overflow(acc, t, &acc);
            std::int64_t y = acc >> (bits - postShift);
            if (y > most || y < -most - 1) {
                ++run.saturations;
                y = y > most ? most : -most - 1;
            }
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    for (std::int64_t v : signal) run.output.push_back(std::ldexp(static_cast<double>(v), -bits));
    return run;
}

// ---- l1 norms for the bound --------------------------------------------------------------------

std::vector<ExportStage> Slice(const std::vector<ExportStage>& st, std::size_t from,
                               std::size_t to) {
    return std::vector<ExportStage>(st.begin() + static_cast<std::ptrdiff_t>(from),
                                    st.begin() + static_cast<std::ptrdiff_t>(to));
}

ExportStage AllPole(const ExportStage& st) {
    return {1, 0, 0, 1, st.a1, st.a2};
}

double Norm(const std::vector<ExportStage>& chain) {
    const std::vector<double> h = ImpulseResponse(chain, kNormSamples);
    // The sum must have converged: the last 1024 samples add nothing that matters.
    double tail = 0;
    for (std::size_t i = h.size() - 1024; i < h.size(); ++i) tail += std::abs(h[i]);
    const double total = L1(h);
    EXPECT_LE(tail, 1E-9 * total) << "l1 norm not converged";
    return total;
}

struct Precision {
    double coefRelative = 0;  // |dc| <= coefRelative |c| + coefAbsolute
    double coefAbsolute = 0;
    double arithRelative = 0;  // E_k = arithRelative sum|c| max|signal| + arithAbsolute
    double arithAbsolute = 0;
};

double Bound(const std::vector<ExportStage>& design, const std::vector<ExportStage>& rounded,
             const Precision& p) {
    const std::size_t n = design.size();
    const auto coefError = [&](double c) { return p.coefRelative * std::abs(c) + p.coefAbsolute; };
    double coefficients = 0, arithmetic = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const ExportStage& q = rounded[k];
        const ExportStage& d = design[k];
        // The premise of the bound: each read-back coefficient is the design's within the
        // format's precision (a flipped sign or a swapped coefficient fails here).
        const double pairs[][2] = {
            {q.b0, d.b0}, {q.b1, d.b1}, {q.b2, d.b2}, {q.a1, d.a1}, {q.a2, d.a2}};
        for (const auto& [got, want] : pairs) {
            EXPECT_LE(std::abs(got - want), coefError(want) * 1.0000001 + 1E-300)
                << "stage " << k + 1 << ": " << got << " for " << want;
        }
        const double before = Norm(Slice(rounded, 0, k));
        const double through = Norm(Slice(rounded, 0, k + 1));
        const double recursion = Norm({AllPole(q)});
        const double dB = coefError(q.b0) + coefError(q.b1) + coefError(q.b2);
        const double dA = coefError(q.a1) + coefError(q.a2);
        coefficients +=
            before * recursion * (dB + Norm({design[k]}) * dA) * Norm(Slice(design, k + 1, n));
        std::vector<ExportStage> after{AllPole(q)};
        for (std::size_t j = k + 1; j < n; ++j) after.push_back(rounded[j]);
        const double sumC =
            std::abs(q.b0) + std::abs(q.b1) + std::abs(q.b2) + std::abs(q.a1) + std::abs(q.a2);
        const double injected =
            p.arithRelative * sumC * std::max(before, through) + p.arithAbsolute;
        arithmetic += injected * Norm(after);
    }
    return 1.01 * (coefficients + arithmetic);
}

// The read-back rows as stages of the design's convention (feedback subtracted).
std::vector<ExportStage> AsStages(const std::vector<std::vector<double>>& rows, Arithmetic a,
                                  int postShift) {
    std::vector<ExportStage> stages;
    for (auto r : rows) {
        if (a == Arithmetic::Q15) r.erase(r.begin() + 1);
        if (a == Arithmetic::Q31 || a == Arithmetic::Q15) {
            const int bits = a == Arithmetic::Q31 ? 31 : 15;
            for (double& v : r) v = std::ldexp(v, postShift - bits);
        }
        if (a == Arithmetic::CmsisFloat || a == Arithmetic::Q31 || a == Arithmetic::Q15) {
            stages.push_back({r[0], r[1], r[2], 1, -r[3], -r[4]});
        } else {
            stages.push_back({r[0], r[1], r[2], r[3], r[4], r[5]});
        }
    }
    return stages;
}

int PostShiftOf(const std::string& text) {
    const std::string key = "_POST_SHIFT ";
    const std::size_t at = text.find(key, text.find("#define SONTEVA_"));
    return at == std::string::npos ? 0 : std::stoi(text.substr(at + key.size()));
}

class TimeDomainProof : public ::testing::TestWithParam<testing::DesignCase> {};

TEST_P(TimeDomainProof, EveryArrayRunsLikeTheDoubleCascade) {
    const DesignState s = DesignFilter(GetParam().request);
    const DesignMarks marks = testing::MarksFor(GetParam().request);
    const std::vector<ExportStage> stored = testing::StoredStages(s);
    const std::vector<ExportStage> target = TargetStages(s);
    const std::vector<double> reference = ImpulseResponse(stored, kSamples);
    // Dividing out a cancelled pole on the unit circle leaves the double design as it was.
    const std::vector<double> reduced = ImpulseResponse(target, kSamples);
    for (int i = 0; i < kSamples; ++i) ASSERT_NEAR(reduced[i], reference[i], 1E-12) << i;

    for (const Target& t : kTargets) {
        const std::string text = ExportText(t.format, s, marks);
        const std::string name(kExportFormats[static_cast<std::size_t>(t.format)].name);
        SCOPED_TRACE(name);
        const int shift = PostShiftOf(text);
        const auto rows = ArrayRows(text);
        const std::vector<ExportStage> read = AsStages(rows, t.arithmetic, shift);
        ASSERT_EQ(read.size(), stored.size());

        // The double texts hold the stored stages, first-order ones with their cancelled pole
        // on the unit circle: no l1 norm converges there, but the arithmetic is the
        // reference's own, so the output must be the reference to the last bit.
        bool marginal = false;
        for (const ExportStage& st : read) marginal = marginal || !IsStable(st);
        if (t.arithmetic == Arithmetic::Double && marginal) {
            EXPECT_EQ(RunSos(rows), reference);
            std::cout << "  " << GetParam().label << " " << name << ": identical\n";
            continue;
        }
        // A rounded pole on or outside the unit circle: no bound holds, the text must warn.
        bool unstable = false;
        for (std::size_t k = 0; k < read.size(); ++k) {
            if (!IsStable(read[k])) {
                unstable = true;
                EXPECT_NE(text.find("WARNING: stage " + std::to_string(k + 1) + " is unstable"),
                          std::string::npos);
            }
        }
        if (unstable) {
            std::cout << "  " << GetParam().label << " " << name << ": unstable, warned\n";
            continue;
        }

        Precision p;
        std::vector<double> output;
        double amplitude = 1;
        const std::vector<ExportStage>& design =
            t.arithmetic == Arithmetic::Double ? stored : target;
        switch (t.arithmetic) {
            case Arithmetic::Double:
                p.arithRelative = 6 * std::ldexp(1.0, -53);
                output = RunSos(rows);
                break;
            case Arithmetic::Float:
            case Arithmetic::CmsisFloat:
                p.coefRelative = std::ldexp(1.0, -24);
                p.arithRelative = 6 * std::ldexp(1.0, -24);
                output = t.arithmetic == Arithmetic::Float ? RunSos(ArrayRows<float>(text))
                                                           : RunCmsisF32(ArrayRows<float>(text));
                break;
            case Arithmetic::Q31:
            case Arithmetic::Q15: {
                const int bits = t.arithmetic == Arithmetic::Q31 ? 31 : 15;
                // Every stage's output stays below a quarter of full scale (CMSIS asks this of
                // Q1.31 for its single guard bit), so nothing saturates.
                double peak = 0;
                for (std::size_t k = 1; k <= read.size(); ++k)
                    peak = std::max(peak, Norm(Slice(read, 0, k)));
                while (amplitude * peak * 1.01 >= 0.25) amplitude /= 2;
                // One step of the coefficients is 2^(postShift - bits); half a step when rounded,
                // a whole one for a value saturated below +1.
                p.coefAbsolute = std::ldexp(1.0, shift - bits);
                p.arithAbsolute = std::ldexp(1.0, -bits) / amplitude;
                const FixedRun run = RunFixed(rows, bits, shift, amplitude);
                EXPECT_EQ(run.saturations, 0);
                EXPECT_FALSE(run.accumulatorOverflow);
                for (double v : run.output) output.push_back(v / amplitude);
                break;
            }
        }
        const double bound = Bound(design, read, p);
        double worst = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double e = std::abs(output[static_cast<std::size_t>(i)] -
                                      reference[static_cast<std::size_t>(i)]);
            worst = std::max(worst, e);
            ASSERT_LE(e, bound) << "sample " << i;
        }
        std::cout << "  " << GetParam().label << " " << name << ": max error " << worst
                  << ", bound " << bound << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, TimeDomainProof, ::testing::ValuesIn(testing::DesignTable()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace sonteva
