#include "ui/qt_plot_surface.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/widgets/direct_pixels.h"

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

// True when both ends lie in the rectangle [x0, x1] x [y0, y1]: nearly every segment of a curve,
// which then needs no cutting (ClipSegment keeps such a segment as it is).
inline bool BothInside(double ax, double ay, double bx, double by, double x0, double y0,
                       double x1, double y1) {
    return ax >= x0 && ax <= x1 && bx >= x0 && bx <= x1 && ay >= y0 && ay <= y1 && by >= y0 &&
           by <= y1;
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

// The pixels of a 32-bit image, written straight: one detach for a whole drawing, not one per
// line or pixel.
struct Pixels {
    explicit Pixels(QImage& image)
        : bits(image.bits()), stride(image.bytesPerLine()), width(image.width()),
          height(image.height()) {}

    uchar* bits;
    qsizetype stride;
    long width;
    long height;
};

// floor(v) for a v the clip has brought within a pixel of the image, without a call into libm.
inline long Floor(double v) {
    const auto whole = static_cast<long>(v);  // towards zero
    return v < static_cast<double>(whole) ? whole - 1 : whole;
}

// Draws the segment between device-pixel coordinates (ax, ay) and (bx, by) onto the image,
// `t` device pixels thick; what lies off the image is cut away.
void DrawOn(const Pixels& image, long t, double ax, double ay, double bx, double by, Rgb colour) {
    const double w = static_cast<double>(image.width);
    const double h = static_cast<double>(image.height);
    if (!BothInside(ax, ay, bx, by, -1, -1, w + 1, h + 1) &&
        !ClipSegment(ax, ay, bx, by, -1, -1, w + 1, h + 1))
        return;
    long cx = Floor(ax);
    long cy = Floor(ay);
    const long ex = Floor(bx);
    const long ey = Floor(by);
    const std::uint32_t argb = Argb(colour);
    uchar* const bits = image.bits;
    const qsizetype stride = image.stride;
    const long width = image.width;
    const long height = image.height;
    const auto plot = [&](long px, long py) {
        if (t == 1) {  // the screen's own pixels: one pixel, if on the image
            if (px >= 0 && px < width && py >= 0 && py < height)
                reinterpret_cast<std::uint32_t*>(bits + py * stride)[px] = argb;
            return;
        }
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
        if (x1 - x0 == 1) {  // a column of single pixels, as most curve segments are
            uchar* at = bits + y0 * stride + x0 * 4;
            for (long y = y0; y < y1; ++y, at += stride)
                *reinterpret_cast<std::uint32_t*>(at) = argb;
            return;
        }
        for (long y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
            std::fill(row + x0, row + std::max(x0, x1), argb);
        }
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
        // Keep what was drawn until the next redraw draws it sharp at the new ratio: first on
        // the old pixels, as it was asked for.
        Rasterise();
        QPainter p(&next);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(logical)), image_);
    }
    image_ = std::move(next);
    thickness_ = std::max(1, static_cast<int>(std::lround(dpr)));
}

const QImage& QtPlotSurface::Image() const {
    Rasterise();
    return image_;
}

void QtPlotSurface::Rasterise() const {
    if (blank_) {
        image_.fill(Qt::white);
        blank_ = false;
    }
    Replay(image_, thickness_, rasterised_);
    rasterised_ = drawn_.size();
}

void QtPlotSurface::Replay(QImage& out, long thickness, std::size_t from) const {
    if (from >= drawn_.size()) return;
    const double w = out.width();
    const double h = out.height();
    const Pixels pixels(out);
    for (std::size_t i = from; i < drawn_.size(); ++i) {
        const Drawn& d = drawn_[i];
        if (d.picture < 0) {
            DrawOn(pixels, thickness, d.x1 * w, d.y1 * h, d.x2 * w, d.y2 * h, d.colour);
        } else {
            QPainter p(&out);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QPointF(0, 0), pictures_[static_cast<std::size_t>(d.picture)]);
        }
    }
}

void QtPlotSurface::ScheduleRepaint() {
    if (repaintPending_) return;
    repaintPending_ = true;
    update(contentsRect());  // the sunken border stays as it is
}

void QtPlotSurface::Clear() {
    EnsureImage();
    blank_ = true;
    drawn_.clear();
    pictures_.clear();
    rasterised_ = 0;
    ScheduleRepaint();
}

double QtPlotSurface::UserX(double column) const {
    return double{ScaleLeft()} + column / DrawingSize().width() * double{ScaleWidth()};
}

void QtPlotSurface::DrawSegment(double x1, double y1, double x2, double y2, Rgb colour) {
    if (image_.isNull()) EnsureImage();
    // Ends as fractions of the drawing area; times the image's size they are device pixels.
    const double f[4] = {(x1 - double{ScaleLeft()}) / double{ScaleWidth()},
                         (y1 - double{ScaleTop()}) / double{ScaleHeight()},
                         (x2 - double{ScaleLeft()}) / double{ScaleWidth()},
                         (y2 - double{ScaleTop()}) / double{ScaleHeight()}};
    const double w = image_.width();
    const double h = image_.height();
    // A coordinate without a value (NaN, infinity, or a degenerate scale) draws nothing.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(f[i] * (i % 2 == 0 ? w : h))) return;
    // Kept when some of it lies on the image; its pixels are set when the image is next needed.
    double ax = f[0] * w, ay = f[1] * h, bx = f[2] * w, by = f[3] * h;
    if (!BothInside(ax, ay, bx, by, -1, -1, w + 1, h + 1) &&
        !ClipSegment(ax, ay, bx, by, -1, -1, w + 1, h + 1))
        return;
    drawn_.push_back(Drawn{f[0], f[1], f[2], f[3], colour});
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
    // An opaque picture over the whole drawing area hides all that was drawn before: only it is
    // kept, so showing it again and again keeps one copy.
    const QSizeF covered = picture.deviceIndependentSize();
    if (!picture.hasAlphaChannel() && covered.width() >= DrawingSize().width() &&
        covered.height() >= DrawingSize().height()) {
        drawn_.clear();
        pictures_.clear();
        rasterised_ = 0;
    }
    drawn_.push_back(Drawn{0, 0, 0, 0, Rgb{}, static_cast<int>(pictures_.size())});
    pictures_.push_back(picture);
    ScheduleRepaint();
}

QImage QtPlotSurface::DrawingAt(qreal ratio) const {
    const QSize logical = DrawingSize().expandedTo(QSize(1, 1));
    QImage out(logical * ratio, QImage::Format_RGB32);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::white);
    Replay(out, std::max(1L, std::lround(ratio)), 0);
    return out;
}

void QtPlotSurface::PaintVectors(QPainter& p, const QRectF& area) const {
    p.save();
    p.setClipRect(area);
    p.translate(area.topLeft());
    p.fillRect(QRectF(QPointF(0, 0), area.size()), Qt::white);
    const double w = area.width();
    const double h = area.height();
    // Grid lines and markers (level or upright) on the centre of the screen pixels they light,
    // crisp as on the screen; curves at their exact places, smooth at any zoom, within half a
    // pixel of the screen's. A run of joined segments of one colour is one path.
    const auto centre = [](double v) { return std::floor(v) + 0.5; };
    QPolygonF run;
    Rgb runColour{};
    const auto flush = [&] {
        if (run.size() >= 2) {
            QPen pen(QColor(runColour.r, runColour.g, runColour.b));
            pen.setWidthF(1);
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(run);
        }
        run.clear();
    };
    for (const Drawn& d : drawn_) {
        if (d.picture >= 0) {
            flush();
            p.drawImage(QPointF(0, 0), pictures_[static_cast<std::size_t>(d.picture)]);
            continue;
        }
        double ax = d.x1 * w, ay = d.y1 * h, bx = d.x2 * w, by = d.y2 * h;
        if (!ClipSegment(ax, ay, bx, by, -1, -1, w + 1, h + 1)) continue;
        const bool level = d.y1 == d.y2 || d.x1 == d.x2;
        const QPointF a = level ? QPointF(centre(ax), centre(ay)) : QPointF(ax, ay);
        const QPointF b = level ? QPointF(centre(bx), centre(by)) : QPointF(bx, by);
        if (level && a == b) {
            flush();
            p.fillRect(QRectF(a - QPointF(0.5, 0.5), QSizeF(1, 1)),
                       QColor(d.colour.r, d.colour.g, d.colour.b));
            continue;
        }
        if (run.isEmpty() || run.back() != a || !(d.colour == runColour)) {
            flush();
            run << a;
            runColour = d.colour;
        }
        run << b;
    }
    flush();
    p.restore();
}

void QtPlotSurface::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    EnsureImage();
}

bool QtPlotSurface::PaintStraightOnto(QPainter& p, const QRegion& repainted) {
    // Only a drawing the persistent image does not hold yet (cleared since), of segments
    // alone, at one device pixel per logical pixel.
    if (!blank_ || !pictures_.empty() || thickness_ != 1 || image_.devicePixelRatio() != 1)
        return false;
    QPoint offset;
    QImage* pixels = DirectPixelsOf(p, offset);
    if (pixels == nullptr) return false;
    QImage& screen = *pixels;
    // The whole drawing area is repainted: whatever lies above it is painted after it.
    const QRect area = contentsRect();
    if (!(QRegion(area) - repainted).isEmpty() || image_.size() != area.size()) return false;
    const QRect place = area.translated(offset);
    if (!screen.rect().contains(place)) return false;
    // The screen's pixels of the drawing area, written in place.
    QImage view(screen.bits() + place.y() * screen.bytesPerLine() + place.x() * 4,
                place.width(), place.height(), screen.bytesPerLine(), screen.format());
    view.fill(Qt::white);
    Replay(view, 1, 0);
    return true;
}

void QtPlotSurface::paintEvent(QPaintEvent* event) {
    repaintPending_ = false;
    EnsureImage();
    if (!contentsRect().contains(event->rect())) QFrame::paintEvent(event);
    QPainter p(this);
    const QPaintEngine::Type engine = p.paintEngine()->type();
    if (engine == QPaintEngine::SVG || engine == QPaintEngine::Pdf ||
        engine == QPaintEngine::Picture) {
        PaintVectors(p, contentsRect());
        return;
    }
    // A new drawing shown whole on the screen goes straight into the screen's pixels, rather
    // than into the persistent image first and then copied; the image is made when it is
    // read or a part of the plot is repainted.
    if (PaintStraightOnto(p, event->region())) return;
    Rasterise();
    // Device pixels per logical pixel of what this paints into: the screen's ratio on the
    // screen, the picture's scale times that when rendered into a larger picture.
    const QTransform t = p.deviceTransform();
    const qreal ratio = std::hypot(t.m11(), t.m12());
    if (std::abs(ratio - image_.devicePixelRatio()) < 1e-6 || !std::isfinite(ratio) ||
        ratio <= 0 || ratio > 16)
        p.drawImage(contentsRect().topLeft(), image_);
    else
        p.drawImage(contentsRect().topLeft(), DrawingAt(ratio));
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
