// The pole-zero plot of the companion window: the z plane of the digital cascade (unit circle,
// axes, grid) or the s plane of the analog one, poles as crosses and zeros as circles in one
// colour per stage, the shown stage drawn bolder and on top, the number of roots that coincide
// beside their place. Resting the mouse on a mark shows its read-out.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <complex>
#include <optional>

#include "companion/pole_zero.h"

namespace sonteva {

class PoleZeroView : public QWidget {
    Q_OBJECT

public:
    explicit PoleZeroView(QWidget* parent = nullptr);

    // New roots; the view keeps its kind (fitted or unit circle) and refits when fitted.
    void SetMap(companion::PoleZeroMap map, int shownStage, double Fc);
    const companion::PoleZeroMap& Map() const { return map_; }
    int ShownStage() const { return shownStage_; }

    // Fit every mark (and in z the unit circle) into the view, and keep fitting.
    void FitToView();
    // The unit circle with a small margin (z plane), until the next FitToView.
    void ShowUnitCircle();
    bool ShowsUnitCircle() const { return unitCircle_; }
    // Zooms by `factor` (above 1: in) about a widget position, which keeps its place in the
    // plane; the view then stays as zoomed for new roots, until FitToView or ShowUnitCircle.
    // The mouse wheel zooms about the pointer, a notch a factor of 1.25.
    void ZoomAt(QPointF position, double factor);
    bool Zoomed() const { return zoomed_; }
    const companion::PlaneRect& ViewRect() const { return view_; }

    // Widget position of a point of the plane, and the stage and place of the mark under a
    // widget position (the shown stage first), if any.
    QPointF ToWidget(std::complex<double> v) const;
    struct Hit {
        int stage = 0;
        RootCluster place;
    };
    std::optional<Hit> MarkAt(QPoint position) const;
    // The read-out at a widget position, or nothing where no mark is.
    std::optional<QString> ReadoutAt(QPoint position) const;

    // The lines under the plot's legend: the map's notes and the roots the view leaves out.
    QStringList Notes() const;

    // The colour of a stage's marks (1..5); the plot's legend uses the same.
    static QColor StageColour(int stage);

    QSize sizeHint() const override { return {560, 520}; }
    QSize minimumSizeHint() const override { return {260, 240}; }

signals:
    // New roots or another view: the notes may have changed.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Refit();
    QRectF PlotArea() const;
    QPointF ToArea(std::complex<double> v, const QRectF& area) const;
    void DrawPlane(QPainter& p, const QRectF& area) const;
    void DrawMarks(QPainter& p, const QRectF& area) const;
    struct Legend {
        double entryWidth = 0;
        double lineHeight = 0;
        int perRow = 1;
        int rows = 0;
    };
    Legend LegendLayout() const;

    companion::PoleZeroMap map_;
    companion::PlaneRect view_;
    int shownStage_ = 1;
    double Fc_ = 1000;
    bool unitCircle_ = false;
    bool zoomed_ = false;

    struct BackgroundKey {
        companion::PlaneRect view;
        QRectF area;
        QSize size;
        qreal ratio = 1;
        companion::Plane plane = companion::Plane::Z;
        bool operator==(const BackgroundKey&) const = default;
    };
    std::optional<BackgroundKey> backgroundKey_;
    QPixmap background_;
};

}  // namespace sonteva
