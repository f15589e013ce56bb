#include "ui/widgets/backed_label.h"

#include <QPainter>

namespace sonteva {

QRect BackedLabel::CaptionRect() const {
    const int wrap = wordWrap() ? int{Qt::TextWordWrap} : 0;
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().boundingRect(area, static_cast<int>(alignment()) | wrap, text());
}

void BackedLabel::paintEvent(QPaintEvent* event) {
    if (!text().isEmpty()) {
        QPainter p(this);
        p.fillRect(CaptionRect().adjusted(-1, 0, 1, 0) & rect(), palette().window());
    }
    QLabel::paintEvent(event);
}

}  // namespace sonteva
