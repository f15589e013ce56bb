// The companion window's noise spectrum: the error power of a target run in each frequency bin,
// measured (thin) over predicted (broad), in dB against frequency from 0 to Fs/2.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "companion/noise_spectrum.h"

namespace sonteva {

class NoiseSpectrumPlot : public QWidget {
public:
    explicit NoiseSpectrumPlot(QWidget* parent = nullptr);

    // The spectra to draw (none: an empty frame with `note` in it) and the target's name.
    void SetSpectrum(std::optional<companion::NoiseSpectrum> spectrum, const QString& targetName,
                     const QString& note);
    const std::optional<companion::NoiseSpectrum>& Spectrum() const { return spectrum_; }

    // The dB range drawn, bottom and top (for tests).
    std::pair<double, double> DbRange() const { return {bottom_, top_}; }

    static QColor PredictedColour() { return {0x00, 0x40, 0xC0}; }
    static QColor MeasuredColour() { return {0xE0, 0x60, 0x00}; }

    QSize sizeHint() const override { return {560, 320}; }
    QSize minimumSizeHint() const override { return {260, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF PlotArea() const;

    std::optional<companion::NoiseSpectrum> spectrum_;
    QString targetName_;
    QString note_;
    double bottom_ = -200;
    double top_ = -100;
};

}  // namespace sonteva
