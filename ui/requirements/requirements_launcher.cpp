#include "ui/requirements/requirements_launcher.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>

#include "ui/requirements/requirements_window.h"
#include "ui/window_placement.h"

namespace sonteva {

namespace {

// What a window manager's frame and title bar take, at most, around the client.
const QSize kFrameAllowance(16, 48);

}  // namespace

RequirementsLauncher::RequirementsLauncher(QWidget& mainWindow, DesignSession& session)
    : QObject(&mainWindow), main_(mainWindow), session_(session) {
    setObjectName(QStringLiteral("requirementsLauncher"));
    action_ = new QAction(QStringLiteral("Filter requirements\u2026"), this);
    action_->setObjectName(QStringLiteral("actRequirements"));
    action_->setShortcut(Shortcut());
    action_->setShortcutContext(Qt::WindowShortcut);
    main_.addAction(action_);
    connect(action_, &QAction::triggered, this, &RequirementsLauncher::Open);
    main_.installEventFilter(this);
}

void RequirementsLauncher::AddTo(QMenu& menu) const { menu.addAction(action_); }

void RequirementsLauncher::Open() {
    const bool first = window_ == nullptr;
    if (first) {
        window_ = new RequirementsWindow(session_, &main_);
        // Left of the main window where the screen has room (the companion window takes its
        // right), else where the system puts it; on a screen smaller than the window, within
        // it with its title bar (its content scrolls).
        if (const QScreen* screen = main_.screen()) {
            const QRect room = screen->availableGeometry();
            window_->resize(window_->size().boundedTo(room.size() - kFrameAllowance));
            const QRect frame = main_.window()->frameGeometry();
            if (frame.left() - 10 - window_->width() >= room.left())
                window_->move(frame.left() - 10 - window_->width(), frame.top());
        }
    }
    window_->show();
    if (first) KeepFrameOnScreen(*window_);
    window_->raise();
    window_->activateWindow();
}

bool RequirementsLauncher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_ && event->type() == QEvent::Close && window_ != nullptr) window_->close();
    return QObject::eventFilter(watched, event);
}

}  // namespace sonteva
