/*
 * Checks the buttons that move the view of the plots: left frequency edge, number of decades,
 * centring on the corner, and top and height of the amplitude plot. A step function changes the
 * DesignState in place and returns false when a limit stops it, so the tests click repeatedly and
 * compare the values passed through. The amplitude scale reaches a surface only through
 * ApplyAmplitudeScale, which has to follow a change.
 */
#include "analysis/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "analysis/recording_surface.h"

namespace sonteva {
namespace {

using testing::RecordingSurface;

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() { FormLoadDefaults(s); }

    // The values a button passes through, click by click, from the current state.
    std::vector<double> Ladder(const std::function<bool(DesignState&)>& step, double DesignState::*field,
                               int clicks) {
        // Stops at the first refused click, so the length of the result also shows where the limit
        // is.
        std::vector<double> seen;
        for (int i = 0; i < clicks; ++i) {
            if (!step(s)) break;
            seen.push_back(s.*field);
        }
        return seen;
    }

    static void ExpectLadder(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], std::abs(want[i]) * 1e-12 + 1e-12) << "click " << i + 1;
        }
    }

    DesignState s;
};

TEST_F(NavigationTest, LeftEdgeWalksTheLadder) {
    ExpectLadder(Ladder(StepFLeftUp, &DesignState::FLeft, 5), {200, 500, 1000, 2000, 5000});
    s.FLeft = 100;
    ExpectLadder(Ladder(StepFLeftDown, &DesignState::FLeft, 5), {50, 20, 10, 5, 2});
    // Far down and back up again lands on the exact ladder values.
    s.FLeft = 100;
    // From 100 to 1E-6 is eight decades of three rungs: 24 clicks move and the 25th is refused,
    // hence the 24 clicks back.
    Ladder(StepFLeftDown, &DesignState::FLeft, 30);
    EXPECT_DOUBLE_EQ(s.FLeft, 1E-6);
    Ladder(StepFLeftUp, &DesignState::FLeft, 24);
    EXPECT_DOUBLE_EQ(s.FLeft, 100);
}

TEST_F(NavigationTest, LeftEdgeLimits) {
    s.FLeft = 5E8;
    EXPECT_TRUE(StepFLeftUp(s));
    EXPECT_DOUBLE_EQ(s.FLeft, 1E9);
    EXPECT_FALSE(StepFLeftUp(s));
    EXPECT_DOUBLE_EQ(s.FLeft, 1E9);
    s.FLeft = 2E-6;
    EXPECT_TRUE(StepFLeftDown(s));
    EXPECT_DOUBLE_EQ(s.FLeft, 1E-6);
    EXPECT_FALSE(StepFLeftDown(s));
    // Off the ladder (after centring on an odd Fc there is none, but by hand): the edge stays
    // and the redraw still runs.
    s.FLeft = 300;
    EXPECT_TRUE(StepFLeftUp(s));
    EXPECT_DOUBLE_EQ(s.FLeft, 300);
}

TEST_F(NavigationTest, SpanSteps) {
    std::vector<double> spans;
    // Starts at 3 decades. Unlike Ladder, the loop goes on after a refusal, so repeated clicks at
    // the limit are tested too.
    for (int i = 0; i < 4; ++i) {
        if (StepFSpanUp(s)) spans.push_back(s.FScaleSpan);
    }
    EXPECT_EQ(spans, (std::vector<double>{4, 5}));
    spans.clear();
    for (int i = 0; i < 6; ++i) {
        if (StepFSpanDown(s)) spans.push_back(s.FScaleSpan);
    }
    EXPECT_EQ(spans, (std::vector<double>{4, 3, 2, 1}));
    EXPECT_EQ(s.FLeft, 100);  // the left edge stays
}

TEST_F(NavigationTest, CenterOnFc) {
    struct Case {
        double fc;
        int span;
        double left;
    };
    // The edge lands on 1, 2 or 5 times a power of ten, so the corner comes near the middle of the
    // log axis, not exactly on it: 100 with 3 decades has its middle at about 3162, for a corner
    // of 3500.
    for (const Case& c : std::vector<Case>{{3500, 3, 100},
                                           {3500, 1, 1000},
                                           {3500, 4, 20},
                                           {3500, 5, 10},
                                           {3500, 2, 200},
                                           {48000, 3, 2000},
                                           {1, 3, 0.02}}) {
        s.Fc = c.fc;
        s.FScaleSpan = c.span;
        CenterOnFc(s);
        EXPECT_NEAR(s.FLeft, c.left, c.left * 1e-12) << "Fc " << c.fc << " span " << c.span;
    }
    // No bound here: extreme corners give extreme edges, but always a positive, finite one.
    s.FScaleSpan = 3;
    // A tenth of 5E-324 already rounds to 0, and 1.7E308 lies just below the largest double.
    for (double fc : {1E-300, 1E300, 1.7E308, 5E-324}) {
        s.FLeft = 100;
        s.Fc = fc;
        CenterOnFc(s);
        EXPECT_GT(s.FLeft, 0) << fc;
        EXPECT_TRUE(std::isfinite(s.FLeft)) << fc;
    }
    s.Fc = 1E-300;
    CenterOnFc(s);
    // The tolerance has to shrink with the value: a fixed 1E-12 would accept even 0.
    EXPECT_NEAR(s.FLeft, 2E-302, 1E-314);
}

TEST_F(NavigationTest, AmplitudeTopStepsWithTheHeight) {
    struct Case {
        double top;
        double span;
        double up;
        double down;
    };
    // The top counts in units of 20 dB, the span in units of 10 dB. A span of 12 moves the top by
    // 1, a span of 3 by 0.5; a top between two steps goes to a multiple, as 0.3 does to 0.5 or 0.
    for (const Case& c : std::vector<Case>{{1, 12, 2, 0},
                                           {1, 3, 1.5, 0.5},
                                           {0.3, 2, 0.5, 0},
                                           {0.25, 1.5, 0.5, 0},
                                           {-9.5, 12, -9, -11}}) {
        s.ATop = c.top;
        s.ASpan = c.span;
        ASSERT_TRUE(StepATopUp(s));
        EXPECT_DOUBLE_EQ(s.ATop, c.up) << c.top << " / " << c.span;
        s.ATop = c.top;
        ASSERT_TRUE(StepATopDown(s));
        EXPECT_DOUBLE_EQ(s.ATop, c.down) << c.top << " / " << c.span;
    }
    s.ATop = 10;
    EXPECT_FALSE(StepATopUp(s));
    s.ATop = -10;
    EXPECT_FALSE(StepATopDown(s));
    EXPECT_EQ(s.ATop, -10);
}

TEST_F(NavigationTest, TenthsDoNotDriftOverTwentyClicks) {
    s.ASpan = 1;
    s.ATop = 1;
    // A span of 1 steps by 0.1, which binary cannot hold exactly. The expected value comes afresh
    // from the click number, so errors that build up in ATop would show.
    for (int click = 1; click <= 20; ++click) {
        ASSERT_TRUE(StepATopDown(s));
        EXPECT_NEAR(s.ATop, 1 - click / 10.0, 1e-9) << "click " << click;
    }
    for (int click = 1; click <= 20; ++click) {
        ASSERT_TRUE(StepATopUp(s));
        EXPECT_NEAR(s.ATop, -1 + click / 10.0, 1e-9) << "click " << click;
    }
}

TEST_F(NavigationTest, HeightSteps) {
    // Shrinking goes by 2 down to 4, then by 1; growing goes by 1 up to 5, then by 2. The way back
    // can therefore differ: 6 shrinks to 4, which grows to 5 and 7.
    ExpectLadder(Ladder(StepASpanShorter, &DesignState::ASpan, 10), {10, 8, 6, 4, 3, 2, 1});
    ExpectLadder(Ladder(StepASpanTaller, &DesignState::ASpan, 10), {2, 3, 4, 5, 7, 9, 11, 13});
    EXPECT_EQ(s.ATop, 1);  // the top stays
    s.ASpan = 6;
    StepASpanShorter(s);
    EXPECT_EQ(s.ASpan, 4);
    StepASpanTaller(s);
    EXPECT_EQ(s.ASpan, 5);
    StepASpanTaller(s);
    EXPECT_EQ(s.ASpan, 7);
}

TEST_F(NavigationTest, PresetsAndTheSurfaceScale) {
    RecordingSurface freq;
    PresetAmplitude15dB(s);
    ApplyAmplitudeScale(s, freq);
    // The surface height is minus half the span, 1.5 giving -0.75. These values are exact in
    // binary, so plain equality holds.
    EXPECT_EQ(freq.ScaleTop(), 0.25F);
    EXPECT_EQ(freq.ScaleHeight(), -0.75F);
    ASSERT_TRUE(StepASpanShorter(s));
    EXPECT_EQ(s.ASpan, 0.5);  // a 5 dB plot
    EXPECT_FALSE(StepASpanShorter(s));
    ApplyAmplitudeScale(s, freq);
    EXPECT_EQ(freq.ScaleHeight(), -0.25F);
    PresetAmplitude120dB(s);
    ApplyAmplitudeScale(s, freq);
    EXPECT_EQ(s.ATop, 1);
    EXPECT_EQ(s.ASpan, 12);
    EXPECT_EQ(freq.ScaleTop(), 1);
    EXPECT_EQ(freq.ScaleHeight(), -6);
}

}  // namespace
}  // namespace sonteva
