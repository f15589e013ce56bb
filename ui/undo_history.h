// The undo history of a one-line text box, which Qt keeps per typed or pasted character and
// never trims.
#pragma once

class QLineEdit;

namespace sonteva {

// Drops the box's undo history, keeping its text, cursor and selection, without a change
// event. For a box whose text was refused: undoing into another refused text is of no use,
// and a long pasted text would otherwise stay in memory once per paste.
void ForgetUndoHistory(QLineEdit& box);

}  // namespace sonteva
