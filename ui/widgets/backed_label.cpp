#include "ui/widgets/backed_label.h"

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
        QPainter p(this);
        p.fillRect(CaptionRect().adjusted(-1, 0, 1, 0) & rect(), palette().window());
    }
    QLabel::paintEvent(event);
}

}  // namespace sonteva
