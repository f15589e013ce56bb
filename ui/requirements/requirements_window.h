// The requirements window beside SontevaN: the filter a user needs (low-pass, high-pass,
// band-pass, band-stop or notch; family, order, corners or F0 and Q, ripple, attenuation) at
// the main window's sample frequency, or with "Minimum order" the least order that meets a
// tolerance scheme (passband and stopband edges, RP and AS). Every change designs it and hands the design to the main
// window's session, as a preset does; a refused value turns red with its reason and the last
// good design stays. Below, what the main window shows: stages and the -3 dB points measured
// on its digital response, and for a scheme the order found and the margins.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "session/design_session.h"
#include "ui/requirements/requirements_form.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace sonteva {

class RequirementsWindow : public QWidget, private DesignListener {
    Q_OBJECT

public:
    // A window of its own (parent: the main window, which it closes with). Its controls start
    // from the band the main window shows, else from a 300-3400 Hz Butterworth band-pass; it
    // designs nothing until the user changes one.
    RequirementsWindow(DesignSession& session, QWidget* mainWindow);
    ~RequirementsWindow() override;

    QComboBox* KindBox() const { return kind_; }
    QComboBox* FamilyBox() const { return family_; }
    QSpinBox* OrderBox() const { return order_; }
    QCheckBox* MinimumOrderBox() const { return minimumOrder_; }
    // The text box of a field (Fc, F1, F2, F0, Q, Ripple, Attenuation, the scheme's edges), or
    // nullptr (Family, Order).
    QLineEdit* Box(RequirementField field) const;
    QLabel* SampleFrequency() const { return fs_; }
    // The reason of the last refusal, empty while the controls hold a design.
    QLabel* Problem() const { return problem_; }
    // What the main window shows, one line each (DesignReport).
    QLabel* Report() const { return report_; }

    // The controls as the user left them.
    Requirements Current() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Redrawn() override { Follow(); }
    void SessionClosing() override { session_ = nullptr; }

    void Build();
    void Fill(const Requirements& r);
    // Each kind keeps its own scheme edges: a low-pass's do not suit a high-pass or a band.
    void SwapSchemeEdges(FilterKind from, FilterKind to);
    // The rows and captions of the chosen kind and family.
    void ShowKind();
    // Grows the window to show every row the kind or mode just shown has, within the screen.
    void FitRows();
    // The one handler of every control: designs what they ask for and hands it over.
    void Apply();
    void ShowRefused(const std::vector<RequirementField>& fields, const std::string& message);
    // The sample frequency and the read-out of the main window's design; a hidden window only
    // notes that it is behind.
    void Follow();

    DesignSession* session_;
    bool filling_ = false;  // the program is writing the controls: no design
    bool behind_ = true;    // the read-out does not show the session's design

    QFormLayout* form_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* family_ = nullptr;
    QSpinBox* order_ = nullptr;
    QCheckBox* minimumOrder_ = nullptr;
    QLabel* orderCaption_ = nullptr;
    QLineEdit* ripple_ = nullptr;
    QLabel* rippleCaption_ = nullptr;
    QLineEdit* attenuation_ = nullptr;
    QLabel* attenuationCaption_ = nullptr;
    QLineEdit* pass1_ = nullptr;
    QLabel* pass1Caption_ = nullptr;
    QLineEdit* pass2_ = nullptr;
    QLineEdit* stop1_ = nullptr;
    QLabel* stop1Caption_ = nullptr;
    QLineEdit* stop2_ = nullptr;
    FilterKind shownKind_ = FilterKind::BandPass;
    // The scheme edges (pass1, pass2, stop1, stop2) of the kinds not shown.
    std::array<std::array<QString, 4>, 4> schemeEdges_{};
    QLineEdit* fc_ = nullptr;
    QLineEdit* f1_ = nullptr;
    QLineEdit* f2_ = nullptr;
    QLineEdit* f0_ = nullptr;
    QLineEdit* q_ = nullptr;
    QLabel* fs_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* report_ = nullptr;
};

}  // namespace sonteva
