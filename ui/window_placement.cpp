#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <limits>

namespace sonteva {

namespace {

int Clamp(int v, int low, int high) { return std::max(low, std::min(v, high)); }

long long Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

void MoveFrameInside(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr || !window.isVisible()) return;
    const QRect frame = window.frameGeometry();
    const QPoint to = InsideArea(frame, screen->availableGeometry());
    // For a window, move() places the frame's top-left corner.
    if (to != frame.topLeft()) window.move(to);
}

}  // namespace

QPoint InsideArea(const QRect& frame, const QRect& available) {
    return {Clamp(frame.left(), available.left(),
                  std::max(available.left(), available.right() + 1 - frame.width())),
            Clamp(frame.top(), available.top(),
                  std::max(available.top(), available.bottom() + 1 - frame.height()))};
}

QPoint PlaceBeside(const QRect& main, QSize outer, const QRect& available, int gap) {
    const std::array<QPoint, 4> beside = {
        QPoint(main.right() + 1 + gap, main.top()),
        QPoint(main.left() - gap - outer.width(), main.top()),
        QPoint(main.left(), main.bottom() + 1 + gap),
        QPoint(main.left(), main.top() - gap - outer.height()),
    };
    for (const QPoint& p : beside) {
        const QRect r(p, outer);
        if (available.contains(r)) return p;
    }
    // No side has room: of the places that keep the window inside the area, the one that
    // covers the least of main (the nearest to the right of main among equals).
    QPoint best = InsideArea(QRect(beside[0], outer), available);
    long long least = std::numeric_limits<long long>::max();
    const std::array<int, 4> xs = {available.left(), available.right() + 1 - outer.width(),
                                   beside[0].x(), beside[1].x()};
    const std::array<int, 4> ys = {available.top(), available.bottom() + 1 - outer.height(),
                                   beside[2].y(), beside[3].y()};
    for (int x : xs)
        for (int y : ys) {
            const QPoint p = InsideArea(QRect(QPoint(x, y), outer), available);
            const long long covered = Overlap(QRect(p, outer), main);
            if (covered < least) {
                least = covered;
                best = p;
            }
        }
    return best;
}

void KeepFrameOnScreen(QWidget& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QPointer<QWidget> guarded(&window);
    for (int ms : {0, 250, 1000})
        QTimer::singleShot(ms, &window, [guarded] {
            if (guarded) MoveFrameInside(*guarded);
        });
}

}  // namespace sonteva
