/*
 * Shows read-out tooltips over watched plot surfaces by filtering their events. A tooltip request
 * or a mouse move leads from eventFilter through Find to ShowAt, which gets its text from TextAt.
 * That converts the point to a plot coordinate and reads the design state there; a failure at any
 * step yields no text and hides the tooltip.
 */
#include "ui/plot_readout_tips.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "ui/qt_plot_surface.h"

namespace sonteva {

PlotReadoutTips::PlotReadoutTips(const DesignState& state, QObject* parent)
    : QObject(parent), state_(state) {}

void PlotReadoutTips::Watch(QtPlotSurface& surface, PlottedQuantity quantity) {
    // Find returns the first match, so watching a surface twice keeps its first quantity.
    watched_.push_back({&surface, quantity});
    // Moves without a pressed button arrive too, so a shown read-out follows the mouse.
    surface.setMouseTracking(true);
    surface.installEventFilter(this);
}

std::optional<double> PlotReadoutTips::PlotXAt(const QtPlotSurface& surface, QPoint point) {
    const QRect area = surface.contentsRect();
    // Points outside the contents area give nothing. Inside, x counts from the area's left edge:
    // point 10 in an area starting at 2 becomes 8.5.
    if (!area.contains(point)) return std::nullopt;
    // The centre of the pixel column under the mouse.
    return surface.UserX(point.x() - area.left() + 0.5);
}

std::optional<QString> PlotReadoutTips::TextAt(const QtPlotSurface& surface, QPoint point) const {
    const Watched* watched = Find(&surface);
    if (watched == nullptr) return std::nullopt;
    const std::optional<double> x = PlotXAt(surface, point);
    if (!x) return std::nullopt;
    const std::optional<PlotReadout> readout = ReadPlotAt(state_, watched->quantity, *x);
    if (!readout) return std::nullopt;
    return QString::fromStdString(readout->Text());
}

const PlotReadoutTips::Watched* PlotReadoutTips::Find(const QObject* object) const {
    for (const Watched& w : watched_)
        if (w.surface == object) return &w;
    return nullptr;
}

void PlotReadoutTips::ShowAt(const Watched& watched, QPoint point, QPoint globalPoint) const {
    const std::optional<QString> text = TextAt(*watched.surface, point);
    if (text)
        QToolTip::showText(globalPoint, *text, watched.surface);
    else
        QToolTip::hideText();
}

bool PlotReadoutTips::eventFilter(QObject* object, QEvent* event) {
    const Watched* watched = Find(object);
    if (watched == nullptr) return false;
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowAt(*watched, help->pos(), help->globalPos());
        // Consumes the request even when there was no text, so the surface's own tooltip handling
        // does not run.
        return true;
    }
    // Moves only update a tooltip already showing; the first one waits for Qt's ToolTip event.
    if (event->type() == QEvent::MouseMove && QToolTip::isVisible()) {
        const auto* move = static_cast<QMouseEvent*>(event);
        ShowAt(*watched, move->position().toPoint(), move->globalPosition().toPoint());
    } else if (event->type() == QEvent::Leave) {
        QToolTip::hideText();
    }
    return false;  // the surface still gets every mouse event: a click means a redraw
}

}  // namespace sonteva
