// Numbers laid out without text shaping. Shaping a text (HarfBuzz: ligatures, kerning) is most
// of what laying out, measuring and drawing a short caption costs, and every keystroke gives a
// dozen boxes and axis labels new numbers. A text made only of a number's characters (digits,
// sign, point, exponent letter, space) has no ligature and no kerning pair in the faces the
// window uses, so Qt's plain path, glyph by glyph at the font's own advances, lays it out
// exactly as shaping would. So does a Latin text (a number with its unit) whose every pair of
// neighbours lays out alike both ways in the font at hand, which is tried once per pair. Any
// other text keeps the shaped layout.
#pragma once

#include <QStringView>

class QFont;
class QLabel;
class QLineEdit;
class QWidget;

namespace sonteva {

// True for a text of digits, '+', '-', '.', 'E', 'e' and spaces only (the empty text too).
bool IsPlainNumberText(QStringView text);

// True where `text` lays out in `font` without shaping exactly as with it: a plain number, or
// Latin characters whose every pair of neighbours does.
bool LaysOutAlikeUnshaped(const QFont& font, QStringView text);

// Sets `w`'s font to be laid out without shaping while `text` lays out alike that way, and
// with shaping otherwise. Changes the font only when that choice changes.
void ShapeForText(QWidget& w, QStringView text);

// The box follows its own text from now on, typed or set.
void KeepNumbersUnshaped(QLineEdit& box);

// Sets the caption, its font chosen for it before the label lays it out.
void SetLabelText(QLabel& label, const QString& text);

}  // namespace sonteva
