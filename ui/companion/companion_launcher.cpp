#include "ui/companion/companion_launcher.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

#include "ui/window_placement.h"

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
    const bool first = window_ == nullptr;
    if (first) {
        window_ = new CompanionWindow(session_, &main_);
        window_->SetSavePicture(savePicture_);
        // Beside the main window (its top-level: the host that scrolls it on a small screen)
        // where the screen has room, else where it covers the least of it; the frame the main
        // window has stands for the one this window will get.
        if (const QScreen* screen = main_.screen()) {
            const QWidget* top = main_.window();
            const QRect frame = top->frameGeometry();
            const QMargins margins =
                top->windowHandle() != nullptr ? top->windowHandle()->frameMargins() : QMargins();
            window_->adjustSize();
            const QSize outer = window_->size().grownBy(margins);
            window_->move(PlaceBeside(frame, outer, screen->availableGeometry()));
        }
    }
    window_->show();
    if (first) KeepFrameOnScreen(*window_);
    window_->raise();
    window_->activateWindow();
}

bool CompanionLauncher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main_ && event->type() == QEvent::Close && window_ != nullptr)
        window_->close();
    return QObject::eventFilter(watched, event);
}

}  // namespace sonteva
