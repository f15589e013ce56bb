// Numbers laid out without text shaping. Shaping a text (HarfBuzz: ligatures, kerning) is most
// of what laying out, measuring and drawing a short caption costs, and every keystroke gives a
// dozen boxes and axis labels new numbers. A text made only of a number's characters (digits,
// sign, point, exponent letter, space) has no ligature and no kerning pair in the faces the
// window uses, so Qt's plain path, glyph by glyph at the font's own advances, lays it out
// exactly as shaping would. Any other text keeps the shaped layout.
#pragma once

#include <QStringView>

class QLabel;
class QLineEdit;
class QWidget;

namespace sonteva {

// True for a text of digits, '+', '-', '.', 'E', 'e' and spaces only (the empty text too).
bool IsPlainNumberText(QStringView text);

// Sets `w`'s font to be laid out without shaping while `text` is a plain number, and with
// shaping otherwise. Changes the font only when that choice changes.
void ShapeForText(QWidget& w, QStringView text);

// The box follows its own text from now on, typed or set.
void KeepNumbersUnshaped(QLineEdit& box);

// Sets the caption, its font chosen for it before the label lays it out.
void SetLabelText(QLabel& label, const QString& text);

}  // namespace sonteva
