// The companion window beside SontevaN: the poles and zeros of the cascade, its impulse and
// step responses (double and one target's arithmetic), and the round-off noise spectrum of a
// target's run (measured and predicted), following the design live. It
// listens to the design session beside the main window's own view and never writes to it.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "companion/pole_zero.h"
#include "companion/time_responses.h"
#include "core/design_state.h"
#include "session/design_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace sonteva {

class NoiseSpectrumPlot;
class PoleZeroView;
class TimeResponsePlot;

class CompanionWindow : public QWidget, private DesignListener {
    Q_OBJECT

public:
    // A window of its own (parent: the main window, which it closes with).
    CompanionWindow(DesignSession& session, QWidget* mainWindow);
    ~CompanionWindow() override;

    // What "Save picture…" of a view's right-click menu calls: the widget to picture and a
    // name for its file ("poles-zeros", "time-responses").
    using SavePicture = std::function<void(QWidget& view, const QString& name)>;
    void SetSavePicture(SavePicture save) { savePicture_ = std::move(save); }

    // Reads the design now and redraws both views.
    void Refresh();

    QTabWidget* Tabs() const { return tabs_; }
    PoleZeroView* PoleZero() const { return poleZero_; }
    QWidget* ResponsesView() const { return responses_; }
    TimeResponsePlot* ImpulsePlot() const { return impulse_; }
    TimeResponsePlot* StepPlot() const { return step_; }
    QComboBox* TargetBox() const { return target_; }
    // The round-off noise page: its plot, its own choice of target, and the two SNRs.
    NoiseSpectrumPlot* NoisePlot() const { return noisePlot_; }
    QComboBox* NoiseTargetBox() const { return noiseTarget_; }
    QLabel* NoiseFigures() const { return noiseFigures_; }
    QSpinBox* SamplesBox() const { return samples_; }
    QCheckBox* AnalogBox() const { return analog_; }
    QPushButton* FitButton() const { return fit_; }
    QPushButton* UnitCircleButton() const { return unitCircle_; }
    QLabel* Figures() const { return figures_; }
    QLabel* Notes() const { return notes_; }
    // The figures of the last refresh.
    const companion::TimeResponses& Responses() const { return responsesData_; }

    // The view's right-click menu at a global position (tests open it without a mouse).
    void OpenMenu(QWidget& view, QPoint globalPosition);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Redrawn() override { Follow(); }
    void StageShown(int) override { Follow(); }
    void SessionClosing() override { session_ = nullptr; }

    // Refresh when shown and the design (or a choice of this window) changed; a hidden window
    // only notes that it is behind.
    void Follow();
    void RefreshPoles();
    void RefreshResponses();
    // Only while its page is shown: the target run and its spectra take a few milliseconds.
    void RefreshNoise();
    QWidget* BuildPolesPage();
    QWidget* BuildResponsesPage();
    QWidget* BuildNoisePage();

    struct Inputs {
        StageTable a, b, c, d;
        double Fs = 0, Fc = 0;
        int Order = 0, Stage = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs InputsOf(const DesignState& s) const;

    DesignSession* session_;
    std::optional<Inputs> drawn_;  // the design both views show
    SavePicture savePicture_;

    QTabWidget* tabs_ = nullptr;
    PoleZeroView* poleZero_ = nullptr;
    QCheckBox* analog_ = nullptr;
    QPushButton* fit_ = nullptr;
    QPushButton* unitCircle_ = nullptr;
    QLabel* notes_ = nullptr;
    QWidget* responses_ = nullptr;
    TimeResponsePlot* impulse_ = nullptr;
    TimeResponsePlot* step_ = nullptr;
    QComboBox* target_ = nullptr;
    QSpinBox* samples_ = nullptr;
    QLabel* figures_ = nullptr;
    companion::TimeResponses responsesData_;
    QWidget* noisePage_ = nullptr;
    NoiseSpectrumPlot* noisePlot_ = nullptr;
    QComboBox* noiseTarget_ = nullptr;
    QLabel* noiseFigures_ = nullptr;
};

}  // namespace sonteva
