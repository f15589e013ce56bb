#include "ui/qt_plot_surface.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonteva {

namespace {

constexpr std::uint32_t Argb(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Liang-Barsky: cuts the segment to the rectangle [x0, x1] x [y0, y1]; false when nothing of
// it lies inside. Keeps far-away coordinates out of the integer raster below.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1,
                 double y1) {
    const double dx = bx - ax;
    const double dy = by - ay;
    double t0 = 0;
    double t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, ax - x0) || !edge(dx, x1 - ax) || !edge(-dy, ay - y0) || !edge(dy, y1 - ay))
        return false;
    const double sx = ax;
    const double sy = ay;
    ax = sx + t0 * dx;
    ay = sy + t0 * dy;
    bx = sx + t1 * dx;
    by = sy + t1 * dy;
    return true;
}

}  // namespace

QtPlotSurface::QtPlotSurface(QWidget* parent) : QFrame(parent) {
    // The Windows-style sunken panel is exactly two pixels a side.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void QtPlotSurface::EnsureImage() {
    const QSize logical = contentsRect().size().expandedTo(QSize(1, 1));
    const qreal dpr = devicePixelRatioF();
    if (!image_.isNull() && image_.devicePixelRatio() == dpr &&
        image_.deviceIndependentSize().toSize() == logical)
        return;
    QImage next(logical * dpr, QImage::Format_RGB32);
    next.setDevicePixelRatio(dpr);
    next.fill(Qt::white);
    if (!image_.isNull()) {
        // Keep what was drawn until the next redraw draws it sharp at the new ratio.
        QPainter p(&next);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(logical)), image_);
    }
    image_ = std::move(next);
    thickness_ = std::max(1, static_cast<int>(std::lround(dpr)));
}

void QtPlotSurface::ScheduleRepaint() {
    if (repaintPending_) return;
    repaintPending_ = true;
    update();
}

void QtPlotSurface::Clear() {
    EnsureImage();
    image_.fill(Qt::white);
    ScheduleRepaint();
}

double QtPlotSurface::DeviceX(double x) const {
    return (x - double{scaleLeft_}) / double{scaleWidth_} * image_.width();
}

double QtPlotSurface::DeviceY(double y) const {
    return (y - double{scaleTop_}) / double{scaleHeight_} * image_.height();
}

void QtPlotSurface::Plot(long px, long py, std::uint32_t argb) {
    const long w = image_.width();
    const long h = image_.height();
    for (long y = py; y < py + thickness_; ++y) {
        if (y < 0 || y >= h) continue;
        auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(static_cast<int>(y)));
        for (long x = px; x < px + thickness_; ++x)
            if (x >= 0 && x < w) row[x] = argb;
    }
}

void QtPlotSurface::DrawSegment(double x1, double y1, double x2, double y2, Rgb colour) {
    if (image_.isNull()) EnsureImage();
    double ax = DeviceX(x1), ay = DeviceY(y1), bx = DeviceX(x2), by = DeviceY(y2);
    // A coordinate without a value (NaN, infinity, or a degenerate scale) draws nothing.
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return;
    const double w = image_.width();
    const double h = image_.height();
    if (!ClipSegment(ax, ay, bx, by, -1, -1, w + 1, h + 1)) return;
    long cx = static_cast<long>(std::floor(ax));
    long cy = static_cast<long>(std::floor(ay));
    const long ex = static_cast<long>(std::floor(bx));
    const long ey = static_cast<long>(std::floor(by));
    const std::uint32_t argb = Argb(colour);
    // Bresenham, both end points included; the clip bounds the number of steps.
    const long dx = std::abs(ex - cx);
    const long dy = -std::abs(ey - cy);
    const long sx = cx < ex ? 1 : -1;
    const long sy = cy < ey ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        Plot(cx, cy, argb);
        if (cx == ex && cy == ey) break;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
    ScheduleRepaint();
}

void QtPlotSurface::Line(float x1, float y1, float x2, float y2, Rgb colour) {
    DrawSegment(x1, y1, x2, y2, colour);
    posX_ = x2;
    posY_ = y2;
}

void QtPlotSurface::LineTo(float x, float y, Rgb colour) {
    DrawSegment(posX_, posY_, x, y, colour);
    posX_ = x;
    posY_ = y;
}

void QtPlotSurface::SetPoint(float x, float y, Rgb colour) {
    DrawSegment(x, y, x, y, colour);
    posX_ = x;
    posY_ = y;
}

void QtPlotSurface::SetPoint(float x, float y) { SetPoint(x, y, colours::kForeground); }

void QtPlotSurface::SetPenWidth(int width) { penWidth_ = std::max(1, width); }

void QtPlotSurface::ShowPicture(const QImage& picture) {
    EnsureImage();
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), picture);
    ScheduleRepaint();
}

void QtPlotSurface::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    EnsureImage();
}

void QtPlotSurface::paintEvent(QPaintEvent* event) {
    repaintPending_ = false;
    EnsureImage();
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), image_);
}

void QtPlotSurface::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void QtPlotSurface::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QFrame::mouseReleaseEvent(event);
    if (click) emit clicked();
}

}  // namespace sonteva
