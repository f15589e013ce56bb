// Developer tool: shows the window, runs its start-up, optionally drives it a little and
// saves a PNG of the whole window.
//
//   sonteva-snapshot <out.png> [--listing=<file>] [--geometry=<file>] [--compare-with=<png>]
//                    [--info] [step...]
//
// Steps, run in order: amplitude, phase, groupdelay, blockdiagram, coefficients (the view
// buttons), highpass, lowpass, none, bessel, butterworth, chebycheff, order=<1..10>,
// stage=<1..5>, fc=<text> (typed into the corner frequency box, key by key, over its old
// text), box=<name>:<text> (typed likewise into any box, "tbc1:.0001"), open=<file> and
// save=<file> (as Open and Save As do once the file is chosen), targetcheck=<png> (opens the
// "Target check" dialog and saves a PNG of it), listingmenu=<png> (opens the
// listing's right-click menu and saves a PNG of it), requirements (opens the requirements
// window), reqtype=<lowpass|highpass|bandpass|bandstop|notch>, reqfamily=<bessel|butterworth|
// chebycheff|chebycheff ii|elliptic>, reqorder=<n>, reqminimum=<on|off> (the minimum-order box)
// and reqbox=<fc|f1|f2|f0|q|ripple|attenuation|pass1|pass2|stop1|stop2>:<text> (typed into the
// requirements window's box likewise; each opens the window first). Prints the resident memory
// of the process after start-up.
//
// --listing=<file> writes the coefficient listing after the last step, byte for byte.
// --geometry=<file> writes every named control's place and size, one line each, sorted.
// --compare-with=<png> compares the picture with another one of the window: the size, and
// the share of pixels whose colour channels differ by more than 64 of 255.
// --companion=<prefix> also opens the companion window after the last step and saves its
// views as <prefix>-poles.png, <prefix>-splane.png, <prefix>-responses.png and
// <prefix>-noise.png.
// --requirements=<png> saves a PNG of the requirements window after the last step;
// --requirements-beside=<png> one of the requirements window beside the main window.
// --dark draws everything with a dark palette (like Adwaita dark), to look at on dark desktops.
// --info prints the caption (on Windows also the one the system holds for the window), the
// device pixel ratio and logical DPI of its screen, and each font family the controls ask
// for with the family the font database gave them; then, for the Windows faces the layout
// was made for, the family each resolves to.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "ui/design_files.h"
#include "ui/companion/companion_launcher.h"
#include "ui/requirements/requirements_launcher.h"
#include "ui/requirements/requirements_window.h"
#include "ui/resident_memory.h"
#include "ui/sonteva_window.h"
#include "ui/target_check_dialog.h"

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

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// Selects the box's text (Ctrl+A) and types over it, one key event per character, as a
// user would.
bool TypeIntoBox(QLineEdit* box, const QString& text) {
    if (box == nullptr) return false;
    box->setFocus(Qt::OtherFocusReason);
    SendKey(box, Qt::Key_A, Qt::ControlModifier, QString());
    for (const QChar ch : text) {
        // Qt's key codes of the printable ASCII characters are their upper-case codes.
        SendKey(box, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    }
    return true;
}

bool TypeInto(sonteva::SontevaWindow& w, const char* name, const QString& text) {
    return TypeIntoBox(qobject_cast<QLineEdit*>(w.Control(name)), text);
}

sonteva::RequirementsWindow& Requirements(sonteva::SontevaWindow& w) {
    w.Requirements().Open();
    return *w.Requirements().Window();
}

// A step of the requirements window, or false.
bool RunRequirementsStep(sonteva::SontevaWindow& w, const std::string& step) {
    using sonteva::RequirementField;
    const auto value = [&step] { return QString::fromStdString(step.substr(step.find('=') + 1)); };
    if (step == "requirements") {
        Requirements(w);
        return true;
    }
    if (step.rfind("reqtype=", 0) == 0) {
        static const std::map<std::string, int> kKinds = {
            {"lowpass", 0}, {"highpass", 1}, {"bandpass", 2}, {"bandstop", 3}, {"notch", 4}};
        const auto it = kKinds.find(step.substr(8));
        if (it == kKinds.end()) return false;
        Requirements(w).KindBox()->setCurrentIndex(it->second);
        return true;
    }
    if (step.rfind("reqfamily=", 0) == 0) {
        QComboBox* family = Requirements(w).FamilyBox();
        for (int i = 0; i < family->count(); ++i)
            if (family->itemText(i).compare(value(), Qt::CaseInsensitive) == 0) {
                family->setCurrentIndex(i);
                return true;
            }
        return false;
    }
    if (step.rfind("reqorder=", 0) == 0) {
        Requirements(w).OrderBox()->setValue(value().toInt());
        return true;
    }
    if (step.rfind("reqminimum=", 0) == 0) {
        Requirements(w).MinimumOrderBox()->setChecked(value() == QStringLiteral("on"));
        return true;
    }
    if (step.rfind("reqbox=", 0) == 0) {
        static const std::map<std::string, RequirementField> kBoxes = {
            {"fc", RequirementField::Fc}, {"f1", RequirementField::F1},
            {"f2", RequirementField::F2}, {"f0", RequirementField::F0},
            {"q", RequirementField::Q},   {"ripple", RequirementField::Ripple},
            {"attenuation", RequirementField::Attenuation},
            {"pass1", RequirementField::Pass1}, {"pass2", RequirementField::Pass2},
            {"stop1", RequirementField::Stop1}, {"stop2", RequirementField::Stop2}};
        const std::size_t colon = step.find(':');
        if (colon == std::string::npos) return false;
        const auto it = kBoxes.find(step.substr(7, colon - 7));
        if (it == kBoxes.end()) return false;
        return TypeIntoBox(Requirements(w).Box(it->second),
                           QString::fromStdString(step.substr(colon + 1)));
    }
    return false;
}

// Two pictures side by side, their tops aligned, a gap between them, on `background`.
QImage Beside(const QImage& left, const QImage& right, const QColor& background) {
    const qreal ratio = right.devicePixelRatio();
    const int gap = static_cast<int>(12 * ratio);
    QImage both(left.width() + gap + right.width(), std::max(left.height(), right.height()),
                QImage::Format_RGB32);
    both.fill(background);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + gap, 0, right);
    painter.end();
    both.setDevicePixelRatio(ratio);
    return both;
}

// A palette like Adwaita dark's through the gtk3 platform theme.
QPalette DarkPalette() {
    const QColor window(0x30, 0x30, 0x30), base(0x24, 0x24, 0x24), button(0x3A, 0x3A, 0x3A);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(110));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(125));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xE4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x91, 0x91, 0x91));
    return p;
}

void PrintInfo(const sonteva::SontevaWindow& w) {
    std::printf("caption: %s\n", qPrintable(w.windowTitle()));
#ifdef Q_OS_WIN
    // The caption Windows holds for the top-level window (title bar, task bar, Alt+Tab).
    wchar_t native[256] = {};
    GetWindowTextW(reinterpret_cast<HWND>(w.winId()), native, 256);
    std::printf("native caption: %s\n", qPrintable(QString::fromWCharArray(native)));
    // What a UI Automation client asks a window for first: its root provider (UiaRootObjectId
    // is -25, uiautomationcoreapi.h). Non-zero when Qt answered with one.
    const LRESULT provider = SendMessageW(reinterpret_cast<HWND>(w.winId()), WM_GETOBJECT, 0,
                                          static_cast<LPARAM>(-25));
    std::printf("UI Automation root provider: %s\n", provider != 0 ? "answered" : "none");
#endif
    if (const QScreen* screen = w.screen()) {
        std::printf("device pixel ratio: %g, logical DPI: %g\n", w.devicePixelRatioF(),
                    screen->logicalDotsPerInch());
    }
    std::set<std::pair<QString, QString>> fonts;
    for (const QWidget* child : w.findChildren<QWidget*>()) {
        fonts.emplace(child->font().families().join(QStringLiteral(", ")),
                      QFontInfo(child->font()).family());
    }
    for (const auto& [asked, given] : fonts) {
        std::printf("font: [%s] -> %s\n", qPrintable(asked), qPrintable(given));
    }
    for (const char* face : {"MS Sans Serif", "Microsoft Sans Serif", "Symbol", "Webdings",
                             "Verdana", "Courier New", "Arial", "Tahoma"}) {
        QFont font(QString::fromLatin1(face));
        font.setPixelSize(11);
        const QFontInfo resolved(font);
        std::printf("face: %s -> %s%s\n", face, qPrintable(resolved.family()),
                    resolved.exactMatch() ? " (exact)" : "");
    }
}

bool WriteGeometry(const sonteva::SontevaWindow& w, const std::string& file) {
    std::set<std::string> lines;
    for (const QWidget* child : w.findChildren<QWidget*>()) {
        if (child->objectName().isEmpty()) continue;
        const QRect r = child->geometry();
        lines.insert(QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(child->objectName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(child->isVisible() ? QStringLiteral("shown")
                                                 : QStringLiteral("hidden"))
                         .toStdString());
    }
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
    return static_cast<bool>(out.flush());
}

void Compare(const QImage& picture, const QString& otherFile) {
    const QImage mine = picture.convertToFormat(QImage::Format_RGB32);
    const QImage other = QImage(otherFile).convertToFormat(QImage::Format_RGB32);
    std::printf("size: %dx%d, other: %dx%d\n", mine.width(), mine.height(), other.width(),
                other.height());
    if (mine.size() != other.size()) return;
    long differing = 0;
    for (int y = 0; y < mine.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(mine.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < mine.width(); ++x) {
            if (std::abs(qRed(a[x]) - qRed(b[x])) > 64 ||
                std::abs(qGreen(a[x]) - qGreen(b[x])) > 64 ||
                std::abs(qBlue(a[x]) - qBlue(b[x])) > 64) {
                ++differing;
            }
        }
    }
    const double pixels = static_cast<double>(mine.width()) * mine.height();
    std::printf("differing pixels: %.3f %%\n", 100.0 * static_cast<double>(differing) / pixels);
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
    if (step.rfind("req", 0) == 0) return RunRequirementsStep(w, step);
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
    if (step.rfind("fc=", 0) == 0) {
        return TypeInto(w, "tbFc", QString::fromStdString(step.substr(3)));
    }
    if (step.rfind("box=", 0) == 0) {
        const std::size_t colon = step.find(':');
        if (colon == std::string::npos) return false;
        return TypeInto(w, step.substr(4, colon - 4).c_str(),
                        QString::fromStdString(step.substr(colon + 1)));
    }
    if (step.rfind("open=", 0) == 0) return w.Files().OpenFile(QString::fromStdString(step.substr(5)));
    if (step.rfind("save=", 0) == 0) return w.Files().SaveTo(QString::fromStdString(step.substr(5)));
    if (step.rfind("listingmenu=", 0) == 0) {
        auto* listing = qobject_cast<QPlainTextEdit*>(w.Control("tbCoeffTxt"));
        if (listing == nullptr || listing->isHidden()) return false;
        const QPoint at(60, 60);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, listing->viewport()->mapToGlobal(at));
        QApplication::sendEvent(listing->viewport(), &event);
        Settle(100);
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr) return false;
        const bool saved = menu->grab().toImage().save(QString::fromStdString(step.substr(12)), "PNG");
        menu->close();
        return saved;
    }
    if (step.rfind("targetcheck=", 0) == 0) {
        sonteva::ShowTargetCheck(w.State(), &w);
        Settle(200);
        auto* dialog = w.findChild<QDialog*>(QStringLiteral("targetCheckDialog"));
        if (dialog == nullptr) return false;
        const bool saved = dialog->grab().toImage().save(QString::fromStdString(step.substr(12)), "PNG");
        dialog->close();
        return saved;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [--listing=<file>] [--geometry=<file>] "
                     "[--compare-with=<png>] [--info] [step...]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--dark") QApplication::setPalette(DarkPalette());
    sonteva::SontevaWindow::ShowWarning() = [](QWidget*, const QString& text, const QString&) {
        std::fprintf(stderr, "warning shown: %s\n", qPrintable(text));
    };
    sonteva::SontevaWindow window;
    window.show();
    Settle(300);
    std::printf("Resident memory after start-up: %ld kB\n", sonteva::ResidentKiloBytes());
    std::string listingFile;
    std::string geometryFile;
    QString compareWith;
    bool info = false;
    QString companionPrefix;
    QString requirementsFile;
    QString besideFile;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--listing=", 0) == 0) {
            listingFile = arg.substr(10);
            continue;
        }
        if (arg.rfind("--geometry=", 0) == 0) {
            geometryFile = arg.substr(11);
            continue;
        }
        if (arg.rfind("--compare-with=", 0) == 0) {
            compareWith = QString::fromLocal8Bit(arg.substr(15));
            continue;
        }
        if (arg == "--dark") continue;  // taken before the window was made
        if (arg == "--info") {
            info = true;
            continue;
        }
        if (arg.rfind("--requirements-beside=", 0) == 0) {
            besideFile = QString::fromLocal8Bit(arg.substr(22));
            continue;
        }
        if (arg.rfind("--requirements=", 0) == 0) {
            requirementsFile = QString::fromLocal8Bit(arg.substr(15));
            continue;
        }
        if (arg.rfind("--companion=", 0) == 0) {
            companionPrefix = QString::fromLocal8Bit(arg.substr(12));
            continue;
        }
        if (!RunStep(window, arg)) {
            std::fprintf(stderr, "unknown step: %s\n", argv[i]);
            return 2;
        }
        Settle(50);
    }
    Settle(100);
    if (!companionPrefix.isEmpty()) {
        window.Companion().Open();
        sonteva::CompanionWindow* companion = window.Companion().Window();
        const auto save = [&](const char* suffix) {
            Settle(100);
            const QString file = companionPrefix + QLatin1String(suffix);
            if (companion->grab().toImage().save(file, "PNG")) return true;
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return false;
        };
        companion->Tabs()->setCurrentIndex(0);
        if (!save("-poles.png")) return 1;
        companion->AnalogBox()->setChecked(true);
        if (!save("-splane.png")) return 1;
        companion->AnalogBox()->setChecked(false);
        companion->Tabs()->setCurrentIndex(1);
        if (!save("-responses.png")) return 1;
        companion->Tabs()->setCurrentIndex(2);
        if (!save("-noise.png")) return 1;
    }
    const QImage picture = window.grab().toImage();
    if (!requirementsFile.isEmpty() || !besideFile.isEmpty()) {
        sonteva::RequirementsWindow& requirements = Requirements(window);
        Settle(100);
        const QImage own = requirements.grab().toImage();
        if (!requirementsFile.isEmpty() && !own.save(requirementsFile, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(requirementsFile));
            return 1;
        }
        if (!besideFile.isEmpty() && !Beside(own, picture, window.palette().color(QPalette::Window))
                                         .save(besideFile, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(besideFile));
            return 1;
        }
    }
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    if (!listingFile.empty()) {
        std::ofstream out(listingFile, std::ios::binary);
        out << window.Listing();
        if (!out.flush()) {
            std::fprintf(stderr, "could not write %s\n", listingFile.c_str());
            return 1;
        }
    }
    if (!geometryFile.empty() && !WriteGeometry(window, geometryFile)) {
        std::fprintf(stderr, "could not write %s\n", geometryFile.c_str());
        return 1;
    }
    if (!compareWith.isEmpty()) Compare(picture, compareWith);
    if (info) PrintInfo(window);
    std::fflush(stdout);
    return 0;
}
