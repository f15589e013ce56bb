#include "ui/widgets/backed_label.h"

#include <QPaintEvent>
#include <QPainter>

namespace sonteva {

QRect BackedLabel::CaptionRect() const {
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? int{Qt::TextWordWrap} : 0);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics metrics = fontMetrics();
    // Laying the caption out is most of the label's repaint; it is done again only when the
    // text, its place or its font changed.
    if (text() != measured_.text || area != measured_.area || flags != measured_.flags ||
        metrics != measured_.metrics)
        measured_ = {text(), area, flags, metrics, metrics.boundingRect(area, flags, text())};
    return measured_.caption;
}

void BackedLabel::paintEvent(QPaintEvent* event) {
    if (!text().isEmpty()) {
        const QRect caption = CaptionRect();
        // A repaint that reaches only the empty part of the box (where a neighbour overlaps
        // it) has nothing of the label to draw. The margin holds what a glyph's ink may reach
        // beyond its advance.
        constexpr int kInk = 3;
        if (frameShape() == QFrame::NoFrame &&
            !event->region().intersects(caption.adjusted(-kInk, -kInk, kInk, kInk)))
            return;
        QPainter p(this);
        p.fillRect(caption.adjusted(-1, 0, 1, 0) & rect(), palette().window());
    }
    QLabel::paintEvent(event);
}

}  // namespace sonteva
