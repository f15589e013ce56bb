#include "ui/widgets/backed_label.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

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

QRect BackedLabel::Inked(const QRect& caption) {
    constexpr int kInk = 3;
    return caption.adjusted(-kInk, -kInk, kInk, kInk);
}

void BackedLabel::LeaveOverlapsToNeighbours() {
    // A label that fills its box, draws a frame or wraps its caption draws more than a caption
    // that keeps its place whatever the box's contents.
    if (autoFillBackground() || frameShape() != QFrame::NoFrame || wordWrap() ||
        layoutDirection() != Qt::LeftToRight || parentWidget() == nullptr)
        return;
    const QRect own = geometry();
    const Qt::Alignment align = alignment();
    overlaps_ = QMargins();
    for (QObject* child : parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling == nullptr || sibling == this || sibling->isHidden() || sibling->isWindow())
            continue;
        const QRect cover = sibling->geometry() & own;
        if (cover.isEmpty()) continue;
        const bool fullHeight = cover.top() == own.top() && cover.bottom() == own.bottom();
        const bool fullWidth = cover.left() == own.left() && cover.right() == own.right();
        if ((align & Qt::AlignLeft) && fullHeight && cover.right() == own.right())
            overlaps_.setRight(std::max(overlaps_.right(), cover.width()));
        if ((align & Qt::AlignRight) && fullHeight && cover.left() == own.left())
            overlaps_.setLeft(std::max(overlaps_.left(), cover.width()));
        if ((align & Qt::AlignTop) && fullWidth && cover.bottom() == own.bottom())
            overlaps_.setBottom(std::max(overlaps_.bottom(), cover.height()));
    }
    FitToNeighbours();
}

void BackedLabel::FitToNeighbours() {
    if (overlaps_.isNull()) return;
    // The caption starts from the other edges, so the strips do not move it; it is measured
    // from there to wherever its text reaches.
    const QRect caption = Inked(CaptionRect());
    QMargins fitted;
    if (caption.left() >= overlaps_.left()) fitted.setLeft(overlaps_.left());
    if (caption.right() < width() - overlaps_.right()) fitted.setRight(overlaps_.right());
    if (caption.bottom() < height() - overlaps_.bottom()) fitted.setBottom(overlaps_.bottom());
    if (fitted != contentsMargins()) setContentsMargins(fitted);  // repaints the whole box
}

void BackedLabel::paintEvent(QPaintEvent* event) {
    if (!text().isEmpty()) {
        FitToNeighbours();
        const QRect caption = CaptionRect();
        // A repaint that reaches only the empty part of the box (where a neighbour overlaps
        // it) has nothing of the label to draw.
        if (frameShape() == QFrame::NoFrame && !event->region().intersects(Inked(caption)))
            return;
        QPainter p(this);
        p.fillRect(caption.adjusted(-1, 0, 1, 0) & rect(), palette().window());
    }
    QLabel::paintEvent(event);
}

}  // namespace sonteva
