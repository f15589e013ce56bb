// The block diagram picture, checked pixel by pixel at device pixel ratios 1 and 2: places,
// outlines, connections and their heads, delay boxes, labels inside their circles, blank margins.
#include "ui/block_diagram.h"

#include <QGuiApplication>
#include <QImage>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace sonteva {
namespace {

constexpr int kDark = 96;    // a drawn pixel is at most this grey
constexpr int kLight = 224;  // a pixel left alone is at least this grey

struct Place {
    int x;
    int y;
};

const QImage& Picture(qreal ratio) {
    static std::map<qreal, QImage> cache;
    auto it = cache.find(ratio);
    if (it == cache.end()) it = cache.emplace(ratio, BlockDiagramPicture(ratio)).first;
    return it->second;
}

class BlockDiagramTest : public ::testing::TestWithParam<int> {
protected:
    int Ratio() const { return GetParam(); }
    const QImage& Image() const { return Picture(Ratio()); }

    // Mean grey of one logical pixel, averaged over the device pixels that make it up.
    int Grey(int x, int y) const {
        int sum = 0;
        for (int dy = 0; dy < Ratio(); ++dy)
            for (int dx = 0; dx < Ratio(); ++dx) sum += qGray(Image().pixel(x * Ratio() + dx, y * Ratio() + dy));
        return sum / (Ratio() * Ratio());
    }

    // The lightest device pixel of one logical pixel: white only if no device pixel was touched.
    int Lightest(int x, int y) const {
        int lightest = 0;
        for (int dy = 0; dy < Ratio(); ++dy)
            for (int dx = 0; dx < Ratio(); ++dx)
                lightest = std::max(lightest, qGray(Image().pixel(x * Ratio() + dx, y * Ratio() + dy)));
        return lightest;
    }

    bool Untouched(int x, int y) const {
        for (int dy = 0; dy < Ratio(); ++dy)
            for (int dx = 0; dx < Ratio(); ++dx)
                if (Image().pixel(x * Ratio() + dx, y * Ratio() + dy) != qRgb(255, 255, 255)) return false;
        return true;
    }
};

TEST_P(BlockDiagramTest, HasTheFixedLogicalSizeAtTheRequestedRatio) {
    EXPECT_EQ(Image().deviceIndependentSize().toSize(), QSize(533, 233));
    EXPECT_EQ(Image().size(), QSize(533 * Ratio(), 233 * Ratio()));
    EXPECT_DOUBLE_EQ(Image().devicePixelRatio(), Ratio());
}

TEST_P(BlockDiagramTest, DrawsOnlyInRows13To219OnWhite) {
    // The surface shows 229 rows; nothing may be lost at the bottom, nothing crowd the top.
    for (int y = 0; y < 233; ++y) {
        if (y >= 13 && y <= 219) continue;
        for (int x = 0; x < 533; ++x) ASSERT_TRUE(Untouched(x, y)) << "x " << x << " y " << y;
    }
    // Both extreme rows are reached: the circles of the top and bottom rows touch them.
    EXPECT_LE(Grey(79, 13), kDark);
    EXPECT_LE(Grey(231, 219), kDark);
    EXPECT_LE(Grey(368, 219), kDark);
    // Open spaces of the picture stay white.
    for (Place p : {Place{5, 100}, Place{60, 120}, Place{100, 200}, Place{230, 60}, Place{400, 70},
                    Place{520, 150}, Place{528, 37}, Place{3, 37}})
        EXPECT_TRUE(Untouched(p.x, p.y)) << "x " << p.x << " y " << p.y;
}

struct CircleCase {
    const char* name;
    int x;
    int y;
    int radius;
    int labelHeight;  // least height of the label's ink, so that it reads at a glance
};

// Coefficient names are letters of at least 12 pixels with their subscripts, a fraction is two
// such names, and an adder's plus spans most of its circle.
const CircleCase kCircles[] = {
    {"gain k", 79, 37, 24, 12},          {"input adder", 150, 37, 12, 9},
    {"output adder", 452, 37, 12, 9},    {"feedback adder", 150, 116, 12, 9},
    {"forward adder", 452, 116, 12, 9},  {"-a1", 231, 116, 24, 12},
    {"b1/b0", 368, 116, 24, 26},         {"-a2", 231, 195, 24, 12},
    {"b2/b0", 368, 195, 24, 26},
};

TEST_P(BlockDiagramTest, CircleOutlinesAreThreePixelsAtTheirRadius) {
    for (const CircleCase& c : kCircles) {
        SCOPED_TRACE(c.name);
        const int r = c.radius;
        // The outline covers the pixels r-2..r from the centre on every axis.
        for (int d = r - 2; d <= r; ++d) {
            EXPECT_LE(Grey(c.x + d, c.y), kDark) << "right " << d;
            EXPECT_LE(Grey(c.x - d, c.y), kDark) << "left " << d;
            EXPECT_LE(Grey(c.x, c.y + d), kDark) << "down " << d;
            EXPECT_LE(Grey(c.x, c.y - d), kDark) << "up " << d;
        }
        // Outside the outline on the diagonals nothing is drawn; it is a ring, not a disc.
        const int outside = static_cast<int>(std::lround((r + 2) / std::sqrt(2.0)));
        const int inside = static_cast<int>(std::lround((r - 4) / std::sqrt(2.0)));
        EXPECT_GE(Lightest(c.x + outside, c.y - outside), kLight);
        EXPECT_GE(Lightest(c.x - outside, c.y + outside), kLight);
        EXPECT_GE(Lightest(c.x + inside, c.y + inside), kLight);
        EXPECT_GE(Lightest(c.x - inside, c.y - inside), kLight);
    }
}

TEST_P(BlockDiagramTest, TerminalsAreOpenAndBranchNodesFilled) {
    for (Place terminal : {Place{21, 37}, Place{509, 37}}) {
        SCOPED_TRACE(terminal.x);
        EXPECT_GE(Lightest(terminal.x, terminal.y), kLight) << "hole";
        EXPECT_LE(Grey(terminal.x + 3, terminal.y), kDark);
        EXPECT_LE(Grey(terminal.x, terminal.y - 3), kDark);
        EXPECT_LE(Grey(terminal.x, terminal.y + 3), kDark);
    }
    for (Place node : {Place{300, 37}, Place{300, 116}, Place{300, 195}}) {
        SCOPED_TRACE(node.y);
        for (int d = -2; d <= 2; ++d) {
            EXPECT_LE(Grey(node.x + d, node.y), kDark);
            EXPECT_LE(Grey(node.x, node.y + d), kDark);
        }
    }
}

// A straight run of connection pixels from (x0, y0) to (x1, y1), inclusive, horizontal or vertical.
struct Segment {
    int x0, y0, x1, y1;
};

// Arrow tips end on the outer edge of their target, half way into the last pixel, so the runs
// stop one pixel short of the tips.
const Segment kConnections[] = {
    // signal row
    {26, 37, 53, 37}, {104, 37, 136, 37}, {163, 37, 439, 37}, {465, 37, 503, 37},
    // delay line
    {300, 41, 300, 57}, {300, 92, 300, 111}, {300, 120, 300, 136}, {300, 171, 300, 190},
    // middle row
    {164, 116, 206, 116}, {257, 116, 342, 116}, {393, 116, 438, 116},
    // bottom row with its corners
    {150, 195, 206, 195}, {257, 195, 342, 195}, {393, 195, 452, 195},
    // adder columns
    {150, 51, 150, 103}, {150, 130, 150, 195}, {452, 51, 452, 103}, {452, 130, 452, 195},
};

TEST_P(BlockDiagramTest, ConnectionsAreUnbrokenCrispOnePixelLines) {
    for (const Segment& r : kConnections) {
        SCOPED_TRACE(testing::Message() << "run " << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1);
        const bool horizontal = r.y0 == r.y1;
        for (int x = r.x0, y = r.y0; x <= r.x1 && y <= r.y1; horizontal ? ++x : ++y)
            ASSERT_LE(Grey(x, y), kDark) << "gap at " << x << "," << y;
        // A third of the way along, clear of heads, nodes and corners, the neighbours are untouched:
        // a half-pixel offset would smear the line over two rows.
        const int mx = r.x0 + (r.x1 - r.x0) / 3;
        const int my = r.y0 + (r.y1 - r.y0) / 3;
        if (horizontal) {
            EXPECT_TRUE(Untouched(mx, my - 1));
            EXPECT_TRUE(Untouched(mx, my + 1));
        } else {
            EXPECT_TRUE(Untouched(mx - 1, my));
            EXPECT_TRUE(Untouched(mx + 1, my));
        }
    }
}

struct EndCase {
    const char* name;
    int tipX, tipY;  // last pixel of the connection, at its target
    int dx, dy;      // direction of travel
    bool head;
};

const EndCase kEnds[] = {
    {"input to gain", 54, 37, 1, 0, true},
    {"gain to input adder", 137, 37, 1, 0, true},
    {"output adder to output", 504, 37, 1, 0, true},
    {"node to first delay", 300, 58, 0, 1, true},
    {"first delay to node", 300, 112, 0, 1, true},
    {"node to second delay", 300, 137, 0, 1, true},
    {"second delay to node", 300, 191, 0, 1, true},
    {"node to -a1", 256, 116, -1, 0, true},
    {"-a1 to feedback adder", 163, 116, -1, 0, true},
    {"feedback adder up", 150, 50, 0, -1, true},
    {"node to b1/b0", 343, 116, 1, 0, true},
    {"b1/b0 to forward adder", 439, 116, 1, 0, true},
    {"forward adder up", 452, 50, 0, -1, true},
    {"node to -a2", 256, 195, -1, 0, true},
    {"-a2 round up to feedback adder", 150, 129, 0, -1, true},
    {"node to b2/b0", 343, 195, 1, 0, true},
    {"b2/b0 round up to forward adder", 452, 129, 0, -1, true},
    {"input adder line to node", 296, 37, 1, 0, false},
    {"node line to output adder", 439, 37, 1, 0, false},
};

TEST_P(BlockDiagramTest, ArrowsEndInFilledTrianglesAndLinesDoNot) {
    for (const EndCase& e : kEnds) {
        SCOPED_TRACE(e.name);
        // Six pixels back from the tip, a head spreads two pixels to either side of the line.
        const int bx = e.tipX - 6 * e.dx;
        const int by = e.tipY - 6 * e.dy;
        const int sx = e.dy != 0 ? 2 : 0;
        const int sy = e.dx != 0 ? 2 : 0;
        if (e.head) {
            EXPECT_LE(Grey(bx + sx, by + sy), kDark);
            EXPECT_LE(Grey(bx - sx, by - sy), kDark);
            // and narrows to the tip: beside the tip itself the head is at most a pixel wide.
            EXPECT_GE(Grey(e.tipX + sx, e.tipY + sy), kLight);
            EXPECT_GE(Grey(e.tipX - sx, e.tipY - sy), kLight);
        } else {
            EXPECT_TRUE(Untouched(bx + sx, by + sy));
            EXPECT_TRUE(Untouched(bx - sx, by - sy));
        }
    }
}

TEST_P(BlockDiagramTest, DelayBoxesSpanTheirRowsAndHoldT) {
    for (int top : {59, 138}) {
        SCOPED_TRACE(top);
        const int bottom = top + 32;
        for (int x = 284; x <= 316; ++x) {
            EXPECT_LE(Grey(x, top), kDark) << x;
            EXPECT_LE(Grey(x, bottom), kDark) << x;
        }
        for (int y = top; y <= bottom; ++y) {
            EXPECT_LE(Grey(284, y), kDark) << y;
            EXPECT_LE(Grey(316, y), kDark) << y;
        }
        // Just outside the box nothing is drawn, away from the arrows entering and leaving it.
        for (int x : {283, 290, 310, 317}) {
            EXPECT_TRUE(Untouched(x, top - 1)) << x;
            EXPECT_TRUE(Untouched(x, bottom + 1)) << x;
        }
        for (int y = top; y <= bottom; ++y) {
            EXPECT_TRUE(Untouched(283, y)) << y;
            EXPECT_TRUE(Untouched(317, y)) << y;
        }
        // The "T": ink in the middle of the box, and a clear margin inside the outline.
        int ink = 0;
        for (int y = top + 5; y <= bottom - 5; ++y)
            for (int x = 289; x <= 311; ++x) ink += Grey(x, y) <= kDark;
        EXPECT_GE(ink, 12);
        for (int d = 0; d <= 32 - 8; ++d) {
            EXPECT_GE(Lightest(288 + d, top + 4), kLight);
            EXPECT_GE(Lightest(288 + d, bottom - 4), kLight);
        }
    }
}

// Labels: there is ink inside every labelled circle, it is tall enough to read, and it keeps
// clear of the outline so that nothing of the label touches or crosses it.
TEST_P(BlockDiagramTest, LabelsAreReadableAndInsideTheirCircles) {
    for (const CircleCase& c : kCircles) {
        SCOPED_TRACE(c.name);
        const int r = c.radius;
        int top = std::numeric_limits<int>::max();
        int bottom = std::numeric_limits<int>::min();
        int ink = 0;
        for (int y = c.y - r; y <= c.y + r; ++y) {
            for (int x = c.x - r; x <= c.x + r; ++x) {
                const double distance = std::hypot(x - c.x, y - c.y);
                if (distance >= r - 4.5 && distance <= r - 3) {
                    EXPECT_GE(Lightest(x, y), kLight) << "label touches outline at " << x << "," << y;
                } else if (distance < r - 4.5 && Grey(x, y) <= kDark) {
                    ++ink;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GT(ink, 0) << "no label";
        EXPECT_GE(bottom - top + 1, c.labelHeight);
    }
}

TEST(BlockDiagramRatio, UnusableRatiosDrawAtOneAndHugeOnesAreCapped) {
    for (qreal bad : {0.0, -2.0, std::numeric_limits<qreal>::quiet_NaN(), std::numeric_limits<qreal>::infinity()}) {
        const QImage image = BlockDiagramPicture(bad);
        EXPECT_EQ(image.size(), QSize(533, 233)) << bad;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 1.0) << bad;
    }
    const QImage capped = BlockDiagramPicture(1000);
    EXPECT_EQ(capped.size(), QSize(533 * 8, 233 * 8));
}

TEST(BlockDiagramRatio, FractionalRatioKeepsTheLogicalSize) {
    const QImage image = BlockDiagramPicture(1.5);
    EXPECT_EQ(image.size(), QSize(800, 350));
    EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(533, 233));
}

INSTANTIATE_TEST_SUITE_P(Ratios, BlockDiagramTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

}  // namespace
}  // namespace sonteva
