// A PlotSurface on a persistent QImage: the drawing survives hiding and covering, and
// paintEvent only shows the image. What is drawn is kept as a list and set into the image's
// pixels when the image is shown or read, so the plots that are hidden cost no pixels. White,
// one-pixel lines, a user coordinate system mapped onto the drawing area inside a 2-pixel sunken
// border, silent clipping.
//
// Beside the pixels the surface keeps what it was asked to draw since the last Clear, so that
// a picture of it can be made at another scale (the same lines drawn sharp at that ratio) or
// as vectors (QSvgGenerator, QPicture, PDF). Painted at the ratio of the screen it shows the
// screen's own pixels.
#pragma once

#include <QFrame>
#include <QImage>

#include <vector>

#include "analysis/plot_surface.h"

class QPainter;
class QRegion;

namespace sonteva {

class QtPlotSurface : public QFrame, public PlotSurface {
    Q_OBJECT

public:
    explicit QtPlotSurface(QWidget* parent = nullptr);

    void Clear() override;
    void Line(float x1, float y1, float x2, float y2, Rgb colour) override;
    void LineTo(float x, float y, Rgb colour) override;
    void SetPoint(float x, float y, Rgb colour) override;
    void SetPoint(float x, float y) override;
    void SetPenWidth(int width) override;

    // Copies a picture in pixel coordinates to the top-left corner of the drawing area
    // (the block diagram); what lies outside the drawing area is cut off.
    void ShowPicture(const QImage& picture);

    // The persistent drawing, at the device pixel ratio of the screen it was made for.
    const QImage& Image() const;

    // Size of the drawing area in logical pixels (533 x 229 for the window's surfaces).
    QSize DrawingSize() const { return contentsRect().size(); }

    // The user x coordinate at `column` logical pixels from the drawing area's left edge
    // (fractions allowed): the inverse of the horizontal mapping that drawing uses.
    double UserX(double column) const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // One thing drawn: a segment (a point when both ends agree) with its ends as fractions of
    // the drawing area's width and height, or a picture shown by ShowPicture.
    struct Drawn {
        double x1, y1, x2, y2;
        Rgb colour;
        int picture = -1;  // index into pictures_, or -1 for a segment
    };

    // The drawing made afresh at `ratio` device pixels per logical pixel.
    QImage DrawingAt(qreal ratio) const;
    // The drawing as lines and rectangles on `p`, on the pixel grid of the screen, the
    // drawing area at `area`.
    void PaintVectors(QPainter& p, const QRectF& area) const;

    void DrawSegment(double x1, double y1, double x2, double y2, Rgb colour);
    void EnsureImage();
    // Sets the pixels of what was drawn since they were last set. A surface that is not shown
    // (the other plots) keeps its drawing as a list until it is shown or read.
    void Rasterise() const;
    // Draws the entries of drawn_ from `from` on into `out`, `thickness` pixels wide.
    void Replay(QImage& out, long thickness, std::size_t from) const;
    // Sets a drawing that the image does not hold yet straight into the pixels `p` paints on,
    // where those are the screen's own and `repainted` covers the whole drawing area; false
    // (nothing painted) elsewhere.
    bool PaintStraightOnto(QPainter& p, const QRegion& repainted);
    void ScheduleRepaint();

    mutable QImage image_;
    mutable bool blank_ = false;          // to be filled white: a Clear came after its pixels
    mutable std::size_t rasterised_ = 0;  // entries of drawn_ already in the image
    std::vector<Drawn> drawn_;
    std::vector<QImage> pictures_;
    float posX_ = 0;  // current drawing position, user coordinates
    float posY_ = 0;
    int penWidth_ = 1;
    int thickness_ = 1;  // device pixels per logical pixel of line width
    bool repaintPending_ = false;
    bool pressed_ = false;
};

}  // namespace sonteva
