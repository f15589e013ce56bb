// A check box whose caption wraps at blanks beside its indicator.
#pragma once

#include <QCheckBox>

namespace sonteva {

class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace sonteva
