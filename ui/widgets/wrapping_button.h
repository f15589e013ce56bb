// A push button whose caption wraps at blanks, as the amplitude preset buttons need.
#pragma once

#include <QPushButton>

namespace sonteva {

class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace sonteva
