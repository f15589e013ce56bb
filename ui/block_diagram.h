// The fixed picture of one digital stage i in direct form II with the gain in front:
// x -> k_i -> (+) -> w -> T -> T, fed back through -a1i, -a2i and forward through 1, b1i/b0i,
// b2i/b0i into the output adder. Black line drawing on white, drawn once by our own QPainter code.
#pragma once

#include <QImage>

namespace sonteva {

// Logical pixels: the picture's size; places inside it are pixel centres from its top-left corner.
inline constexpr int kBlockDiagramWidth = 533;
inline constexpr int kBlockDiagramHeight = 233;

// Logical pixels: the picture, 533 x 233 logical pixels, rendered at devicePixelRatio device
// pixels per logical pixel (the image carries that ratio), so it stays crisp on high-DPI screens.
// All drawing lies in rows 13..219, so a surface that shows only the top 229 rows loses nothing.
// A ratio that is not finite or not above 0 draws at 1; ratios above 8 draw at 8.
QImage BlockDiagramPicture(qreal devicePixelRatio = 1.0);

}  // namespace sonteva
