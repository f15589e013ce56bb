#include "ui/widgets/order_text_edit.h"

#include <utility>

namespace sonteva {

namespace {

// Sets a flag for the life of a scope, restoring the earlier value (handlers may nest).
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), before_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

}  // namespace

void OrderTextEdit::keyPressEvent(QKeyEvent* event) {
    const FlagScope scope(handlingEdit_);
    QLineEdit::keyPressEvent(event);
}

void OrderTextEdit::focusOutEvent(QFocusEvent* event) {
    const FlagScope scope(handlingEdit_);
    QLineEdit::focusOutEvent(event);
}

}  // namespace sonteva
