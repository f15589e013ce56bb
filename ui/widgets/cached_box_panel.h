// The sunken panel of a text box (its ground and rounded, antialiased frame), drawn once and
// then copied. Every keystroke rewrites a dozen boxes, and stroking their frames anew was the
// largest single cost of repainting the window.
//
// A copy is only used where it gives exactly the pixels the style would: the panel is drawn
// into a picture of the screen's own pixel format, over the very colour that lies beneath the
// box wherever the drawing lets it show through, at the same whole-pixel place; anywhere else
// (a ground that is not one colour there, a scaled or rotated painter, a printer) the style
// draws as it always does.
#pragma once

#include <QImage>
#include <QProxyStyle>

#include <vector>

class QWidget;

namespace sonteva {

class CachedBoxPanelStyle : public QProxyStyle {
public:
    // Draws as `base` does; takes ownership of it.
    explicit CachedBoxPanelStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // How many panels were copied and how many drawn by the style since the style was made.
    long Copied() const { return copied_; }
    long Drawn() const { return drawn_; }

private:
    struct Key {
        QSize size;
        int state;
        int lineWidth;
        int midLineWidth;
        int features;
        int direction;
        qint64 palette;
        int format;
        quint32 ground;  // the pixel beneath, as stored in the picture

        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        QImage panel;
        // The pixels (offsets in the panel, row by row) where the style's drawing lets the
        // ground show through: only there may the screen's pixels change what it draws.
        std::vector<QPoint> seeThrough;
    };

    // The panel over the ground, made once per key; null where a copy could differ from the
    // style's own drawing.
    const QImage* PanelFor(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                           QPoint& at) const;

    mutable std::vector<Entry> cache_;
    mutable long copied_ = 0;
    mutable long drawn_ = 0;
};

// The one cached-panel style of the application for the boxes of `box`'s style, made on first
// use and deleted with the application; null when that style cannot be made a second time.
CachedBoxPanelStyle* CachedBoxPanelStyleFor(QWidget* box);

}  // namespace sonteva
