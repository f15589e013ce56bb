#include "ui/undo_history.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace sonteva {

void ForgetUndoHistory(QLineEdit& box) {
    if (!box.isUndoAvailable() && !box.isRedoAvailable()) return;
    const int cursor = box.cursorPosition();
    const int selectionStart = box.selectionStart();
    const int selectionLength = box.selectionLength();
    const bool modified = box.isModified();
    const QSignalBlocker quiet(box);
    // Setting the text starts a new history; the text itself stays the same.
    box.setText(box.text());
    if (selectionStart >= 0 && selectionLength > 0) {
        // Keep the cursor at the end of the selection where it was.
        if (cursor == selectionStart)
            box.setSelection(selectionStart + selectionLength, -selectionLength);
        else
            box.setSelection(selectionStart, selectionLength);
    } else {
        box.setCursorPosition(cursor);
    }
    box.setModified(modified);
}

}  // namespace sonteva
