/*
 * Gives several plots one shared context menu and supplies what their saved pictures need.
 * AttachToPlots looks up each plot in kPlots, connects its right click to Open, and registers
 * callbacks that yield caption widgets and axis annotations on request. Open records the clicked
 * plot in current_ before showing the menu, and the save entry reads it back later. Entries added
 * from outside join the same menu, so they appear for each attached plot.
 */
#include "ui/plot_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>
#include <cmath>
#include <vector>

#include "analysis/plot_surface.h"
#include "text/number_text.h"
#include "ui/accessible_names.h"
#include "ui/qt_plot_surface.h"
#include "ui/save_picture.h"

namespace sonteva {

namespace {

// Each plot with the labels that caption its axes: the frequency at both ends below it and
// the values beside it. The step buttons and their captions are controls and stay out of the
// picture.
struct CaptionedPlot {
    std::string_view plot;
    // Nine is the length of the longest row, group delay; a row with more labels needs a larger
    // array.
    std::array<std::string_view, 9> captions;  // empty names fill the rest
};
constexpr std::array<CaptionedPlot, 3> kPlots{{
    {"pbFrequResp", {"lblFLeft", "lblFRight", "lblATop", "lblABottom"}},
    {"pbPhaseResp",
     {"lblFLeft", "lblFRight", "lblPTop", "lblPpos90", "lblPnull", "lblPneg90", "lblPBottom"}},
    {"pbGrpDelay",
     {"lblFLeft", "lblFRight", "lblGD10", "lblGD9", "lblGD6", "lblGD5", "lblGD4", "lblGD1",
      "lblGD0"}},
}};

QColor ColourOf(Rgb c) { return QColor(c.r, c.g, c.b); }

// What a picture for a report names beside the window's own captions: the axes, a number at
// each decade of frequency (and every 20 dB, or 10 dB on a short amplitude axis), and the
// curves' colours.
PictureAnnotation AnnotationOf(const QtPlotSurface& plot, std::string_view name) {
    PictureAnnotation a;
    a.xTitle = QStringLiteral("Frequency (Hz, logarithmic)");
    const double left = plot.ScaleLeft();
    const double span = plot.ScaleWidth();
    // Horizontal positions are log10 of the frequency, so whole numbers are decades. With left 0.5
    // and span 4, k runs from 1 to 4, and k = 1 lands at 0.125 of the width. The 1e-9 keeps a tick
    // that rounding would push just past the right edge. A zero span would divide by zero, hence
    // the test.
    if (span > 0 && std::isfinite(left) && std::isfinite(span))
        for (double k = std::ceil(left); k <= left + span + 1e-9; ++k)
            a.xTicks.push_back({(k - left) / span * plot.width(),
                                QString::fromStdString(FormatEng(PowerOfTen(static_cast<int>(k))) + "Hz")});
    QString quantity;
    if (name == "pbFrequResp") {
        quantity = QStringLiteral("Amplitude");
        a.yTitle = QStringLiteral("Amplitude (dB)");
        // The vertical scale times 20 gives decibels: a top of 1 means 20 dB.
        const double top = plot.ScaleTop() * 20.0;
        const double height = plot.ScaleHeight() * 20.0;  // negative: down
        if (height < 0 && std::isfinite(top) && std::isfinite(height)) {
            const double step = -height <= 60 ? 10 : 20;
            // Starts at the highest multiple of step not above the top and walks down. With top 5
            // and height -50 the step is 10, giving ticks at 0, -10, -20, -30 and -40; 0 dB lands
            // at (0 - 5) / -50 = 0.1 of the height.
            for (double db = std::floor(top / step) * step; db >= top + height - 1e-9; db -= step)
                a.yTicks.push_back({(db - top) / height * plot.height(),
                                    QString::number(db, 'g', 6) + QStringLiteral(" dB")});
        }
    } else if (name == "pbPhaseResp") {
        quantity = QStringLiteral("Phase");
        a.yTitle = QStringLiteral("Phase (degrees)");
    } else {
        // Any name other than the two above ends here. Like phase, it gets a title but no vertical
        // ticks.
        quantity = QStringLiteral("Group delay");
        a.yTitle = QStringLiteral("Group delay");
    }
    a.legend = {{ColourOf(colours::kGreen), QStringLiteral("analog")},
                {ColourOf(colours::kDarkBlue), QStringLiteral("digital")},
                {ColourOf(colours::kLightBlue), QStringLiteral("digital above Fs/2")}};
    // left and left + span are exponents, so they are raised from 10 to name the range in Hz: 1
    // and 4 give 10 and 10000.
    a.description = quantity + QStringLiteral(" of the analog cascade (green) and the digital "
                                              "cascade (blue, light blue above Fs/2) from ") +
                    QString::fromStdString(FormatEng(std::pow(10.0, left)) + "Hz to " +
                                           FormatEng(std::pow(10.0, left + span)) + "Hz");
    return a;
}

}  // namespace

PlotMenu::PlotMenu(QWidget& window) : QObject(&window), window_(window), menu_(new QMenu(&window)) {
    setObjectName(QStringLiteral("plotMenu"));
    menu_->setObjectName(QStringLiteral("plotMenu"));
    menu_->setAccessibleName(QStringLiteral("Plot menu"));
    savePicture_ = menu_->addAction(QStringLiteral("Save picture\u2026"));
    savePicture_->setToolTip(QStringLiteral("Save the plot with its axis captions as PNG or SVG"));
    connect(savePicture_, &QAction::triggered, this, [this] {
        // current_ is null until a menu has been opened, and again once that plot is destroyed,
        // because it is a QPointer.
        if (current_ != nullptr) SavePictureWithDialog(*current_, &window_);
    });
}

void PlotMenu::AttachToPlots(const std::function<QWidget*(std::string_view)>& control) {
    for (const CaptionedPlot& entry : kPlots) {
        QWidget* plot = control(entry.plot);
        // A layout without this plot is accepted; the others are still attached.
        if (plot == nullptr) continue;
        Attach(*plot);
        // Copies control and the names, since the callback can run after this function returns.
        // The labels are looked up at each call.
        SetPictureCaptions(*plot, [control, names = entry.captions] {
            std::vector<QWidget*> captions;
            for (std::string_view name : names)
                if (!name.empty()) captions.push_back(control(name));
            return captions;
        });
        if (const auto* surface = qobject_cast<const QtPlotSurface*>(plot))
            SetPictureAnnotation(*plot, [surface, name = entry.plot] {
                return AnnotationOf(*surface, name);
            });
    }
}

void PlotMenu::Attach(QWidget& plot) {
    plot.setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection ends when the plot is destroyed, so the captured reference is not used after
    // that.
    connect(&plot, &QWidget::customContextMenuRequested, this,
            [this, &plot](QPoint at) { Open(plot, at); });
}

void PlotMenu::AddAction(QAction* action) {
    // The separator is made with the first added entry, so a menu without extras doesn't end in a
    // bare line. addAction does not take ownership of the action.
    if (separator_ == nullptr) separator_ = menu_->addSeparator();
    menu_->addAction(action);
}

void PlotMenu::Open(QWidget& plot, QPoint at) {
    // Must be set before popup(), which returns at once; the entries' handlers run later and ask
    // for this plot.
    current_ = &plot;
    // A screen reader announces the menu as the menu of this plot.
    NameMenuForScreenReaders(*menu_, plot.accessibleName().isEmpty()
                                         ? QStringLiteral("Plot menu")
                                         : plot.accessibleName() + QStringLiteral(" menu"));
    menu_->popup(plot.mapToGlobal(at));
}

}  // namespace sonteva
