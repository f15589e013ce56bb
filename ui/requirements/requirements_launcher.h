// Opens the requirements window from the main window: an action with a keyboard shortcut on
// the main window (and for the plots' right-click menu), the window made when first opened,
// and closed when the main window closes.
#pragma once

#include <QKeySequence>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace sonteva {

class DesignSession;
class RequirementsWindow;

class RequirementsLauncher : public QObject {
public:
    // Ctrl+Shift+R: no control of the main window and no standard key of Qt takes it.
    static QKeySequence Shortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R); }

    // mainWindow and session must outlive this object (a child of mainWindow).
    RequirementsLauncher(QWidget& mainWindow, DesignSession& session);

    // "Filter requirements…": opens (or raises) the requirements window.
    QAction* Action() const { return action_; }
    // Adds the action to a menu (the plots' right-click menu).
    void AddTo(QMenu& menu) const;

    void Open();
    // The window, once opened.
    RequirementsWindow* Window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& main_;
    DesignSession& session_;
    QAction* action_ = nullptr;
    RequirementsWindow* window_ = nullptr;
};

}  // namespace sonteva
