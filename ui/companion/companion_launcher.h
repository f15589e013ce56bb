// Opens the companion window from the main window: an action with a keyboard shortcut on the
// main window (and for the plots' right-click menu), the window made when first opened, and
// closed when the main window closes.
#pragma once

#include <QKeySequence>
#include <QObject>

#include "ui/companion/companion_window.h"

class QAction;
class QMenu;

namespace sonteva {

class DesignSession;

class CompanionLauncher : public QObject {
public:
    // Ctrl+Shift+P: no control of the main window and no standard key of Qt takes it.
    static QKeySequence Shortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P); }

    // mainWindow and session must outlive this object (a child of mainWindow).
    CompanionLauncher(QWidget& mainWindow, DesignSession& session);

    // "Poles, zeros and time responses…": opens (or raises) the companion window.
    QAction* Action() const { return action_; }
    // Adds the action to a menu (the plots' right-click menu).
    void AddTo(QMenu& menu) const;

    void Open();
    // The window, once opened.
    CompanionWindow* Window() const { return window_; }

    // Given to the window's "Save picture…" entries, now and when it is made.
    void SetSavePicture(CompanionWindow::SavePicture save);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& main_;
    DesignSession& session_;
    QAction* action_ = nullptr;
    CompanionWindow* window_ = nullptr;
    CompanionWindow::SavePicture savePicture_;
};

}  // namespace sonteva
