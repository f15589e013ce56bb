// Hostile texts in every box and extreme but accepted values on the real window: nothing
// crashes, hangs or puts a non-finite value into the tables; a refused text turns red and
// changes nothing; a coefficient text counts as the number it reads as, and as nothing else.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "analysis/plot_surface.h"
#include "tests/ui/window_invariants.h"
#include "text/frequency_text.h"

namespace sonteva::window_test {
namespace {

// Counts the warnings that the handler set in SetUp receives. It lives at namespace scope so that
// the captureless lambda there can reach it, and tests compare it before and after a step.
int warnings = 0;

// Everything a user can see of the window, to compare two windows or one window over time.
struct Snapshot {
    DesignState state;
    std::string listing;
    std::map<QString, QString> text;  // line edits, labels, the order box, by name
    // Recorded only for line edits, so the red check of Differences says nothing about labels or
    // the order box.
    std::map<QString, bool> red;      // line edits
    std::map<QString, bool> visible;
    std::map<QString, bool> enabled;
    std::map<QString, bool> checked;
    std::map<QString, bool> bold;
};

// Walks all descendant widgets and files their properties under the object name. Two windows built
// alike therefore yield the same keys and can be compared entry by entry, without matching
// pointers.
Snapshot Take(const SontevaWindow& w) {
    Snapshot s;
    s.state = w.State();
    s.listing = w.Listing();
    for (QWidget* c : w.findChildren<QWidget*>()) {
        const QString name = c->objectName();
        // A widget counts only when the window's own lookup of its name gives back this very
        // pointer. Unnamed helpers and inner widgets that carry a name unknown to the window drop
        // out here.
        if (name.isEmpty() || w.Control(name.toStdString()) != c) continue;  // Qt's own parts
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            s.text[name] = e->text();
            s.red[name] = IsRed(e);
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            s.text[name] = l->text();
        } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
            s.text[name] = cb->currentText();
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            s.checked[name] = b->isChecked();
        }
        // isVisibleTo asks whether the control would show if the window did, so the result does
        // not depend on whether the window itself is on screen at that moment.
        s.visible[name] = c->isVisibleTo(&w);
        s.enabled[name] = c->isEnabled();
        s.bold[name] = c->font().bold();
    }
    return s;
}

// Returns one line per differing value and an empty string when the states agree. Callers compare
// the result with "", so a failing test prints exactly what moved.
std::string StateDifferences(const DesignState& a, const DesignState& b) {
    std::string out;
    const auto num = [&out](const char* name, double x, double y) {
        // Two NaNs count as equal here although x == y is false for them; otherwise a value that
        // stayed NaN would be reported as a change. Zero and minus zero also count as equal.
        if (!(x == y || (std::isnan(x) && std::isnan(y))))
            out += std::string("  ") + name + ": " + NumToText(x) + " vs " + NumToText(y) + "\n";
    };
    num("Fc", a.Fc, b.Fc);
    num("Fs", a.Fs, b.Fs);
    num("ChebydB", a.ChebydB, b.ChebydB);
    num("g", a.g, b.g);
    num("Order", a.Order, b.Order);
    num("Stage", a.Stage, b.Stage);
    num("FLeft", a.FLeft, b.FLeft);
    num("FScaleSpan", a.FScaleSpan, b.FScaleSpan);
    num("ATop", a.ATop, b.ATop);
    num("ASpan", a.ASpan, b.ASpan);
    num("GDScaleIdx", a.GDScaleIdx, b.GDScaleIdx);
    num("GrpDelayMax", a.GrpDelayMax, b.GrpDelayMax);
    num("GrpDelayMin", a.GrpDelayMin, b.GrpDelayMin);
    if (a.Filter != b.Filter) out += "  Filter: \"" + a.Filter + "\" vs \"" + b.Filter + "\"\n";
    // The tables are held by pointer, so building this list copies none of them. Only the first
    // entry spells out its type; the braced ones after it take the same type.
    for (const auto& [name, x, y] : {std::tuple{"a", &a.a, &b.a}, {"b", &a.b, &b.b},
                                      {"c", &a.c, &b.c}, {"d", &a.d, &b.d}}) {
        // Stages are numbered from 1 and coefficients from 0, so the third coefficient of the
        // first stage in table b is reported as "b(1,2)".
        for (int i = 1; i <= kStageCount; ++i)
            for (int k = 0; k < 3; ++k) {
                const std::string cell =
                    std::string(name) + "(" + std::to_string(i) + "," + std::to_string(k) + ")";
                num(cell.c_str(), (*x)(i, k), (*y)(i, k));
            }
    }
    // Catches a difference in a member that has no line of its own above. It runs only when
    // nothing else was found, because the named values already explain an inequality.
    if (out.empty() && !(a == b)) out = "  flags differ\n";
    return out;
}

// Every difference between two snapshots, ignoring the texts and colours of the named boxes.
std::string Differences(const Snapshot& a, const Snapshot& b, const std::set<QString>& ignoreText = {}) {
    // State and listing are compared whatever ignoreText holds: ignoring a box excuses its text
    // and colour, not an effect of that text on the design.
    std::string out = StateDifferences(a.state, b.state);
    if (a.listing != b.listing) out += "  listing differs\n";
    // The names of the first snapshot drive the comparison. at() throws when the second one lacks
    // a name, so a control that has gone missing fails the test instead of being passed over.
    for (const auto& [name, t] : a.text)
        if (!ignoreText.contains(name) && b.text.at(name) != t)
            out += "  " + name.toStdString() + ": \"" + t.toStdString() + "\" vs \"" +
                   b.text.at(name).toStdString() + "\"\n";
    const auto flags = [&out](const char* what, const std::map<QString, bool>& x,
                              const std::map<QString, bool>& y, const std::set<QString>& ignore = {}) {
        for (const auto& [name, v] : x)
            if (!ignore.contains(name) && y.at(name) != v)
                out += "  " + name.toStdString() + " " + what + " differs\n";
    };
    // Colour follows the text, so the boxes ignored above are ignored here too. Visibility,
    // enabling, check marks and bold type are compared for every recorded name.
    flags("red", a.red, b.red, ignoreText);
    flags("visible", a.visible, b.visible);
    flags("enabled", a.enabled, b.enabled);
    flags("checked", a.checked, b.checked);
    flags("bold", a.bold, b.bold);
    return out;
}

// A text that reads back as exactly this double.
QString Exact(double v) {
    // Seventeen significant digits are enough to bring any IEEE double back unchanged; 0.1 becomes
    // 0.10000000000000001. The longest result, such as -1.7976931348623157e+308, has 24 characters
    // and fits easily.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return QString::fromLatin1(buf);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is shared by all tests of the process, so it must start from zero for tests
        // that expect an absolute number, such as the ripple test with its single warning.
        warnings = 0;
        // Replaces the handler before any window of the test exists, so a warning only raises the
        // counter and a test can tell a silent refusal from one that is announced.
        SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) { ++warnings; };
    }

    // Must return void because it uses an ASSERT macro. A failure there leaves only this function,
    // not the test that called it.
    static void Start(SontevaWindow& w) {
        ShowAndActivate(w);
        // CheckInvariants reports as text: an empty string means that nothing was found wrong, and
        // anything else is printed by the failing comparison.
        ASSERT_EQ(CheckInvariants(w), "") << "at start-up";
    }
};

// ---------------------------------------------------------------------------------------
// Hostile text

struct HostileCase {
    const char* name;
    QString text;
};

// Literals such as "\x01" "250" are split on purpose: a hex escape takes in every hex digit that
// follows, so in one piece the digits 250 would become part of the escape. The two long texts each
// have 100000 characters, one far beyond the double range and one a plain 2.5 with trailing zeros.
std::vector<HostileCase> HostileCases() {
    return {
        {"empty", QString()},
        {"blanks", QStringLiteral("    ")},
        {"minus", QStringLiteral("-")},
        {"point", QStringLiteral(".")},
        {"exponent only", QStringLiteral("e5")},
        {"overflow", QStringLiteral("1e400")},
        {"negative overflow", QStringLiteral("-1e400")},
        {"nan", QStringLiteral("nan")},
        {"inf", QStringLiteral("inf")},
        {"C hex", QStringLiteral("0x10")},
        {"Basic hex", QStringLiteral("&H10")},
        {"full-width digits", QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92")},
        {"100000 digits", QStringLiteral("1") + QString(99999, QLatin1Char('0'))},
        {"100000-character 2.5", QStringLiteral("2.5") + QString(99997, QLatin1Char('0'))},
        {"control characters", QString::fromUtf8("\x01\x02\x1b\x7f")},
        {"control characters around 250", QString::fromUtf8("\x01" "250\x1b")},
        {"right-to-left mark first", QString::fromUtf8("\xe2\x80\x8f" "250")},
        {"right-to-left override", QString::fromUtf8("\xe2\x80\xae" "052")},
        {"left-to-right mark after 250", QString::fromUtf8("250\xe2\x80\x8e")},
    };
}

// The boxes, each with a valid text to start from that differs from every hostile reading.
struct BoxCase {
    const char* box;
    const char* start;
};
// GoogleTest finds this overload through the argument's namespace and uses it to describe the
// parameter in its output, in place of a dump of the raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.box << " from " << c.start; }

class HostileTextTest : public WindowTest, public ::testing::WithParamInterface<BoxCase> {};

// Window A gets the hostile text, window B a plain text of the number it reads as. A refused
// frequency or ripple must leave everything as it was; any other box must act exactly as B.
TEST_P(HostileTextTest, ReadsAsItsNumberAndChangesNothingElse) {
    const BoxCase& c = GetParam();
    const QString box = QString::fromLatin1(c.box);
    // Only these three boxes can refuse a text. In the coefficient boxes an unreadable text counts
    // as a number too, so the two groups need different expectations below.
    const bool frequencyOrRipple = box == "tbFc" || box == "tbFs" || box == "tbChebydB";
    SontevaWindow a;
    SontevaWindow b;
    Start(a);
    Start(b);
    // Order 2 so that any ripple may be accepted; then a start value in the box.
    for (SontevaWindow* w : {&a, &b}) {
        PickOrder(Find<QComboBox>(*w, "cbOrder"), QStringLiteral("2"));
        Paste(Box(*w, c.box), QString::fromLatin1(c.start));
    }
    // Both windows must agree before the first hostile text; only then can a later difference be
    // put down to that text.
    ASSERT_EQ(Differences(Take(a), Take(b)), "");

    for (const HostileCase& h : HostileCases()) {
        SCOPED_TRACE(std::string(c.box) + " <- " + h.name + " " + Printable(h.text));
        // Taken anew for each case, after the previous one has been put back to the start text, so
        // a refusal is measured against the state just before it.
        const Snapshot before = Take(a);
        const int warningsBefore = warnings;
        Paste(Box(a, c.box), h.text);
        // All expectations below are built on this text and not on h.text, since a line edit may
        // hold less than was pasted into it.
        const QString held = Box(a, c.box)->text();  // what the box took of the text
        // The frequency boxes read a whole frequency text or nothing; the others a leading
        // number.
        const bool frequency = box == "tbFc" || box == "tbFs";
        // A frequency text that cannot be read becomes 0, which the test v > 0 below turns into a
        // refusal.
        const double v = frequency ? TextToFrequency(held.toStdString()).value_or(0)
                                   : TextToNum(held.toStdString());
        // Even 1e400 has to come back as a finite number. Exact(v) could not otherwise give window
        // B a plain number to compare with.
        ASSERT_TRUE(std::isfinite(v));

        // The value just typed is combined with the other frequency as the window holds it. With a
        // corner frequency of 3500, a sample frequency read as 250 gives 3500 < 125, which is
        // false, so it must be refused.
        const double Fc = box == "tbFc" ? v : a.State().Fc;
        const double Fs = box == "tbFs" ? v : a.State().Fs;
        const bool accepted = frequencyOrRipple && v > 0 && Fc < Fs / 2 &&
                              DesignsAreFinite(Fc, Fs, box == "tbChebydB" ? v : a.State().ChebydB);
        // A refusal has to be silent: the box turns red, no warning is raised, and everything but
        // the box's own text and colour equals the snapshot taken before.
        if (frequencyOrRipple && !accepted) {
            EXPECT_TRUE(IsRed(Box(a, c.box)));
            EXPECT_EQ(warnings, warningsBefore);
            EXPECT_EQ(Differences(before, Take(a), {box}), "");
        }
        // After a refusal B gets "0", which these boxes refuse as well, so both windows end with a
        // red box and an unchanged design. Otherwise B gets the same double in plain digits; a
        // coefficient text that reads as 0 is thus compared with a real zero.
        Paste(Box(b, c.box), frequencyOrRipple && !accepted ? QStringLiteral("0") : Exact(v));

        std::set<QString> ignore{box};
        if (box == "tbk") ignore.insert(QStringLiteral("tbb0"));  // the zero path copies the text
        EXPECT_EQ(Differences(Take(a), Take(b), ignore), "");
        if (box == "tbk") {
            // The texts of the two b0 boxes may differ, as A holds a copy of the hostile one, but
            // they must still read as the same number.
            EXPECT_EQ(TextToNum(Box(a, "tbb0")->text().toStdString()),
                      TextToNum(Box(b, "tbb0")->text().toStdString()));
        }
        // Tells the invariant check which boxes hold a text as typed. The text the box really
        // holds is recorded, and the copy that an edit of tbk leaves in tbb0 needs its own entry.
        UserTexts typed;
        typed.cells[c.box] = held;
        if (box == "tbk") typed.cells["tbb0"] = Box(a, "tbb0")->text();
        if (box.startsWith("tbk") || box.startsWith("tbbk") || box.startsWith("tbak"))
            typed.HoldFactored(a);
        EXPECT_EQ(CheckInvariants(a, typed), "");

        // Both back to the same valid text before the next case.
        for (SontevaWindow* w : {&a, &b}) Paste(Box(*w, c.box), QString::fromLatin1(c.start));
        // An ASSERT, because the windows serve all cases in turn: once they have drifted apart,
        // every later comparison would blame the wrong text.
        ASSERT_EQ(Differences(Take(a), Take(b)), "") << "the two windows no longer agree";
    }
}

// The box name doubles as the test name, which works because GoogleTest accepts letters and digits
// there and each box appears once.
INSTANTIATE_TEST_SUITE_P(
    EveryBox, HostileTextTest,
    ::testing::Values(BoxCase{"tbFc", "2000"}, BoxCase{"tbFs", "44100"}, BoxCase{"tbChebydB", "1.5"},
                      BoxCase{"tbd0", "2"}, BoxCase{"tbd1", ".001"}, BoxCase{"tbd2", "1e-8"},
                      BoxCase{"tbc0", "3"}, BoxCase{"tbc1", "1e-4"}, BoxCase{"tbc2", "2e-8"},
                      BoxCase{"tbb0", ".5"}, BoxCase{"tbb1", "-.25"}, BoxCase{"tbb2", ".125"},
                      BoxCase{"tba1", "-1.5"}, BoxCase{"tba2", ".6"}, BoxCase{"tbk", ".75"},
                      BoxCase{"tbbk1", "1.5"}, BoxCase{"tbbk2", ".5"}, BoxCase{"tbak1", "-1.2"},
                      BoxCase{"tbak2", ".4"}),
    [](const auto& info) { return std::string(info.param.box); });

// The order box takes any text and applies none of it; only the ripple rule reads it, and no
// text other than a 2 lets a ripple above 3 dB through.
TEST_F(WindowTest, TextInTheOrderBoxChangesNothing) {
    SontevaWindow a;
    SontevaWindow b;
    Start(a);
    Start(b);
    std::vector<HostileCase> cases = HostileCases();
    // These go beyond the shared list: numbers far outside any order, a plain number that might be
    // taken for a choice, and a 2 in full-width digits, which must not pass for the 2 that permits
    // a large ripple.
    cases.push_back({"large", QStringLiteral("1e300")});
    cases.push_back({"negative large", QStringLiteral("-1e300")});
    cases.push_back({"an entry", QStringLiteral("7")});
    cases.push_back({"full-width 2", QString::fromUtf8("\xef\xbc\x92")});
    // Only window A's order box is ever typed into. Window B gets the same clicks and ripples, so
    // it shows what A should look like had nothing been typed.
    auto* order = Find<QComboBox>(a, "cbOrder");
    for (const HostileCase& h : cases) {
        SCOPED_TRACE(std::string("cbOrder <- ") + h.name + " " + Printable(h.text));
        Paste(order->lineEdit(), h.text);
        // Return and the loss of focus are the two usual ways to commit an edit, so both are tried
        // before the windows are compared.
        QTest::keyClick(order->lineEdit(), Qt::Key_Return);
        Click(a.Control("cmdReCalc"));  // the focus leaves the order box
        Click(b.Control("cmdReCalc"));
        EXPECT_EQ(Differences(Take(a), Take(b), {QStringLiteral("cbOrder")}), "");

        const int warningsBefore = warnings;
        for (SontevaWindow* w : {&a, &b}) Paste(Box(*w, "tbChebydB"), QStringLiteral("3.5"));
        // One warning from each window. A count of only one more would mean that the text in A's
        // order box had let 3.5 dB through.
        EXPECT_EQ(warnings, warningsBefore + 2) << "the ripple rule let 3.5 dB through";
        // The attempt does not leave 3.5 behind: the ripple stands at 3 dB, and the comparison
        // below requires the same of window B.
        EXPECT_EQ(a.State().ChebydB, 3);
        EXPECT_EQ(Differences(Take(a), Take(b), {QStringLiteral("cbOrder")}), "");
        EXPECT_EQ(CheckInvariants(a), "");
        Paste(order->lineEdit(), QStringLiteral("3"));
    }
}

// ---------------------------------------------------------------------------------------
// Extreme values

// A frequency is taken exactly when its design is finite; the far ends are never taken.
struct FrequencyCase {
    const char* box;
    const char* text;
    // True demands that the test's own rule comes out as a refusal. False leaves the outcome open,
    // to be settled by whether the design is finite.
    bool mustRefuse;
};
void PrintTo(const FrequencyCase& c, std::ostream* os) { *os << c.box << " " << c.text; }

class ExtremeFrequencyTest : public WindowTest, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(ExtremeFrequencyTest, IsTakenOnlyWhenItsDesignIsFinite) {
    const FrequencyCase& c = GetParam();
    SontevaWindow w;
    Start(w);
    // The expected outcome is worked out from this state, not from the one after the paste, which
    // may already contain the new value.
    const Snapshot before = Take(w);
    Paste(Box(w, c.box), QString::fromLatin1(c.text));

    const double v = TextToNum(c.text);
    // Compared as a string_view because == between two char pointers would compare addresses.
    const bool isFc = std::string_view(c.box) == "tbFc";
    const double Fc = isFc ? v : before.state.Fc;
    const double Fs = isFc ? before.state.Fs : v;
    // With Fs at 48000, 23999.999 passes the first test and 24000 fails it, as the bound itself is
    // excluded. For Fc 1e-300 or Fs 1e300 the first test holds, so only the finiteness of the
    // design can refuse them.
    const bool designable = Fc < Fs / 2 && DesignsAreFinite(Fc, Fs, before.state.ChebydB);
    if (c.mustRefuse) {
        EXPECT_FALSE(designable);
    }
    if (designable) {
        EXPECT_FALSE(IsRed(Box(w, c.box)));
        EXPECT_EQ(isFc ? w.State().Fc : w.State().Fs, v);
    } else {
        EXPECT_TRUE(IsRed(Box(w, c.box)));
        EXPECT_EQ(Differences(before, Take(w), {QString::fromLatin1(c.box)}), "");
    }
    ASSERT_EQ(CheckInvariants(w), "");

    // Whatever was taken must survive every other choice of design and view.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"click", "optLHPass(1)"}, {"pick", "10"},          {"click", "cmdButterw"},
        {"click", "cmdBessel"},    {"click", "optStage(4)"}, {"pick", "1"},
        {"click", "cmdNone"},      {"click", "optLHPass(0)"}, {"click", "cmdGrpDelay"},
        {"click", "cmdGDFit"},     {"click", "cmdPhaseResp"}, {"click", "cmdFcCenter"},
        {"click", "cmdCoeffTxt"},  {"click", "cmdClearDigital"}, {"click", "cmdReCalc"}};
    // The steps build on one another in the same window, so each design and view is reached with
    // the tested frequency and all earlier choices still in force. The first broken rule ends the
    // run.
    for (const auto& [how, what] : steps) {
        if (std::string_view(how) == "pick")
            PickOrder(Find<QComboBox>(w, "cbOrder"), QString::fromLatin1(what));
        else
            Click(w.Control(what));
        ASSERT_EQ(CheckInvariants(w), "") << "after " << how << " " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CornerAndSampleFrequencies, ExtremeFrequencyTest,
    ::testing::Values(FrequencyCase{"tbFc", "23999.999", false},  // just below Fs/2
                      FrequencyCase{"tbFc", "24000", true},       // at Fs/2
                      FrequencyCase{"tbFc", "24000.001", true},
                      FrequencyCase{"tbFc", "30000", true},       // above Fs/2
                      FrequencyCase{"tbFc", "48000", true},       // at Fs
                      FrequencyCase{"tbFc", "96000", true},
                      FrequencyCase{"tbFc", "1e6", true},         // far above
                      FrequencyCase{"tbFc", "1e-300", true},
                      FrequencyCase{"tbFc", "1e300", true},
                      FrequencyCase{"tbFs", "7000.001", false},   // Fc just below Fs/2
                      FrequencyCase{"tbFs", "7000", true},        // Fc at Fs/2
                      FrequencyCase{"tbFs", "3500", true},        // Fc at Fs
                      FrequencyCase{"tbFs", "1e-300", true},
                      FrequencyCase{"tbFs", "1e300", true}),
    [](const auto& info) {
        std::string name = std::string(info.param.box) + "_" + info.param.text;
        // Test names must not contain dots or signs, so "tbFc_1e-300" becomes "tbFc_1e_300". That
        // still differs from "tbFc_1e300"; names have to stay unique within the suite.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(WindowTest, ExtremeRipplesAreRefusedOrDesignedFinitely) {
    SontevaWindow w;
    Start(w);
    PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("2"));
    // The rest relies on order 2, since a ripple above 3 dB is let through with no other order.
    ASSERT_EQ(w.State().Order, 2);

    // The ripple factor rounds to exactly 1: no Chebyshev design exists.
    Snapshot before = Take(w);
    // A factor for 1e-20 dB differs from 1 by only a few 1e-21, far less than the spacing of
    // doubles near 1, about 2.2e-16. At 1e-12 dB the difference is still large enough to survive.
    Paste(Box(w, "tbChebydB"), QStringLiteral("1e-20"));
    EXPECT_TRUE(IsRed(Box(w, "tbChebydB")));
    EXPECT_EQ(Differences(before, Take(w), {QStringLiteral("tbChebydB")}), "");

    for (const char* ripple : {"1e-12", "3000", "4000"}) {
        SCOPED_TRACE(ripple);
        // Renewed in each round, because an accepted ripple becomes the state that the next
        // refusal must preserve.
        before = Take(w);
        Paste(Box(w, "tbChebydB"), QString::fromLatin1(ripple));
        const double v = TextToNum(ripple);
        if (DesignsAreFinite(w.State().Fc, w.State().Fs, v)) {
            EXPECT_FALSE(IsRed(Box(w, "tbChebydB")));
            EXPECT_EQ(w.State().ChebydB, v);
        } else {
            EXPECT_TRUE(IsRed(Box(w, "tbChebydB")));
            EXPECT_EQ(Differences(before, Take(w), {QStringLiteral("tbChebydB")}), "");
        }
        for (const char* view : {"cmdAmplResp", "cmdPhaseResp", "cmdGrpDelay", "cmdGDFit", "cmdCoeffTxt"}) {
            Click(w.Control(view));
            EXPECT_EQ(CheckInvariants(w), "") << "in view " << view;
        }
        Click(w.Control("optLHPass(1)"));
        EXPECT_EQ(CheckInvariants(w), "") << "high-pass";
        // Back to the first setting, so the next ripple is typed under the same conditions as this
        // one.
        Click(w.Control("optLHPass(0)"));
    }
    // The loop allows either outcome for each ripple; this line settles them. The last two values
    // tried were 3000 and 4000, so 3000 was taken and 4000 refused.
    EXPECT_EQ(w.State().ChebydB, 3000);

    // 3000 dB goes with order 2 only, whatever preset is chosen.
    Click(w.Control("cmdBessel"));
    PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("3"));
    // The counter has not been reset since SetUp, so this also shows that none of the refusals
    // above raised a warning. Picking order 3 gives the only one: the ripple drops to 3 dB and the
    // order stays at 2.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(w.State().ChebydB, 3);
    EXPECT_EQ(w.State().Order, 2);
    EXPECT_EQ(CheckInvariants(w), "");
}

// Hand-edited coefficients at the ends of the double range, in every box.
TEST_F(WindowTest, ExtremeCoefficientsKeepBoxesTablesAndListingInAgreement) {
    SontevaWindow w;
    Start(w);
    PickOrder(Find<QComboBox>(w, "cbOrder"), QStringLiteral("4"));
    Click(w.Control("optStage(1)"));
    // The last two are the largest finite double and the smallest positive one, so products and
    // quotients with them easily overflow or vanish.
    const std::vector<QString> values{QStringLiteral("1e300"),  QStringLiteral("-1e300"),
                                      QStringLiteral("1e-300"), QStringLiteral("0"),
                                      QStringLiteral("1.7976931348623157e308"),
                                      QStringLiteral("4.9e-324")};
    std::vector<std::string_view> boxes;
    for (const CellBox& cb : kCellBoxes) boxes.push_back(cb.box);
    boxes.insert(boxes.end(), kFactoredBoxes.begin(), kFactoredBoxes.end());
    for (std::string_view name : boxes) {
        for (const QString& value : values) {
            SCOPED_TRACE(std::string(name) + " <- " + value.toStdString());
            // Each value is typed once with the amplitude curve and once with the group delay on
            // display, since an edit has to work under either view.
            for (const char* view : {"cmdAmplResp", "cmdGrpDelay"}) {
                Click(w.Control(view));
                Paste(Box(w, name), value);
                UserTexts typed;
                typed.cells[std::string(name)] = Box(w, name)->text();
                if (name == "tbk") typed.cells["tbb0"] = Box(w, "tbb0")->text();
                if (std::find(kFactoredBoxes.begin(), kFactoredBoxes.end(), name) != kFactoredBoxes.end())
                    typed.HoldFactored(w);
                EXPECT_EQ(CheckInvariants(w, typed), "") << "in view " << view;
                Click(w.Control("cmdGDFit"));
                EXPECT_EQ(CheckInvariants(w, typed), "") << "after a fit";
                // A fresh design, and the stage shown again, bring every box back to its cell.
                Click(w.Control("cmdCheby"));
                Click(w.Control("optStage(0)"));
                Click(w.Control("optStage(1)"));
                // No typed texts are passed here: after the redesign each box must show its cell
                // again. An ASSERT, because the next value has to start from that clean state.
                ASSERT_EQ(CheckInvariants(w), "") << "after a new design";
            }
        }
    }
}

// A zero denominator leaves the digital stage as it was and the analog curve absent.
TEST_F(WindowTest, ZeroDenominatorKeepsTheDigitalStageAndDrawsNoAnalogCurve) {
    SontevaWindow w;
    Start(w);
    UserTexts typed;
    for (const char* box : {"tbc0", "tbc1", "tbc2"}) typed.cells[box] = QStringLiteral("0");
    Paste(Box(w, "tbc0"), QStringLiteral("0"));
    Paste(Box(w, "tbc1"), QStringLiteral("0"));
    // Copies taken while c2 is still nonzero, so the denominator is still usable. The next paste
    // makes all three coefficients zero, and from then on the digital tables may not move.
    const StageTable b = w.State().b;
    const StageTable a = w.State().a;
    Paste(Box(w, "tbc2"), QStringLiteral("0"));
    EXPECT_EQ(w.State().c(1, 0), 0);
    EXPECT_EQ(w.State().c(1, 1), 0);
    EXPECT_EQ(w.State().c(1, 2), 0);
    EXPECT_EQ(w.State().b, b);
    EXPECT_EQ(w.State().a, a);
    EXPECT_EQ(CheckInvariants(w, typed), "");
    // A recalculation on request must not touch the digital stage either, so the same comparison
    // is made again.
    Click(w.Control("cmdReCalc"));
    EXPECT_EQ(w.State().b, b);
    EXPECT_EQ(w.State().a, a);
    EXPECT_EQ(CheckInvariants(w, typed), "");

    const QImage image = Find<QtPlotSurface>(w, "pbFrequResp")->Image();
    const QRgb green = qRgb(colours::kGreen.r, colours::kGreen.g, colours::kGreen.b);
    const QRgb blue = qRgb(colours::kDarkBlue.r, colours::kDarkBlue.g, colours::kDarkBlue.b);
    int greens = 0;
    int blues = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Each comparison adds 0 or 1, and only exact colour matches count, so grid lines and
            // text in other colours do not disturb the result.
            greens += image.pixel(x, y) == green;
            blues += image.pixel(x, y) == blue;
        }
    EXPECT_EQ(greens, 0) << "an analog curve drawn for a stage without a denominator";
    EXPECT_GT(blues, 0) << "the digital curve is gone";
    for (const char* view : {"cmdPhaseResp", "cmdGrpDelay", "cmdGDFit", "cmdCoeffTxt"}) {
        Click(w.Control(view));
        EXPECT_EQ(CheckInvariants(w, typed), "") << "in view " << view;
    }
}

// b1/b0 beyond the double range: the factored form is unavailable, and the listing shows the
// ratio as the one text for numbers that are not finite.
TEST_F(WindowTest, OverflowingRatioIsShownAsNotFinite) {
    SontevaWindow w;
    Start(w);
    // Both numbers are finite and are taken as typed, but b1/b0 is 1e300 / 1e-300 = 1e600, beyond
    // the largest double of about 1.8e308.
    Paste(Box(w, "tbb0"), QStringLiteral("1e-300"));
    Paste(Box(w, "tbb1"), QStringLiteral("1e300"));
    UserTexts typed;
    typed.cells["tbb0"] = QStringLiteral("1e-300");
    typed.cells["tbb1"] = QStringLiteral("1e300");
    EXPECT_EQ(CheckInvariants(w, typed), "");
    for (std::string_view name : kFactoredBoxes) EXPECT_TRUE(IsRed(Box(w, name))) << name;
    // The line breaks on both sides make the search match a whole line, so extra text before or
    // after the ratio would fail it.
    EXPECT_NE(w.Listing().find("\r\nb(1,1) =  not finite\r\n"), std::string::npos);
    // A factored edit cannot bring the overflow into the tables either.
    Paste(Box(w, "tbb0"), QStringLiteral("1"));
    // With b0 back at 1 the ratio is an ordinary 1e300 again. Now the danger is the product: 1e300
    // times 1e300 would be 1e600 once more.
    Paste(Box(w, "tbk"), QStringLiteral("1e300"));
    Paste(Box(w, "tbbk1"), QStringLiteral("1e300"));
    typed.cells["tbb0"] = QStringLiteral("1");
    typed.Refresh(w);
    typed.HoldFactored(w);
    EXPECT_EQ(CheckInvariants(w, typed), "");
    for (std::string_view name : kFactoredBoxes) EXPECT_TRUE(IsRed(Box(w, name))) << name;
}

// The group delay scale has no bound of its own: 500 steps each way must stay readable.
TEST_F(WindowTest, GroupDelayScaleSteppedFiveHundredTimesEachWay) {
    SontevaWindow w;
    Start(w);
    Click(w.Control("cmdGrpDelay"));
    // Up, back down, further down and up again, so the scale is driven towards both ends and each
    // direction also starts from the far side.
    for (const char* button : {"cmdGDTopUp", "cmdGDTopDn", "cmdGDTopDn", "cmdGDTopUp"}) {
        for (int i = 0; i < 500; ++i) Click(w.Control(button));
        const double p = GDFullScale(w.State().GDScaleIdx);
        EXPECT_TRUE(p >= 1e-37 && p <= 1e38) << button << ": full scale " << p;
        ASSERT_EQ(CheckInvariants(w), "") << "after 500 clicks of " << button;
        const QString top = Find<QLabel>(w, "lblGD10")->text();
        EXPECT_TRUE(top.endsWith(QLatin1Char('s')) && !top.contains(QStringLiteral("not finite")))
            << top.toStdString();
    }
    // At a limit a further click does nothing.
    const DesignState atLimit = w.State();
    // This holds only if the last 500 upward clicks have reached the upper limit, so the whole
    // range must be no wider than that.
    Click(w.Control("cmdGDTopUp"));
    EXPECT_EQ(w.State().GDScaleIdx, atLimit.GDScaleIdx);
}

// Navigation at and past its limits, also when Center Fc has put the left edge beyond them.
TEST_F(WindowTest, NavigationAtAndPastItsLimits) {
    SontevaWindow w;
    Start(w);
    // Clicks until the watched value stops changing and returns how many clicks moved it; 0 means
    // it was already at its limit. If 400 clicks all moved it, the result is -1, which the
    // callers' check for at least 0 reports as a missing limit.
    const auto clickUntilStill = [&w](const char* button, auto value) {
        for (int i = 0; i < 400; ++i) {
            const auto before = value();
            Click(w.Control(button));
            if (value() == before) return i;
        }
        return -1;
    };
    const auto fLeft = [&w] { return w.State().FLeft; };
    const auto aTop = [&w] { return w.State().ATop; };
    const auto aSpan = [&w] { return w.State().ASpan; };

    EXPECT_GE(clickUntilStill("cmdFLeftUp", fLeft), 0);
    EXPECT_GE(w.State().FLeft, 1e9);
    EXPECT_EQ(CheckInvariants(w), "");
    EXPECT_GE(clickUntilStill("cmdFLeftDn", fLeft), 0);
    EXPECT_LE(w.State().FLeft, 1e-6);
    EXPECT_EQ(CheckInvariants(w), "");

    Click(w.Control("cmd15dB"));
    // The span is changed between the moves of the top, so the limits of the top are visited again
    // under different spans.
    for (const char* button : {"cmdATopUp", "cmdATopDn", "cmdASpanDn", "cmdATopUp", "cmdASpanUp",
                               "cmdATopDn"}) {
        // Picks the value to watch: a span button need not move the top, and watching the wrong
        // one would end the clicking at once.
        const bool top = std::string_view(button).starts_with("cmdATop");
        EXPECT_GE(top ? clickUntilStill(button, aTop) : clickUntilStill(button, aSpan), 0) << button;
        EXPECT_EQ(CheckInvariants(w), "") << "at the limit of " << button;
    }
    EXPECT_LE(w.State().ATop, -10);

    // Corner frequencies whose centred axis starts beyond the left edge's own limits.
    for (const auto& [fs, fc] : {std::pair{"1e13", "1e12"}, {"1e-4", "1e-5"}}) {
        SCOPED_TRACE(fc);
        Paste(Box(w, "tbFs"), QString::fromLatin1(fs));
        Paste(Box(w, "tbFc"), QString::fromLatin1(fc));
        ASSERT_FALSE(IsRed(Box(w, "tbFc")));
        EXPECT_TRUE(w.State().FLeft > 1e9 || w.State().FLeft < 1e-6) << w.State().FLeft;
        EXPECT_EQ(CheckInvariants(w), "");
        // Starting from an edge outside the normal range, steps, span changes, centring and a
        // change of view must each leave a consistent window.
        for (const char* button : {"cmdFLeftUp", "cmdFLeftDn", "cmdFSpanUp", "cmdFSpanDn",
                                   "cmdFcCenter", "cmdPhaseResp", "cmdGrpDelay", "cmdAmplResp"}) {
            Click(w.Control(button));
            EXPECT_EQ(CheckInvariants(w), "") << "after " << button;
        }
    }
}

}  // namespace
}  // namespace sonteva::window_test
