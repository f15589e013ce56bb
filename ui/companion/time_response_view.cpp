#include "ui/companion/time_response_view.h"

#include <QEvent>
#include <QPainter>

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
    // A little room, then out to the next value of a fine ladder of round numbers and to whole
    // grid steps: the axis ends on a number, and while a typed value changes the design a
    // little the axes stay put instead of jittering (and the picture of the frame is kept).
    const auto roundUp = [](double x) {
        if (!(x > 0) || !std::isfinite(x)) return x;
        const double decade = std::pow(10.0, std::floor(std::log10(x)));
        for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
            if (m * decade >= x) return m * decade;
        return 10 * decade;
    };
    const double span = hi - lo;
    double top = hi > 0 ? roundUp(hi + 0.04 * span) : 0;
    double bottom = lo < 0 ? -roundUp(-lo + 0.04 * span) : 0;
    const double step = companion::GridStep(top - bottom);
    bottom_ = std::floor(bottom / step) * step;
    top_ = std::ceil(top / step) * step;
    if (!(top_ > bottom_) || !std::isfinite(bottom_) || !std::isfinite(top_)) {
        bottom_ = lo - 0.05 * span;
        top_ = hi + 0.05 * span;
    }
}

// The title (with the note where the run grows without bound) and the legend's names.
QString TimeResponsePlot::TitleLine() const {
    if (!curves_ || !curves_->growsFrom) return title_;
    return title_ + QStringLiteral(" \u2014 grows without bound from n = %1").arg(*curves_->growsFrom);
}

QStringList TimeResponsePlot::LegendNames() const {
    QStringList names{QStringLiteral("double")};
    if (curves_ && !curves_->target.empty()) names << curves_->targetName;
    return names;
}

// The legend stands right of the title on its line, or on a line of its own below it where
// the plot is too narrow for both.
bool TimeResponsePlot::LegendBelowTitle() const {
    const QFontMetricsF fm(font());
    double legend = 0;
    for (const QString& name : LegendNames()) legend += fm.horizontalAdvance(name) + 30;
    return fm.horizontalAdvance(TitleLine()) + 16 + legend > width() - LeftMargin() - 12;
}

// Room for the value numbers left of the plot.
double TimeResponsePlot::LeftMargin() const {
    return QFontMetricsF(font()).horizontalAdvance(QStringLiteral("\u22120.000e+00")) + 8;
}

QRectF TimeResponsePlot::PlotArea() const {
    const QFontMetricsF fm(font());
    const double left = LeftMargin();
    // Above: the title (and the legend); below: the sample numbers and the axis name.
    const double top = (LegendBelowTitle() ? 2 : 1) * fm.height() + 6;
    return {left, top, std::max(10.0, width() - left - 12),
            std::max(10.0, height() - top - 2 * fm.height() - 10)};
}

namespace {

// Where sample n (of 0..samples-1) lies: the first and the last sample in the pixel columns
// just inside the frame's lines, which would hide them drawn on the lines.
double SampleX(const QRectF& area, double n, int samples) {
    return area.left() + 1 + n / std::max(1, samples - 1) * (area.width() - 2);
}

// The curve one pixel column at a time: a line through the samples where there are few per
// column, else for each column a vertical stroke over every sample that falls into it (its
// first, least, largest and last), so that no sample is lost at any length.
QPolygonF CurveLine(const std::vector<double>& v, int samples, const QRectF& area, double bottom,
                    double top) {
    QPolygonF line;
    if (v.empty() || samples <= 0) return line;
    const double yScale = area.height() / (top - bottom);
    const auto y = [&](double value) { return area.bottom() - (value - bottom) * yScale; };
    const std::size_t n = v.size();
    const int columns = std::max(1, static_cast<int>(area.width()));
    if (static_cast<int>(n) <= 2 * columns) {
        line.reserve(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i) line << QPointF(SampleX(area, double(i), samples), y(v[i]));
        return line;
    }
    line.reserve(4 * (columns + 2));
    const double x0 = SampleX(area, 0, samples);
    const double xScale = (area.width() - 2) / std::max(1, samples - 1);
    std::size_t i = 0;
    while (i < n) {
        // The samples whose x rounds to this column.
        const long column = std::lround(double(i) * xScale);
        const double first = v[i];
        double lo = first, hi = first;
        for (; i < n && std::lround(double(i) * xScale) == column; ++i) {
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
        const double x = x0 + double(column);
        line << QPointF(x, y(first)) << QPointF(x, y(lo)) << QPointF(x, y(hi)) << QPointF(x, y(v[i - 1]));
    }
    return line;
}

}  // namespace

void TimeResponsePlot::paintEvent(QPaintEvent*) {
    const QRectF area = PlotArea();
    const int samples = curves_ ? std::max(curves_->samples, 2) : 2;
    // The frame, grid, numbers and legend change only with the axes and the names: kept as a
    // picture, so that a new design whose responses fit the same axes redraws the curves alone.
    const qreal ratio = devicePixelRatioF();
    FrameKey key{bottom_, top_, samples, size(), ratio, QString(), std::nullopt};
    if (curves_) {
        key.targetName = curves_->target.empty() ? QString() : curves_->targetName;
        key.growsFrom = curves_->growsFrom;
    }
    if (!frameKey_ || !(*frameKey_ == key)) {
        frame_ = QPixmap((QSizeF(size()) * ratio).toSize());
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::white);
        QPainter b(&frame_);
        b.setFont(font());
        DrawFrame(b, area, samples);
        frameKey_ = key;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, frame_);
    const auto yOf = [&](double v) { return area.bottom() - (v - bottom_) / (top_ - bottom_) * area.height(); };
    p.save();
    p.setClipRect(area);
    if (curves_ && curves_->level) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
        p.drawLine(QPointF(area.left(), yOf(*curves_->level)), QPointF(area.right(), yOf(*curves_->level)));
    }
    if (curves_) {
        // Smooth lines where the samples are few; a column-wise envelope is crisp as it is, and
        // antialiasing it would cost more than the rest of the redraw.
        const bool few = samples <= 2 * static_cast<int>(area.width());
        p.setRenderHint(QPainter::Antialiasing, few);
        const QPolygonF exact = CurveLine(curves_->exact, samples, area, bottom_, top_);
        const QPolygonF target = CurveLine(curves_->target, samples, area, bottom_, top_);
        if (few) {
            // The target thin on the broad double line: both show where they agree.
            p.setPen(QPen(ExactColour(), 2.0));
            p.drawPolyline(exact);
            p.setPen(QPen(TargetColour(), 1.0));
            p.drawPolyline(target);
        } else {
            // One pixel each (a broad envelope costs more than the rest of the redraw): the
            // double run on top, the target showing where it differs by a pixel or more.
            p.setPen(QPen(TargetColour(), 1.0));
            p.drawPolyline(target);
            p.setPen(QPen(ExactColour(), 1.0));
            p.drawPolyline(exact);
        }
    }
    p.restore();
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawRect(area);
}

void TimeResponsePlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        laidTexts_.clear();
        frameKey_.reset();
    }
}

const QStaticText& TimeResponsePlot::Laid(const QString& text) const {
    // The numbers of the axes come back from design to design: laid out once, drawn from the
    // glyphs kept (a fresh layout of every number costs more than the rest of the frame).
    if (laidTexts_.size() > 256) laidTexts_.clear();
    auto it = laidTexts_.find(text);
    if (it == laidTexts_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font());
        it = laidTexts_.insert(text, laid);
    }
    return *it;
}

double TimeResponsePlot::Width(const QString& text) const { return Laid(text).size().width(); }

void TimeResponsePlot::DrawText(QPainter& p, QPointF baseline, const QString& text) const {
    p.drawStaticText(baseline - QPointF(0, QFontMetricsF(font()).ascent()), Laid(text));
}

void TimeResponsePlot::DrawFrame(QPainter& p, const QRectF& area, int samples) const {
    const QFontMetricsF fm(font());

    // Grid: values on the left, samples below.
    const double yStep = companion::GridStep(top_ - bottom_);
    const double xStep = std::max(1.0, std::round(companion::GridStep(samples - 1)));
    const auto yOf = [&](double v) { return area.bottom() - (v - bottom_) / (top_ - bottom_) * area.height(); };
    const auto xOf = [&](double n) { return SampleX(area, n, samples); };
    p.setPen(QPen(QColor(0xE2, 0xE2, 0xE2), 1));
    for (double k = std::ceil(bottom_ / yStep); k * yStep <= top_; ++k) p.drawLine(QPointF(area.left(), yOf(k * yStep)), QPointF(area.right(), yOf(k * yStep)));
    for (double k = 0; k * xStep <= samples - 1; ++k) p.drawLine(QPointF(xOf(k * xStep), area.top()), QPointF(xOf(k * xStep), area.bottom()));
    p.setPen(QColor(0x30, 0x30, 0x30));
    for (double k = std::ceil(bottom_ / yStep); k * yStep <= top_; ++k) {
        const double v = std::abs(k) < 0.5 ? 0 : k * yStep;
        const QString t = QString::fromStdString(companion::Number(v));
        DrawText(p, QPointF(area.left() - Width(t) - 4, yOf(v) + fm.ascent() / 2 - 1), t);
    }
    // Sample numbers, every other one when they would crowd.
    const double labelWidth = Width(QString::number(samples)) + 10;
    const int every = labelWidth > area.width() * xStep / (samples - 1) ? 2 : 1;
    for (double k = 0; k * xStep <= samples - 1; k += every) {
        const QString t = QString::number(static_cast<long long>(k * xStep));
        const double x = std::min(xOf(k * xStep) - Width(t) / 2,
                                  area.right() - Width(t) / 2);
        DrawText(p, QPointF(x, area.bottom() + fm.ascent() + 3), t);
    }
    const bool below = LegendBelowTitle();
    const double titleBaseline = area.top() - 5 - (below ? fm.height() : 0);
    DrawText(p, QPointF(area.left(), titleBaseline), title_);
    const QString axis = QStringLiteral("sample n");
    DrawText(p, QPointF(area.right() - Width(axis), area.bottom() + fm.height() + fm.ascent() + 4), axis);

    // The zero line.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    if (bottom_ <= 0 && top_ >= 0) p.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));

    // Legend on the title's line (or the line below it), right-aligned above the plot, and
    // the mark where the double run stops.
    if (curves_) {
        const QStringList names = LegendNames();
        double x = area.right();
        const double baseline = area.top() - 5;
        const double ly = baseline - fm.ascent() / 2 + 1;
        for (qsizetype i = names.size(); i-- > 0;) {
            const double w = Width(names[i]) + 30;
            x -= w;
            p.setPen(QPen(i == 0 ? ExactColour() : TargetColour(), i == 0 ? 3 : 1.5));
            p.drawLine(QPointF(x, ly), QPointF(x + 18, ly));
            p.setPen(QColor(0x10, 0x10, 0x10));
            DrawText(p, QPointF(x + 22, baseline), names[i]);
        }
        if (curves_->growsFrom) {
            // After the title: the run is cut there.
            const QString t = TitleLine().mid(title_.size());
            p.setPen(QColor(0xB0, 0x00, 0x00));
            DrawText(p, QPointF(area.left() + Width(title_), titleBaseline), t);
        }
    }
}

}  // namespace sonteva
