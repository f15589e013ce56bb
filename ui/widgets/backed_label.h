// A label that paints its background behind its caption, so a line behind the label (a
// frame's edge) does not strike the caption through.
#pragma once

#include <QFontMetrics>
#include <QLabel>

namespace sonteva {

// Only the caption's own rectangle is painted, not the whole box: the substitute fonts make
// some label boxes reach over a neighbour (a frame caption, a parenthesis, a button's edge),
// which must stay visible.
class BackedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Where the caption is drawn, in the label's coordinates.
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Measured {
        QString text;
        QRect area;
        int flags = 0;
        QFontMetrics metrics{QFont()};
        QRect caption;
    };
    mutable Measured measured_;
};

}  // namespace sonteva
