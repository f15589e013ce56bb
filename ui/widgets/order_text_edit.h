// The text part of the order box, which knows when it is ending a typed edit.
#pragma once

#include <QLineEdit>

namespace sonteva {

// The combo box reports the end of a typed edit whose text matches an entry (Return, or the
// focus leaving) as an activation, the same signal as a pick from the list. Only a pick may
// change the filter order, so the window asks this edit whether the activation came out of
// its own key or focus handling. The answer holds for the whole of that handling, whatever
// order the combo box connected its own handlers in.
class OrderTextEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // True while a key press or the loss of focus is being handled by this edit.
    bool EndingTypedEdit() const { return handlingEdit_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool handlingEdit_ = false;
};

}  // namespace sonteva
