// Where windows go by their frames: inside the available area, and beside the main window.
#include "ui/window_placement.h"

#include <gtest/gtest.h>

namespace sonteva {
namespace {

TEST(WindowPlacement, AFrameIsMovedInsideTheAvailableAreaAsLittleAsItCanBe) {
    const QRect area(0, 44, 1366, 724);  // 1366x768 under a 44-pixel panel at the top
    struct Case {
        QRect frame;
        QPoint to;
    };
    const Case cases[] = {
        {QRect(100, 100, 640, 480), QPoint(100, 100)},  // inside: stays
        {QRect(100, 0, 640, 480), QPoint(100, 44)},     // title bar under the panel
        {QRect(-30, 500, 640, 480), QPoint(0, 288)},    // out at the left and the bottom
        {QRect(900, 300, 640, 480), QPoint(726, 288)},  // out at the right
        {QRect(50, -20, 1400, 800), QPoint(0, 44)},     // larger than the area: top-left in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.x());
        EXPECT_EQ(InsideArea(c.frame, area), c.to);
    }
}

TEST(WindowPlacement, ASecondWindowGoesBesideTheFirstElseWhereItCoversTheLeast) {
    const QSize outer(868, 640);
    // 1920x1080: room to the right of a centred main window.
    const QRect wide(0, 0, 1920, 1040);
    EXPECT_EQ(PlaceBeside(QRect(200, 100, 631, 786), outer, wide), QPoint(841, 100));
    // Main window at the right: the left has room.
    EXPECT_EQ(PlaceBeside(QRect(1000, 100, 631, 786), outer, wide), QPoint(122, 100));
    // 1280x1024, main centred: no side has room; inside the screen, covering the least of it.
    const QRect square(0, 0, 1280, 1024);
    const QRect centred(324, 100, 631, 786);
    const QPoint p = PlaceBeside(centred, outer, square);
    const QRect placed(p, outer);
    EXPECT_TRUE(square.contains(placed));
    const QRect covered = placed.intersected(centred);
    // The best of the corners: 868 - 324 = 544 columns of main at the left or right edge.
    EXPECT_LE(static_cast<long long>(covered.width()) * covered.height(), 544LL * 640);
}

}  // namespace
}  // namespace sonteva
