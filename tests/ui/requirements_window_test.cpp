// The requirements window beside the real main window, driven as a user: opened by its
// shortcut and from the plots' menu, filters typed into it and followed by the main window
// (Fc and order boxes, stage buttons, listing, presets, the companion window), hand edits and
// the main window's own controls afterwards, refused values, the main window's Fs, dark
// palettes and windows smaller than their content; tolerance schemes with the least order and
// the mask they draw on the main window's amplitude plot.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/scheme_mask.h"
#include "companion/pole_zero.h"
#include "core/bands.h"
#include "tests/app/designer_run.h"
#include "tests/ui/window_invariants.h"
#include "ui/companion/companion_launcher.h"
#include "ui/companion/companion_window.h"
#include "ui/companion/pole_zero_view.h"
#include "ui/design_files.h"
#include "ui/plot_menu.h"
#include "ui/requirements/requirements_launcher.h"
#include "ui/requirements/requirements_window.h"
#include "ui/text_colours.h"

namespace sonteva::window_test {
namespace {

using Field = RequirementField;

constexpr std::array<std::string_view, 4> kPresetButtons{"cmdNone", "cmdBessel", "cmdButterw",
                                                         "cmdCheby"};

QLineEdit* OrderText(const RequirementsWindow& r) { return r.OrderBox()->findChild<QLineEdit*>(); }

// As a user picks from a list: opened, moved to the entry, taken with Return.
void Choose(QComboBox* box, const QString& entry) {
    const int row = box->findText(entry);
    ASSERT_GE(row, 0) << entry.toStdString();
    box->showPopup();
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
}

// The texts of the main window's bold preset buttons.
std::vector<std::string> BoldPresets(const SontevaWindow& w) {
    std::vector<std::string> bold;
    for (std::string_view name : kPresetButtons)
        if (w.Control(name)->font().bold()) bold.emplace_back(name);
    return bold;
}

// The design file the command-line designer writes for `args`, in `folder`; empty where it
// refused them.
QString DesignFile(const QTemporaryDir& folder, std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "design"});
    const DesignerRun made = Designer(args);
    EXPECT_EQ(made.status, kDesignerOk) << made.err;
    if (made.status != kDesignerOk) return {};
    const QString file = folder.filePath(QStringLiteral("design.json"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(made.out.data(), static_cast<qint64>(made.out.size()));
    return file;
}

class RequirementsWindowTest : public ::testing::Test {
public:
    void SetUp() override { Open(w); }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        EXPECT_EQ(warnings.Count(), 0);  // the requirements window never warns: it refuses
    }

    void Open(SontevaWindow& main) {
        ShowAndActivate(main);
        QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        r = main.Requirements().Window();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(r));
    }

    void Kind(const char* name) { Choose(r->KindBox(), QString::fromLatin1(name)); }
    void Family(const char* name) { Choose(r->FamilyBox(), QString::fromLatin1(name)); }
    void Order(int n) {
        Type(OrderText(*r), QString::number(n));
        QApplication::processEvents();
    }
    void Into(Field field, const char* text) {
        Type(r->Box(field), QString::fromLatin1(text));
        QApplication::processEvents();
    }
    // The whole text in one edit, as a paste brings it: no design of its first digits.
    void PasteInto(Field field, const char* text) {
        Paste(r->Box(field), QString::fromLatin1(text));
        QApplication::processEvents();
    }
    void Main(std::string_view box, const char* text) {
        Type(Box(w, box), QString::fromLatin1(text));
        QApplication::processEvents();
    }
    // Back on the main window's own path, with a corner low enough for any Fs the cases type
    // (the Fs box refuses a rate that puts the corner at or above Fs/2).
    void MainFs(const char* fs) {
        Click(w.Control("cmdCheby"));
        Main("tbFc", "10");
        Main("tbFs", fs);
    }
    QString Report() const { return r->Report()->text(); }

    CountedWarnings warnings;
    SontevaWindow w;
    RequirementsWindow* r = nullptr;
};

TEST_F(RequirementsWindowTest,
       OpensFromTheShortcutAndTheMenuEntryDesigningNothingAndClosesWithTheMainWindow) {
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(r->isWindow());
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Filter requirements"));
    // Opening shows what the main window designed and changes nothing of it.
    EXPECT_EQ(w.State().Filter, "Chebycheff");
    EXPECT_FALSE(w.State().band);
    EXPECT_TRUE(
        Report().startsWith(QStringLiteral("Low-pass, Chebycheff 3 dB, order 3 in 2 stages\n")))
        << Report().toStdString();
    EXPECT_EQ(r->SampleFrequency()->text(), QStringLiteral("48000 Hz, the main window's Fs"));
    EXPECT_EQ(r->KindBox()->currentText(), QStringLiteral("Band-pass"));
    EXPECT_EQ(r->Box(Field::F1)->text(), QStringLiteral("300"));
    EXPECT_EQ(r->Box(Field::F2)->text(), QStringLiteral("3400"));
    r->close();
    EXPECT_FALSE(r->isVisible());
    // The entry of the plots' right-click menu opens the same window again.
    QAction* entry = nullptr;
    for (QAction* a : w.PlotContextMenu().Menu().actions())
        if (a->text() == QStringLiteral("Filter requirements\u2026")) entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    entry->trigger();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(w.Requirements().Window(), r);
    w.close();
    EXPECT_FALSE(r->isVisible());
}

struct BandCase {
    const char* name;
    const char* fs;      // typed into the main window first
    const char* kind;    // as the type list names it
    const char* family;  // nullptr: a notch
    int order;           // the prototype order
    const char* ripple;  // nullptr: not typed
    Field first, second;
    const char* a;                      // F1 or F0
    const char* b;                      // F2 or Q
    std::vector<std::string> designer;  // the same band for sonteva-design
    const char* digitalOrder;
    const char* measured;  // the read-out's line of the -3 dB points
};

// Bands typed as a user types them: the main window shows each exactly as the command-line
// designer prints it (tables bit for bit), with the centre in its Fc box, the digital order in
// its order box, the stage buttons of that order, no preset bold; the read-out measures the
// corners on the digital response; the companion window follows.
TEST_F(RequirementsWindowTest, TypedBandsAreShownByTheMainWindowAsTheDesignerPrintsThem) {
    const std::vector<BandCase> cases = {
        {"speech band-pass",
         "8000",
         "Band-pass",
         "Butterworth",
         3,
         nullptr,
         Field::F1,
         Field::F2,
         "300",
         "3400",
         {"--type", "bandpass", "--order", "3", "--fc", "300,3400", "--fs", "8000"},
         "6",
         "-3 dB on the digital response: 300 Hz and 3400 Hz"},
        {"Chebycheff band-stop around 50 Hz",
         "1000",
         "Band-stop",
         "Chebycheff",
         2,
         "0.5",
         Field::F1,
         Field::F2,
         "45",
         "55",
         {"--type", "bandstop", "--prototype", "chebyshev", "--ripple", "0.5", "--order", "2",
          "--fc", "45,55", "--fs", "1000"},
         "4",
         "-3 dB on the digital response: 45 Hz and 55 Hz"},
        {"Bessel band-pass in five stages",
         "48000",
         "Band-pass",
         "Bessel",
         5,
         nullptr,
         Field::F1,
         Field::F2,
         "1000",
         "2000",
         {"--type", "bandpass", "--prototype", "bessel", "--order", "5", "--fc", "1000,2000"},
         "10",
         "-3 dB on the digital response: 1000 Hz and 2000 Hz"},
        {"mains notch",
         "1000",
         "Notch",
         nullptr,
         0,
         nullptr,
         Field::F0,
         Field::Q,
         "50",
         "30",
         {"--type", "notch", "--fc", "50", "--q", "30", "--fs", "1000"},
         "2",
         "-3 dB on the digital response: 49.1733807 Hz and 50.8400473 Hz (1.66667 Hz apart)"},
    };
    w.Companion().Open();
    CompanionWindow* companion = w.Companion().Window();
    for (const BandCase& k : cases) {
        SCOPED_TRACE(k.name);
        MainFs(k.fs);
        Kind(k.kind);
        if (k.family != nullptr) Family(k.family);
        if (k.order > 0) Order(k.order);
        if (k.ripple != nullptr) Into(Field::Ripple, k.ripple);
        Into(k.first, k.a);
        Into(k.second, k.b);

        EXPECT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
        const DesignerRun designer = Designer(k.designer);
        ASSERT_EQ(designer.status, kDesignerOk) << designer.err;
        EXPECT_EQ(w.Listing(), designer.out);
        EXPECT_EQ(CheckInvariants(w), "");
        ASSERT_TRUE(w.State().band);
        EXPECT_EQ(TextToNum(Box(w, "tbFc")->text().toStdString()), w.State().Fc);
        EXPECT_EQ(Find<QComboBox>(w, "cbOrder")->currentText(),
                  QString::fromLatin1(k.digitalOrder));
        EXPECT_EQ(BoldPresets(w), std::vector<std::string>{});
        EXPECT_TRUE(Report().contains(QString::fromLatin1(k.measured))) << Report().toStdString();
        EXPECT_EQ(companion->PoleZero()->Map().allPlaces,
                  companion::MapRoots(w.State(), companion::Plane::Z).allPlaces);
    }
}

// A hand edit works on a band design as on any design; the main window's own controls then
// return to its own path: a preset, an order, High-Pass, a typed Fc or a ripple design exactly
// what a main window that never showed the notch designs from the same boxes, with its own
// preset (the notch has no family to design a low-pass from).
TEST_F(RequirementsWindowTest, HandEditsWorkOnABandAndTheMainWindowsControlsReturnToItsOwnPath) {
    Into(Field::F2, "3000");  // the band-pass 300..3000 Hz
    ASSERT_TRUE(w.State().band);
    Main("tbc1", "0.001");
    EXPECT_TRUE(Find<QLabel>(w, "lblAnalogModified")->isVisibleTo(&w));
    UserTexts typed;
    typed.cells["tbc1"] = QStringLiteral("0.001");
    EXPECT_EQ(CheckInvariants(w, typed), "");
    EXPECT_TRUE(Report().contains(QStringLiteral("\nEdited by hand in the main window\n")));
    Main("tbb0", "0.5");
    EXPECT_TRUE(Find<QLabel>(w, "lblDigitalModified")->isVisibleTo(&w));
    EXPECT_EQ(w.State().b(1, 0), 0.5);
    typed.cells["tbb0"] = QStringLiteral("0.5");
    EXPECT_EQ(CheckInvariants(w, typed), "");
    Click(w.Control("optStage(1)"));
    EXPECT_EQ(w.State().Stage, 2);
    EXPECT_EQ(CheckInvariants(w), "");
    EXPECT_EQ(BoldPresets(w), std::vector<std::string>{});

    struct Back {
        const char* name;
        std::function<void(SontevaWindow&)> act;
        std::vector<std::string> bold;
    };
    const std::vector<Back> cases = {
        {"a preset", [](SontevaWindow& m) { Click(m.Control("cmdButterw")); }, {"cmdButterw"}},
        {"an order",
         [](SontevaWindow& m) { PickOrder(Find<QComboBox>(m, "cbOrder"), "4"); },
         {"cmdCheby"}},
        {"High-Pass", [](SontevaWindow& m) { Click(m.Control("optLHPass(1)")); }, {"cmdCheby"}},
        {"a typed Fc", [](SontevaWindow& m) { Type(Box(m, "tbFc"), "1000"); }, {"cmdCheby"}},
        {"a ripple", [](SontevaWindow& m) { Type(Box(m, "tbChebydB"), "1"); }, {"cmdCheby"}},
    };
    Click(w.Control("optStage(0)"));
    for (const Back& k : cases) {
        SCOPED_TRACE(k.name);
        MainFs("48000");  // the main path, low-pass, as the reference starts
        Click(w.Control("optLHPass(0)"));
        Kind("Notch");
        Into(Field::F0, "50");
        Into(Field::Q, "30");
        ASSERT_TRUE(w.State().band);
        ASSERT_EQ(w.State().Filter, "");
        k.act(w);
        QApplication::processEvents();

        SontevaWindow reference;
        ShowAndActivate(reference);
        Type(Box(reference, "tbFc"), "50");  // the notch's Fc, its F0
        PickOrder(Find<QComboBox>(reference, "cbOrder"), "2");
        k.act(reference);
        QApplication::processEvents();
        EXPECT_FALSE(w.State().band);
        EXPECT_EQ(w.Listing(), reference.Listing());
        EXPECT_EQ(w.State().a, reference.State().a);
        EXPECT_EQ(w.State().b, reference.State().b);
        EXPECT_EQ(w.State().c, reference.State().c);
        EXPECT_EQ(w.State().d, reference.State().d);
        EXPECT_EQ(BoldPresets(w), k.bold);
        EXPECT_EQ(CheckInvariants(w), "");
        EXPECT_FALSE(Find<QLabel>(w, "lblAnalogModified")->isVisibleTo(&w));
    }
}

// A low- or high-pass asked for here is the main window's own design of the same choices,
// made through its own controls: tables, listing and the bold preset alike.
TEST_F(RequirementsWindowTest, LowAndHighPassAreTheMainWindowsOwnDesigns) {
    struct PassCase {
        const char* kind;
        const char* family;
        const char* button;
        int order;
        const char* fc;
        const char* ripple;  // typed for Chebycheff
    };
    const std::vector<PassCase> cases = {
        {"Low-pass", "Butterworth", "cmdButterw", 4, "1000", nullptr},
        {"High-pass", "Bessel", "cmdBessel", 5, "50", nullptr},
        {"Low-pass", "Chebycheff", "cmdCheby", 7, "12000", "0.5"},
        {"High-pass", "Chebycheff", "cmdCheby", 2, "700", "6"},
    };
    Into(Field::F1, "400");  // a band shown first: the pass designs replace it
    ASSERT_TRUE(w.State().band);
    for (const PassCase& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.family + " " + std::to_string(k.order));
        Kind(k.kind);
        Family(k.family);
        if (k.ripple != nullptr) Into(Field::Ripple, k.ripple);
        Order(k.order);
        Into(Field::Fc, k.fc);
        ASSERT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();

        SontevaWindow reference;
        ShowAndActivate(reference);
        PickOrder(Find<QComboBox>(reference, "cbOrder"), QString::number(k.order));
        if (k.ripple != nullptr) Type(Box(reference, "tbChebydB"), QString::fromLatin1(k.ripple));
        Type(Box(reference, "tbFc"), QString::fromLatin1(k.fc));
        if (std::string_view(k.kind) == "High-pass") Click(reference.Control("optLHPass(1)"));
        Click(reference.Control(k.button));

        EXPECT_FALSE(w.State().band);
        EXPECT_EQ(w.Listing(), reference.Listing());
        EXPECT_EQ(w.State().a, reference.State().a);
        EXPECT_EQ(w.State().b, reference.State().b);
        EXPECT_EQ(w.State().c, reference.State().c);
        EXPECT_EQ(w.State().d, reference.State().d);
        EXPECT_EQ(BoldPresets(w), std::vector<std::string>{k.button});
        EXPECT_EQ(Find<QAbstractButton>(w, "optLHPass(1)")->isChecked(),
                  std::string_view(k.kind) == "High-pass");
        EXPECT_EQ(CheckInvariants(w), "");
    }
}

// A value the design cannot take (pasted whole, or one key) turns its box red with the reason
// beside it, and the main window keeps the last good design; correcting the value clears both.
TEST_F(RequirementsWindowTest, ARefusedValueTurnsRedWithItsReasonAndTheLastGoodDesignStays) {
    struct Refusal {
        const char* kind;
        const char* family;  // nullptr: a notch has none
        std::function<void(RequirementsWindowTest&)> bad;
        std::vector<Field> red;
        const char* reason;
        std::function<void(RequirementsWindowTest&)> good;
    };
    const std::vector<Refusal> cases = {
        {"Band-pass",
         "Butterworth",
         [](auto& t) { t.PasteInto(Field::F2, "30000"); },
         {Field::F1, Field::F2},
         "the upper corner F2 = 30000 Hz is not below Fs/2 = 24000 Hz",
         [](auto& t) { t.Into(Field::F2, "3400"); }},
        {"Band-stop",
         "Butterworth",
         [](auto& t) { t.PasteInto(Field::F1, "5000"); },
         {Field::F1, Field::F2},
         "the lower corner F1 = 5000 Hz is not below the upper corner F2 = 3400 Hz",
         [](auto& t) { t.Into(Field::F1, "300"); }},
        {"Band-pass",
         "Bessel",
         [](auto& t) { t.Order(6); },
         {Field::Order},
         "the prototype order of a band design is 1 to 5 (the digital order is twice that), not 6",
         [](auto& t) { t.Order(2); }},
        {"Band-pass",
         "Chebycheff",
         [](auto& t) { t.Into(Field::Ripple, "3"); },
         {Field::Ripple},
         "a Chebycheff band design needs a ripple below 3 dB (at 3 dB its -3 dB points are not "
         "defined)",
         [](auto& t) { t.Into(Field::Ripple, "1"); }},
        {"Notch",
         nullptr,
         [](auto& t) { t.Into(Field::Q, "0"); },
         {Field::Q},
         "the notch's Q 0 is not above 0",
         [](auto& t) { t.Into(Field::Q, "30"); }},
        {"Notch",
         nullptr,
         [](auto& t) { t.PasteInto(Field::F0, "30000"); },
         {Field::F0},
         "the notch frequency F0 = 30000 Hz is not below Fs/2 = 24000 Hz",
         [](auto& t) { t.Into(Field::F0, "50"); }},
        {"Low-pass",
         "Butterworth",
         [](auto& t) { t.Into(Field::Fc, "x"); },
         {Field::Fc},
         "the corner frequency Fc = 0 Hz is not above 0 Hz",
         [](auto& t) { t.Into(Field::Fc, "1000"); }},
        {"High-pass",
         "Bessel",
         [](auto& t) { t.PasteInto(Field::Fc, "24000"); },
         {Field::Fc},
         "the corner frequency Fc = 24000 Hz is not below Fs/2 = 24000 Hz",
         [](auto& t) { t.Into(Field::Fc, "1000"); }},
        {"Low-pass",
         "Chebycheff",
         [](auto& t) { t.Into(Field::Ripple, "5"); },
         {Field::Ripple, Field::Order},
         "Chebycheff > 3 dB requires Filter Order = 2",
         [](auto& t) {
             t.Order(4);
             t.Into(Field::Ripple, "1");
         }},
    };
    const auto isRed = [this](Field f) {
        return IsRed(f == Field::Order ? OrderText(*r) : r->Box(f));
    };
    for (const Refusal& k : cases) {
        SCOPED_TRACE(k.reason);
        Kind(k.kind);
        if (k.family != nullptr) Family(k.family);
        k.good(*this);
        ASSERT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
        const std::string designed = w.Listing();
        const DesignState before = w.State();

        k.bad(*this);
        EXPECT_EQ(r->Problem()->text(), QString::fromLatin1(k.reason));
        for (Field f :
             {Field::Order, Field::Ripple, Field::Fc, Field::F1, Field::F2, Field::F0, Field::Q})
            EXPECT_EQ(isRed(f), std::find(k.red.begin(), k.red.end(), f) != k.red.end())
                << static_cast<int>(f);
        EXPECT_EQ(w.Listing(), designed);
        EXPECT_EQ(w.State(), before);

        k.good(*this);
        EXPECT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
        for (Field f : k.red) EXPECT_FALSE(isRed(f)) << static_cast<int>(f);
        EXPECT_EQ(CheckInvariants(w), "");
    }
}

// The sample frequency is the main window's: a band shown keeps its corners when Fs is typed
// there, and an Fs its corners do not fit below Fs/2 is refused like any other bad Fs.
TEST_F(RequirementsWindowTest, ABandKeepsItsCornersAtTheMainWindowsNewSampleFrequency) {
    Order(3);  // the speech band-pass, 300..3400 Hz at 48 kHz
    ASSERT_TRUE(w.State().band);
    Main("tbFs", "8000");
    EXPECT_FALSE(IsRed(Box(w, "tbFs")));
    EXPECT_EQ(w.State().Fs, 8000);
    EXPECT_EQ(r->SampleFrequency()->text(), QStringLiteral("8000 Hz, the main window's Fs"));
    const DesignerRun designer =
        Designer({"--type", "bandpass", "--order", "3", "--fc", "300,3400", "--fs", "8000"});
    EXPECT_EQ(w.Listing(), designer.out);
    EXPECT_TRUE(
        Report().contains(QStringLiteral("-3 dB on the digital response: 300 Hz and 3400 Hz")));
    EXPECT_EQ(CheckInvariants(w), "");

    Main("tbFs", "5000");  // 3400 Hz is not below 2500 Hz
    EXPECT_TRUE(IsRed(Box(w, "tbFs")));
    EXPECT_EQ(w.State().Fs, 8000);
    EXPECT_EQ(w.Listing(), designer.out);
    // The requirements come first: a narrower band, then the lower Fs.
    Into(Field::F2, "2000");
    Main("tbFs", "5000");
    EXPECT_FALSE(IsRed(Box(w, "tbFs")));
    EXPECT_EQ(
        w.Listing(),
        Designer({"--type", "bandpass", "--order", "3", "--fc", "300,2000", "--fs", "5000"}).out);
}

// A window opened while the main window shows a band starts from that band: a saved band
// design opened, then its window's controls read as the band.
TEST_F(RequirementsWindowTest, AWindowOpenedOnAShownBandStartsFromIt) {
    Kind("Band-stop");
    Family("Chebycheff");
    Into(Field::Ripple, "0.25");
    Order(4);
    ASSERT_TRUE(w.State().band);
    SontevaWindow other;
    other.Restore(w.Session().Document());
    Open(other);
    EXPECT_EQ(r->KindBox()->currentText(), QStringLiteral("Band-stop"));
    EXPECT_EQ(r->FamilyBox()->currentText(), QStringLiteral("Chebycheff"));
    EXPECT_EQ(r->OrderBox()->value(), 4);
    EXPECT_EQ(r->Box(Field::Ripple)->text(), QStringLiteral("0.25"));
    EXPECT_EQ(r->Box(Field::F1)->text(), QStringLiteral("300"));
    EXPECT_EQ(r->Box(Field::F2)->text(), QStringLiteral("3400"));
    EXPECT_EQ(BoldPresets(other), std::vector<std::string>{});
    // Its main window's own path is still the start-up Chebycheff low-pass.
    PickOrder(Find<QComboBox>(other, "cbOrder"), "3");
    EXPECT_EQ(BoldPresets(other), std::vector<std::string>{"cmdCheby"});
    EXPECT_EQ(CheckInvariants(other), "");
}

// A design made for a tolerance scheme, opened from its file, is replaced whole by a band typed
// here: neither its scheme nor anything else of it stays with the band.
TEST_F(RequirementsWindowTest, ABandReplacesADesignOpenedFromItsFileWhole) {
    QTemporaryDir folder;
    const QString file = DesignFile(folder, {"--pass", "3400", "--stop", "4000", "--ripple", "1",
                                             "--attenuation", "40"});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(w.Files().OpenFile(file));
    ASSERT_TRUE(w.State().scheme);
    Into(Field::F2, "3000");
    DesignState band = DesignBand(BandRequest{.F1 = 300, .F2 = 3000, .Fs = 48000})->state;
    EXPECT_EQ(w.State().a, band.a);
    EXPECT_EQ(w.State().band, band.band);
    EXPECT_EQ(w.State().scheme, band.scheme);
    EXPECT_EQ(w.State().AttendB, band.AttendB);
    EXPECT_EQ(CheckInvariants(w), "");
}

TEST_F(RequirementsWindowTest, EveryControlIsNamedForScreenReaders) {
    for (QWidget* control : r->findChildren<QWidget*>()) {
        if (control->inherits("QComboBox") || control->inherits("QAbstractSpinBox") ||
            (control->inherits("QLineEdit") &&
             !control->parentWidget()->inherits("QAbstractSpinBox"))) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
    }
    for (QLabel* label : {r->SampleFrequency(), r->Problem(), r->Report()})
        EXPECT_FALSE(label->accessibleName().isEmpty()) << label->objectName().toStdString();
    // The order's name says what a band's order counts.
    Kind("Band-stop");
    EXPECT_EQ(r->OrderBox()->accessibleName(), QStringLiteral("Prototype order of the band"));
    Kind("Low-pass");
    EXPECT_EQ(r->OrderBox()->accessibleName(), QStringLiteral("Filter order"));
}

// At its own size every control and caption lies whole inside the window and every line of
// the read-out fits; made smaller (a small screen), the content scrolls to each control
// instead of squeezing it.
TEST_F(RequirementsWindowTest, FitsItsTextsAndScrollsWhereTheScreenIsSmall) {
    Kind("Notch");
    Into(Field::F0, "19999.5");  // long figures in the read-out
    Kind("Band-pass");
    Order(5);
    Into(Field::F2, "23000");  // five stages: the longest read-out
    ASSERT_TRUE(r->Problem()->text().isEmpty());
    auto* scroll = r->findChild<QScrollArea*>();
    QWidget* content = scroll->widget();
    QApplication::processEvents();
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
        EXPECT_FALSE(
            (o == Qt::Horizontal ? scroll->horizontalScrollBar() : scroll->verticalScrollBar())
                ->isVisible());
    for (QWidget* c : content->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(content)) continue;
        const QRect inContent(c->mapTo(content, QPoint(0, 0)), c->size());
        EXPECT_TRUE(content->rect().contains(inContent)) << c->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(c); label != nullptr && !label->wordWrap()) {
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line),
                          label->contentsRect().width())
                    << label->objectName().toStdString() << ": " << line.toStdString();
        }
    }
    const QSize natural = content->minimumSizeHint();
    r->resize(320, 240);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GE(content->width(), natural.width());
    EXPECT_GE(content->height(), natural.height());
    // Every pixel of the content can be scrolled into view.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(),
              content->width() - scroll->viewport()->width());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(),
              content->height() - scroll->viewport()->height());
}

// On dark palettes the window's texts read, refused values and their reason in a red that
// reads on them, as the main window's do.
TEST(RequirementsWindowPaletteTest, TextsAndRefusalsReadOnADarkPalette) {
    const QPalette saved = QApplication::palette();
    QPalette dark;
    const QColor window(0x30, 0x30, 0x30), base(0x24, 0x24, 0x24);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    dark.setColor(QPalette::ButtonText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x91, 0x91, 0x91));
    QApplication::setPalette(dark);
    {
        CountedWarnings warnings;
        SontevaWindow w;
        ShowAndActivate(w);
        w.Requirements().Open();
        RequirementsWindow* r = w.Requirements().Window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(r));
        Type(r->Box(Field::F2), QStringLiteral("30000"));
        QApplication::processEvents();
        ASSERT_FALSE(r->Problem()->text().isEmpty());

        const auto readable = [](const QColor& fg, const QColor& bg, const std::string& what) {
            EXPECT_GE(ContrastRatio(fg, bg), 4.5)
                << what << ": " << fg.name().toStdString() << " on " << bg.name().toStdString();
        };
        for (QLabel* label : r->findChildren<QLabel*>())
            if (label->isVisibleTo(r))
                readable(label->palette().color(label->foregroundRole()),
                         label->palette().color(QPalette::Window),
                         label->objectName().toStdString());
        for (QLineEdit* box : r->findChildren<QLineEdit*>())
            if (box->isVisibleTo(r) && box->isEnabled())
                readable(box->palette().color(QPalette::Text), box->palette().color(QPalette::Base),
                         box->objectName().toStdString());
        for (QWidget* red :
             {static_cast<QWidget*>(r->Box(Field::F2)), static_cast<QWidget*>(r->Problem())}) {
            const QColor c = red->palette().color(red->foregroundRole());
            EXPECT_TRUE(c.red() == 255 && c.green() == c.blue() && c.green() < 0x90)
                << c.name().toStdString();
        }
        // Drawn: the reason's pixels in that red, the read-out's in the palette's light text.
        const QImage reason = r->Problem()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage report = r->Report()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int redPixels = 0, lightPixels = 0;
        for (int y = 0; y < reason.height(); ++y)
            for (int x = 0; x < reason.width(); ++x)
                redPixels += reason.pixelColor(x, y).red() > reason.pixelColor(x, y).green() + 100;
        for (int y = 0; y < report.height(); ++y)
            for (int x = 0; x < report.width(); ++x) lightPixels += qGray(report.pixel(x, y)) > 200;
        EXPECT_GT(redPixels, 50);
        EXPECT_GT(lightPixels, 50);
    }
    QApplication::setPalette(saved);
}

// ---------------------------------------------------------------------------------------
// Tolerance schemes: "Minimum order" with edges, RP and AS

// The pixels of the amplitude plot in a colour of the mask.
struct MaskPixels {
    int edge = 0;
    int hatch = 0;
};

MaskPixels CountMaskPixels(const SontevaWindow& w) {
    const QImage plot = w.Control("pbFrequResp")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb edge = qRgb(colours::kMaskEdge.r, colours::kMaskEdge.g, colours::kMaskEdge.b);
    const QRgb hatch = qRgb(colours::kMaskHatch.r, colours::kMaskHatch.g, colours::kMaskHatch.b);
    MaskPixels count;
    for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x) {
            count.edge += plot.pixel(x, y) == edge;
            count.hatch += plot.pixel(x, y) == hatch;
        }
    return count;
}

// The longest run of mask-edge pixels in the plot's pixel column nearest to f (Hz).
int EdgeRunAt(const SontevaWindow& w, double f) {
    QWidget* surface = w.Control("pbFrequResp");
    const QImage plot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const DesignState& s = w.State();
    const double u = (std::log10(f) - std::log10(s.FLeft)) / s.FScaleSpan;
    const QRgb edge = qRgb(colours::kMaskEdge.r, colours::kMaskEdge.g, colours::kMaskEdge.b);
    int best = 0;
    // The plot's frame takes a pixel or two of the width: the best of the nearest columns.
    const int centre = static_cast<int>(std::lround(u * plot.width()));
    for (int x = centre - 3; x <= centre + 3; ++x) {
        int run = 0;
        for (int y = 0; y < plot.height(); ++y) {
            run = x >= 0 && x < plot.width() && plot.pixel(x, y) == edge ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// A scheme typed as a user types it designs the least order of the family, exactly as the
// command-line designer does: the order box shows the order found, the read-out the margins
// and where the least of them lies, and the main window draws the scheme's mask.
TEST_F(RequirementsWindowTest, ASchemeDesignsItsLeastOrderAsTheDesignerDoes) {
    struct SchemeCase {
        const char* fs;
        const char* kind;
        const char* family;
        std::vector<std::pair<Field, const char*>> typed;
        std::vector<std::string> designer;
        const char* orderFound;
        const char* orderLine;
        bool highPass;
    };
    const std::vector<SchemeCase> cases = {
        {"16000", "Low-pass", "Elliptic",
         {{Field::Ripple, "0.5"}, {Field::Attenuation, "60"}, {Field::Pass1, "3400"},
          {Field::Stop1, "4000"}},
         {"--prototype", "elliptic", "--pass", "3400", "--stop", "4000", "--ripple", "0.5",
          "--attenuation", "60", "--fs", "16000"},
         "7", "Minimum order for the tolerance scheme: 7", false},
        {"48000", "High-pass", "Chebycheff II",
         {{Field::Ripple, "1"}, {Field::Attenuation, "40"}, {Field::Pass1, "100"},
          {Field::Stop1, "50"}},
         {"--type", "highpass", "--prototype", "chebyshev2", "--pass", "100", "--stop", "50",
          "--ripple", "1", "--attenuation", "40", "--fs", "48000"},
         "5", "Minimum order for the tolerance scheme: 5", true},
        {"8000", "Band-pass", "Butterworth",
         {{Field::Ripple, "1"}, {Field::Attenuation, "20"}, {Field::Pass1, "300"},
          {Field::Pass2, "3400"}, {Field::Stop1, "100"}, {Field::Stop2, "3900"}},
         {"--type", "bandpass", "--prototype", "butterworth", "--pass", "300,3400", "--stop",
          "100,3900", "--ripple", "1", "--attenuation", "20", "--fs", "8000"},
         nullptr, "Minimum prototype order for the tolerance scheme: ", false},
        {"1000", "Band-stop", "Chebycheff",
         {{Field::Ripple, "0.5"}, {Field::Attenuation, "30"}, {Field::Pass1, "40"},
          {Field::Pass2, "60"}, {Field::Stop1, "48"}, {Field::Stop2, "52"}},
         {"--type", "bandstop", "--prototype", "chebyshev", "--pass", "40,60", "--stop", "48,52",
          "--ripple", "0.5", "--attenuation", "30", "--fs", "1000"},
         nullptr, "Minimum prototype order for the tolerance scheme: ", false},
    };
    ASSERT_EQ(CountMaskPixels(w).edge, 0);
    for (const SchemeCase& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.family);
        MainFs(k.fs);
        Kind(k.kind);
        Family(k.family);
        if (!r->MinimumOrderBox()->isChecked()) Click(r->MinimumOrderBox());
        EXPECT_FALSE(r->OrderBox()->isEnabled());
        for (const auto& [field, text] : k.typed) Into(field, text);

        ASSERT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
        const DesignerRun designer = Designer(k.designer);
        ASSERT_EQ(designer.status, kDesignerOk) << designer.err;
        EXPECT_EQ(w.Listing(), designer.out);
        ASSERT_TRUE(w.State().scheme);
        const int found = w.State().band ? w.State().Order / 2 : w.State().Order;
        if (k.orderFound != nullptr) {
            EXPECT_EQ(QString::number(found), QLatin1String(k.orderFound));
        }
        EXPECT_EQ(r->OrderBox()->value(), found);
        EXPECT_TRUE(Report().contains(QString::fromLatin1(k.orderLine) +
                                      (k.orderFound ? QString() : QString::number(found))))
            << Report().toStdString();
        EXPECT_TRUE(Report().contains(QStringLiteral("\nLeast margin: "))) << Report().toStdString();
        // A band leaves the main window's pass type as it was.
        if (!w.State().band) {
            EXPECT_EQ(Find<QAbstractButton>(w, "optLHPass(1)")->isChecked(), k.highPass);
        }
        EXPECT_EQ(CheckInvariants(w), "");
        // The mask: hatched regions, and the passband edge drawn down from the floor.
        const MaskPixels mask = CountMaskPixels(w);
        EXPECT_GT(mask.hatch, 200);
        EXPECT_GT(EdgeRunAt(w, w.State().scheme->pass[0]), 20);
    }
}

// The mask shows while the scheme's design is shown, hand edits included; another Fs and the
// main window's own controls design without the scheme and draw no mask.
TEST_F(RequirementsWindowTest, TheMaskShowsOnlyWhileTheSchemesDesignIsShown) {
    Click(w.Control("cmdCheby"));  // the start's design, drawn by a redraw (the brand label gone)
    const QImage before = w.Control("pbFrequResp")->grab().toImage();
    Kind("Low-pass");
    Family("Elliptic");
    Click(r->MinimumOrderBox());
    ASSERT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
    ASSERT_TRUE(w.State().scheme);
    EXPECT_GT(CountMaskPixels(w).edge, 50);
    Main("tbc1", "0.001");  // a hand edit keeps the scheme to be measured against
    EXPECT_TRUE(w.State().scheme);
    EXPECT_GT(CountMaskPixels(w).edge, 50);
    EXPECT_TRUE(Report().contains(QStringLiteral("Edited by hand"))) << Report().toStdString();
    EXPECT_TRUE(Report().contains(QStringLiteral("\nLeast margin: "))) << Report().toStdString();
    // At another sample frequency the design no longer answers to the scheme.
    Main("tbFs", "44100");
    EXPECT_FALSE(w.State().scheme);
    EXPECT_EQ(CountMaskPixels(w).edge + CountMaskPixels(w).hatch, 0);
    EXPECT_FALSE(Report().contains(QStringLiteral("Least margin"))) << Report().toStdString();
    Main("tbFs", "48000");
    // Back to the main window's own Chebycheff design at the start's corner, order and ripple
    // (the elliptic design brought its own ripple into the box).
    Click(w.Control("cmdCheby"));
    PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("3"));
    Main("tbChebydB", "3");
    Main("tbFc", "3500");
    EXPECT_FALSE(w.State().scheme);
    EXPECT_EQ(CountMaskPixels(w).edge + CountMaskPixels(w).hatch, 0);
    EXPECT_EQ(w.Control("pbFrequResp")->grab().toImage(), before);
}

// Refusals name the field: edges in the wrong order for the type, and a scheme beyond five
// stages (the order box red, the order it needs in the reason). Each kind keeps its own edges.
TEST_F(RequirementsWindowTest, SchemeRefusalsMarkTheirFieldsAndEachKindKeepsItsEdges) {
    Kind("Low-pass");
    Family("Elliptic");
    Click(r->MinimumOrderBox());
    ASSERT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
    const DesignState good = w.State();
    Into(Field::Stop1, "3000");  // below the passband edge of a low-pass
    EXPECT_TRUE(IsRed(r->Box(Field::Stop1)));
    EXPECT_FALSE(r->Problem()->text().isEmpty());
    EXPECT_EQ(w.State().a, good.a);
    Into(Field::Stop1, "4000");
    EXPECT_FALSE(IsRed(r->Box(Field::Stop1)));
    EXPECT_EQ(w.State().a, good.a);
    Family("Butterworth");  // far more than ten for 3400 Hz against 4000 Hz
    EXPECT_TRUE(IsRed(OrderText(*r)));
    EXPECT_TRUE(r->Problem()->text().contains(QStringLiteral("five stages hold order 10 at most")))
        << r->Problem()->text().toStdString();
    EXPECT_EQ(w.State().a, good.a);
    Family("Elliptic");
    EXPECT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
    EXPECT_FALSE(IsRed(OrderText(*r)));
    // The high-pass has edges of its own; the low-pass's come back with it.
    Into(Field::Pass1, "3300");
    Kind("High-pass");
    EXPECT_EQ(r->Box(Field::Pass1)->text(), QStringLiteral("300"));
    EXPECT_EQ(r->Box(Field::Stop1)->text(), QStringLiteral("200"));
    EXPECT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
    Kind("Low-pass");
    EXPECT_EQ(r->Box(Field::Pass1)->text(), QStringLiteral("3300"));
    // A notch has no scheme: the box is off and the notch is designed as before.
    Kind("Notch");
    EXPECT_FALSE(r->MinimumOrderBox()->isEnabled());
    EXPECT_TRUE(r->Problem()->text().isEmpty()) << r->Problem()->text().toStdString();
    ASSERT_TRUE(w.State().band);
    EXPECT_FALSE(w.State().scheme);
}

// A window opened on a design made from a scheme (here from its file) starts from the scheme.
TEST_F(RequirementsWindowTest, AWindowOpenedOnASchemesDesignStartsFromIt) {
    QTemporaryDir folder;
    const QString file = DesignFile(folder, {"--type", "bandstop", "--prototype", "elliptic",
                                             "--pass", "1000,3000", "--stop", "1500,2000",
                                             "--ripple", "1", "--attenuation", "50", "--fs", "8000"});
    ASSERT_FALSE(file.isEmpty());
    SontevaWindow other;
    ShowAndActivate(other);
    ASSERT_TRUE(other.Files().OpenFile(file));
    ASSERT_TRUE(other.State().scheme);
    EXPECT_GT(CountMaskPixels(other).hatch, 200);
    Open(other);
    EXPECT_EQ(r->KindBox()->currentText(), QStringLiteral("Band-stop"));
    EXPECT_EQ(r->FamilyBox()->currentText(), QStringLiteral("Elliptic"));
    EXPECT_TRUE(r->MinimumOrderBox()->isChecked());
    EXPECT_EQ(r->Box(Field::Pass1)->text(), QStringLiteral("1000"));
    EXPECT_EQ(r->Box(Field::Pass2)->text(), QStringLiteral("3000"));
    EXPECT_EQ(r->Box(Field::Stop1)->text(), QStringLiteral("1500"));
    EXPECT_EQ(r->Box(Field::Stop2)->text(), QStringLiteral("2000"));
    EXPECT_EQ(r->Box(Field::Ripple)->text(), QStringLiteral("1"));
    EXPECT_EQ(r->Box(Field::Attenuation)->text(), QStringLiteral("50"));
    EXPECT_EQ(r->OrderBox()->value(), other.State().Order / 2);
    EXPECT_TRUE(Report().contains(QStringLiteral("Minimum prototype order for the tolerance scheme")))
        << Report().toStdString();
    EXPECT_EQ(CheckInvariants(other), "");
}

}  // namespace
}  // namespace sonteva::window_test
