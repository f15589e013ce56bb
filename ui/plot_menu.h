// The right-click menu of the three plots: "Save picture…" of the plot under the mouse, with
// its axis captions, then whatever entries are added from outside, the same on every plot.
// Left clicks and the read-out tooltips are left to the plots.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string_view>

class QAction;
class QMenu;
class QWidget;

namespace sonteva {

class PlotMenu : public QObject {
    Q_OBJECT

public:
    // window: where the menu and the save dialog belong.
    explicit PlotMenu(QWidget& window);

    // Gives the plots of the layout (found by name through `control`) this menu on a right
    // click, and their caption labels to their pictures.
    void AttachToPlots(const std::function<QWidget*(std::string_view)>& control);

    // Gives one more widget this menu.
    void Attach(QWidget& plot);

    // Adds an entry below "Save picture…" on every plot's menu. The caller keeps the action;
    // CurrentPlot() tells it which plot the menu was opened on.
    void AddAction(QAction* action);

    // The plot the menu was last opened on, or nullptr.
    QWidget* CurrentPlot() const { return current_; }

    // The one menu, shown for whichever plot is right-clicked.
    QMenu& Menu() const { return *menu_; }
    QAction& SavePictureAction() const { return *savePicture_; }

private:
    void Open(QWidget& plot, QPoint at);

    QWidget& window_;
    QMenu* menu_;
    QAction* savePicture_;
    QAction* separator_ = nullptr;
    QPointer<QWidget> current_;
};

}  // namespace sonteva
