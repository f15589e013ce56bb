#include "ui/companion/companion_launcher.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>

namespace sonteva {

CompanionLauncher::CompanionLauncher(QWidget& mainWindow, DesignSession& session)
    : QObject(&mainWindow), main_(mainWindow), session_(session) {
    setObjectName(QStringLiteral("companionLauncher"));
    action_ = new QAction(QStringLiteral("Poles, zeros and time responses\u2026"), this);
    action_->setObjectName(QStringLiteral("actCompanion"));
    action_->setShortcut(Shortcut());
    action_->setShortcutContext(Qt::WindowShortcut);
    main_.addAction(action_);
    connect(action_, &QAction::triggered, this, &CompanionLauncher::Open);
    main_.installEventFilter(this);
}

void CompanionLauncher::AddTo(QMenu& menu) const { menu.addAction(action_); }

void CompanionLauncher::SetSavePicture(CompanionWindow::SavePicture save) {
    savePicture_ = std::move(save);
    if (window_ != nullptr) window_->SetSavePicture(savePicture_);
}

void CompanionLauncher::Open() {
    if (window_ == nullptr) {
        window_ = new CompanionWindow(session_, &main_);
        window_->SetSavePicture(savePicture_);
        // Beside the main window where the screen has room, else where the system puts it.
        if (const QScreen* screen = main_.screen()) {
            const QRect room = screen->availableGeometry();
            const QRect frame = main_.frameGeometry();
            if (frame.right() + 10 + window_->width() <= room.right())
                window_->move(frame.right() + 10, frame.top());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool CompanionLauncher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_ && event->type() == QEvent::Close && window_ != nullptr)
        window_->close();
    return QObject::eventFilter(watched, event);
}

}  // namespace sonteva
