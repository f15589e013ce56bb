#include "ui/save_picture.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#if SONTEVA_SVG_PICTURES
#include <QSvgGenerator>
#endif
#include <QWidget>

#include <cmath>
#include <utility>

#include "ui/whole_file.h"
#include "ui/accessible_names.h"

namespace sonteva {

namespace {

// Held as a child of the widget whose captions it names, so it lives and dies with it.
class CaptionSource : public QObject {
public:
    CaptionSource(QWidget& shown, std::function<std::vector<QWidget*>()> captions)
        : QObject(&shown), captions_(std::move(captions)) {}
    std::vector<QWidget*> Captions() const { return captions_(); }

private:
    std::function<std::vector<QWidget*>()> captions_;
};

const CaptionSource* CaptionSourceOf(const QWidget& shown) {
    for (const QObject* child : shown.children())
        if (const auto* source = dynamic_cast<const CaptionSource*>(child)) return source;
    return nullptr;
}

// The widgets of a picture with their places in it, in logical pixels.
struct Layer {
    QWidget* widget;
    QPoint at;
};
struct Composition {
    QSize size;         // logical pixels
    QColor background;  // what shows between the widgets
    std::vector<Layer> layers;
};

Composition Compose(QWidget& shown) {
    QWidget* window = shown.window();
    const auto placeOf = [window](const QWidget& w) {
        return QRect(w.mapTo(window, QPoint(0, 0)), w.size());
    };
    std::vector<QWidget*> widgets{&shown};
    if (const CaptionSource* source = CaptionSourceOf(shown))
        for (QWidget* caption : source->Captions())
            if (caption != nullptr && caption != &shown && caption->window() == window &&
                caption->isVisibleTo(window))
                widgets.push_back(caption);
    QRect bounds;
    for (const QWidget* w : widgets) bounds |= placeOf(*w);
    Composition c;
    c.size = bounds.size();
    const QWidget* under = shown.parentWidget() != nullptr ? shown.parentWidget() : &shown;
    c.background = under->palette().color(under->backgroundRole());
    for (QWidget* w : widgets)
        c.layers.push_back(Layer{w, placeOf(*w).topLeft() - bounds.topLeft()});
    return c;
}

void Paint(const Composition& c, QPainter& p) {
    p.fillRect(QRect(QPoint(0, 0), c.size), c.background);
    for (const Layer& layer : c.layers)
        layer.widget->render(&p, layer.at, QRegion(),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

QString FailedToWrite(const QString& path, const QString& why) {
    return QStringLiteral("The picture could not be saved to %1:\n%2")
        .arg(QDir::toNativeSeparators(path), why);
}

std::optional<PictureChoice> AskWithQtDialog(QWidget* parent, const QString& suggestedPath) {
    const QString png = QStringLiteral("PNG picture (*.png)");
    const QString svg = QStringLiteral("SVG drawing (*.svg)");
    QFileDialog dialog(parent, QStringLiteral("Save picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog, so that the scale can sit in it below the file type.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#if SONTEVA_SVG_PICTURES
    dialog.setNameFilters({png, svg});
#else
    dialog.setNameFilters({png});
#endif
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(suggestedPath);
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svg](const QString& filter) {
            dialog.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
        });
    auto* scale = new QComboBox(&dialog);
    NameComboForScreenReaders(*scale, QStringLiteral("Scale of the picture"));
    scale->addItem(QStringLiteral("1\u00d7, as on the screen"), 1.0);
    scale->addItem(QStringLiteral("2\u00d7"), 2.0);
    scale->addItem(QStringLiteral("4\u00d7"), 4.0);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(QStringLiteral("Scale:"), &dialog);
        label->setBuddy(scale);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(scale, row, 1);
    } else {
        scale->hide();  // a dialog without Qt's grid: the size shown
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return PictureChoice{dialog.selectedFiles().front(), scale->currentData().toDouble()};
}

// A file name from what the widget is called: "Amplitude plot" -> "amplitude-plot.png".
QString SuggestedName(const QWidget& shown) {
    QString name = shown.accessibleName().isEmpty() ? shown.objectName() : shown.accessibleName();
    name = name.toLower().simplified().replace(QLatin1Char(' '), QLatin1Char('-'));
    name.remove(QRegularExpression(QStringLiteral("[^a-z0-9_-]")));
    return (name.isEmpty() ? QStringLiteral("picture") : name) + QStringLiteral(".png");
}

}  // namespace

void SetPictureCaptions(QWidget& shown, std::function<std::vector<QWidget*>()> captions) {
    delete CaptionSourceOf(shown);
    new CaptionSource(shown, std::move(captions));
}

bool WritePicture(QWidget& shown, const QString& path, double scale, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error != nullptr) *error = FailedToWrite(path, why);
        return false;
    };
    if (!std::isfinite(scale) || scale <= 0 || scale > 16)
        return fail(QStringLiteral("the scale %1 is not between 0 and 16").arg(scale));
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        return fail(QStringLiteral("the name must end in .png or .svg"));

    // Made in memory first, so that the file gets the picture in one checked write.
    const Composition c = Compose(shown);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (suffix == QLatin1String("png")) {
        // Device pixels: the screen's ratio times the scale, so that 1 is the screen's pixels.
        const qreal ratio = shown.devicePixelRatioF() * scale;
        QImage image(QSize(qRound(c.size.width() * ratio), qRound(c.size.height() * ratio)),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        {
            QPainter p(&image);
            Paint(c, p);
        }
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) return fail(writer.errorString());
    } else {
#if SONTEVA_SVG_PICTURES
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(qRound(c.size.width() * scale), qRound(c.size.height() * scale)));
        svg.setViewBox(QRect(QPoint(0, 0), c.size));
        // The size is written in millimetres; at 96 dots an inch, a CSS pixel each, browsers and
        // drawing programs show it at its size in pixels.
        svg.setResolution(96);
        svg.setTitle(shown.accessibleName());
        svg.setDescription(shown.accessibleDescription());
        QPainter p;
        if (!p.begin(&svg)) return fail(QStringLiteral("the drawing could not be started"));
        Paint(c, p);
        p.end();
#else
        return fail(QStringLiteral("this build writes PNG pictures only"));
#endif
    }
    buffer.close();
    if (const QString why = WriteWholeFile(path, bytes); !why.isEmpty()) return fail(why);
    return true;
}

PictureDialogFunction& PictureDialog() {
    static PictureDialogFunction f = AskWithQtDialog;
    return f;
}

PictureMessageFunction& ShowPictureMessage() {
    static PictureMessageFunction f = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QStringLiteral("Save picture"), text);
    };
    return f;
}

void SavePictureWithDialog(QWidget& shown, QWidget* parent) {
    // The folder of the last picture, for the session.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString suggested = QDir(folder).filePath(SuggestedName(shown));
    const std::optional<PictureChoice> choice = PictureDialog()(parent, suggested);
    if (!choice || choice->path.isEmpty()) return;
    folder = QFileInfo(choice->path).absolutePath();
    QString error;
    if (!WritePicture(shown, choice->path, choice->scale, &error))
        ShowPictureMessage()(parent, error);
}

}  // namespace sonteva
