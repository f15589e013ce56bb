// Counts the paints of the widget it filters, so that a benchmark can make sure each measured
// event ended repainted.
#pragma once

#include <QEvent>
#include <QObject>

namespace sonteva {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace sonteva
