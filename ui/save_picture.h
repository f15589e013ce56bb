// Pictures of what a widget shows, written as PNG (pixels) or SVG (vectors where the widget
// draws vectors: the plots' lines, frames and texts), at the size shown or scaled.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace sonteva {

// Widgets that belong in the picture of `shown` though they are not its children: its axis
// captions, placed around it in the same window. The function is asked when a picture is made;
// of what it gives, the widgets visible then are drawn at their places on the window's
// background. Setting it again replaces it.
void SetPictureCaptions(QWidget& shown, std::function<std::vector<QWidget*>()> captions);

// Writes what `shown` shows, with its captions, to `path`: PNG or SVG by the suffix (.png,
// .svg, any case). scale: the picture's size over the size on the screen, 0 < scale <= 16;
// at 1 a PNG holds exactly the screen's pixels. The file appears complete or not at all, and an
// existing file is only replaced by a complete one. On failure: false, and *error (when not
// null) says why.
bool WritePicture(QWidget& shown, const QString& path, double scale, QString* error);

// What the save dialog returns: the file and the scale.
struct PictureChoice {
    QString path;
    double scale = 1;
};

// The save dialog: Qt's file dialog with PNG and SVG filters and a choice of scale; nothing when
// cancelled. Replaceable so that tests never block on it.
using PictureDialogFunction =
    std::function<std::optional<PictureChoice>(QWidget* parent, const QString& suggestedPath)>;
PictureDialogFunction& PictureDialog();

// The message when a picture cannot be written: a modal warning. Replaceable so that tests
// never block on it.
using PictureMessageFunction = std::function<void(QWidget* parent, const QString& text)>;
PictureMessageFunction& ShowPictureMessage();

// Asks where and at which scale, writes the picture, and says so when that fails.
void SavePictureWithDialog(QWidget& shown, QWidget* parent);

}  // namespace sonteva
