// A frame drawn as an etched rectangle with its caption set into the top edge.
#pragma once

#include <QGroupBox>

namespace sonteva {

// Cheaper to repaint than the style's rounded group box, which repaints behind every box that
// changes, and it leaves the frame's top rows to the caption as the layout expects.
class EtchedFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace sonteva
