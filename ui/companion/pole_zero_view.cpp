/*
 * Shows poles and zeros on a square piece of the plane and lets the user zoom it and read off
 * marks. view_ holds the visible piece; SetMap, FitToView, ShowUnitCircle and ZoomAt change it or
 * the roots, emit viewChanged and ask for a repaint. Two flags, never both set, decide what new
 * roots do to the view: refit, return to the unit circle, or keep the zoom. ToArea is the one
 * mapping from plane to pixels, shared by drawing and hit testing, so a mark answers where it is
 * drawn. Painting puts the marks over a cached picture of the grid and axes.
 */
#include "ui/companion/pole_zero_view.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

#include "companion/time_responses.h"

namespace sonteva {

namespace {

using companion::Plane;
using companion::PlaneRect;


// Also sets the reach of the mouse in MarkAt and the extra clip margin in DrawMarks.
constexpr double kMarkRadius = 5.5;  // logical pixels, half the size of a cross or circle

// Colours that stay apart for the common colour-vision deficiencies (the Okabe-Ito set).
constexpr std::array<QRgb, 5> kStageColours = {0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7, 0x8A6A00};

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PoleZeroView::PoleZeroView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("poleZeroView"));
    setAccessibleName(QStringLiteral("Pole-zero plot"));
    setAccessibleDescription(
        QStringLiteral("Poles as crosses and zeros as circles, one colour per stage; rest the "
                       "mouse on a mark for its values"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QColor PoleZeroView::StageColour(int stage) {
    // Stages count from 1 and the array from 0; the clamp keeps the index inside it, so stage 0
    // takes the first colour and stage 7 the last.
    return QColor::fromRgb(kStageColours[static_cast<std::size_t>(std::clamp(stage, 1, 5) - 1)]);
}

void PoleZeroView::SetMap(companion::PoleZeroMap map, int shownStage, double Fc) {
    map_ = std::move(map);
    shownStage_ = shownStage;
    Fc_ = Fc;
    // The s plane has no unit circle view, so the flag has to go before Refit reads it.
    if (map_.plane == Plane::S) unitCircle_ = false;
    if (zoomed_) {
        emit viewChanged();  // the same view: only the notes may change
    } else {
        Refit();
    }
    update();
}

// Both flags are cleared before Refit, which chooses the view by unitCircle_; with zoomed_ off,
// later calls of SetMap refit too.
void PoleZeroView::FitToView() {
    unitCircle_ = false;
    zoomed_ = false;
    Refit();
    update();
}

void PoleZeroView::ShowUnitCircle() {
    // In the s plane the request is ignored and the present view, zoomed or not, stays.
    if (map_.plane != Plane::Z) return;
    unitCircle_ = true;
    zoomed_ = false;
    Refit();
    update();
}

void PoleZeroView::ZoomAt(QPointF position, double factor) {
    // Written as a negation so that NaN is turned away along with zero and negative factors.
    if (!(factor > 0) || !std::isfinite(factor)) return;
    const QRectF area = PlotArea();
    if (area.width() <= 0 || area.height() <= 0) return;
    // The plane point under the position, which the zoom keeps in place.
    const double fx = (position.x() - area.left()) / area.width();
    // Measured from the bottom, since widget y grows downwards and the imaginary axis upwards.
    const double fy = (area.bottom() - position.y()) / area.height();
    const double x = view_.left + fx * view_.Width();
    const double y = view_.bottom + fy * view_.Height();
    // From a millionth of the unit circle's size near the roots (where double still tells
    // neighbouring roots apart) out to the largest view.
    const double scale = std::max(1.0, std::max(std::abs(x), std::abs(y)));
    // The lower limit grows with the distance from the origin, as the spacing of doubles does:
    // near the unit circle it is 1e-6, around x = 6000 it is 0.006.
    const double width = std::clamp(view_.Width() / factor, 1e-6 * scale,
                                    2 * companion::kLargestViewHalfWidth);
    // Keeps the view's proportions even when the width was clamped; it must be worked out before
    // view_ is overwritten.
    const double height = width * view_.Height() / view_.Width();
    // The fractions fx and fy stay the same in the new view, which holds the point still. Zooming
    // -0.75..2.25 by 1.25 about x = 0, where fx is 0.25, gives a width of 2.4 and the view
    // -0.6..1.8, with 0 again a quarter of the way across.
    view_ = {x - fx * width, x + (1 - fx) * width, y - fy * height, y + (1 - fy) * height};
    zoomed_ = true;
    unitCircle_ = false;
    emit viewChanged();
    update();
}

void PoleZeroView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 units for an ordinary wheel notch; finer devices send less, which gives a
    // fraction of a notch and a gentler zoom. Two notches at once give 1.25 squared, 1.5625.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    ZoomAt(event->position(), std::pow(1.25, notches));
    event->accept();
}

// Does not look at zoomed_: the callers make sure it is off, or a zoom would be lost here.
void PoleZeroView::Refit() {
    view_ = unitCircle_ ? companion::UnitCircleView() : companion::FitView(map_, Fc_);
    emit viewChanged();
}

QStringList PoleZeroView::Notes() const {
    QStringList notes;
    for (const std::string& note : map_.notes) notes << Text(note);
    // Counted against the current view, so zooming alone can change the notes; listeners have to
    // ask again after viewChanged.
    if (const int outside = companion::RootsOutside(map_, view_); outside > 0)
        notes << QStringLiteral("%1 root%2 outside the view").arg(outside).arg(outside == 1 ? "" : "s");
    return notes;
}

// The one source of the legend's measures for both PlotArea, which reserves the room, and
// DrawMarks, which fills it.
PoleZeroView::Legend PoleZeroView::LegendLayout() const {
    const QFontMetricsF fm(font());
    Legend l;
    QFont bold = font();
    bold.setBold(true);
    // Measured on the longest entry in bold, so the columns stay put when another stage becomes
    // the shown one.
    l.entryWidth = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("Stage 5 (shown)")) + 44;
    l.lineHeight = fm.height() + 2;
    // At least one per row, which also keeps the division below defined. At a width of 560 and
    // entries of 130, 540 / 130 gives 4 a row, and five stages need (5 + 3) / 4 = 2 rows.
    l.perRow = std::max(1, static_cast<int>((width() - 20) / l.entryWidth));
    const int n = static_cast<int>(map_.stages.size());
    l.rows = n == 0 ? 0 : (n + l.perRow - 1) / l.perRow;
    return l;
}

// Below the plot, in this order: the grid's numbers, the axis name, the legend, the notes.
QRectF PoleZeroView::PlotArea() const {
    const QFontMetricsF fm(font());
    const double left = fm.horizontalAdvance(QStringLiteral("\u22120.0000e+00")) + 8;
    const Legend legend = LegendLayout();
    // Has to agree with the offsets DrawMarks uses under the plot. Each further note takes a text
    // line from the height, so the plot may shrink when the notes grow.
    const double below = 2 * fm.height() + 12 + legend.rows * legend.lineHeight +
                         double(Notes().size()) * (fm.height() + 2);
    const double top = fm.height() + 8;
    const QRectF free(left, top, width() - left - 12, height() - below - top);
    // A square, so circles stay circles; centred across, at the top.
    const double side = std::max(10.0, std::min(free.width(), free.height()));
    return {free.center().x() - side / 2, top, side, side};
}

// Works out the plot area on each call; loops over many marks take the area once and call ToArea
// instead.
QPointF PoleZeroView::ToWidget(std::complex<double> v) const { return ToArea(v, PlotArea()); }

// Linear in both directions, with the imaginary part counted up from the lower edge. In a view of
// -1.5..1.5 a real part of 0.75 lies at 2.25 / 3, three quarters of the way across.
QPointF PoleZeroView::ToArea(std::complex<double> v, const QRectF& area) const {
    return {area.left() + (v.real() - view_.left) / view_.Width() * area.width(),
            area.bottom() - (v.imag() - view_.bottom) / view_.Height() * area.height()};
}

std::optional<PoleZeroView::Hit> PoleZeroView::MarkAt(QPoint position) const {
    std::optional<Hit> best;
    double bestDistance = kMarkRadius + 3;
    const QRectF area = PlotArea();
    // The shown stage is drawn on top, so it answers first where marks overlap.
    std::vector<const companion::StageMarks*> order;
    for (const auto& m : map_.stages) order.push_back(&m);
    // The reverse of the drawing order in DrawMarks; the two must stay opposed, or a covered mark
    // would answer for the one seen.
    std::stable_partition(order.begin(), order.end(),
                          [this](const auto* m) { return m->stage == shownStage_; });
    for (const companion::StageMarks* m : order) {
        for (const RootCluster& c : m->places) {
            // The same test as in DrawMarks, so a root outside the view cannot be hit.
            if (!view_.Contains(c.value)) continue;
            const QPointF p = ToArea(c.value, area);
            const double d = std::hypot(p.x() - position.x(), p.y() - position.y());
            // A later mark must be nearer by more than half a pixel to win, so for coinciding
            // marks the earlier one, the shown stage's, keeps the answer. For the first hit this
            // means a distance below 8 pixels.
            if (d < bestDistance - 0.5) {
                bestDistance = d;
                best = Hit{m->stage, c};
            }
        }
    }
    return best;
}

std::optional<QString> PoleZeroView::ReadoutAt(QPoint position) const {
    const std::optional<Hit> hit = MarkAt(position);
    if (!hit) return std::nullopt;
    return Text(companion::RootReadout(map_, hit->stage, hit->place));
}

// Tooltips are answered here and the event counts as handled; off any mark the old read-out is
// hidden rather than left standing. Other events go on to QWidget.
bool PoleZeroView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<QString> text = ReadoutAt(help->pos()))
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void PoleZeroView::paintEvent(QPaintEvent*) {
    const QRectF area = PlotArea();
    // The plane (grid, axes, circle, numbers) changes only with the view and the size: kept
    // as a picture, so a new design redraws the marks alone.
    const qreal ratio = devicePixelRatioF();
    // Anything further that DrawPlane came to depend on would have to join this key, or a stale
    // picture would stay on screen.
    const BackgroundKey key{view_, area, size(), ratio, map_.plane};
    if (!backgroundKey_ || !(*backgroundKey_ == key)) {
        // Sized in device pixels, then given the ratio so that the painter still works in logical
        // ones: 560 by 520 at a ratio of 1.5 makes a picture of 840 by 780.
        background_ = QPixmap((QSizeF(size()) * ratio).toSize());
        background_.setDevicePixelRatio(ratio);
        background_.fill(Qt::white);
        QPainter b(&background_);
        b.setFont(font());
        DrawPlane(b, area);
        backgroundKey_ = key;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    p.setRenderHint(QPainter::Antialiasing);
    DrawMarks(p, area);
}

void PoleZeroView::DrawPlane(QPainter& p, const QRectF& area) const {
    p.setRenderHint(QPainter::Antialiasing);
    const auto place = [this, &area](std::complex<double> v) { return ToArea(v, area); };
    const QFontMetricsF fm(font());
    const bool z = map_.plane == Plane::Z;

    // Grid and its numbers.
    const double step = companion::GridStep(view_.Width());
    p.setPen(QPen(QColor(0xE2, 0xE2, 0xE2), 1));
    p.save();
    p.setClipRect(area);
    // Calls draw for each multiple of the step inside the range, at most 100 of them. Multiplying
    // an index avoids the drift of repeated addition: from -1.2 with a step of 0.5, ceil(-2.4) is
    // -2 and the first line is at -1.0.
    const auto lines = [&](double from, double to, auto draw) {
        const double first = std::ceil(from / step);
        for (double k = first; k * step <= to && k - first < 100; ++k) draw(k * step);
    };
    lines(view_.left, view_.right,
          [&](double x) { p.drawLine(place({x, view_.bottom}), place({x, view_.top})); });
    lines(view_.bottom, view_.top,
          [&](double y) { p.drawLine(place({view_.left, y}), place({view_.right, y})); });
    // The axes, and what decides stability: the unit circle in z, the imaginary axis in s.
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    // Drawn without asking whether zero is in view; the clip drops an axis that lies outside.
    p.drawLine(place({view_.left, 0}), place({view_.right, 0}));
    p.drawLine(place({0, view_.bottom}), place({0, view_.top}));
    if (z) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        const QPointF centre = place({0, 0});
        // Pixels per unit of the plane, which is the radius of the unit circle: 400 pixels over a
        // view 2.5 wide give 160.
        const double rx = area.width() / view_.Width();
        const double ry = area.height() / view_.Height();
        p.drawEllipse(centre, rx, ry);
    } else {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        p.drawLine(place({0, view_.bottom}), place({0, view_.top}));
    }
    // Lifts the clip, since the numbers and axis names stand outside the plot area.
    p.restore();
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawRect(area);
    // Numbers: a grid line every other one when they would crowd.
    const QString widest = Text(companion::Number(-step * 3));
    // Compares a typical label plus a gap with the pixels between grid lines. With 400 pixels, a
    // step of 0.5 and a view 2.5 wide they are 80 apart, so a label of 75 needs 83 and only every
    // other line is numbered.
    const int every = fm.horizontalAdvance(widest) + 8 > area.width() * step / view_.Width() ? 2 : 1;
    const auto label = [&](double v) {
        // Turns a tiny remainder, or the negative zero that ceil gives for -0.3, into a plain 0.
        return Text(companion::Number(std::abs(v) < step * 1e-6 ? 0 : v));
    };
    lines(view_.left, view_.right, [&](double x) {
        // Counts from the origin and not from the view's edge, so 0 keeps its number and the
        // numbered lines stay the same multiples of the step as the view moves.
        if (static_cast<long long>(std::llround(x / step)) % every != 0) return;
        const QPointF at = place({x, view_.bottom});
        const QString t = label(x);
        p.drawText(QPointF(at.x() - fm.horizontalAdvance(t) / 2, area.bottom() + fm.ascent() + 3), t);
    });
    lines(view_.bottom, view_.top, [&](double y) {
        if (static_cast<long long>(std::llround(y / step)) % every != 0) return;
        const QPointF at = place({view_.left, y});
        const QString t = label(y);
        p.drawText(QPointF(area.left() - fm.horizontalAdvance(t) - 4, at.y() + fm.ascent() / 2 - 1), t);
    });
    const QString xName = z ? QStringLiteral("Re z") : QStringLiteral("Re s  (rad/s)");
    const QString yName = z ? QStringLiteral("Im z") : QStringLiteral("Im s  (rad/s)");
    p.drawText(QPointF(area.center().x() - fm.horizontalAdvance(xName) / 2,
                       area.bottom() + fm.height() + fm.ascent() + 4),
               xName);
    p.drawText(QPointF(area.left(), area.top() - 4), yName);

}

void PoleZeroView::DrawMarks(QPainter& p, const QRectF& area) const {
    const auto place = [this, &area](std::complex<double> v) { return ToArea(v, area); };
    const QFontMetricsF fm(font());

    // The marks: other stages first, the shown one last and bolder.
    p.save();
    // Widened by a mark's radius, so that one centred on the frame is not cut in half.
    p.setClipRect(area.adjusted(-kMarkRadius, -kMarkRadius, kMarkRadius, kMarkRadius));
    std::vector<const companion::StageMarks*> order;
    for (const auto& m : map_.stages) order.push_back(&m);
    std::stable_partition(order.begin(), order.end(),
                          [this](const auto* m) { return m->stage != shownStage_; });
    for (const companion::StageMarks* m : order) {
        const bool shown = m->stage == shownStage_;
        QPen pen(StageColour(m->stage), shown ? 2.6 : 1.5);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double r = shown ? kMarkRadius + 1 : kMarkRadius;
        for (const RootCluster& c : m->places) {
            if (!view_.Contains(c.value)) continue;
            const QPointF at = place(c.value);
            // A place can hold both kinds of root; then the circle and the cross are drawn over
            // each other.
            if (c.zeros > 0) p.drawEllipse(at, r, r);
            if (c.poles > 0) {
                p.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
                p.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
            }
        }
    }
    // How many roots of all stages sit at a place: beside the mark, on a white ground.
    p.setPen(QColor(0x10, 0x10, 0x10));
    // A separate pass after all marks, so that no stage's marks cover a label.
    for (const RootCluster& c : map_.allPlaces) {
        const QString t = Text(companion::MultiplicityLabel(c));
        if (t.isEmpty() || !view_.Contains(c.value)) continue;
        const QPointF at = place(c.value) + QPointF(kMarkRadius + 3, -kMarkRadius - 2);
        QRectF box(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(t) + 2, fm.height());
        // Near the right or upper edge the label moves to the other side of its mark, where the
        // clip would otherwise cut it.
        if (box.right() > area.right()) box.moveRight(place(c.value).x() - kMarkRadius - 3);
        if (box.top() < area.top()) box.moveTop(place(c.value).y() + kMarkRadius + 2);
        p.fillRect(box, QColor(255, 255, 255, 220));
        p.drawText(box, Qt::AlignCenter, t);
    }
    p.restore();

    // Legend below the axis name, as many entries a row as fit; then what cannot be drawn.
    const Legend legend = LegendLayout();
    double y = area.bottom() + 2 * fm.height() + 10;
    // Only the columns in use count, so two stages where four would fit are centred as a row of
    // two.
    const double rowWidth = std::min<double>(legend.perRow, double(map_.stages.size())) * legend.entryWidth;
    const double x0 = std::max(6.0, area.center().x() - rowWidth / 2);
    for (std::size_t i = 0; i < map_.stages.size(); ++i) {
        const auto& m = map_.stages[i];
        // Remainder and quotient give column and row: with four a row, index 4 starts the second
        // row.
        const double x = x0 + double(static_cast<int>(i) % legend.perRow) * legend.entryWidth;
        const double ly = y + double(static_cast<int>(i) / legend.perRow) * legend.lineHeight;
        const bool shown = m.stage == shownStage_;
        p.setPen(QPen(StageColour(m.stage), shown ? 2.6 : 1.5));
        const QPointF mark(x + 6, ly + legend.lineHeight / 2);
        p.drawLine(mark + QPointF(-4, -4), mark + QPointF(4, 4));
        p.drawLine(mark + QPointF(-4, 4), mark + QPointF(4, -4));
        p.drawEllipse(mark + QPointF(14, 0), 4, 4);
        QFont f = font();
        f.setBold(shown);
        p.setFont(f);
        p.setPen(QColor(0x10, 0x10, 0x10));
        p.drawText(QPointF(x + 29, ly + fm.ascent()),
                   QStringLiteral("Stage %1%2").arg(m.stage).arg(shown ? QStringLiteral(" (shown)") : QString()));
        // Back to the normal font, in which the notes below are drawn and for which PlotArea
        // reserved their lines.
        p.setFont(font());
    }
    y += legend.rows * legend.lineHeight;
    p.setPen(QColor(0xB0, 0x00, 0x00));
    // One line each, advancing by the same height that PlotArea set aside per note.
    for (const QString& note : Notes()) {
        p.drawText(QPointF(std::max(6.0, area.left()), y + fm.ascent()), note);
        y += fm.height() + 2;
    }
    if (map_.stages.empty()) {
        p.setPen(QColor(0x10, 0x10, 0x10));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("No stage in use"));
    }
}

}  // namespace sonteva
