// Pictures of what a widget shows, written as PNG (pixels) or SVG (vectors where the widget
// draws vectors: the plots' lines, frames and texts), at the size shown or scaled.
#pragma once

#include <QColor>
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

// What a picture for a report adds around the widget and its captions: the axes' titles, the
// values between the captions at the axes' ends (at pixels along the shown widget: x from
// its left, y from its top), a legend of the curves' colours, and the picture's description
// (the SVG's <desc>) in place of the widget's own.
struct PictureAnnotation {
    struct Tick {
        double at = 0;
        QString text;
    };
    struct Entry {
        QColor colour;
        QString name;
    };
    QString xTitle;
    QString yTitle;
    std::vector<Tick> xTicks;  // written under the widget
    std::vector<Tick> yTicks;  // written right of the widget
    std::vector<Entry> legend;
    QString description;
};
// The function is asked when a picture is made. Setting it again replaces it.
void SetPictureAnnotation(QWidget& shown, std::function<PictureAnnotation()> annotation);

// Writes what `shown` shows, with its captions (and its annotation), to `path`: PNG or SVG by the suffix (.png,
// .svg, any case). scale: the picture's size over the size on the screen, 0 < scale <= 16;
// at 1 a PNG holds exactly the screen's pixels. The file appears complete or not at all, and an
// existing file is only replaced by a complete one. On failure: false, and *error (when not
// null) says why. `annotated` adds the widget's annotation (SetPictureAnnotation), where it
// has one, around the screen's picture: a picture for a report.
bool WritePicture(QWidget& shown, const QString& path, double scale, QString* error,
                  bool annotated = false);

// What the save dialog returns: the file and the scale.
struct PictureChoice {
    QString path;
    double scale = 1;
    bool annotated = false;  // with axis titles, values and legend, for a report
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
