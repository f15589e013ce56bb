#include "ui/companion/time_response_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "companion/pole_zero.h"
#include "companion/time_responses.h"

namespace sonteva {

TimeResponsePlot::TimeResponsePlot(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
    setAccessibleName(title);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TimeResponsePlot::SetCurves(std::shared_ptr<const Curves> curves) {
    curves_ = std::move(curves);
    FindRange();
    update();
}

void TimeResponsePlot::FindRange() {
    double lo = 0, hi = 0;
    if (curves_) {
        for (const std::vector<double>* v : {&curves_->exact, &curves_->target}) {
            for (double x : *v) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (curves_->level) {
            lo = std::min(lo, *curves_->level);
            hi = std::max(hi, *curves_->level);
        }
    }
    if (!(hi - lo > 1e-300)) {
        lo -= 1;
        hi += 1;
    }
    const double margin = (hi - lo) * 0.06;
    bottom_ = lo - margin;
    top_ = hi + margin;
}

QRectF TimeResponsePlot::PlotArea() const {
    const QFontMetricsF fm(font());
    const double left = fm.horizontalAdvance(QStringLiteral("\u22120.000e+00")) + 8;
    // Above: the title; below: the sample numbers and the axis name.
    const double top = fm.height() + 6;
    return {left, top, std::max(10.0, width() - left - 12),
            std::max(10.0, height() - top - 2 * fm.height() - 10)};
}

namespace {

// The curve one pixel column at a time: a line through the samples where there are fewer
// samples than columns, else a vertical stroke from the least to the largest of each column.
QPainterPath CurvePath(const std::vector<double>& v, int samples, const QRectF& area,
                       double bottom, double top) {
    QPainterPath path;
    if (v.empty() || samples <= 0) return path;
    const double xScale = area.width() / std::max(1, samples - 1);
    const double yScale = area.height() / (top - bottom);
    const auto y = [&](double value) { return area.bottom() - (value - bottom) * yScale; };
    const std::size_t n = v.size();
    const int columns = std::max(1, static_cast<int>(area.width()));
    if (static_cast<int>(n) <= 2 * columns) {
        path.moveTo(area.left(), y(v[0]));
        for (std::size_t i = 1; i < n; ++i) path.lineTo(area.left() + double(i) * xScale, y(v[i]));
        return path;
    }
    const double perColumn = double(std::max(1, samples - 1)) / columns;
    std::size_t i = 0;
    for (int c = 0; c <= columns && i < n; ++c) {
        const std::size_t end = std::min(n, static_cast<std::size_t>((c + 0.5) * perColumn) + 1);
        double lo = v[i], hi = v[i];
        const double first = v[i];
        for (; i < end; ++i) {
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
        const double x = area.left() + c;
        if (c == 0)
            path.moveTo(x, y(first));
        else
            path.lineTo(x, y(first));
        path.lineTo(x, y(lo));
        path.lineTo(x, y(hi));
        path.lineTo(x, y(v[i - 1]));
    }
    return path;
}

}  // namespace

void TimeResponsePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRectF area = PlotArea();
    const QFontMetricsF fm(font());
    const int samples = curves_ ? std::max(curves_->samples, 2) : 2;

    // Grid: values on the left, samples below.
    const double yStep = companion::GridStep(top_ - bottom_);
    const double xStep = std::max(1.0, std::round(companion::GridStep(samples - 1)));
    const auto yOf = [&](double v) { return area.bottom() - (v - bottom_) / (top_ - bottom_) * area.height(); };
    const auto xOf = [&](double n) { return area.left() + n / (samples - 1) * area.width(); };
    p.setPen(QPen(QColor(0xE2, 0xE2, 0xE2), 1));
    for (double k = std::ceil(bottom_ / yStep); k * yStep <= top_; ++k) p.drawLine(QPointF(area.left(), yOf(k * yStep)), QPointF(area.right(), yOf(k * yStep)));
    for (double k = 0; k * xStep <= samples - 1; ++k) p.drawLine(QPointF(xOf(k * xStep), area.top()), QPointF(xOf(k * xStep), area.bottom()));
    p.setPen(QColor(0x30, 0x30, 0x30));
    for (double k = std::ceil(bottom_ / yStep); k * yStep <= top_; ++k) {
        const double v = std::abs(k) < 0.5 ? 0 : k * yStep;
        const QString t = QString::fromStdString(companion::Number(v));
        p.drawText(QPointF(area.left() - fm.horizontalAdvance(t) - 4, yOf(v) + fm.ascent() / 2 - 1), t);
    }
    // Sample numbers, every other one when they would crowd.
    const double labelWidth = fm.horizontalAdvance(QString::number(samples)) + 10;
    const int every = labelWidth > area.width() * xStep / (samples - 1) ? 2 : 1;
    for (double k = 0; k * xStep <= samples - 1; k += every) {
        const QString t = QString::number(static_cast<long long>(k * xStep));
        const double x = std::min(xOf(k * xStep) - fm.horizontalAdvance(t) / 2,
                                  area.right() - fm.horizontalAdvance(t) / 2);
        p.drawText(QPointF(x, area.bottom() + fm.ascent() + 3), t);
    }
    p.drawText(QPointF(area.left(), area.top() - 5), title_);
    const QString axis = QStringLiteral("sample n");
    p.drawText(QPointF(area.right() - fm.horizontalAdvance(axis), area.bottom() + fm.height() + fm.ascent() + 4), axis);

    p.save();
    p.setClipRect(area);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));
    if (curves_ && curves_->level) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
        p.drawLine(QPointF(area.left(), yOf(*curves_->level)), QPointF(area.right(), yOf(*curves_->level)));
    }
    if (curves_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ExactColour(), 1.6));
        p.drawPath(CurvePath(curves_->exact, samples, area, bottom_, top_));
        if (!curves_->target.empty()) {
            p.setPen(QPen(TargetColour(), 1.2, Qt::DashLine));
            p.drawPath(CurvePath(curves_->target, samples, area, bottom_, top_));
        }
    }
    p.restore();
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawRect(area);

    // Legend on the title's line, right-aligned above the plot, and the mark where the double
    // run stops.
    if (curves_) {
        QStringList names{QStringLiteral("double")};
        if (!curves_->target.empty()) names << curves_->targetName;
        double x = area.right();
        const double ly = area.top() - 5 - fm.ascent() / 2 + 1;
        for (qsizetype i = names.size(); i-- > 0;) {
            const double w = fm.horizontalAdvance(names[i]) + 30;
            x -= w;
            p.setPen(QPen(i == 0 ? ExactColour() : TargetColour(), 2, i == 0 ? Qt::SolidLine : Qt::DashLine));
            p.drawLine(QPointF(x, ly), QPointF(x + 18, ly));
            p.setPen(QColor(0x10, 0x10, 0x10));
            p.drawText(QPointF(x + 22, area.top() - 5), names[i]);
        }
        if (curves_->growsFrom) {
            // After the title: the run is cut there.
            const QString t = QStringLiteral(" \u2014 grows without bound from n = %1").arg(*curves_->growsFrom);
            p.setPen(QColor(0xB0, 0x00, 0x00));
            p.drawText(QPointF(area.left() + fm.horizontalAdvance(title_), area.top() - 5), t);
        }
    }
}

}  // namespace sonteva
