#include "ui/widgets/etched_frame.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace sonteva {

void EtchedFrame::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const QRect edge = rect().adjusted(0, fm.height() / 2, -1, -1);
    // The boxes inside repaint the frame's ground under them; the edges and the caption are
    // drawn only where the repainted region reaches them.
    const QRegion& dirty = event->region();
    const QRegion edges = QRegion(edge.adjusted(0, 0, 1, 1)) - QRegion(edge.adjusted(3, 3, -3, -3));
    if (dirty.intersects(edges)) {
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(edge.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(edge.adjusted(1, 1, 0, 0));
    }
    if (!dirty.intersects(QRect(0, 0, width(), fm.height()))) return;
    const QRect caption(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
    p.fillRect(caption, palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace sonteva
