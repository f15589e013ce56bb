/*
 * Draws the two noise curves in dB over a linear frequency axis. SetSpectrum stores the data and
 * derives the dB range from it, then asks for a repaint; paintEvent only reads that state and
 * draws everything afresh, from the grid up to the curves, inside the rectangle PlotArea gives.
 * Without a spectrum the range keeps its last values, so the grid and its numbers still appear,
 * with the note in place of the curves.
 */
#include "ui/companion/noise_spectrum_plot.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace sonteva {

namespace {

// Both the rounding unit of the range and the spacing of the grid; sharing it is what puts the
// first and last grid lines on the frame.
constexpr double kDbStep = 10;

}  // namespace

NoiseSpectrumPlot::NoiseSpectrumPlot(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Round-off noise spectrum"));
    // Qt does not clear the background for such a widget, so paintEvent has to fill the whole
    // rectangle itself before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void NoiseSpectrumPlot::SetSpectrum(std::optional<companion::NoiseSpectrum> spectrum,
                                    const QString& targetName, const QString& note) {
    spectrum_ = std::move(spectrum);
    targetName_ = targetName;
    note_ = note;
    if (spectrum_) {
        // Whole 10 dB steps around both curves, the deepest notches of the measured one (a
        // zero of the path, a bin without noise) cut at 60 dB below the prediction's floor.
        double hi = -1e300, lo = 1e300;
        // The prediction sets both ends of the range; the measured curve may raise the top here,
        // but lowers the bottom only through the limited loop further down.
        for (double v : spectrum_->predictedDb) {
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        for (double v : spectrum_->measuredDb) hi = std::max(hi, v);
        // The limit is 120 dB below the highest value of either curve. With a prediction from -150
        // to -130 and a measured curve from -300 to -125, hi is -125 and lo starts at -160; the
        // measured notch counts as -245, so lo becomes -245.
        lo = std::max(lo - 10, hi - 120);
        for (double v : spectrum_->measuredDb) lo = std::min(lo, std::max(v, hi - 120));
        // Rounded outwards, so no peak is cut: -125 gives a top of -120, and -245 a bottom of
        // -250.
        top_ = std::ceil(hi / kDbStep) * kDbStep;
        bottom_ = std::floor(lo / kDbStep) * kDbStep;
        if (!(top_ > bottom_)) bottom_ = top_ - kDbStep;
    }
    update();
}

QRectF NoiseSpectrumPlot::PlotArea() const {
    const QFontMetricsF m(font());
    // The margins follow the font: a sample label's width on the left, two text lines above for
    // title and legend, one below for the frequencies. The lower bound of 10 keeps the area's size
    // positive in a tiny widget.
    const double left = m.horizontalAdvance(QStringLiteral("-000 dB")) + 10;
    const double top = m.height() * 2 + 8;
    const double bottom = m.height() + 10;
    return QRectF(left, top, std::max(10.0, width() - left - 12), std::max(10.0, height() - top - bottom));
}

void NoiseSpectrumPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    const QRectF area = PlotArea();
    const QFontMetricsF m(font());
    const QColor grid(0xE0, 0xE0, 0xE0);
    const QColor ink(0x20, 0x20, 0x20);
    // The last bin's frequency is the right edge of the axis; 1 stands in where there are no bins,
    // so the divisions by it stay defined.
    const double half = spectrum_ && !spectrum_->hz.empty() ? spectrum_->hz.back() : 1;

    // The grid: every 10 dB, and five steps of frequency.
    p.setPen(grid);
    // The slack of 1e-9 keeps the top line even if the running sum ends a hair above top_.
    for (double db = bottom_; db <= top_ + 1e-9; db += kDbStep) {
        const double y = area.bottom() - (db - bottom_) / (top_ - bottom_) * area.height();
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    for (int i = 0; i <= 5; ++i) {
        const double x = area.left() + area.width() * i / 5;
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    p.setPen(ink);
    p.drawRect(area);
    // Thins the numbers to nine at most. A range of 130 dB has 13 steps, 13 / 8 rounds up to 2,
    // and every second line from the bottom gets a number.
    const int labelEvery = std::max(1, static_cast<int>(std::ceil((top_ - bottom_) / kDbStep / 8)));
    int n = 0;
    for (double db = bottom_; db <= top_ + 1e-9; db += kDbStep, ++n) {
        if (n % labelEvery != 0) continue;
        const double y = area.bottom() - (db - bottom_) / (top_ - bottom_) * area.height();
        const QString text = QString::number(db, 'f', 0) + QStringLiteral(" dB");
        p.drawText(QPointF(area.left() - m.horizontalAdvance(text) - 5, y + m.ascent() / 2 - 1), text);
    }
    // The frequencies in kHz from 1 kHz on; a number that would run into the one before it
    // is left out (the last, at Fs/2, is kept in place of its neighbour).
    const bool kilo = half >= 1000;
    // All six labels are laid out before any is drawn, because the choice for an earlier one
    // depends on where the last one begins.
    std::array<QRectF, 6> boxes;
    std::array<QString, 6> labels;
    for (int i = 0; i <= 5; ++i) {
        const double hz = half * i / 5;
        const QString text = i == 0 ? QStringLiteral("0")
                                    : QString::number(kilo ? hz / 1000 : hz, 'g', 4) +
                                          (kilo ? QStringLiteral(" kHz") : QStringLiteral(" Hz"));
        const double x = area.left() + area.width() * i / 5;
        const double w = m.horizontalAdvance(text);
        // Centred under its grid line, but shifted inwards where half the label would reach past
        // the widget's edge.
        boxes[static_cast<std::size_t>(i)] =
            QRectF(std::clamp(x - w / 2, 0.0, width() - w), area.bottom() + 4, w, m.height());
        labels[static_cast<std::size_t>(i)] = text;
    }
    // Far to the left, so the first label always has room; afterwards it moves only for labels
    // really drawn, and a skipped one takes no space from the next.
    double drawnRight = -1e9;
    for (int i = 0; i <= 5; ++i) {
        const QRectF& b = boxes[static_cast<std::size_t>(i)];
        const bool room = b.left() >= drawnRight + 6 &&
                          (i == 5 || b.right() + 6 <= boxes[5].left() || i == 0);
        if (!room) continue;
        p.drawText(QPointF(b.left(), area.bottom() + m.ascent() + 4), labels[static_cast<std::size_t>(i)]);
        drawnRight = b.right();
    }
    // The title and the legend.
    const QString title = QStringLiteral("Round-off noise of the target run, error power per bin of Fs/%1")
                              .arg(companion::kSpectrumSegment);
    // Cut short with an ellipsis where the plot is narrower than the title.
    p.drawText(QPointF(area.left(), m.ascent() + 2),
               m.elidedText(title, Qt::ElideRight, width() - area.left() - 4));
    if (!spectrum_) {
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, note_);
        return;
    }
    double x = area.left();
    const double y = m.height() + m.ascent() + 4;
    // The measured curve's name says what was subtracted where there is room for it.
    QString measured = QStringLiteral("measured (") + targetName_ + QStringLiteral(" - double)");
    // This sum repeats the advances of the legend loop below (30 for the stroke and its gap, the
    // text, 24 between entries), so a change there has to be made here too.
    if (x + 30 + m.horizontalAdvance(QStringLiteral("predicted")) + 24 + 30 +
            m.horizontalAdvance(measured) > width())
        measured = QStringLiteral("measured");
    for (const auto& [colour, penWidth, text] :
         {std::tuple{PredictedColour(), 3.0, QStringLiteral("predicted")},
          std::tuple{MeasuredColour(), 1.0, measured}}) {
        p.setPen(QPen(colour, penWidth));
        p.drawLine(QPointF(x, y - m.ascent() / 3), QPointF(x + 24, y - m.ascent() / 3));
        p.setPen(ink);
        p.drawText(QPointF(x + 30, y), text);
        x += 30 + m.horizontalAdvance(text) + 24;
    }

    // Stops at the shorter of the values and the frequencies. Values outside the range are
    // flattened onto the edge: with a bottom of -250, a notch at -300 runs along the frame's lower
    // line.
    const auto line = [&](const std::vector<double>& db) {
        QPolygonF points;
        for (std::size_t k = 0; k < db.size() && k < spectrum_->hz.size(); ++k) {
            const double v = std::clamp(db[k], bottom_, top_);
            points << QPointF(area.left() + spectrum_->hz[k] / half * area.width(),
                              area.bottom() - (v - bottom_) / (top_ - bottom_) * area.height());
        }
        return points;
    };
    p.save();
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The broad prediction goes first, so that the thin measured line stays visible on top of it.
    p.setPen(QPen(PredictedColour(), 3.0));
    p.drawPolyline(line(spectrum_->predictedDb));
    p.setPen(QPen(MeasuredColour(), 1.0));
    p.drawPolyline(line(spectrum_->measuredDb));
    p.restore();
}

}  // namespace sonteva
