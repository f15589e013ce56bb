/*
 * Checks band-pass, band-stop and notch designs by evaluating the finished digital cascade and by
 * reading the stage coefficients behind it. Small builders make a BandRequest, Designed turns it
 * into a state and measured corners, and Response and Gain evaluate that state at a frequency in
 * Hz. The tests compare these values with a table of reference responses, with closed-form
 * properties of the stages and with the ripple of the prototype. Requests at or past the limits
 * must be refused with a matching field and message, while close neighbours must pass. The last
 * test takes a request through a state and back.
 */
#include "core/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/cascade_eval.h"
#include "core/design.h"
#include "core/prototypes.h"
#include "core/roots.h"

namespace sonteva {
namespace {

using testing::DigitalAt;

// One sample of the complex response: re and im together fix both gain and phase, so a sign or
// delay error shows even where the magnitude agrees.
struct ReferencePoint {
    double f;  // Hz
    double re;
    double im;
};

// One design of scipy's, evaluated by tests/core/scipy_band_reference.py.
struct ReferenceCase {
    BandType type;
    const char* family;
    int order;
    double F1, F2, F0, Q, Fs, ripple;
    std::vector<ReferencePoint> points;
};

// The included rows are the initialiser of the vector, so their values must follow the member
// order of ReferenceCase. The static is built on the first call and shared by later ones.
const std::vector<ReferenceCase>& ScipyCases() {
    static const std::vector<ReferenceCase> cases = {
#include "core/scipy_band_reference.inc"
    };
    return cases;
}

BandRequest RequestOf(const ReferenceCase& c) {
    BandRequest r;
    r.type = c.type;
    r.family = c.family;
    r.order = c.order;
    r.F1 = c.F1;
    r.F2 = c.F2;
    r.F0 = c.F0;
    r.Q = c.Q;
    r.Fs = c.Fs;
    // A ripple that is not positive is replaced by 1 dB, so the request carries a usable value
    // even for rows that give none.
    r.ChebydB = c.ripple > 0 ? c.ripple : 1;
    return r;
}

std::string Label(const BandRequest& r) {
    const char* kinds[] = {"band-pass", "band-stop", "notch"};
    // The enum value is the index here, so the names must stay in the order of BandType; a new
    // type needs its own entry or the read runs past the array.
    std::string text = kinds[static_cast<int>(r.type)];
    if (r.type == BandType::Notch)
        return text + " F0 " + std::to_string(r.F0) + " Q " + std::to_string(r.Q) + " Fs " +
               std::to_string(r.Fs);
    return text + " " + r.family + " " + std::to_string(r.ChebydB) + " dB order " +
           std::to_string(r.order) + " " + std::to_string(r.F1) + ".." + std::to_string(r.F2) +
           " Fs " + std::to_string(r.Fs);
}

// A function that returns a value cannot use ASSERT, so a refused design is recorded with its
// label and a default BandDesign goes back. The caller then carries on, and its later failures may
// only follow from this one.
BandDesign Designed(const BandRequest& r) {
    const std::optional<BandDesign> d = DesignBand(r);
    EXPECT_TRUE(d.has_value()) << Label(r);
    return d.value_or(BandDesign{});
}

// Hz become radians per sample, 2 pi f / Fs: a frequency of Fs/4 is evaluated at pi/2. Only the
// stages that the order uses enter the product.
std::complex<double> Response(const DesignState& s, double f) {
    return DigitalAt(s, StagesInUse(s.Order), 2 * kPi * f / s.Fs);
}

// Linear magnitude, not decibels: 1 stands for 0 dB.
double Gain(const DesignState& s, double f) { return std::abs(Response(s, f)); }

// The response of every design of the table equals scipy's (with its edges placed on our
// -3 dB corners and its gain put at 0 dB at the prototype's DC point) within 1e-9 relative;
// the -3 dB points measured on the digital cascade are the corners; every stage is stable.
TEST(BandDesign, EqualsScipysDesignOfTheSameFamilyAndOrder) {
    // Without a floor on the table size, an empty or cut-short include would let the loop below
    // pass without checking anything.
    ASSERT_GT(ScipyCases().size(), 200u);
    for (const ReferenceCase& c : ScipyCases()) {
        const BandRequest r = RequestOf(c);
        SCOPED_TRACE(Label(r));
        const BandDesign d = Designed(r);
        for (const ReferencePoint& p : c.points) {
            const std::complex<double> reference(p.re, p.im);
            const std::complex<double> ours = Response(d.state, p.f);
            // The bound scales with the reference, so deep stopband points are held as tightly as
            // the passband. Where the reference is exactly zero the bound is zero too, and the
            // response must then be exactly zero.
            EXPECT_LE(std::abs(ours - reference), 1e-9 * std::abs(reference))
                << "f " << p.f << " ours " << ours << " scipy " << reference;
        }
        for (int i = 1; i <= StagesInUse(d.state.Order); ++i)
            for (const StageRoot& root : DigitalStageRoots(d.state, i))
                if (root.kind == RootKind::Pole) {
                    // The value is read only once the root is known to be finite; a pole at
                    // another place ends the whole test here.
                    ASSERT_EQ(root.root.place, RootPlace::Finite);
                    EXPECT_LT(std::abs(root.root.value), 1) << "stage " << i;
                }
        if (r.type == BandType::Notch) {
            // The two -3 dB points lie F0/Q apart.
            EXPECT_NEAR(d.measured.F2 - d.measured.F1, r.F0 / r.Q, 1e-9 * r.F0 / r.Q);
            // The width alone would also fit a band lying beside the notch, so the corners must
            // enclose F0 as well.
            EXPECT_LT(d.measured.F1, r.F0);
            EXPECT_GT(d.measured.F2, r.F0);
        } else {
            EXPECT_NEAR(d.measured.F1, r.F1, 1e-9 * r.F1);
            EXPECT_NEAR(d.measured.F2, r.F2, 1e-9 * r.F2);
        }
    }
}

// What the rest of the program reads from a band state: the order, stages, centre, family and
// the band itself; the zeros each stage holds and the order of the stages by Q.
TEST(BandDesign, StagesHoldOnePolePairWithItsZerosLowQFirst) {
    for (BandType type : {BandType::BandPass, BandType::BandStop}) {
        for (int order = 1; order <= kMaxBandOrder; ++order) {
            BandRequest r;
            r.type = type;
            r.family = kPresetChebyshev;
            r.ChebydB = 0.5;
            r.order = order;
            r.F1 = 300;
            r.F2 = 3400;
            r.Fs = 16000;
            SCOPED_TRACE(Label(r));
            const DesignState s = Designed(r).state;
            // The band transformation doubles the prototype's order: order 5 gives Order 10, held
            // in five second-order stages.
            EXPECT_EQ(s.Order, 2 * order);
            EXPECT_EQ(s.Filter, kPresetChebyshev);
            EXPECT_EQ(s.ChebydB, 0.5);
            ASSERT_TRUE(s.band.has_value());
            EXPECT_EQ(*s.band, (BandShape{type, 300, 3400, 0, 0}));
            // The centre is the geometric mean of the corners after prewarping, mapped back to Hz.
            // For 300 and 3400 Hz at 16000 Hz the tangents are about 0.0590 and 0.788, t0 is about
            // 0.2156 and Fc about 1082 Hz, whereas the plain geometric mean would be about 1010
            // Hz.
            const double t0 = std::sqrt(std::tan(kPi * 300 / 16000) * std::tan(kPi * 3400 / 16000));
            EXPECT_NEAR(s.Fc, 16000 * std::atan(t0) / kPi, 1e-12 * s.Fc);
            EXPECT_EQ(s.g, PrewarpFactor(s.Fc, s.Fs));
            // Starting from zero lets the first stage pass with any non-negative Q; each later
            // stage is compared with the one before it.
            double lastQ = 0;
            for (int i = 1; i <= order; ++i) {
                SCOPED_TRACE("stage " + std::to_string(i));
                // The two stages of one prototype pair share their Q up to rounding.
                const double q = std::sqrt(s.c(i, 2)) / s.c(i, 1);
                EXPECT_GE(q, lastQ * (1 - 1e-12));
                lastQ = q;
                const double b0 = s.b(i, 0), b1 = s.b(i, 1), b2 = s.b(i, 2);
                if (type == BandType::BandPass) {
                    // Zeros at z = +1 and z = -1: b0 (1 - z^-2); each stage 0 dB at the centre.
                    EXPECT_EQ(b1, 0);
                    EXPECT_EQ(b2, -b0);
                    // With the constant and squared terms gone, only the s term of the analog
                    // numerator is left. Its zeros at s = 0 and at infinity map to z = +1 and z =
                    // -1 under the bilinear transform, matching b1 and b2 above.
                    EXPECT_EQ(s.d(i, 0), 0);
                    EXPECT_EQ(s.d(i, 2), 0);
                } else {
                    // The zero pair on the unit circle at the centre.
                    EXPECT_EQ(b2, b0);
                    // Equal outer coefficients make the numerator b0 (1 - 2 cos(w) z^-1 + z^-2),
                    // so -b1 / (2 b0) is cos(w) and its arc cosine is the angle of the zeros.
                    EXPECT_NEAR(std::acos(-b1 / (2 * b0)), 2 * kPi * s.Fc / s.Fs, 1e-12);
                }
            }
            // Stages past the design's own must hold fixed values, so nothing computed for another
            // order may remain in them.
            for (int i = order + 1; i <= kStageCount; ++i) {
                EXPECT_EQ(s.b(i, 0), 1);
                EXPECT_EQ(s.a(i, 1), 2);
            }
        }
    }
}

// The prototype's DC point is at 0 dB: the centre of a band-pass, DC and Fs/2 of a band-stop;
// an even-order Chebyshev peaks at +ripple, an odd one dips to -ripple.
TEST(BandDesign, PrototypesDcPointIsAtZeroDecibels) {
    // The spelling must equal kPresetChebyshev: the comparison further down selects the ripple
    // check by it, and a mismatch would skip that check without a failure.
    for (const char* family : {"Bessel", "Butterworth", "Chebycheff"}) {
        for (int order = 1; order <= kMaxBandOrder; ++order) {
            for (BandType type : {BandType::BandPass, BandType::BandStop}) {
                BandRequest r;
                r.type = type;
                r.family = family;
                r.order = order;
                r.ChebydB = 2;
                r.F1 = 1000;
                r.F2 = 4000;
                r.Fs = 20000;
                SCOPED_TRACE(Label(r));
                const DesignState s = Designed(r).state;
                if (type == BandType::BandPass) {
                    EXPECT_NEAR(Gain(s, s.Fc), 1, 1e-12);
                } else {
                    EXPECT_NEAR(Gain(s, 0), 1, 1e-12);
                    EXPECT_NEAR(Gain(s, s.Fs / 2), 1, 1e-12);
                }
                // The scan runs from F1 to F2, which is the passband only for a band-pass. Order 1
                // has no ripple minimum to look for.
                if (r.family != std::string(kPresetChebyshev) || type != BandType::BandPass ||
                    order == 1)
                    continue;
                // Inside the passband the ripple's turning points: maxima at +ripple for an even
                // order, minima at -ripple for an odd one (0 dB at the centre).
                const double rippleGain = std::pow(10, r.ChebydB / 20);
                // For 2 dB the ripple gain is about 1.259, so even orders must peak there and odd
                // orders must dip to its inverse, about 0.794.
                const double extreme = order % 2 == 0 ? rippleGain : 1 / rippleGain;
                int turns = 0;
                // A window of three gains 1 Hz apart slides over the band. At each step here
                // belongs to f - 1, which is why the failure message prints that frequency.
                double before = Gain(s, r.F1), here = Gain(s, r.F1 + 1);
                for (double f = r.F1 + 2; f < r.F2; f += 1) {
                    const double after = Gain(s, f);
                    const bool turn = order % 2 == 0 ? here > before && here > after
                                                     : here < before && here < after;
                    if (turn) {
                        // The 1 Hz grid need not land on the extreme itself, so this tolerance is
                        // far wider than the others.
                        EXPECT_NEAR(here, extreme, 1e-4) << "f " << f - 1;
                        ++turns;
                    }
                    before = here;
                    here = after;
                }
                // Both halves of the prototype's axis, negative and positive, fall inside the
                // band. Order 4 therefore shows four maxima, and order 3 two minima, one on each
                // side of the centre.
                EXPECT_EQ(turns, order % 2 == 0 ? order : order - 1);
            }
        }
    }
}

struct RefusedCase {
    const char* label;
    BandRequest request;
    BandField field;
    std::string message;  // part of it
};

BandRequest Band(BandType type, const char* family, int order, double F1, double F2, double Fs,
                 double ripple = 1) {
    BandRequest r;
    r.type = type;
    r.family = family;
    r.order = order;
    r.F1 = F1;
    r.F2 = F2;
    r.Fs = Fs;
    r.ChebydB = ripple;
    return r;
}

// Family, order and corners keep their defaults, since a notch is given by F0 and Q alone.
BandRequest Notch(double F0, double Q, double Fs) {
    BandRequest r;
    r.type = BandType::Notch;
    r.F0 = F0;
    r.Q = Q;
    r.Fs = Fs;
    return r;
}

TEST(BandDesign, RefusesWhatItCannotDesignWithOneReason) {
    constexpr BandType kPass = BandType::BandPass;
    constexpr BandType kStop = BandType::BandStop;
    const double nan = std::nan("");
    // Limits themselves are refused: F2 = 4000 Hz at Fs = 8000 Hz, or a notch with F0/Q = 50/0.1 =
    // 500 Hz at Fs = 1000 Hz. With Fs = 0 the corners are out of range too, yet the expected field
    // is Fs, so the order in which problems are reported matters.
    const std::vector<RefusedCase> cases = {
        {"FsZero", Band(kPass, "Butterworth", 2, 300, 3400, 0), BandField::Fs, "not above 0 Hz"},
        {"FsNaN", Band(kPass, "Butterworth", 2, 300, 3400, nan), BandField::Fs, "not above 0 Hz"},
        {"None", Band(kPass, "None", 2, 300, 3400, 8000), BandField::Family, "not \"None\""},
        {"HandEdited", Band(kStop, "", 2, 300, 3400, 8000), BandField::Family, "not \"\""},
        {"OrderZero", Band(kPass, "Bessel", 0, 300, 3400, 8000), BandField::Order, "not 0"},
        {"OrderSix", Band(kStop, "Bessel", 6, 300, 3400, 8000), BandField::Order, "1 to 5"},
        {"RippleThree", Band(kPass, "Chebycheff", 2, 300, 3400, 8000, 3), BandField::Ripple,
         "below 3 dB"},
        {"RippleZero", Band(kPass, "Chebycheff", 2, 300, 3400, 8000, 0), BandField::Ripple,
         "not above 0 dB"},
        {"F1Zero", Band(kPass, "Butterworth", 2, 0, 3400, 8000), BandField::Corners,
         "F1 = 0 Hz is not above 0 Hz"},
        {"CornersSwapped", Band(kStop, "Butterworth", 2, 3400, 300, 8000), BandField::Corners,
         "F1 = 3400 Hz is not below the upper corner F2 = 300 Hz"},
        {"CornersEqual", Band(kPass, "Butterworth", 2, 300, 300, 8000), BandField::Corners,
         "not below"},
        {"F2AtHalfFs", Band(kPass, "Butterworth", 2, 300, 4000, 8000), BandField::Corners,
         "F2 = 4000 Hz is not below Fs/2 = 4000 Hz"},
        {"F2Infinite", Band(kPass, "Butterworth", 2, 300, INFINITY, 8000), BandField::Corners,
         "not below Fs/2"},
        // Poles that close to z = 1 round onto the unit circle.
        {"CornersAtDC", Band(kPass, "Butterworth", 5, 1e-12, 2e-12, 48000), BandField::Design,
         "not finite and stable"},
        {"CornersAtHalfFs", Band(kStop, "Chebycheff", 5, 24000 - 2e-9, 24000 - 1e-9, 48000, 0.1),
         BandField::Design, "not finite and stable"},
        {"NotchAtZero", Notch(0, 30, 1000), BandField::F0, "not above 0 Hz"},
        {"NotchAtHalfFs", Notch(500, 30, 1000), BandField::F0, "F0 = 500 Hz is not below Fs/2"},
        {"NotchQZero", Notch(50, 0, 1000), BandField::Q, "Q 0 is not above 0"},
        {"NotchTooWide", Notch(50, 0.1, 1000), BandField::Q, "F0/Q = 500 Hz is not below Fs/2"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<BandProblem> problem = BandRequestProblem(c.request);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_NE(problem->message.find(c.message), std::string::npos) << problem->message;
        EXPECT_EQ(problem->message.find('\n'), std::string::npos);
        // The design function must agree with the check: a request that has a problem yields no
        // design.
        EXPECT_FALSE(DesignBand(c.request).has_value());
    }
    // Their neighbours are designed.
    for (const BandRequest& r : {Band(kPass, "Butterworth", 5, 1e-2, 2e-2, 48000),
                                 Band(kStop, "Chebycheff", 5, 23990, 23999, 48000, 2.99),
                                 Notch(499.9, 30, 1000), Notch(50, 0.11, 1000)}) {
        // These sit just inside the limits above: Q 0.11 gives a width of about 454.5 Hz, below
        // the 500 Hz that Q 0.1 reaches.
        EXPECT_EQ(BandRequestProblem(r), std::nullopt) << Label(r);
        EXPECT_TRUE(DesignBand(r).has_value()) << Label(r);
    }
}

// The state keeps what it was designed from: the request comes back from it and designs the
// same state; a preset design in its place clears the band.
TEST(BandDesign, StateRecallsItsRequestAndAPresetClearsIt) {
    for (const BandRequest& r : {Band(BandType::BandPass, "Bessel", 3, 45, 55, 1000),
                                 Band(BandType::BandStop, "Chebycheff", 4, 100, 900, 8000, 0.25),
                                 Notch(60, 35, 48000)}) {
        SCOPED_TRACE(Label(r));
        const DesignState s = Designed(r).state;
        const std::optional<BandRequest> recalled = BandRequestOf(s);
        ASSERT_TRUE(recalled.has_value());
        // The comparison is exact, so the recalled request must carry the numbers unrounded.
        EXPECT_EQ(Designed(*recalled).state, s);
        if (r.type == BandType::Notch) {
            EXPECT_EQ(s.Filter, "");
            EXPECT_EQ(s.Order, 2);
            EXPECT_EQ(s.Fc, r.F0);
        }
        // The copy still holds the band when the preset is designed over it, so an empty band
        // afterwards proves that it was cleared.
        DesignState preset = s;
        preset.Filter = kPresetButterworth;
        DesignPrototype(preset, true);
        EXPECT_FALSE(preset.band.has_value());
        EXPECT_EQ(BandRequestOf(preset), std::nullopt);
        EXPECT_EQ(MeasuredCorners(preset), std::nullopt);
    }
    // A state that comes from an ordinary filter request must report no corners either.
    EXPECT_EQ(MeasuredCorners(DesignFilter(DesignRequest{})), std::nullopt);
}

}  // namespace
}  // namespace sonteva
