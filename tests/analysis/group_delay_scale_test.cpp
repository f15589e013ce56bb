/*
 * Checks how the group delay plot gets its vertical scale: which rung of a 1-2-5 ladder is the
 * full scale, whether the axis shows positive delays, negative ones or both, and which labels and
 * lines follow. Tests change the DesignState by hand, by a step or by a fit request, then redraw.
 * Guess and fit requests are flags in that state, which the redraw carries out and clears, so a
 * request takes effect only at the next redraw.
 */
#include "analysis/group_delay_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/recording_surface.h"

namespace sonteva {
namespace {

using testing::RecordingSurface;

constexpr double kLeft = 2;
constexpr double kRight = 5;

class GroupDelayScaleTest : public ::testing::Test {
protected:
    GroupDelayScaleTest() { FormLoadDefaults(s); }

    // The fresh surface drops the lines of an earlier redraw, so line counts belong to this one
    // alone; s is kept, and with it the index, the layout and a pending request.
    GroupDelayLabels Scale() {
        grpDelay = RecordingSurface{};
        return ScaleGroupDelayPlot(s, grpDelay, kLeft, kRight);
    }

    // Labels lblGD10 down to lblGD0, the ones that exist.
    static std::vector<std::string> FromTop(const GroupDelayLabels& l) {
        // 10, 5 and 0 are the top, middle and bottom of the axis; 9 and 1 lie a tenth of the range
        // inside the ends, 6 and 4 a tenth either side of the middle.
        return {l.gd[10], l.gd[9], l.gd[6], l.gd[5], l.gd[4], l.gd[1], l.gd[0]};
    }

    DesignState s;
    RecordingSurface grpDelay;
};

TEST(GDFullScale, LadderValues) {
    // Three indexes make a decade, so index -9 is the 2 of index 0 divided by 1000.
    EXPECT_EQ(GDFullScale(0), 2);
    EXPECT_EQ(GDFullScale(1), 5);
    EXPECT_EQ(GDFullScale(2), 10);
    EXPECT_EQ(GDFullScale(3), 20);
    EXPECT_DOUBLE_EQ(GDFullScale(-9), 2E-3);
    EXPECT_DOUBLE_EQ(GDFullScale(-10), 1E-3);
    EXPECT_DOUBLE_EQ(GDFullScale(-11), 5E-4);
    EXPECT_DOUBLE_EQ(GDFullScale(-13), 1E-4);
}

TEST_F(GroupDelayScaleTest, StartGuessFromTheCorner) {
    const GroupDelayLabels labels = Scale();
    EXPECT_EQ(s.GDScaleIdx, -11);
    EXPECT_TRUE(s.GDScalePos);
    EXPECT_FALSE(s.GDScaleNeg);
    EXPECT_FALSE(s.NextGDGuess);
    EXPECT_EQ(FromTop(labels),
              (std::vector<std::string>{"500 µs", "", "", "250 µs", "", "50 µs", "0"}));
    // One-sided layouts leave a margin of half a percent of the full scale P at each end: with P =
    // 5E-4 the top is 1.005 P and the height -1.01 P, so the bottom is -0.005 P.
    EXPECT_FLOAT_EQ(grpDelay.ScaleTop(), 5.025E-4F);
    EXPECT_FLOAT_EQ(grpDelay.ScaleHeight(), -5.05E-4F);
    const std::vector<float> grid = grpDelay.HorizontalLinesAt(colours::kLightGrey);
    ASSERT_EQ(grid.size(), 11u);
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(grid[i], 5E-5 * i, 1E-10);
    EXPECT_EQ(grpDelay.HorizontalLinesAt(colours::kLightRed),
              (std::vector<float>{ToSingle(5E-4), 0, ToSingle(2.5E-4)}));
    EXPECT_EQ(grpDelay.HorizontalLinesAt(colours::kDarkRed), std::vector<float>{0});
    EXPECT_EQ(grpDelay.Ops().back().colour, colours::kDarkRed);  // zero line on top
    for (const auto& op : grpDelay.Ops()) {
        EXPECT_EQ(op.x1, kLeft);
        EXPECT_EQ(op.x2, kRight);
    }
}

TEST_F(GroupDelayScaleTest, StepsKeepTheLayout) {
    Scale();
    ASSERT_TRUE(StepGroupDelayScaleUp(s));
    // One unit for the axis, the full scale's.
    EXPECT_EQ(FromTop(Scale()), (std::vector<std::string>{"1 ms", "", "", ".5 ms", "", ".1 ms", "0"}));
    EXPECT_EQ(s.GDScaleIdx, -10);
    // Three rungs are one decade, from 1 ms at -10 to 100 µs at -13. Steps need no redraw between
    // them, as they work on the stored index.
    ASSERT_TRUE(StepGroupDelayScaleDown(s));
    ASSERT_TRUE(StepGroupDelayScaleDown(s));
    ASSERT_TRUE(StepGroupDelayScaleDown(s));
    Scale();
    EXPECT_EQ(s.GDScaleIdx, -13);
    EXPECT_FLOAT_EQ(grpDelay.ScaleTop(), 1.005E-4F);
    EXPECT_TRUE(s.GDScalePos);
}

// Recorded extremes and the scale a fit must pick: the larger magnitude decides the index, the
// signs decide the layout. For 1E-3 and -4E-3 the 4 ms needs the 5 ms rung, index -8, and both
// sides.
struct FitCase {
    double max;
    double min;
    int index;
    bool pos;
    bool neg;
    std::vector<std::string> labels;  // lblGD10, 9, 6, 5, 4, 1, 0
    size_t gridLines;
};

TEST_F(GroupDelayScaleTest, FitToTheRecordedExtremes) {
    const std::vector<FitCase> cases{
        {3E-3, 0, -8, true, false, {"5 ms", "", "", "2.5 ms", "", ".5 ms", "0"}, 11},
        {0, -3E-3, -8, false, true, {"0", "-.5 ms", "", "-2.5 ms", "", "", "-5 ms"}, 10},
        {1E-3, -4E-3, -8, true, true, {"5 ms", "", "1 ms", "0", "-1 ms", "", "-5 ms"}, 21},
        {4E-3, -1E-3, -8, true, true, {"5 ms", "", "1 ms", "0", "-1 ms", "", "-5 ms"}, 21},
    };
    for (const FitCase& c : cases) {
        FormLoadDefaults(s);
        Scale();  // the start guess
        s.GrpDelayMax = c.max;
        s.GrpDelayMin = c.min;
        RequestGroupDelayFit(s);
        const GroupDelayLabels labels = Scale();
        EXPECT_EQ(s.GDScaleIdx, c.index) << c.max << " " << c.min;
        EXPECT_EQ(s.GDScalePos, c.pos);
        EXPECT_EQ(s.GDScaleNeg, c.neg);
        EXPECT_FALSE(s.NextGDFit);
        EXPECT_EQ(FromTop(labels), c.labels);
        // Up from the bottom by a tenth (a twentieth for two sides) while at most 1.0001 top;
        // with the top at 0 the accumulated last step may miss it, which the zero line covers.
        const std::vector<float> grid = grpDelay.HorizontalLinesAt(colours::kLightGrey);
        EXPECT_GE(grid.size(), c.gridLines);
        EXPECT_LE(grid.size(), c.gridLines + 1);
        if (c.gridLines == 21) {
            // Twenty steps cover -5 to 5 ms, so one is 0.5 ms. The margin is 1 percent of P at
            // each end here.
            EXPECT_NEAR(grid[1] - grid[0], 5E-4, 1E-9);
            EXPECT_FLOAT_EQ(grpDelay.ScaleTop(), 5.05E-3F);
            EXPECT_FLOAT_EQ(grpDelay.ScaleHeight(), -1.01E-2F);
        }
    }
}

TEST_F(GroupDelayScaleTest, FitWithoutRecordedDelayKeepsTheScale) {
    Scale();
    ASSERT_TRUE(StepGroupDelayScaleUp(s));
    // Two zeros leave nothing to fit. The step to -10 beforehand tells a kept scale from a new
    // start guess, which would be -11.
    s.GrpDelayMax = s.GrpDelayMin = 0;
    RequestGroupDelayFit(s);
    Scale();
    EXPECT_EQ(s.GDScaleIdx, -10);
    EXPECT_FALSE(s.NextGDFit);
}

TEST_F(GroupDelayScaleTest, FitWinsOverAGuessOfTheSameRedraw) {
    // The guess alone would give -11 and the positive layout, so -8 with the negative one must
    // come from the fit.
    s.NextGDGuess = true;
    s.GrpDelayMax = 0;
    s.GrpDelayMin = -3E-3;
    RequestGroupDelayFit(s);
    Scale();
    EXPECT_EQ(s.GDScaleIdx, -8);
    EXPECT_TRUE(s.GDScaleNeg);
    EXPECT_FALSE(s.GDScalePos);
    EXPECT_FALSE(s.NextGDGuess);
}

// A thousand clicks either way stop at the ends of the ladder, 1 ps and 1E6 s, where no
// filter of this tool has its delays; at a limit a click changes nothing.
TEST_F(GroupDelayScaleTest, StepsStopAtTheEndsOfTheLadder) {
    Scale();
    // Upwards from index -11 to 17 is 28 moves; the second pass starts there and takes 54, down to
    // -37.
    for (const bool up : {true, false}) {
        int moved = 0;
        for (int click = 0; click < 1000; ++click) {
            const DesignState before = s;
            if (up ? StepGroupDelayScaleUp(s) : StepGroupDelayScaleDown(s)) {
                ++moved;
            } else {
                EXPECT_EQ(s, before);
            }
        }
        EXPECT_LT(moved, 60);
        // Only the two-sided layout fills label 6, at a fifth of the full scale: 200 ks of 1E6 s.
        s.GDScaleNeg = true;  // two-sided
        const GroupDelayLabels labels = Scale();
        EXPECT_EQ(labels.gd[10], up ? "1000 ks" : "1 ps") << "P = " << GDFullScale(s.GDScaleIdx);
        EXPECT_DOUBLE_EQ(GDFullScale(s.GDScaleIdx), up ? 1E6 : 1E-12);
        EXPECT_EQ(labels.gd[6], up ? "200 ks" : ".2 ps");
        EXPECT_TRUE(grpDelay.AllFinite());
    }
}

// Every label of an axis reads in the full scale's unit, the SI prefix that writes it from 1
// to below 1000; each step down the ladder changes what the top label says.
TEST_F(GroupDelayScaleTest, OneUnitPerAxisChosenForItsLargestLabel) {
    struct Case {
        int index;
        std::vector<std::string> labels;  // lblGD10, 9, 6, 5, 4, 1, 0 of the positive layout
    };
    const Case cases[] = {
        {-11, {"500 µs", "", "", "250 µs", "", "50 µs", "0"}},  // the start-up scale
        {-10, {"1 ms", "", "", ".5 ms", "", ".1 ms", "0"}},
        {-28, {"1 ns", "", "", ".5 ns", "", ".1 ns", "0"}},  // not ".001 µs"
        {-29, {"500 ps", "", "", "250 ps", "", "50 ps", "0"}},
        {-37, {"1 ps", "", "", ".5 ps", "", ".1 ps", "0"}},
        {-1, {"1 s", "", "", ".5 s", "", ".1 s", "0"}},
        {10, {"5 ks", "", "", "2.5 ks", "", ".5 ks", "0"}},
    };
    // Uses up the pending guess, so the redraws below keep an index assigned by hand.
    Scale();  // the start-up guess
    for (const Case& c : cases) {
        s.GDScaleIdx = static_cast<std::int16_t>(c.index);
        EXPECT_EQ(FromTop(Scale()), c.labels) << "index " << c.index;
    }
    std::string previous;
    while (StepGroupDelayScaleDown(s)) {
        const GroupDelayLabels labels = Scale();
        EXPECT_NE(labels.gd[10], previous) << "index " << s.GDScaleIdx;
        // The unit keeps its leading space; without it the unit s would also match a label in ms.
        const std::string unit = labels.gd[10].substr(labels.gd[10].find(' '));
        for (const std::string& text : FromTop(labels))
            EXPECT_TRUE(text.empty() || text == "0" || text.ends_with(unit))
                << text << " beside " << labels.gd[10];
        previous = labels.gd[10];
    }
}

TEST_F(GroupDelayScaleTest, ExtremeCornersGiveTheEdgeScales) {
    // A low corner means long delays, a high one short delays. 5E-324 is the smallest positive
    // double, and its reciprocal overflows to infinity.
    for (const auto& [fc, p] : std::vector<std::pair<double, double>>{
             {1E-300, 1E6}, {1E300, 1E-12}, {5E-324, 1E6}, {1E37, 1E-12}, {1E-38, 1E6}}) {
        FormLoadDefaults(s);
        s.Fc = fc;
        Scale();
        EXPECT_DOUBLE_EQ(GDFullScale(s.GDScaleIdx), p) << "Fc " << fc;
        EXPECT_TRUE(grpDelay.AllFinite());
    }
    // An index set out of range by hand comes back to the edge at the next redraw.
    s.GDScaleIdx = 32767;
    Scale();
    EXPECT_DOUBLE_EQ(GDFullScale(s.GDScaleIdx), 1E6);
    // The lowest 16-bit value; the redraw stores the edge index -37 back in the state.
    s.GDScaleIdx = -32768;
    Scale();
    EXPECT_DOUBLE_EQ(GDFullScale(s.GDScaleIdx), 1E-12);
}

TEST_F(GroupDelayScaleTest, FitToHugeDelaysIsClampedToo) {
    Scale();
    s.GrpDelayMax = 1E200;
    s.GrpDelayMin = -1E250;
    RequestGroupDelayFit(s);
    Scale();
    EXPECT_DOUBLE_EQ(GDFullScale(s.GDScaleIdx), 1E6);
    EXPECT_TRUE(s.GDScalePos && s.GDScaleNeg);
    // Tiny but not zero, so unlike two zeros it does move the scale, down to the lowest rung.
    s.GrpDelayMax = 1E-200;
    s.GrpDelayMin = 0;
    RequestGroupDelayFit(s);
    Scale();
    EXPECT_DOUBLE_EQ(GDFullScale(s.GDScaleIdx), 1E-12);
}

TEST_F(GroupDelayScaleTest, NoLayoutChosenYetDrawsThePositiveOne) {
    // With a guess still pending the redraw would choose a layout itself, and the case of neither
    // side would not be reached.
    s.NextGDGuess = false;
    s.GDScalePos = s.GDScaleNeg = false;
    s.GDScaleIdx = -11;
    EXPECT_EQ(Scale().gd[0], "0");
    EXPECT_FLOAT_EQ(grpDelay.ScaleTop(), 5.025E-4F);
}

}  // namespace
}  // namespace sonteva
