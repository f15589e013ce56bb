// What must hold on the window SontevaN between any two user events, checked from the
// outside: one view with its controls, a stage the order uses, finite tables with a0 = 1,
// boxes that show the table cells of the shown stage, a listing that is the listing of the
// tables, and no text anywhere that shows a non-finite number as garbage.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "analysis/display_mode.h"
#include "analysis/group_delay_scale.h"
#include "core/bilinear.h"
#include "core/design_check.h"
#include "core/factored.h"
#include "listing/coefficient_listing.h"
#include "text/frequency_text.h"
#include "text/number_text.h"
#include "ui/qt_plot_surface.h"
#include "ui/sonteva_window.h"

namespace sonteva::window_test {

inline const QColor kRedText(0xFF, 0x00, 0x00);

template <typename T>
T* Find(const SontevaWindow& w, std::string_view name) {
    return qobject_cast<T*>(w.Control(name));
}

inline QLineEdit* Box(const SontevaWindow& w, std::string_view name) {
    return Find<QLineEdit>(w, name);
}

inline bool IsRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == kRedText; }

inline ListingMarks MarksOf(const SontevaWindow& w) {
    ListingMarks m;
    m.lowPass = Find<QAbstractButton>(w, "optLHPass(0)")->isChecked();
    m.analogModified = Find<QLabel>(w, "lblAnalogModified")->isVisibleTo(&w);
    m.digitalModified = Find<QLabel>(w, "lblDigitalModified")->isVisibleTo(&w);
    return m;
}

// The coefficient boxes a user types into, each with its table cell of the shown stage.
struct CellBox {
    std::string_view box;
    char table;  // 'd', 'c', 'b', 'a'
    int power;
};
inline constexpr std::array<CellBox, 11> kCellBoxes{{
    {"tbd0", 'd', 0}, {"tbd1", 'd', 1}, {"tbd2", 'd', 2},
    {"tbc0", 'c', 0}, {"tbc1", 'c', 1}, {"tbc2", 'c', 2},
    {"tbb0", 'b', 0}, {"tbb1", 'b', 1}, {"tbb2", 'b', 2},
    {"tba1", 'a', 1}, {"tba2", 'a', 2},
}};
inline constexpr std::array<std::string_view, 5> kFactoredBoxes{"tbk", "tbbk1", "tbbk2", "tbak1",
                                                                "tbak2"};

inline double Cell(const DesignState& s, const CellBox& cb) {
    const StageTable& t = cb.table == 'd' ? s.d : cb.table == 'c' ? s.c : cb.table == 'b' ? s.b : s.a;
    return t(s.Stage, cb.power);
}

// Texts the user left in boxes. A box whose text is still the one the user typed need only
// read as its cell (the handler stored TextToNum of it); once the program rewrites it, it
// must be the number text of the cell. The factored boxes are not rewritten by their own
// edit, so after one they are held as a group until the program shows the stage again.
struct UserTexts {
    std::map<std::string, QString, std::less<>> cells;
    std::optional<std::array<QString, 5>> factored;

    // Forgets the texts the program has replaced since the user typed them.
    void Refresh(const SontevaWindow& w) {
        for (auto it = cells.begin(); it != cells.end();) {
            if (Box(w, it->first)->text() != it->second)
                it = cells.erase(it);
            else
                ++it;
        }
        if (factored) {
            for (std::size_t i = 0; i < kFactoredBoxes.size(); ++i) {
                if (Box(w, kFactoredBoxes[i])->text() != (*factored)[i]) {
                    factored.reset();
                    break;
                }
            }
        }
    }

    void HoldFactored(const SontevaWindow& w) {
        std::array<QString, 5> texts;
        for (std::size_t i = 0; i < kFactoredBoxes.size(); ++i)
            texts[i] = Box(w, kFactoredBoxes[i])->text();
        factored = texts;
    }
};

// A number, a label text or a listing that shows a non-finite value as a word of the
// platform ("nan", "inf", "-1.#IND") instead of the product's own text.
inline bool ShowsGarbage(const QString& text) {
    static const QRegularExpression garbage(QStringLiteral("\\b(nan|inf|infinity|#ind|#inf)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return garbage.match(text).hasMatch();
}

// Every violation, one per line; empty when the window is sound.
inline std::string CheckInvariants(const SontevaWindow& w, const UserTexts& user = {}) {
    std::ostringstream out;
    const DesignState& s = w.State();
    const auto fail = [&out](const std::string& what) { out << "  " << what << '\n'; };
    const auto str = [](const QString& q) { return "\"" + q.toStdString() + "\""; };

    if (s.CalculationRun) fail("CalculationRun is set between events");

    // One view, its controls alone visible, its button alone bold.
    const int views = int(s.AR) + int(s.PR) + int(s.GD) + int(s.BD) + int(s.CT);
    if (views != 1) fail("view flags set: " + std::to_string(views));
    for (const ViewRule& rule : DisplayModeTable()) {
        const QWidget* c = w.Control(rule.control);
        if (c == nullptr) {
            fail("no control " + std::string(rule.control));
            continue;
        }
        if (c->isVisibleTo(&w) != IsVisible(rule, s))
            fail(std::string(rule.control) + (IsVisible(rule, s) ? " hidden" : " shown"));
    }
    for (const ViewButton& button : ViewButtons()) {
        if (w.Control(button.control)->font().bold() != IsBold(button, s))
            fail(std::string(button.control) + " bold is wrong");
    }

    // Order and stage.
    if (s.Order < 1 || s.Order > kMaxOrder) fail("Order " + std::to_string(s.Order));
    if (s.Stage < 1 || s.Stage > StagesInUse(s.Order))
        fail("Stage " + std::to_string(s.Stage) + " with Order " + std::to_string(s.Order));
    for (int i = 0; i < kStageCount; ++i) {
        const auto name = "optStage(" + std::to_string(i) + ")";
        const auto* b = Find<QAbstractButton>(w, name);
        if (b->isEnabled() != (2 * i < s.Order)) fail(name + " enabled is wrong");
        if (b->isChecked() != (i + 1 == s.Stage)) fail(name + " selection is wrong");
    }
    const QString n = QString::number(s.Stage);
    if (Find<QGroupBox>(w, "frmDigitalCoefficients")->title() !=
        QStringLiteral("Digital Coefficients Stage ") + n + QLatin1Char(' '))
        fail("digital frame caption " + str(Find<QGroupBox>(w, "frmDigitalCoefficients")->title()));
    if (Find<QGroupBox>(w, "frmAnalogCoefficients")->title() !=
        QStringLiteral("Analog Coefficients Stage ") + n + QLatin1Char(' '))
        fail("analog frame caption " + str(Find<QGroupBox>(w, "frmAnalogCoefficients")->title()));
    if (Find<QLabel>(w, "lblIa(4)")->text() != QStringLiteral("2") + n) fail("lblIa(4) subscript");
    if (Find<QLabel>(w, "lblIHz")->text() != n) fail("lblIHz subscript");

    // Presets: the bold button names Filter; none is bold while a band design is shown (its
    // Filter is the band's family).
    constexpr std::array<std::pair<std::string_view, std::string_view>, 4> presets{{
        {"cmdNone", "None"}, {"cmdBessel", "Bessel"}, {"cmdButterw", "Butterworth"},
        {"cmdCheby", "Chebycheff"}}};
    for (const auto& [button, filter] : presets) {
        if (w.Control(button)->font().bold() != (!s.band && s.Filter == filter))
            fail(std::string(button) + " bold with Filter \"" + s.Filter + "\"");
    }

    // Finite values; a0 = 1 in every stage.
    for (const auto& [name, t] : {std::pair{"a", &s.a}, {"b", &s.b}, {"c", &s.c}, {"d", &s.d}}) {
        for (int i = 1; i <= kStageCount; ++i)
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite((*t)(i, k)))
                    fail(std::string(name) + "(" + std::to_string(i) + "," + std::to_string(k) +
                         ") is not finite");
    }
    for (int i = 1; i <= kStageCount; ++i)
        if (s.a(i, 0) != 1) fail("a0 of stage " + std::to_string(i) + " is " + NumToText(s.a(i, 0)));
    if (!(s.Fc > 0 && s.Fs > 0 && s.ChebydB > 0 && std::isfinite(s.Fc) && std::isfinite(s.Fs) &&
          std::isfinite(s.ChebydB)))
        fail("Fc, Fs or ChebydB out of range");
    else if (!DesignsAreFinite(s.Fc, s.Fs, s.ChebydB))
        fail("Fc " + NumToText(s.Fc) + ", Fs " + NumToText(s.Fs) + ", ripple " +
             NumToText(s.ChebydB) + " cannot be designed finitely");
    if (!std::isfinite(s.g)) fail("g is not finite");
    if (!(std::isfinite(s.FLeft) && s.FLeft > 0 && std::isfinite(s.ATop) && std::isfinite(s.ASpan) &&
          s.ASpan > 0))
        fail("view settings out of range");
    if (!std::isfinite(GDFullScale(s.GDScaleIdx))) fail("group delay full scale not finite");
    for (const char* name : {"pbFrequResp", "pbPhaseResp", "pbGrpDelay"}) {
        const auto* p = Find<QtPlotSurface>(w, name);
        for (float v : {p->ScaleLeft(), p->ScaleTop(), p->ScaleWidth(), p->ScaleHeight()})
            if (!std::isfinite(v)) fail(std::string(name) + " has a scale that is not finite");
        if (p->ScaleWidth() == 0 || p->ScaleHeight() == 0)
            fail(std::string(name) + " has a zero scale extent");
    }

    // Frequency and ripple boxes: a black text is the value in force.
    for (const auto& [box, value] : {std::pair{"tbFc", s.Fc}, {"tbFs", s.Fs}, {"tbChebydB", s.ChebydB}}) {
        const QLineEdit* e = Box(w, box);
        const std::string text = e->text().toStdString();
        const double read = std::string_view(box) == "tbChebydB"
                                ? TextToNum(text)
                                : TextToFrequency(text).value_or(0);  // units and multipliers
        if (!IsRed(e) && read != value)
            fail(std::string(box) + " black with " + str(e->text()) + " but value " + NumToText(value));
    }
    if (!IsRed(Box(w, "tbFs")) && s.g != PrewarpFactor(s.Fc, s.Fs)) fail("g does not follow Fc and Fs");

    // Coefficient boxes of the shown stage.
    for (const CellBox& cb : kCellBoxes) {
        const QString text = Box(w, cb.box)->text();
        const double cell = Cell(s, cb);
        const auto typed = user.cells.find(cb.box);
        if (typed != user.cells.end() && typed->second == text) {
            if (TextToNum(text.toStdString()) != cell)
                fail(std::string(cb.box) + " typed " + str(text) + " but cell " + NumToText(cell));
        } else if (text.toStdString() != NumToText(cell)) {
            fail(std::string(cb.box) + " shows " + str(text) + " but cell " + NumToText(cell));
        }
    }
    if (!user.factored) {
        const std::optional<FactoredStage> f = FactoredOf(s, s.Stage);
        if (f) {
            const std::array<double, 5> values{f->k, f->bk1, f->bk2, f->ak1, f->ak2};
            for (std::size_t i = 0; i < kFactoredBoxes.size(); ++i) {
                const QLineEdit* e = Box(w, kFactoredBoxes[i]);
                if (e->text().toStdString() != NumToText(values[i]))
                    fail(std::string(kFactoredBoxes[i]) + " shows " + str(e->text()) + " but " +
                         NumToText(values[i]));
                if (IsRed(e)) fail(std::string(kFactoredBoxes[i]) + " is red");
            }
        } else {
            for (std::string_view name : kFactoredBoxes)
                if (!IsRed(Box(w, name))) fail(std::string(name) + " is black without a factored form");
        }
    }

    // The listing of the last redraw is the listing of the tables and markers.
    const std::string expected = WriteCoefficientListing(s, MarksOf(w));
    if (w.Listing() != expected) {
        std::size_t at = 0;
        while (at < expected.size() && at < w.Listing().size() && expected[at] == w.Listing()[at]) ++at;
        const std::size_t from = at < 40 ? 0 : at - 40;
        fail("listing differs at " + std::to_string(at) + ": \"" + w.Listing().substr(from, 80) +
             "\" expected \"" + expected.substr(from, 80) + "\"");
    }
    if (ShowsGarbage(QString::fromStdString(w.Listing()))) fail("listing shows a non-finite number");

    // No label shows a non-finite number as garbage.
    for (const QLabel* label : w.findChildren<QLabel*>()) {
        if (ShowsGarbage(label->text()))
            fail(label->objectName().toStdString() + " reads " + str(label->text()));
    }
    return out.str();
}

// A typed text as it can be printed in a failure message: non-ASCII and control characters
// as \uXXXX, long texts by their length.
inline std::string Printable(const QString& text) {
    if (text.size() > 40)
        return "<" + std::to_string(text.size()) + " characters: " + text.left(12).toStdString() + "...>";
    std::string out = "\"";
    for (QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f) {
            out += static_cast<char>(ch.unicode());
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(ch.unicode()));
            out += buf;
        }
    }
    return out + "\"";
}

// For the life of a test: the window's warning box replaced by a counter, so that no test
// blocks on a dialog, and the real one put back afterwards.
class CountedWarnings {
public:
    CountedWarnings() : saved_(SontevaWindow::ShowWarning()) {
        SontevaWindow::ShowWarning() = [this](QWidget*, const QString&, const QString&) {
            ++count_;
        };
    }
    ~CountedWarnings() { SontevaWindow::ShowWarning() = saved_; }
    CountedWarnings(const CountedWarnings&) = delete;
    CountedWarnings& operator=(const CountedWarnings&) = delete;

    int Count() const { return count_; }

private:
    SontevaWindow::WarningFunction saved_;
    int count_ = 0;
};

// Driving the window as a user does: clicks at the control, typing into a focused box.

inline void ShowAndActivate(SontevaWindow& w) {
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    QApplication::processEvents();
}

inline void Click(QWidget* c) {
    // Option buttons and check boxes take the click on their indicator at the left.
    const bool indicator = c->inherits("QRadioButton") || c->inherits("QCheckBox");
    const QPoint at = indicator ? QPoint(7, c->height() / 2) : c->rect().center();
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, at);
}

inline void SelectAll(QLineEdit* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
}

// Select all and type, one key at a time: every intermediate text runs the handler.
inline void Type(QLineEdit* box, const QString& text) {
    SelectAll(box);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Clear the box, then type.
inline void ClearAndType(QLineEdit* box, const QString& text) {
    SelectAll(box);
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(box, text);
}

// Select all and paste: the whole text arrives in one edit, as a paste does, control
// characters included.
inline void Paste(QLineEdit* box, const QString& text) {
    SelectAll(box);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        box->insert(text);
}

// Opens the order list, moves to the entry and takes it with Return, as a user picks.
inline void PickOrder(QComboBox* cb, const QString& entry) {
    const int row = cb->findText(entry);
    cb->showPopup();
    QAbstractItemView* list = cb->view();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
}

}  // namespace sonteva::window_test
