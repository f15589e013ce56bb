#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <algorithm>

#include "ui/window_placement.h"

namespace sonteva {

namespace {

// A title bar and border as the common desktops draw them, for a window that the window
// manager has not framed yet (on X11 the frame is only known once the window is mapped).
constexpr QMargins kTypicalFrame(4, 37, 4, 4);

bool PlatformFramesWindows() {
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal") &&
           name != QLatin1String("eglfs") && name != QLatin1String("linuxfb") &&
           name != QLatin1String("vnc");
}

ScreenFitHost::Screen ScreenOf(const QWidget& host) {
    ScreenFitHost::Screen s;
    const QScreen* screen = host.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) s.available = screen->availableGeometry();
    if (const QWindow* window = host.windowHandle()) s.frame = window->frameMargins();
    if (s.frame.isNull() && PlatformFramesWindows()) s.frame = kTypicalFrame;
    return s;
}

}  // namespace

ScreenFit FitOnScreen(QSize content, QMargins frame, QRect available, int scrollBar) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    ScreenFit fit{content, std::nullopt, false};
    if (content.width() <= room.width() && content.height() <= room.height()) return fit;
    // A scroll bar in one direction takes room from the other, which may then need one too.
    bool across = content.width() > room.width();
    bool down = content.height() > room.height();
    for (int pass = 0; pass < 2; ++pass) {
        across = across || content.width() + (down ? scrollBar : 0) > room.width();
        down = down || content.height() + (across ? scrollBar : 0) > room.height();
    }
    fit.client = QSize(std::min(content.width() + (down ? scrollBar : 0), room.width()),
                       std::min(content.height() + (across ? scrollBar : 0), room.height()));
    fit.scrolls = true;
    const QSize outer(fit.client.width() + frame.left() + frame.right(),
                      fit.client.height() + frame.top() + frame.bottom());
    fit.place = QPoint(available.left() + std::max(0, (available.width() - outer.width()) / 2),
                       available.top() + std::max(0, (available.height() - outer.height()) / 2));
    return fit;
}

ScreenFitHost::ScreenFitHost(QWidget* content) : screen_(ScreenOf) {
    setWindowTitle(content->windowTitle());
    setWindowIcon(content->windowIcon());
    setWindowFlags(content->windowFlags());
    // No frame of its own: where the content fits, the host shows nothing but the content.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);  // the keyboard order stays the content's
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    setFixedSize(content->size());
}

void ScreenFitHost::showEvent(QShowEvent* event) {
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        const Screen s = screen_(*this);
        if (s.available.isValid()) {
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            const ScreenFit fit = FitOnScreen(widget()->size(), s.frame, s.available, bar);
            setFixedSize(fit.client);
            move(fit.place.value_or(s.available.center() - rect().center()));
        }
        // The frame is known only once the window manager has framed the window: then its
        // title bar is brought inside the available area where the guess above left it out.
        KeepFrameOnScreen(*this);
    }
    QScrollArea::showEvent(event);
}

}  // namespace sonteva
