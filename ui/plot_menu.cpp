#include "ui/plot_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>
#include <vector>

#include "ui/accessible_names.h"
#include "ui/save_picture.h"

namespace sonteva {

namespace {

// Each plot with the labels that caption its axes: the frequency at both ends below it and
// the values beside it. The step buttons and their captions are controls and stay out of the
// picture.
struct CaptionedPlot {
    std::string_view plot;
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

}  // namespace

PlotMenu::PlotMenu(QWidget& window) : QObject(&window), window_(window), menu_(new QMenu(&window)) {
    setObjectName(QStringLiteral("plotMenu"));
    menu_->setObjectName(QStringLiteral("plotMenu"));
    menu_->setAccessibleName(QStringLiteral("Plot menu"));
    savePicture_ = menu_->addAction(QStringLiteral("Save picture\u2026"));
    savePicture_->setToolTip(QStringLiteral("Save the plot with its axis captions as PNG or SVG"));
    connect(savePicture_, &QAction::triggered, this, [this] {
        if (current_ != nullptr) SavePictureWithDialog(*current_, &window_);
    });
}

void PlotMenu::AttachToPlots(const std::function<QWidget*(std::string_view)>& control) {
    for (const CaptionedPlot& entry : kPlots) {
        QWidget* plot = control(entry.plot);
        if (plot == nullptr) continue;
        Attach(*plot);
        SetPictureCaptions(*plot, [control, names = entry.captions] {
            std::vector<QWidget*> captions;
            for (std::string_view name : names)
                if (!name.empty()) captions.push_back(control(name));
            return captions;
        });
    }
}

void PlotMenu::Attach(QWidget& plot) {
    plot.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&plot, &QWidget::customContextMenuRequested, this,
            [this, &plot](QPoint at) { Open(plot, at); });
}

void PlotMenu::AddAction(QAction* action) {
    if (separator_ == nullptr) separator_ = menu_->addSeparator();
    menu_->addAction(action);
}

void PlotMenu::Open(QWidget& plot, QPoint at) {
    current_ = &plot;
    // A screen reader announces the menu as the menu of this plot.
    NameMenuForScreenReaders(*menu_, plot.accessibleName().isEmpty()
                                         ? QStringLiteral("Plot menu")
                                         : plot.accessibleName() + QStringLiteral(" menu"));
    menu_->popup(plot.mapToGlobal(at));
}

}  // namespace sonteva
