// The windows under a real window manager (openbox on a virtual X screen with a panel's margin
// at the top, see run_under_openbox.sh): every frame, title bar included, opens inside the
// screen's available area, and the companion window opens beside the main one or where it
// covers the least of it.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "ui/companion/companion_launcher.h"
#include "ui/companion/companion_window.h"
#include "ui/screen_fit.h"
#include "ui/sonteva_window.h"

namespace sonteva {
namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Waits until the window manager has framed the window and the placement has settled.
void WaitFramed(QWidget& w) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < 40 && w.windowHandle()->frameMargins().top() == 0; ++i) QTest::qWait(50);
    QTest::qWait(1300);
}

TEST(WindowManagerTest, FramesOpenInsideTheAvailableAreaAndTheCompanionBesideTheMainWindow) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto* content = new SontevaWindow;
    ScreenFitHost host(content);
    host.show();
    WaitFramed(host);
    const QScreen* screen = host.screen();
    const QRect available = screen->availableGeometry();
    // The panel's margin is there, and the window manager frames the window.
    ASSERT_LT(available.height(), screen->geometry().height());
    ASSERT_GT(host.windowHandle()->frameMargins().top(), 0);
    EXPECT_TRUE(available.contains(host.frameGeometry()))
        << Text(host.frameGeometry()) << " in " << Text(available);

    content->Companion().Open();
    CompanionWindow* companion = content->Companion().Window();
    ASSERT_NE(companion, nullptr);
    WaitFramed(*companion);
    const QRect frame = companion->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << Text(frame) << " in " << Text(available);
    // Beside the main window where the screen has room for it.
    const QRect main = host.frameGeometry();
    const bool room = available.width() - main.width() >= frame.width() + 10;
    if (room) {
        EXPECT_FALSE(frame.intersects(main)) << Text(frame) << " over " << Text(main);
    }
    companion->close();
}

}  // namespace
}  // namespace sonteva
