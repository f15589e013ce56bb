// The Qt plot surface: user coordinates onto the 533 x 229 drawing area inside a 2-pixel
// border, one-pixel lines, silent clipping, nothing drawn for coordinates without a value,
// and a drawing that persists across hiding.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/qt_plot_surface.h"

namespace sonteva {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

class PlotSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface.setGeometry(0, 0, 537, 233);  // the window's view area
        surface.Clear();
        // x from 2 to 5, y from +1 down to -5, as the amplitude plot at start.
        surface.SetScaleLeft(2);
        surface.SetScaleWidth(3);
        surface.SetScaleTop(1);
        surface.SetScaleHeight(-6);
    }

    QRgb At(int x, int y) const { return surface.Image().pixel(x, y); }

    int CountNonWhite() const {
        int n = 0;
        const QImage& img = surface.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != kWhite;
        return n;
    }

    QtPlotSurface surface;
};

TEST_F(PlotSurfaceTest, DrawingAreaIsInsideATwoPixelBorderAndStartsWhite) {
    EXPECT_EQ(surface.DrawingSize(), QSize(533, 229));
    EXPECT_EQ(surface.contentsRect().topLeft(), QPoint(2, 2));
    EXPECT_EQ(CountNonWhite(), 0);
}

TEST_F(PlotSurfaceTest, UserCoordinatesMapOntoTheDrawingArea) {
    const Rgb red{0xC0, 0, 0};
    // The 0 dB line lies a sixth of the way down; x = 3.5 half way across.
    surface.Line(2, 0, 5, 0, red);
    surface.SetPoint(3.5f, -2, Rgb{0, 0, 0xC0});
    const int row = static_cast<int>(229.0 / 6);
    for (int x : {0, 100, 532}) EXPECT_EQ(At(x, row), qRgb(0xC0, 0, 0)) << x;
    EXPECT_EQ(At(266, row + 1), kWhite);
    EXPECT_EQ(At(266, static_cast<int>(229.0 / 2)), qRgb(0, 0, 0xC0));
    // One pixel wide: the row above and below stay white.
    EXPECT_EQ(At(100, row - 1), kWhite);
    EXPECT_EQ(At(100, row + 1), kWhite);
}

TEST_F(PlotSurfaceTest, LineToContinuesFromTheLastPositionAndPointsUseTheForeground) {
    surface.Line(2, 1, 2, 1, Rgb{0, 0xC0, 0});  // moves the position to the top-left corner
    surface.LineTo(5, -5, Rgb{0, 0xC0, 0});      // diagonal to the bottom-right corner
    EXPECT_EQ(At(0, 0), qRgb(0, 0xC0, 0));
    EXPECT_EQ(At(266, 114), qRgb(0, 0xC0, 0));
    surface.SetPoint(3, 0);
    EXPECT_EQ(At(177, 38), qRgb(0, 0, 0));
}

TEST_F(PlotSurfaceTest, ClipsSilentlyAndIgnoresCoordinatesWithoutAValue) {
    const Rgb grey{0x80, 0x80, 0x80};
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kMax = std::numeric_limits<float>::max();
    surface.Line(-1e30f, 0, 1e30f, 0, grey);  // far beyond both edges: clipped, still drawn
    const int drawn = CountNonWhite();
    EXPECT_EQ(drawn, 533);
    surface.Line(6, 0, 7, 0, grey);              // wholly right of the view
    surface.Line(2, 10, 5, 10, grey);            // above the top
    surface.Line(kNaN, 0, 3, 0.5f, grey);        // no value
    surface.Line(2, kInf, 3, 0.5f, grey);
    surface.SetPoint(kNaN, 0, grey);             // the position has no value now...
    surface.LineTo(3, -1, grey);                 // ...so no line starts from it
    EXPECT_EQ(CountNonWhite(), drawn);
    surface.Line(-kMax, -kMax, kMax, kMax, grey);  // the extremes of the coordinates
    surface.Line(2, -kMax, 2.5f, kMax, grey);       // steep: crosses the view
    EXPECT_GT(CountNonWhite(), drawn);
    const int afterHuge = CountNonWhite();
    surface.SetScaleWidth(0);  // a degenerate scale maps nothing
    surface.Line(2, 0, 5, -1, grey);
    EXPECT_EQ(CountNonWhite(), afterHuge);
}

// A segment with one end some 1E39 pixels out is cut where it really crosses the view's edge,
// whichever end lies far: a cut worked from the far end loses the near part to rounding.
TEST_F(PlotSurfaceTest, ClipsASegmentFromFarAwayWhereItReallyCrossesTheEdge) {
    const Rgb blue{0, 0, 0xC0};
    // From far beyond the bottom-right corner to the middle of the view (pixel 266, 114), at a
    // device slope of about 0.168: it leaves the right edge near row 158.
    surface.Line(1.6e37f, -1.25e37f, 3.5f, -2, blue);
    EXPECT_EQ(At(266, 114), qRgb(0, 0, 0xC0));
    int rowAt400 = -1;
    for (int y = 0; y < 229; ++y)
        if (At(400, y) != kWhite) rowAt400 = y;
    EXPECT_NEAR(rowAt400, 136, 1);
    for (int y = 0; y < 229; ++y) EXPECT_EQ(At(100, y), kWhite) << "left of the near end, row " << y;

    // The same direction from a point high above the view: it crosses the top edge thousands
    // of pixels to the right, so nothing of it shows.
    surface.Clear();
    surface.Line(1.6e37f, -1.25e37f, 2.03f, 19.2f, blue);
    EXPECT_EQ(CountNonWhite(), 0);
}

TEST_F(PlotSurfaceTest, ClearErasesAndDrawingPersistsWhileHidden) {
    surface.hide();
    surface.Line(2, 0, 5, 0, Rgb{0xC0, 0, 0});
    surface.show();
    EXPECT_GT(CountNonWhite(), 0);
    const QImage shown = surface.grab().toImage();
    EXPECT_EQ(shown.pixel(2 + 100, 2 + 38), qRgb(0xC0, 0, 0));  // paint shows the image
    surface.Clear();
    EXPECT_EQ(CountNonWhite(), 0);
}

}  // namespace
}  // namespace sonteva
