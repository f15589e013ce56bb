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

// Where the segment from (p0, q0) to (p1, q1) reaches q = edge: its p there, interpolated from
// the end nearer to that edge. From the far end, a segment that reaches 1E39 pixels out would
// lose its whole near part to rounding and be cut somewhere else entirely.
double CrossingAt(double p0, double q0, double p1, double q1, double edge) {
    if (std::abs(edge - q0) > std::abs(edge - q1)) {
        std::swap(p0, p1);
        std::swap(q0, q1);
    }
    return p0 + (p1 - p0) * ((edge - q0) / (q1 - q0));
}

// Cohen-Sutherland: cuts the segment to the rectangle [x0, x1] x [y0, y1]; false when nothing
// of it lies inside. A cut end lands exactly on the edge, so a horizontal or vertical line
// keeps its exact row or column however far away its ends lie; far-away coordinates never
// reach the integer raster below.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1,
                 double y1) {
    const auto outside = [&](double x, double y) {
        return (x < x0 ? 1 : x > x1 ? 2 : 0) | (y < y0 ? 4 : y > y1 ? 8 : 0);
    };
    int ca = outside(ax, ay);
    int cb = outside(bx, by);
    for (int cut = 0; cut < 8; ++cut) {
        if ((ca | cb) == 0) return true;
        if ((ca & cb) != 0) return false;
        const int out = ca != 0 ? ca : cb;
        double x;
        double y;
        if (out & 4) {
            x = CrossingAt(ax, ay, bx, by, y0);
            y = y0;
        } else if (out & 8) {
            x = CrossingAt(ax, ay, bx, by, y1);
            y = y1;
        } else if (out & 1) {
            y = CrossingAt(ay, ax, by, bx, x0);
            x = x0;
        } else {
            y = CrossingAt(ay, ax, by, bx, x1);
            x = x1;
        }
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        if (out == ca) {
            ax = x;
            ay = y;
            ca = outside(ax, ay);
        } else {
            bx = x;
            by = y;
            cb = outside(bx, by);
        }
    }
    return (ca | cb) == 0;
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
    return (x - double{ScaleLeft()}) / double{ScaleWidth()} * image_.width();
}

double QtPlotSurface::UserX(double column) const {
    return double{ScaleLeft()} + column / DrawingSize().width() * double{ScaleWidth()};
}

double QtPlotSurface::DeviceY(double y) const {
    return (y - double{ScaleTop()}) / double{ScaleHeight()} * image_.height();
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
    // Straight into the pixels: one detach per line, not one per pixel.
    const std::uint32_t argb = Argb(colour);
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const long width = image_.width();
    const long height = image_.height();
    const long t = thickness_;
    const auto plot = [&](long px, long py) {
        for (long y = std::max(py, 0L); y < std::min(py + t, height); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
            for (long x = std::max(px, 0L); x < std::min(px + t, width); ++x) row[x] = argb;
        }
    };
    // Grid lines are horizontal or vertical: fill their pixel runs directly.
    if (cy == ey || cx == ex) {
        const long x0 = std::max(std::min(cx, ex), 0L);
        const long x1 = std::min(std::max(cx, ex) + t, width);
        const long y0 = std::max(std::min(cy, ey), 0L);
        const long y1 = std::min(std::max(cy, ey) + t, height);
        for (long y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
            std::fill(row + x0, row + std::max(x0, x1), argb);
        }
        ScheduleRepaint();
        return;
    }
    // Bresenham, both end points included; the clip bounds the number of steps.
    const long dx = std::abs(ex - cx);
    const long dy = -std::abs(ey - cy);
    const long sx = cx < ex ? 1 : -1;
    const long sy = cy < ey ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        plot(cx, cy);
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
