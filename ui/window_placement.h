// Where a top-level window goes on the screen, by its frame (title bar and border included):
// inside the screen's available area (without panels), and a second window beside the first.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace sonteva {

// The top-left corner that keeps a frame of this geometry inside `available`, moved as little
// as it can be; a frame larger than the area keeps its title bar (top-left) inside.
QPoint InsideArea(const QRect& frame, const QRect& available);

// The top-left corner of a frame of size `outer` beside the frame `main`, inside `available`:
// to the right of main where there is room, else to the left, below or above, `gap` apart;
// where none has room, the place inside the area where it covers the least of main.
QPoint PlaceBeside(const QRect& main, QSize outer, const QRect& available, int gap = 10);

// Once the window manager has framed `window` (a shown top-level widget), moves it so that its
// frame lies inside its screen's available area; checks again a moment later, as some window
// managers report the frame late. Does nothing where no window manager frames windows.
void KeepFrameOnScreen(QWidget& window);

}  // namespace sonteva
