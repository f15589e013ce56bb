#include "companion/pole_zero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/design.h"
#include "tests/companion/companion_test_support.h"

namespace sonteva::companion {
namespace {

// Roots of one kind that no root of the other kind cancels at their place.
int Count(const PoleZeroMap& map, bool poles) {
    int n = 0;
    for (const RootCluster& c : map.allPlaces) n += std::max(0, poles ? c.poles - c.zeros : c.zeros - c.poles);
    return n;
}

// The designs whose roots are known: where the poles lie, how many roots sit at one place.
TEST(PoleZeroMap, KnownDesigns) {
    // A Butterworth low-pass: poles on the circle |s| = 2 pi Fc; in z every zero at -1. An odd
    // order keeps its first-order stage in second-order form, with a pole and a zero at -1
    // that cancel.
    for (int order : {1, 2, 5, 10}) {
        const DesignState s = Design(kPresetButterworth, order, true, 1000);
        const PoleZeroMap sMap = MapRoots(s, Plane::S);
        EXPECT_EQ(Count(sMap, true), order);
        int atInfinity = 0;
        for (const StageMarks& m : sMap.stages) atInfinity += m.zerosAtInfinity;
        EXPECT_EQ(atInfinity, order);
        for (const RootCluster& c : sMap.allPlaces) EXPECT_NEAR(std::abs(c.value), 2 * kPi * 1000, 1e-6);
        EXPECT_TRUE(sMap.notes.empty());

        const PoleZeroMap zMap = MapRoots(s, Plane::Z);
        EXPECT_EQ(Count(zMap, true), order) << order;
        const RootCluster* minusOne = PlaceAt(zMap, {-1, 0});
        ASSERT_NE(minusOne, nullptr) << order;
        EXPECT_EQ(minusOne->zeros - minusOne->poles, order) << order;
        EXPECT_EQ(MultiplicityLabel(*minusOne), order % 2 == 1
                                                    ? "\u00d71 \u25cb" + std::to_string(order + 1)
                                                    : std::to_string(order));
        for (const RootCluster& c : zMap.allPlaces)
            if (c.poles > c.zeros) {
                EXPECT_LT(std::abs(c.value), 1);
            }
    }
    // The None prototype is a pass-through: its stage has a pole and a zero at the same
    // place, a cancelled pair.
    const PoleZeroMap none = MapRoots(Design(kPresetNone, 2, true), Plane::Z);
    ASSERT_EQ(none.allPlaces.size(), 1u);
    EXPECT_TRUE(none.allPlaces[0].Cancels());
    EXPECT_EQ(MultiplicityLabel(none.allPlaces[0]), "\u00d72 \u25cb2");
    EXPECT_NE(RootReadout(none, 1, none.stages[0].places[0]).find("(cancel)"), std::string::npos);
}

// Hand edits the plot must not draw as numbers: a0 = 0 sends a pole to infinity, a table of
// zeros has no roots at all, NaN none either. Each such stage is named once.
TEST(PoleZeroMap, StagesThatCannotBeDrawnAreNamed) {
    DesignState s = Design(kPresetButterworth, 6, true);
    s.a(2, 0) = 0;
    s.b(3, 0) = s.b(3, 1) = s.b(3, 2) = 0;
    const PoleZeroMap map = MapRoots(s, Plane::Z);
    const std::vector<std::string> expected = {"stage 2: roots not finite",
                                               "stage 3: roots not finite"};
    EXPECT_EQ(map.notes, expected);
    EXPECT_TRUE(map.stages[0].drawable);
    s.c(1, 1) = std::nan("");
    EXPECT_EQ(MapRoots(s, Plane::S).notes, std::vector<std::string>{"stage 1: roots not finite"});
    for (const RootCluster& c : map.allPlaces) EXPECT_TRUE(std::isfinite(std::abs(c.value)));

    // Unstable is named too, but not a pole its own zero cancels (the None prototype's
    // pass-through stages have theirs on the unit circle).
    DesignState u = Design(kPresetButterworth, 4, true);
    u.a(2, 2) = 1.5;
    EXPECT_EQ(MapRoots(u, Plane::Z).notes,
              std::vector<std::string>{"stage 2: unstable, a pole at |z| \u2265 1"});
    EXPECT_TRUE(MapRoots(Design(kPresetNone, 4, false), Plane::Z).notes.empty());
    EXPECT_TRUE(MapRoots(Design(kPresetNone, 3, true), Plane::Z).notes.empty());
}

TEST(PoleZeroMap, ReadoutOfAPoleOnTheUnitCircleScale) {
    DesignState s = Design(kPresetButterworth, 2, true);
    // Poles 0.9 e^{+-j pi/4}: frequency Fs/8 = 6000 Hz.
    s.a(1, 0) = 1;
    s.a(1, 1) = -2 * 0.9 * std::cos(kPi / 4);
    s.a(1, 2) = 0.81;
    const PoleZeroMap map = MapRoots(s, Plane::Z);
    const RootCluster* pole = nullptr;
    for (const RootCluster& c : map.stages[0].places)
        if (c.poles == 1 && c.value.imag() > 0) pole = &c;
    ASSERT_NE(pole, nullptr);
    const std::string text = RootReadout(map, 1, *pole);
    EXPECT_NE(text.find("Stage 1: 1 pole"), std::string::npos) << text;
    EXPECT_NE(text.find("z = 0.636396 + j0.636396"), std::string::npos) << text;
    EXPECT_NE(text.find("Radius: 0.9"), std::string::npos) << text;
    EXPECT_NE(text.find("Angle: 45\u00b0"), std::string::npos) << text;
    EXPECT_NE(text.find("Frequency: 6000 Hz"), std::string::npos) << text;
    EXPECT_NE(text.find("Q: 3.76"), std::string::npos) << text;  // sqrt(ln^2 .9 + (pi/4)^2) / (2 |ln .9|)
}

TEST(PoleZeroView, FitAndUnitCircle) {
    const DesignState s = Design(kPresetButterworth, 4, true);
    const PoleZeroMap z = MapRoots(s, Plane::Z);
    const PlaneRect fit = FitView(z, s.Fc);
    // The unit circle is always inside the z fit, and the view is square.
    EXPECT_LE(fit.left, -1);
    EXPECT_GE(fit.right, 1);
    EXPECT_DOUBLE_EQ(fit.Width(), fit.Height());
    EXPECT_EQ(RootsOutside(z, fit), 0);
    EXPECT_EQ(UnitCircleView(), (PlaneRect{-1.25, 1.25, -1.25, 1.25}));

    // A root far out is kept out of the fit; the view counts it.
    DesignState far = s;
    far.b(1, 0) = 1e-12;  // the zeros move to about 1e12
    const PoleZeroMap zf = MapRoots(far, Plane::Z);
    const PlaneRect ff = FitView(zf, far.Fc);
    EXPECT_LE(ff.Width(), 2.5 * kLargestViewHalfWidth);
    EXPECT_GT(RootsOutside(zf, ff), 0);

    const PoleZeroMap sMap = MapRoots(s, Plane::S);
    const PlaneRect sf = FitView(sMap, s.Fc);
    EXPECT_EQ(RootsOutside(sMap, sf), 0);
    EXPECT_GE(sf.right, 0);  // the origin is in the s view

    for (const auto& [span, step] : std::vector<std::pair<double, double>>{
             {2.5, 0.5}, {10, 2}, {1e4, 2000}, {0.03, 0.005}, {0, 1}, {-1, 1}})
        EXPECT_DOUBLE_EQ(GridStep(span), step) << span;
}

}  // namespace
}  // namespace sonteva::companion
