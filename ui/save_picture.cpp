#include "ui/save_picture.h"

#include <QBuffer>
#include <QCheckBox>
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
#include <QPen>
#include <QRegularExpression>
#include <QStandardPaths>
#if SONTEVA_SVG_PICTURES
#include <QSvgGenerator>
#endif
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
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

class AnnotationSource : public QObject {
public:
    AnnotationSource(QWidget& shown, std::function<PictureAnnotation()> annotation)
        : QObject(&shown), annotation_(std::move(annotation)) {}
    PictureAnnotation Annotation() const { return annotation_(); }

private:
    std::function<PictureAnnotation()> annotation_;
};

template <class Source>
const Source* SourceOf(const QWidget& shown) {
    for (const QObject* child : shown.children())
        if (const auto* source = dynamic_cast<const Source*>(child)) return source;
    return nullptr;
}

// The widgets of a picture with their places in it, in logical pixels, and what is written
// around them.
struct Layer {
    QWidget* widget;
    QPoint at;
};
struct Composition {
    QSize size;         // logical pixels
    QColor background;  // what shows between the widgets
    QColor ink;         // the annotation's texts
    QFont font;
    std::vector<Layer> layers;  // the shown widget first
    std::optional<PictureAnnotation> annotation;
    QMargins room;  // around the widgets, for the annotation
};

Composition Compose(QWidget& shown, bool annotated) {
    QWidget* window = shown.window();
    const auto placeOf = [window](const QWidget& w) {
        return QRect(w.mapTo(window, QPoint(0, 0)), w.size());
    };
    std::vector<QWidget*> widgets{&shown};
    if (const auto* source = SourceOf<CaptionSource>(shown))
        for (QWidget* caption : source->Captions())
            if (caption != nullptr && caption != &shown && caption->window() == window &&
                caption->isVisibleTo(window))
                widgets.push_back(caption);
    QRect bounds;
    for (const QWidget* w : widgets) bounds |= placeOf(*w);
    Composition c;
    const QWidget* under = shown.parentWidget() != nullptr ? shown.parentWidget() : &shown;
    c.background = under->palette().color(under->backgroundRole());
    c.ink = under->palette().color(QPalette::WindowText);
    c.font = under->font();
    const auto* source = annotated ? SourceOf<AnnotationSource>(shown) : nullptr;
    if (source != nullptr) {
        c.annotation = source->Annotation();
        const QFontMetrics fm(c.font);
        const int line = fm.height() + 4;
        // A legend line on top, the y title turned along the left edge, the x ticks and title
        // below; room on the right for the y ticks where no caption stands there.
        int tickWidth = 0;
        for (const PictureAnnotation::Tick& t : c.annotation->yTicks)
            tickWidth = std::max(tickWidth, fm.horizontalAdvance(t.text) + 6);
        const QRect plot = placeOf(shown);
        c.room = QMargins(c.annotation->yTitle.isEmpty() ? 4 : line + 2,
                          c.annotation->legend.empty() ? 4 : line + 2,
                          std::max(4, plot.right() + tickWidth - bounds.right()),
                          (c.annotation->xTitle.isEmpty() ? 4 : line + 2) +
                              std::max(0, plot.bottom() + line - bounds.bottom()));
    }
    c.size = bounds.size().grownBy(c.room);
    for (QWidget* w : widgets)
        c.layers.push_back(
            Layer{w, placeOf(*w).topLeft() - bounds.topLeft() + QPoint(c.room.left(), c.room.top())});
    return c;
}

// The annotation over the composed widgets: ticks where no caption stands, the titles and
// the legend.
void Annotate(const Composition& c, QPainter& p) {
    const PictureAnnotation& a = *c.annotation;
    const Layer& shown = c.layers.front();
    const QRect plot(shown.at, shown.widget->size());
    std::vector<QRect> taken;
    for (std::size_t i = 1; i < c.layers.size(); ++i)
        taken.push_back(QRect(c.layers[i].at, c.layers[i].widget->size()).adjusted(-4, 0, 4, 0));
    p.setFont(c.font);
    p.setPen(c.ink);
    const QFontMetrics fm(c.font);
    const auto free = [&taken](const QRect& r) {
        for (const QRect& t : taken)
            if (t.intersects(r)) return false;
        return true;
    };
    const auto write = [&](const QRect& r, const QString& text) {
        if (!free(r)) return;
        p.drawText(r, Qt::AlignCenter, text);
        taken.push_back(r.adjusted(-6, 0, 6, 0));
    };
    // The numbers under the plot stand on the row of the captions there, if any.
    int below = plot.bottom() + 2;
    int row = plot.bottom() + 3;
    bool captionBelow = false;
    for (std::size_t i = 1; i < c.layers.size(); ++i) {
        const QRect r(c.layers[i].at, c.layers[i].widget->size());
        if (r.top() <= plot.bottom()) continue;
        below = std::max(below, r.bottom() + 1);
        if (!captionBelow || r.top() < row) row = r.top() + (r.height() - fm.height()) / 2;
        captionBelow = true;
    }
    for (const PictureAnnotation::Tick& t : a.xTicks) {
        const int w = fm.horizontalAdvance(t.text) + 2;
        write(QRect(plot.left() + qRound(t.at) - w / 2, row, w, fm.height()), t.text);
    }
    for (const PictureAnnotation::Tick& t : a.yTicks) {
        const int w = fm.horizontalAdvance(t.text) + 2;
        write(QRect(plot.right() + 4, plot.top() + qRound(t.at) - fm.height() / 2, w, fm.height()),
              t.text);
    }
    if (!a.xTitle.isEmpty())
        p.drawText(QRect(plot.left(), below + 2, plot.width(), fm.height()), Qt::AlignCenter,
                   a.xTitle);
    if (!a.yTitle.isEmpty()) {
        p.save();
        p.translate(2 + fm.ascent(), plot.center().y());
        p.rotate(-90);
        const int w = fm.horizontalAdvance(a.yTitle);
        p.drawText(QPointF(-w / 2.0, 0), a.yTitle);
        p.restore();
    }
    int x = plot.left();
    const int y = 2 + fm.ascent();
    for (const PictureAnnotation::Entry& e : a.legend) {
        p.setPen(QPen(e.colour, 2));
        p.drawLine(QPointF(x, y - fm.ascent() / 3.0), QPointF(x + 22, y - fm.ascent() / 3.0));
        p.setPen(c.ink);
        p.drawText(QPointF(x + 28, y), e.name);
        x += 28 + fm.horizontalAdvance(e.name) + 18;
    }
}

void Paint(const Composition& c, QPainter& p) {
    p.fillRect(QRect(QPoint(0, 0), c.size), c.background);
    for (const Layer& layer : c.layers)
        layer.widget->render(&p, layer.at, QRegion(),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (c.annotation) Annotate(c, p);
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
    // A picture for a report names its axes and curves; the plain one is the screen's.
    auto* annotated = new QCheckBox(QStringLiteral("Name the axes and the curves (for a report)"),
                                    &dialog);
    annotated->setObjectName(QStringLiteral("pictureAnnotated"));
    annotated->setChecked(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(QStringLiteral("Scale:"), &dialog);
        label->setBuddy(scale);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(scale, row, 1);
        grid->addWidget(annotated, row + 1, 1);
    } else {
        scale->hide();  // a dialog without Qt's grid: the size shown
        annotated->hide();
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return PictureChoice{dialog.selectedFiles().front(), scale->currentData().toDouble(),
                         !annotated->isHidden() && annotated->isChecked()};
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
    delete SourceOf<CaptionSource>(shown);
    new CaptionSource(shown, std::move(captions));
}

void SetPictureAnnotation(QWidget& shown, std::function<PictureAnnotation()> annotation) {
    delete SourceOf<AnnotationSource>(shown);
    new AnnotationSource(shown, std::move(annotation));
}

bool WritePicture(QWidget& shown, const QString& path, double scale, QString* error,
                  bool annotated) {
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
    const Composition c = Compose(shown, annotated);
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
        svg.setDescription(c.annotation && !c.annotation->description.isEmpty()
                               ? c.annotation->description
                               : shown.accessibleDescription());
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
    if (!WritePicture(shown, choice->path, choice->scale, &error, choice->annotated))
        ShowPictureMessage()(parent, error);
}

}  // namespace sonteva
