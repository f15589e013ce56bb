// Shift+F10 opens the right-click menu of the control that has the keyboard focus, as the Menu
// key does: desktops and screen-reader users take the two as one.
#pragma once

class QWidget;

namespace sonteva {

// For every control inside `window` (a top-level window or a window's content).
void OpenMenusWithShiftF10(QWidget& window);

}  // namespace sonteva
