// Developer tool: shows the window, runs its start-up, optionally drives it a little and
// saves a PNG of the whole window.
//
//   sonteva-snapshot <out.png> [step...]
//
// Steps, run in order: amplitude, phase, groupdelay, blockdiagram, coefficients (the view
// buttons), highpass, lowpass, none, bessel, butterworth, chebycheff, order=<1..10>,
// stage=<1..5>. Prints the resident memory of the process after start-up.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QThread>

#include <cstdio>
#include <map>
#include <string>

#include "ui/resident_memory.h"
#include "ui/sonteva_window.h"

namespace {

void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Click(sonteva::SontevaWindow& w, const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(w.Control(name));
    if (button == nullptr) return false;
    button->click();
    return true;
}

bool RunStep(sonteva::SontevaWindow& w, const std::string& step) {
    static const std::map<std::string, const char*> kButtons = {
        {"amplitude", "cmdAmplResp"},   {"phase", "cmdPhaseResp"},
        {"groupdelay", "cmdGrpDelay"},  {"blockdiagram", "cmdBlkDiagram"},
        {"coefficients", "cmdCoeffTxt"}, {"lowpass", "optLHPass(0)"},
        {"highpass", "optLHPass(1)"},   {"none", "cmdNone"},
        {"bessel", "cmdBessel"},        {"butterworth", "cmdButterw"},
        {"chebycheff", "cmdCheby"},
    };
    if (const auto it = kButtons.find(step); it != kButtons.end()) return Click(w, it->second);
    if (step.rfind("order=", 0) == 0) {
        auto* combo = qobject_cast<QComboBox*>(w.Control("cbOrder"));
        const int index = combo->findText(QString::fromStdString(step.substr(6)));
        if (index < 0) return false;
        combo->setCurrentIndex(index);
        emit combo->activated(index);  // as if picked from the list
        return true;
    }
    if (step.rfind("stage=", 0) == 0) {
        const std::string name = "optStage(" + std::to_string(std::stoi(step.substr(6)) - 1) + ")";
        return Click(w, name.c_str());
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [step...]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    sonteva::SontevaWindow::ShowWarning() = [](QWidget*, const QString& text, const QString&) {
        std::fprintf(stderr, "warning shown: %s\n", qPrintable(text));
    };
    sonteva::SontevaWindow window;
    window.show();
    Settle(300);
    std::printf("Resident memory after start-up: %ld kB\n", sonteva::ResidentKiloBytes());
    for (int i = 2; i < argc; ++i) {
        if (!RunStep(window, argv[i])) {
            std::fprintf(stderr, "unknown step: %s\n", argv[i]);
            return 2;
        }
        Settle(50);
    }
    Settle(100);
    const QImage picture = window.grab().toImage();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
