// The read-out tooltip of the three plots: when the mouse rests over a plot, the frequency
// under it and the analog and digital response there, computed from the tables (never read
// from pixels). Showing it changes no pixel of the plot and takes no click away from it.
#pragma once

#include <QObject>
#include <QPoint>

#include <optional>
#include <vector>

#include "analysis/plot_readout.h"

namespace sonteva {

class QtPlotSurface;

class PlotReadoutTips : public QObject {
public:
    // state: the design the plots show; it must outlive this object.
    PlotReadoutTips(const DesignState& state, QObject* parent);

    // Shows read-outs of the quantity over this surface.
    void Watch(QtPlotSurface& surface, PlottedQuantity quantity);

    // The plot's horizontal coordinate (log10 of the frequency in Hz) at the centre of the
    // logical pixel under a point of the surface, or nothing outside its drawing area.
    static std::optional<double> PlotXAt(const QtPlotSurface& surface, QPoint point);

    // The read-out text at a point of a watched surface, or nothing.
    std::optional<QString> TextAt(const QtPlotSurface& surface, QPoint point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched {
        QtPlotSurface* surface;
        PlottedQuantity quantity;
    };
    const Watched* Find(const QObject* object) const;
    void ShowAt(const Watched& watched, QPoint point, QPoint globalPoint) const;

    const DesignState& state_;
    std::vector<Watched> watched_;
};

}  // namespace sonteva
