// A label that paints its background behind its caption, so a line behind the label (a
// frame's edge) does not strike the caption through.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QMargins>

namespace sonteva {

// Only the caption's own rectangle is painted, not the whole box: the substitute fonts make
// some label boxes reach over a neighbour (a frame caption, a parenthesis, a button's edge),
// which must stay visible.
class BackedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Where the caption is drawn, in the label's coordinates.
    QRect CaptionRect() const;

    // Leaves the strips along the box's trailing edges (those its caption does not start
    // from) that neighbours overlap to them: the box's contents stop short of them, so a new
    // caption repaints the label alone and not the neighbours' edges as well. Only while the
    // caption keeps clear of them: one that reaches into a strip takes the whole box back.
    // Call once the siblings are in place.
    void LeaveOverlapsToNeighbours();
    // After a new caption: leaves the strips to the neighbours, or takes them back, as the
    // caption allows. (A caption set without it is put right at its next repaint.)
    void FitToNeighbours();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption's rectangle grown by what a glyph's ink may reach beyond its advance.
    static QRect Inked(const QRect& caption);

    struct Measured {
        QString text;
        QRect area;
        int flags = 0;
        QFontMetrics metrics{QFont()};
        QRect caption;
    };
    mutable Measured measured_;
    QMargins overlaps_;  // the strips, as widths from each edge
};

}  // namespace sonteva
