// The pixels a painter paints on, for code that sets them itself. Where a painter draws opaquely
// (opacity 1, source-over) with the raster engine on a 32-bit image at one device pixel per
// logical pixel, moved by whole pixels only, setting that image's pixels directly gives exactly
// what the painter would set for opaque pixels. The window's backing store is such an image.
#pragma once

#include <QPoint>

class QImage;
class QPainter;

namespace sonteva {

// That image, with `offset` set to where the painter's origin lies in it; null for any other
// painter (scaled or rotated, translucent, another composition mode, a picture, a printer, a
// screen of more than one device pixel per logical pixel), and `offset` then left as it was.
QImage* DirectPixelsOf(QPainter& painter, QPoint& offset);

}  // namespace sonteva
