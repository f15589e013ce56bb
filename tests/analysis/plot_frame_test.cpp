#include "analysis/plot_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/recording_surface.h"
#include "text/number_text.h"

namespace sonteva {
namespace {

using testing::RecordingSurface;

// The three plots as the window starts them: amplitude +20 dB down to -100 dB, phase
// +182 down to -182 degrees, group delay with some earlier scale.
class PlotFrameTest : public ::testing::Test, public testing::RecordedPlots {
protected:
    PlotFrameTest() { FormLoadDefaults(s); }

    FrameLabels Draw() { return DrawPlotFrame(s, surfaces); }

    DesignState s;
};

TEST_F(PlotFrameTest, StartView) {
    const FrameLabels labels = Draw();
    EXPECT_EQ(labels.fLeft, "100 Hz");
    EXPECT_EQ(labels.fRight, "100 kHz");
    EXPECT_EQ(labels.aTop, "20 dB");
    EXPECT_EQ(labels.aBottom, "-100 dB");
    for (RecordingSurface* surface : {&freq, &phase, &grpDelay}) {
        EXPECT_EQ(surface->ScaleLeft(), 2);
        EXPECT_EQ(surface->ScaleWidth(), 3);
        EXPECT_EQ(surface->VerticalLinesAt(colours::kGrey), (std::vector<float>{2, 3, 4, 5}));
        // 2..9 of each of the four decades, the last ones right of the view.
        const std::vector<float> fine = surface->VerticalLinesAt(colours::kLightGrey);
        ASSERT_EQ(fine.size(), 32u);
        EXPECT_FLOAT_EQ(fine[0], std::log10(200.0F));
        EXPECT_FLOAT_EQ(fine[7], std::log10(900.0F));
        EXPECT_EQ(surface->VerticalLinesAt(colours::kLightRed),
                  std::vector<float>{ToSingle(Log10(3500))});
        EXPECT_EQ(surface->VerticalLinesAt(colours::kLightBlue),
                  std::vector<float>{ToSingle(Log10(24000))});
        EXPECT_TRUE(surface->AllFinite());
    }
    // Vertical lines span the whole height the surface held.
    for (const auto& op : phase.Ops()) {
        if (op.IsVertical()) {
            EXPECT_EQ(op.y1, 182);
            EXPECT_EQ(op.y2, -182);
        }
    }
    // 10 dB lines from +20 dB down to -100 dB, no fine lines, 0 dB and -3 dB references.
    std::vector<float> tens;
    for (double y = 1; y >= -5; y -= 0.5) tens.push_back(ToSingle(y));
    EXPECT_EQ(freq.HorizontalLinesAt(colours::kGrey), tens);
    EXPECT_TRUE(freq.HorizontalLinesAt(colours::kLightGrey).empty());
    EXPECT_EQ(freq.HorizontalLinesAt(colours::kDarkRed), std::vector<float>{0});
    EXPECT_EQ(freq.HorizontalLinesAt(colours::kLightRed), std::vector<float>{ToSingle(-0.15)});
    for (const auto& op : freq.Ops()) {
        if (op.IsHorizontal()) {
            EXPECT_EQ(op.x1, 2);
            EXPECT_EQ(op.x2, 5);
        }
    }
    // Horizontal lines go to the amplitude and phase plots only.
    for (const auto& op : grpDelay.Ops()) EXPECT_TRUE(op.IsVertical());
}

TEST_F(PlotFrameTest, PhaseGridOrder) {
    Draw();
    std::vector<float> light;
    for (int y = -180; y <= 180; y += 10) light.push_back(static_cast<float>(y));
    EXPECT_EQ(phase.HorizontalLinesAt(colours::kLightGrey), light);
    EXPECT_EQ(phase.HorizontalLinesAt(colours::kLightRed),
              (std::vector<float>{-135, -90, -45, 0, 45, 90, 135}));
    EXPECT_EQ(phase.HorizontalLinesAt(colours::kDarkRed), (std::vector<float>{-180, 0, 180}));
    // The dark red lines come last, over the lighter ones at the same heights.
    EXPECT_EQ(phase.Ops().back().colour, colours::kDarkRed);
}

TEST_F(PlotFrameTest, LeftEdgeAtAPowerOfTenDrawsNoLineAtTheRightEdge) {
    s.FLeft = 1000;  // log10 comes out just below 3, the right edge just below 6
    const FrameLabels labels = Draw();
    EXPECT_EQ(labels.fLeft, "1 kHz");
    EXPECT_EQ(labels.fRight, "1 MHz");
    EXPECT_EQ(freq.VerticalLinesAt(colours::kGrey), (std::vector<float>{2, 3, 4, 5}));
}

TEST_F(PlotFrameTest, MarkersOutsideTheViewAreStillDrawnForTheSurfaceToClip) {
    s.Fc = 10;
    s.Fs = 2E7;
    Draw();
    EXPECT_EQ(freq.VerticalLinesAt(colours::kLightRed), std::vector<float>{1});
    EXPECT_EQ(freq.VerticalLinesAt(colours::kLightBlue), std::vector<float>{ToSingle(Log10(1E7))});
}

struct FineCase {
    float top;
    float height;
    std::vector<double> fine;  // expected fine lines (units of 20 dB), empty for none
    const char* topLabel;
    const char* bottomLabel;
};

std::vector<double> DescendingValues(double from, double to, double step) {
    std::vector<double> ys;
    const int n = static_cast<int>(std::lround((from - to) / step));
    for (int i = 0; i <= n; ++i) ys.push_back(from - i * step);
    return ys;
}

TEST_F(PlotFrameTest, FineLinesFollowTheHeight) {
    const std::vector<FineCase> cases{
        // +5 dB over 15 dB: one line per dB.
        {0.25F, -0.75F, DescendingValues(0.25, -0.5, 0.05), "5 dB", "-10 dB"},
        // 30 dB: still 1 dB lines.
        {1, -1.5F, DescendingValues(1, -0.5, 0.05), "20 dB", "-10 dB"},
        // 40 dB: 5 dB lines.
        {1, -2, DescendingValues(1, -1, 0.25), "20 dB", "-20 dB"},
        // -10 dB over 60 dB: 5 dB lines from -10 to -70 dB.
        {-0.5F, -3, DescendingValues(-0.5, -3.5, 0.25), "-10 dB", "-70 dB"},
        // 100 dB: none.
        {1, -5, {}, "20 dB", "-80 dB"},
    };
    for (const FineCase& c : cases) {
        freq = RecordingSurface{0, c.top, 1, c.height};
        const FrameLabels labels = Draw();
        const std::vector<float> got = freq.HorizontalLinesAt(colours::kLightGrey);
        // Accumulated steps may end a hair below the bottom edge and skip its line, which the
        // 10 dB line there covers anyway.
        ASSERT_TRUE(got.size() == c.fine.size() ||
                    (got.size() + 1 == c.fine.size() && std::fmod(c.fine.back() * 2, 1.0) == 0))
            << "top " << c.top << " height " << c.height << ": " << got.size() << " lines";
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.fine[i], 1e-6);
        EXPECT_EQ(labels.aTop, c.topLabel);
        EXPECT_EQ(labels.aBottom, c.bottomLabel);
        // 10 dB lines always, from the top multiple down to the bottom.
        const std::vector<float> tens = freq.HorizontalLinesAt(colours::kGrey);
        ASSERT_FALSE(tens.empty());
        EXPECT_LE(tens.front(), c.top);
        EXPECT_GE(tens.back(), c.top + c.height);
    }
}

TEST_F(PlotFrameTest, SinglePrecisionTopReadsAsWholeDecibels) {
    freq = RecordingSurface{0, 0.3F, 1, -0.5F};
    const FrameLabels labels = Draw();
    EXPECT_EQ(labels.aTop, "6 dB");
    EXPECT_EQ(labels.aBottom, "-4 dB");
}

// A surface scale no button can set (a top so large that subtracting a step changes nothing)
// still draws a bounded frame.
TEST_F(PlotFrameTest, DegenerateScalesStayBounded) {
    freq = RecordingSurface{0, 1E30F, 1, -2E30F};
    Draw();
    EXPECT_LT(freq.Ops().size(), 10000u);
    EXPECT_TRUE(freq.AllFinite());
    freq = RecordingSurface{0, 1E30F, 1, -1};  // 1 dB lines near 1E30: y - 0.05 == y
    Draw();
    EXPECT_LT(freq.Ops().size(), 10000u);
}

}  // namespace
}  // namespace sonteva
