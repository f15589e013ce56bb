#include "ui/keyboard_menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QWidget>

namespace sonteva {

void OpenMenusWithShiftF10(QWidget& window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, [&window] {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || !window.isAncestorOf(focus)) focus = &window;
        // The event the Menu key sends: at the text cursor where there is one, else at the
        // control's middle.
        QPoint at = focus->rect().center();
        const QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (cursor.isValid() && focus->rect().contains(cursor.center())) at = cursor.center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
        QApplication::sendEvent(focus, &event);
    });
}

}  // namespace sonteva
