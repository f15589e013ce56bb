// Tolerance schemes: the orders against scipy's estimates, every design meeting its scheme on a
// dense grid with the margins it reports, and the refusals.
#include "core/tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/presets.h"

namespace sonteva {
namespace {

// Checks the design of filters from tolerance schemes by running many schemes through order
// estimation, problem reporting, design and margin measurement, then comparing the results with
// independent figures. The reference rows become schemes through SchemeOf, and each scheme is
// tried with the four families whose minimum order scipy can estimate. An accepted design is
// sampled again by DenseGridLosses, which reads only the digital coefficients and so shares no
// code with MeasureMargins. Bessel has no scipy column and is tested by tightening a scheme. A
// last table holds refusals, each with the field blamed and its exact message.
struct OrderCase {
    SchemeType type;
    std::array<double, 2> pass, stop;
    double RP, AS, Fs;
    std::array<int, 4> orders;  // buttord, cheb1ord, cheb2ord, ellipord
};

// The included file supplies the initializer rows, so their columns must follow the field order of
// OrderCase. The table is built on the first call and shared by reference afterwards.
const std::vector<OrderCase>& ScipyOrders() {
    static const std::vector<OrderCase> cases = {
#include "core/scipy_order_reference.inc"
    };
    return cases;
}

ToleranceScheme SchemeOf(const OrderCase& c) {
    ToleranceScheme t;
    t.type = c.type;
    t.pass = c.pass;
    t.stop = c.stop;
    t.RP = c.RP;
    t.AS = c.AS;
    t.Fs = c.Fs;
    return t;
}

// Text for SCOPED_TRACE: without it a failure inside the nested loops would not tell which scheme
// it belongs to.
std::string Label(const ToleranceScheme& t) {
    return std::string(SchemeTypeName(t.type)) + " pass " + std::to_string(t.pass[0]) + "," +
           std::to_string(t.pass[1]) + " stop " + std::to_string(t.stop[0]) + "," +
           std::to_string(t.stop[1]) + " RP " + std::to_string(t.RP) + " AS " +
           std::to_string(t.AS) + " Fs " + std::to_string(t.Fs);
}

// The losses on a plain dense grid of every band (20000 steps each), evaluated stage by stage
// in complex arithmetic: what MeasureMargins must find, to the grid's resolution.
struct DenseLosses {
    double pass = 0;  // the largest passband loss, dB
    double stop = 0;  // the smallest stopband loss, dB
};

// Both losses are measured from the highest passband gain and not from 0 dB, so a constant gain
// factor in the cascade cancels out.
DenseLosses DenseGridLosses(const DesignState& s, const ToleranceScheme& t) {
    using Band = std::array<double, 2>;
    const double half = t.Fs / 2;
    std::vector<Band> pass, stop;
    // The transition bands between pass and stop edges are left out, since a scheme demands
    // nothing there. Low-pass and high-pass use only element 0 of each edge pair; the outer bands
    // run to 0 Hz or to Fs/2.
    switch (t.type) {
        case SchemeType::LowPass: pass = {{0, t.pass[0]}}; stop = {{t.stop[0], half}}; break;
        case SchemeType::HighPass: pass = {{t.pass[0], half}}; stop = {{0, t.stop[0]}}; break;
        case SchemeType::BandPass:
            pass = {{t.pass[0], t.pass[1]}};
            stop = {{0, t.stop[0]}, {t.stop[1], half}};
            break;
        case SchemeType::BandStop:
            pass = {{0, t.pass[0]}, {t.pass[1], half}};
            stop = {{t.stop[0], t.stop[1]}};
            break;
    }
    const auto gainDb = [&](double f) {
        // The point on the unit circle for f: 0 Hz gives z = 1 and Fs/2 gives z = -1. acos(-1) is
        // pi.
        const std::complex<double> z = std::polar(1.0, 2 * std::acos(-1.0) * f / t.Fs);
        std::complex<double> h = 1;
        // Stages count from 1 and coefficients from 0. Rounding up includes the first-order stage
        // of an odd order: order 5 takes (5 + 1) / 2 = 3 stages.
        for (int i = 1; i <= (s.Order + 1) / 2; ++i)
            h *= (s.b(i, 0) * z * z + s.b(i, 1) * z + s.b(i, 2)) /
                 (s.a(i, 0) * z * z + s.a(i, 1) * z + s.a(i, 2));
        // On an exact transmission zero this is minus infinity, which the maximum taken over the
        // stopband ignores.
        return 20 * std::log10(std::abs(h));
    };
    // These start values lie beyond any real gain, so the first finite sample replaces them. One
    // peak serves both passbands of a band-stop.
    double peak = -1e300, least = 1e300, leak = -1e300;
    for (const Band& b : pass)
        for (int k = 0; k <= 20000; ++k) {
            // k runs to 20000 inclusive, so both band edges are sampled, where a monotonic
            // response has its extremes. A passband of 300 to 3400 Hz is stepped by 3100 / 20000 =
            // 0.155 Hz.
            const double g = gainDb(b[0] + (b[1] - b[0]) * k / 20000);
            peak = std::max(peak, g);
            least = std::min(least, g);
        }
    for (const Band& b : stop)
        for (int k = 0; k <= 20000; ++k) leak = std::max(leak, gainDb(b[0] + (b[1] - b[0]) * k / 20000));
    // With peak 0.5, least -0.5 and leak -60 dB the losses are 1 dB and 60.5 dB.
    return {peak - least, peak - leak};
}

// The position here is the index into OrderCase::orders, so this list and the columns of the
// reference rows must keep the same sequence.
constexpr std::array<std::string_view, 4> kEstimated = {kPresetButterworth, kPresetChebyshev,
                                                        kFamilyChebyshevII, kFamilyElliptic};

// The orders equal scipy's buttord, cheb1ord, cheb2ord and ellipord; a scheme above the limit is
// refused naming that order, one within it is designed at it, meeting the scheme on the dense
// grid: the passband edge exactly (loss RP), the stopband with the margin reported.
TEST(ToleranceScheme, OrdersEqualScipysAndDesignsMeetTheScheme) {
    // Guards against a reference file that is empty or cut short, with which the loop below would
    // pass without testing much.
    ASSERT_GT(ScipyOrders().size(), 20u);
    for (const OrderCase& c : ScipyOrders()) {
        const ToleranceScheme t = SchemeOf(c);
        const bool band = t.type == SchemeType::BandPass || t.type == SchemeType::BandStop;
        for (std::size_t f = 0; f < kEstimated.size(); ++f) {
            const std::string_view family = kEstimated[f];
            // These two families are refused from a passband loss of 3 dB upwards, because their
            // corners are the -3 dB points. Butterworth and Chebycheff II still run on such rows.
            if (t.RP >= 3 && (family == kPresetChebyshev || family == kFamilyElliptic)) continue;
            SCOPED_TRACE(Label(t) + " " + std::string(family));
            EXPECT_EQ(MinimumOrder(t, family), c.orders[f]);
            const std::optional<SchemeProblem> problem = SchemeProblemOf(t, family);
            const std::optional<SchemeDesign> d = DesignFromScheme(t, family);
            // A band design doubles its prototype order, so prototype order 5 already fills the
            // order 10 that five stages hold.
            if (c.orders[f] > (band ? 5 : 10)) {
                ASSERT_TRUE(problem.has_value());
                EXPECT_EQ(problem->field, SchemeField::Order);
                // The semicolon ends the number, so order 11 is not found inside order 110, and
                // the limit quoted later in the message, "order 10 at most", cannot match either.
                EXPECT_NE(problem->message.find("order " + std::to_string(c.orders[f]) + ";"),
                          std::string::npos)
                    << problem->message;
                EXPECT_FALSE(d.has_value());
                continue;
            }
            ASSERT_FALSE(problem.has_value()) << problem->message;
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->order, c.orders[f]);
            // d->order is the prototype order, while state.Order counts the poles of the digital
            // cascade: a band of prototype order 3 gives 6.
            EXPECT_EQ(d->state.Order, band ? 2 * d->order : d->order);
            EXPECT_EQ(d->state.scheme, t);
            EXPECT_NEAR(d->margins.passLossDb, t.RP, 1e-6);
            EXPECT_GE(d->margins.stopMarginDb, -1e-6);
            const SchemeMargins again = MeasureMargins(d->state, t);
            // Exact equality is intended: measuring the same state against the same scheme again
            // must repeat the result bit for bit.
            EXPECT_EQ(again.stopLossDb, d->margins.stopLossDb);
            EXPECT_NEAR(SchemeReferenceDb(d->state), d->margins.peakDb, 1e-6);
            // The printed losses are the true extremes: the dense grid finds none beyond them
            // and comes within its resolution of them.
            const DenseLosses dense = DenseGridLosses(d->state, t);
            EXPECT_GE(d->margins.passLossDb, dense.pass - 1e-7);
            EXPECT_NEAR(d->margins.passLossDb, dense.pass, 1e-3);
            EXPECT_LE(d->margins.stopLossDb, dense.stop + 1e-7);
            EXPECT_NEAR(d->margins.stopLossDb, dense.stop, 1e-3);
            // The -3 dB points lie between the passband and stopband edges.
            if (t.type == SchemeType::LowPass) {
                // The passband edge loses RP, so with RP below about 3.01 dB the half-power point
                // falls beyond it, in the transition band. For the two band types only the
                // passband side is compared, with element 0 as the lower point and element 1 as
                // the upper.
                EXPECT_GT(d->minus3dB[0], t.pass[0]);
                EXPECT_LT(d->minus3dB[0], t.stop[0]);
            } else if (t.type == SchemeType::HighPass) {
                EXPECT_LT(d->minus3dB[0], t.pass[0]);
                EXPECT_GT(d->minus3dB[0], t.stop[0]);
            } else if (t.type == SchemeType::BandPass) {
                EXPECT_LT(d->minus3dB[0], t.pass[0]);
                EXPECT_GT(d->minus3dB[1], t.pass[1]);
            } else {
                EXPECT_GT(d->minus3dB[0], t.pass[0]);
                EXPECT_LT(d->minus3dB[1], t.pass[1]);
            }
        }
    }
}

// Bessel, our own rule: the least order whose design meets the scheme; one order less does not.
TEST(ToleranceScheme, BesselTakesTheLeastOrderThatMeetsTheScheme) {
    ToleranceScheme t;
    t.type = SchemeType::LowPass;
    t.pass = {1000, 0};
    t.stop = {8000, 0};
    t.RP = 1;
    t.AS = 30;
    t.Fs = 48000;
    const std::optional<SchemeDesign> d = DesignFromScheme(t, kPresetBessel);
    ASSERT_TRUE(d.has_value());
    EXPECT_GE(d->margins.stopMarginDb, -1e-6);
    EXPECT_NEAR(d->margins.passLossDb, 1, 1e-6);
    ToleranceScheme tighter = t;
    // Only the stopband edge moves, from 8000 to 6000 Hz. The same 30 dB must then be reached in a
    // narrower transition, which takes a higher order.
    tighter.stop[0] = 6000;
    const std::optional<SchemeDesign> tight = DesignFromScheme(tighter, kPresetBessel);
    ASSERT_TRUE(tight.has_value());
    EXPECT_GT(tight->order, d->order);
    EXPECT_GE(tight->margins.stopMarginDb, -1e-6);
    // The looser scheme's order misses the tighter stopband.
    DesignState looser = d->state;
    // Passband edge and RP are the same in both schemes, so the negative margin comes from the
    // stopband alone and shows that the lower order does not suffice.
    EXPECT_LT(MeasureMargins(looser, tighter).stopMarginDb, 0);
    ToleranceScheme impossible = t;
    // An edge at 1.1 times the passband edge is too close for Bessel's gentle roll-off up to order
    // 10. The expected message says "above 10" and gives no exact order, unlike the estimated
    // families.
    impossible.stop[0] = 1100;
    ASSERT_TRUE(SchemeProblemOf(impossible, kPresetBessel).has_value());
    EXPECT_EQ(SchemeProblemOf(impossible, kPresetBessel)->message,
              "the tolerance scheme needs a Bessel order above 10; five stages hold order 10 at most");
}

TEST(ToleranceScheme, ContradictorySchemesAreRefusedWithTheField) {
    struct Case {
        SchemeType type;
        std::array<double, 2> pass, stop;
        double RP, AS;
        std::string_view family;
        SchemeField field;
        const char* message;
    };
    // Several rows sit right on a limit: RP at 0 and at 3 dB, and AS equal to RP, are refused, so
    // these bounds are strict. The elliptic row with AS 3 and RP 1 satisfies AS > RP but not the
    // family's own rule, which asks for more than 1 + 3.01 = 4.01 dB. The last two rows have
    // consistent edges and losses and fail only on the order, 11 against 10 and 6 against 5.
    const Case cases[] = {
        {SchemeType::LowPass, {4000, 0}, {3400, 0}, 0.5, 60, kFamilyElliptic, SchemeField::StopEdges,
         "a low-pass needs its passband edge 4000 Hz below its stopband edge 3400 Hz"},
        {SchemeType::HighPass, {3400, 0}, {4000, 0}, 0.5, 60, kFamilyElliptic, SchemeField::StopEdges,
         "a high-pass needs its stopband edge 4000 Hz below its passband edge 3400 Hz"},
        {SchemeType::BandPass, {300, 3400}, {400, 3600}, 1, 40, kPresetButterworth, SchemeField::StopEdges,
         "a band-pass needs stop1 < pass1 < pass2 < stop2, not 400, 300, 3400, 3600 Hz"},
        {SchemeType::BandStop, {40, 60}, {52, 48}, 1, 40, kPresetButterworth, SchemeField::StopEdges,
         "a band-stop needs pass1 < stop1 < stop2 < pass2, not 40, 52, 48, 60 Hz"},
        {SchemeType::LowPass, {3400, 0}, {25000, 0}, 0.5, 60, kFamilyElliptic, SchemeField::StopEdges,
         "the stopband edge 25000 Hz is not below Fs/2 = 24000 Hz"},
        {SchemeType::LowPass, {0, 0}, {4000, 0}, 0.5, 60, kFamilyElliptic, SchemeField::PassEdges,
         "the passband edge 0 Hz is not above 0 Hz"},
        {SchemeType::LowPass, {3400, 0}, {4000, 0}, 0, 60, kFamilyElliptic, SchemeField::RP,
         "the passband loss RP 0 dB is not above 0 dB"},
        {SchemeType::LowPass, {3400, 0}, {4000, 0}, 3, 60, kPresetChebyshev, SchemeField::RP,
         "the passband loss RP 3 dB is not below 3 dB (the corners are the -3 dB points)"},
        {SchemeType::LowPass, {3400, 0}, {4000, 0}, 1, 1, kPresetButterworth, SchemeField::AS,
         "the stopband loss AS 1 dB is not above the passband loss RP 1 dB"},
        {SchemeType::LowPass, {3400, 0}, {4000, 0}, 1, 3, kFamilyElliptic, SchemeField::AS,
         "an elliptic design needs an attenuation more than 3.01 dB (10 log10(2)) above its ripple, "
         "not 3 dB with a ripple of 1 dB"},
        {SchemeType::LowPass, {3400, 0}, {4000, 0}, 1, 40, kPresetNone, SchemeField::Family,
         "a tolerance scheme takes the Bessel, Butterworth, Chebycheff, Chebycheff II or Elliptic "
         "prototype, not \"None\""},
        {SchemeType::LowPass, {3400, 0}, {3500, 0}, 0.5, 60, kFamilyElliptic, SchemeField::Order,
         "the tolerance scheme needs order 11; five stages hold order 10 at most"},
        {SchemeType::BandPass, {990, 1010}, {985, 1015}, 0.5, 60, kFamilyElliptic, SchemeField::Order,
         "the tolerance scheme needs prototype order 6; five stages hold a band's prototype order 5 at most"},
    };
    for (const Case& c : cases) {
        ToleranceScheme t;
        t.type = c.type;
        t.pass = c.pass;
        t.stop = c.stop;
        t.RP = c.RP;
        t.AS = c.AS;
        // The row with the 25000 Hz edge depends on this rate, as its message quotes Fs/2 = 24000
        // Hz.
        t.Fs = 48000;
        SCOPED_TRACE(c.message);
        const std::optional<SchemeProblem> problem = SchemeProblemOf(t, c.family);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, c.message);
        // The design call must refuse whatever SchemeProblemOf reports, so that a caller who skips
        // the check gets no design.
        EXPECT_FALSE(DesignFromScheme(t, c.family).has_value());
    }
}

}  // namespace
}  // namespace sonteva
