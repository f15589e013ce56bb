// Builds the window's controls from the layout table: fonts mapped onto installed look-alikes,
// captions as the named fonts show them, and the few fittings the substitute fonts need.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>
#include <unordered_map>

#include "ui/window_layout.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace sonteva {

// The window's two text colours: a red text is refused or no longer shows the tables.
inline const QColor kRed(0xFF, 0x00, 0x00);
inline const QColor kBlack(0x00, 0x00, 0x00);

QString ToQString(std::string_view s);

// The font a layout entry names, on an installed font of the same size and look; sizes are
// in pixels at 96 dots per inch, so the window looks the same on every screen.
QFont FontFor(const layout::Font& font);

// A caption as the named font shows it (Symbol's "w" is omega, Webdings digits are triangles).
QString CaptionFor(const layout::Control& c);

// Widens the blanks of "H  (  ) =" until the omega label fits between the parentheses.
void FitBetweenParentheses(QLabel* formula, QLabel* inner);

// Grows a wrapping check box about its centre until its wrapped caption fits.
void FitWrappedCaption(QCheckBox* box);

// Creates every control of the layout table inside window, placed, captioned and in its
// initial state, and returns them by name. No handler is connected.
std::unordered_map<std::string_view, QWidget*> CreateControls(QWidget& window);

}  // namespace sonteva
