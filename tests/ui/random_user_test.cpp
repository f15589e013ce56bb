// A randomised user on the real window: seeded sequences of clicks on every visible button,
// picks from the order list, texts typed into every box, valid and hostile, keys (Tab,
// Shift+Tab, Escape, Return, Space) on whatever has the focus, the mouse wheel over every
// control and right clicks with a walk through the menu that opens; the real warning box
// appears and is closed by a key. The window's invariants are checked after every event. A
// failure prints the seed and the events.
//
// SONTEVA_RANDOM_USER_EVENTS sets the events per seed (default 1125); by hand,
// SONTEVA_RANDOM_USER_SEEDS="1,2,3" runs other seeds than the fixed ones.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/ui/window_invariants.h"

namespace sonteva::window_test {
namespace {

int EventsPerSeed() {
    const char* text = std::getenv("SONTEVA_RANDOM_USER_EVENTS");
    const int events = text != nullptr ? std::atoi(text) : 0;
    return events > 0 ? events : 1125;
}

std::vector<std::uint32_t> Seeds() {
    std::vector<std::uint32_t> seeds;
    if (const char* text = std::getenv("SONTEVA_RANDOM_USER_SEEDS")) {
        std::istringstream in(text);
        for (std::string item; std::getline(in, item, ',');)
            if (!item.empty()) seeds.push_back(static_cast<std::uint32_t>(std::stoul(item)));
    }
    if (seeds.empty()) seeds = {20240611u, 7u, 3141592u, 2718281u};
    return seeds;
}

// What a user does with a window that opens over the main window, while the event that
// opened it is still running: a menu is walked with the arrow keys until Return takes an
// entry or Escape closes it; the warning box is read and closed by a key. Watches on a short
// timer, which also runs inside the nested event loop of the menu or the box. Its choices
// come from their own seeded generator, one per key, so a seed replays the same walk.
class PopupUser : public QObject {
public:
    explicit PopupUser(std::uint32_t seed) : rng_(seed) {
        connect(&timer_, &QTimer::timeout, this, &PopupUser::Look);
        timer_.start(1);
    }

    int Warnings() const { return warnings_; }
    int Menus() const { return menus_; }
    // What happened in popups since the last call, for the event log; empty when nothing.
    std::string TakeLog() { return std::exchange(log_, std::string()); }
    // A warning box whose text, title or icon was not the system's, described; empty if none.
    const std::string& Wrong() const { return wrong_; }

private:
    void Look() {
        if (pending_) return;
        if (QApplication::activePopupWidget() == nullptr) menuKeys_ = 0;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (qobject_cast<QMenu*>(popup) != nullptr) {
                WalkMenu(popup);
            } else {
                // Another popup (the order list opened by a key): Escape, as a user leaves it.
                Press(popup, Qt::Key_Escape);
                log_ += " [Escape on a popup]";
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->text() != QStringLiteral("Chebycheff > 3 dB requires Filter Order = 2") ||
                box->windowTitle() != QStringLiteral("Fehler") ||
                box->icon() != QMessageBox::Warning)
                wrong_ = "warning box \"" + box->windowTitle().toStdString() + "\": \"" +
                         box->text().toStdString() + "\"";
            static constexpr std::array<std::pair<Qt::Key, const char*>, 3> kCloseKeys{
                {{Qt::Key_Return, "Return"}, {Qt::Key_Escape, "Escape"}, {Qt::Key_Space, "Space"}}};
            const auto& [key, name] = kCloseKeys[rng_() % kCloseKeys.size()];
            ++warnings_;
            log_ += std::string(" [warning box closed by ") + name + "]";
            // Space presses the box's one button, OK; Return and Escape reach the box itself.
            QWidget* target = key == Qt::Key_Space ? box->button(QMessageBox::Ok)
                                                   : static_cast<QWidget*>(box);
            Press(target, key);
        }
    }

    void WalkMenu(QWidget* menu) {
        // A dozen keys at most, then the menu is left with Escape.
        Qt::Key key = Qt::Key_Escape;
        const char* name = "Escape";
        if (menuKeys_ < 12) {
            static constexpr std::array<std::pair<Qt::Key, const char*>, 6> kMenuKeys{
                {{Qt::Key_Down, "Down"}, {Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"},
                 {Qt::Key_Right, "Right"}, {Qt::Key_Return, "Return"},
                 {Qt::Key_Escape, "Escape"}}};
            std::tie(key, name) = kMenuKeys[rng_() % kMenuKeys.size()];
        }
        if (menuKeys_++ == 0) ++menus_;
        log_ += std::string(" [menu ") + name + "]";
        Press(menu, key);
    }

    // The key goes in from a timer of its own, once this look has ended: what the key sets
    // off may open a box whose loop needs this timer again (a menu's Paste of a ripple above
    // 3 dB brings the warning), and a timer does not fire while its own look still runs.
    void Press(QWidget* target, Qt::Key key) {
        pending_ = true;
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(target), key] {
            pending_ = false;
            if (target != nullptr) QTest::keyClick(target, key);
        });
    }

    QTimer timer_;
    std::mt19937 rng_;
    int warnings_ = 0;
    int menus_ = 0;
    int menuKeys_ = 0;
    bool pending_ = false;
    std::string log_;
    std::string wrong_;
};

// Everything a user can click, where it is visible.
constexpr std::array<std::string_view, 34> kClickable{
    "cmdNone", "cmdBessel", "cmdButterw", "cmdCheby", "optLHPass(0)", "optLHPass(1)",
    "optStage(0)", "optStage(1)", "optStage(2)", "optStage(3)", "optStage(4)",
    "cmdReCalc", "cmdClearDigital", "chkAutoCalc",
    "cmdAmplResp", "cmdPhaseResp", "cmdGrpDelay", "cmdBlkDiagram", "cmdCoeffTxt",
    "cmdFLeftDn", "cmdFLeftUp", "cmdFSpanDn", "cmdFSpanUp", "cmdFcCenter",
    "cmdATopUp", "cmdATopDn", "cmdASpanDn", "cmdASpanUp", "cmd120dB", "cmd15dB",
    "cmdGDTopUp", "cmdGDTopDn", "cmdGDFit", "pbFrequResp"};

constexpr std::array<std::string_view, 19> kTypable{
    "tbFc", "tbFs", "tbChebydB", "tbd0", "tbd1", "tbd2", "tbc0", "tbc1", "tbc2",
    "tbb0", "tbb1", "tbb2", "tba1", "tba2", "tbk", "tbbk1", "tbbk2", "tbak1", "tbak2"};

QString LongNumber() { return QStringLiteral("1") + QString(99999, QLatin1Char('0')); }

// Texts no box should be broken by.
std::vector<QString> HostileTexts() {
    return {QString(), QStringLiteral("   "), QStringLiteral("-"), QStringLiteral("."),
            QStringLiteral("e5"), QStringLiteral("1e400"), QStringLiteral("-1e400"),
            QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("0x10"),
            QStringLiteral("&H10"), QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92"),  // full-width 12
            LongNumber(), QString::fromUtf8("\x01\x1f\x7f" "3"),
            QString::fromUtf8("\xe2\x80\x8f" "12"),  // right-to-left mark, then 12
            QString::fromUtf8("\xe2\x80\xae" "0053"), QStringLiteral("1e300"),
            QStringLiteral("-1e300"), QStringLiteral("1e-300"), QStringLiteral("1e-310"),
            QStringLiteral("1.7976931348623157e308"), QStringLiteral("-0"), QStringLiteral("0")};
}

QString Number(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return QString::fromLatin1(buf);
}

class RandomUser {
public:
    RandomUser(SontevaWindow& w, std::uint32_t seed) : w_(w), rng_(seed), hostile_(HostileTexts()) {}

    const UserTexts& Texts() const { return texts_; }

    // Performs one event and describes it.
    std::string Act() {
        std::string what;
        const double r = Uniform(0, 1);
        if (r < 0.32)
            what = ClickSomething();
        else if (r < 0.38)
            what = PickAnOrder();
        else if (r < 0.41)
            what = TypeIntoOrderBox();
        else if (r < 0.49)
            what = PressAKey();
        else if (r < 0.54)
            what = TurnTheWheel();
        else if (r < 0.58)
            what = RightClick();
        else
            what = TypeIntoABox();
        QApplication::processEvents();
        texts_.Refresh(w_);
        return what;
    }

private:
    double Uniform(double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(rng_()) / 4294967296.0);
    }
    std::size_t Index(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
    double LogUniform(double lo, double hi) {
        return std::pow(10.0, Uniform(std::log10(lo), std::log10(hi)));
    }

    std::string ClickSomething() {
        std::vector<std::string_view> visible;
        for (std::string_view name : kClickable)
            if (w_.Control(name)->isVisible()) visible.push_back(name);
        const std::string_view name = visible[Index(visible.size())];
        Click(w_.Control(name));
        return "click " + std::string(name);
    }

    // Every named control the user can see.
    std::vector<QWidget*> VisibleControls() const {
        std::vector<QWidget*> visible;
        for (QWidget* c : w_.findChildren<QWidget*>()) {
            const QString name = c->objectName();
            if (!name.isEmpty() && w_.Control(name.toStdString()) == c && c->isVisible())
                visible.push_back(c);
        }
        return visible;
    }

    // A key on the widget with the focus: Tab and Shift+Tab move it, Space presses a focused
    // button (or types a blank into a box), Return and Escape do what they do there.
    std::string PressAKey() {
        static constexpr std::array<std::pair<Qt::Key, const char*>, 5> kKeys{
            {{Qt::Key_Tab, "Tab"}, {Qt::Key_Backtab, "Shift+Tab"}, {Qt::Key_Escape, "Escape"},
             {Qt::Key_Return, "Return"}, {Qt::Key_Space, "Space"}}};
        const auto& [key, name] = kKeys[Index(kKeys.size())];
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != &w_) focus = &w_;
        const QString text = TextOf(focus);
        QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        NoteTextChange(focus, text);
        return std::string("key ") + name + " on " + NameOf(focus);
    }

    // One notch of the wheel, up or down, over the middle of a visible control.
    std::string TurnTheWheel() {
        const std::vector<QWidget*> visible = VisibleControls();
        QWidget* c = visible[Index(visible.size())];
        const bool up = Uniform(0, 1) < 0.5;
        const QPoint centre = c->rect().center();
        QWidget* target = c->childAt(centre) != nullptr ? c->childAt(centre) : c;
        const QPointF at = target->mapFrom(c, centre);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        return std::string("wheel ") + (up ? "up" : "down") + " over " + NameOf(c);
    }

    // A right click on a visible control, half of the time on one of those that have a menu
    // (the boxes and the listing); a menu that opens is walked by the popup user.
    std::string RightClick() {
        std::vector<QWidget*> visible = VisibleControls();
        if (Uniform(0, 1) < 0.5) {
            std::erase_if(visible, [](const QWidget* c) {
                return !c->inherits("QLineEdit") && !c->inherits("QPlainTextEdit");
            });
        }
        QWidget* c = visible[Index(visible.size())];
        const QPoint centre = c->rect().center();
        QWidget* target = c->childAt(centre) != nullptr ? c->childAt(centre) : c;
        const QString text = TextOf(target);
        const QPoint at = target->mapFrom(c, centre);
        // The press brings the context menu event, as the platform sends it on a right press
        // (QTest hands the mouse to the widget directly, so it sends that event here).
        QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &menu);
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
        // A box's menu opens without waiting; the popup user walks it while events run.
        for (int tick = 0; tick < 200 && QApplication::activePopupWidget() != nullptr; ++tick)
            QTest::qWait(1);
        // A menu can edit a box (Undo, Paste, Delete, a control character): the box now
        // holds the user's text.
        NoteTextChange(target, text);
        return "right click on " + NameOf(c);
    }

    static QString TextOf(const QWidget* widget) {
        const auto* box = qobject_cast<const QLineEdit*>(widget);
        return box != nullptr ? box->text() : QString();
    }

    // A coefficient box whose text a key or a menu changed holds the user's text.
    void NoteTextChange(QWidget* widget, const QString& before) {
        auto* box = qobject_cast<QLineEdit*>(widget);
        if (box == nullptr || box->text() == before) return;
        const std::string name = box->objectName().toStdString();
        for (const CellBox& cb : kCellBoxes)
            if (cb.box == name) texts_.cells[name] = box->text();
        for (std::string_view factored : kFactoredBoxes)
            if (factored == name) texts_.HoldFactored(w_);
    }

    std::string NameOf(const QWidget* widget) const {
        for (const QWidget* c = widget; c != nullptr; c = c->parentWidget()) {
            const std::string name = c->objectName().toStdString();
            if (!name.empty() && w_.Control(name) == c) return name;
            if (c == &w_) return "the window";
        }
        return std::string(widget->metaObject()->className());
    }

    std::string PickAnOrder() {
        const QString entry = QString::number(1 + Index(10));
        PickOrder(Find<QComboBox>(w_, "cbOrder"), entry);
        return "pick order " + entry.toStdString();
    }

    std::string TypeIntoOrderBox() {
        auto* cb = Find<QComboBox>(w_, "cbOrder");
        const QString text = Uniform(0, 1) < 0.5 ? hostile_[Index(hostile_.size())]
                                                 : QString::number(Index(13));
        Paste(cb->lineEdit(), text);
        std::string what = "type into cbOrder " + Printable(text);
        if (Uniform(0, 1) < 0.5) {
            QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
            what += " and Return";
        }
        return what;
    }

    // A plausible value for the box: frequencies and ripple over their useful ranges,
    // coefficients near the value they hold.
    QString ValidText(std::string_view box) {
        if (box == "tbFc") return Number(LogUniform(1, 3e5), 4);
        if (box == "tbFs") return Number(LogUniform(100, 1e6), 4);
        if (box == "tbChebydB") return Uniform(0, 1) < 0.2 ? QStringLiteral("3") : Number(Uniform(0.01, 5), 3);
        if (Uniform(0, 1) < 0.1) return QStringLiteral("0");
        double current = TextToNum(Box(w_, box)->text().toStdString());
        if (current == 0 || !std::isfinite(current)) current = 1;
        const double sign = Uniform(0, 1) < 0.2 ? -1 : 1;
        return Number(sign * current * LogUniform(0.3, 3), 6);
    }

    std::string TypeIntoABox() {
        const std::string_view name = kTypable[Index(kTypable.size())];
        QLineEdit* box = Box(w_, name);
        const bool hostile = Uniform(0, 1) < 0.3;
        const QString text = hostile ? hostile_[Index(hostile_.size())] : ValidText(name);

        // Keys are typed for plain ASCII texts; anything else arrives as a paste.
        bool printable = true;
        for (QChar ch : text) printable = printable && ch.unicode() >= 0x20 && ch.unicode() < 0x7f;
        std::string how;
        const double r = Uniform(0, 1);
        if (!printable || text.size() > 16 || r < 0.3) {
            Paste(box, text);
            how = "paste";
        } else if (r < 0.8) {
            Type(box, text);
            how = "type";
        } else {
            ClearAndType(box, text);
            how = "clear and type";
        }

        const bool factored = name == "tbk" || name.starts_with("tbbk") || name.starts_with("tbak");
        if (factored) {
            texts_.HoldFactored(w_);
            // The zero path of the gain copies its text into tbb0 unchanged, and an
            // intermediate text of the typing may have taken that path.
            const QString b0 = Box(w_, "tbb0")->text();
            if (name == "tbk" && b0.toStdString() != NumToText(w_.State().b(w_.State().Stage, 0)))
                texts_.cells["tbb0"] = b0;
        } else if (name.starts_with("tbd") || name.starts_with("tbc") || name.starts_with("tbb") ||
                   name.starts_with("tba")) {
            texts_.cells[std::string(name)] = box->text();
        }
        return how + " " + Printable(text) + " into " + std::string(name);
    }

    SontevaWindow& w_;
    std::mt19937 rng_;
    std::vector<QString> hostile_;
    UserTexts texts_;
};

using RandomUserTest = ::testing::TestWithParam<std::uint32_t>;

TEST_P(RandomUserTest, KeepsEveryInvariantAfterEveryEvent) {
    const std::uint32_t seed = GetParam();
    SontevaWindow w;
    ShowAndActivate(w);
    ASSERT_EQ(CheckInvariants(w), "") << "at start-up";

    RandomUser user(w, seed);
    PopupUser popups(seed);  // the real warning box, closed by a key
    std::vector<std::string> events;
    const int count = EventsPerSeed();
    for (int i = 0; i < count; ++i) {
        events.push_back(user.Act());
        events.back() += popups.TakeLog();
        std::string broken = CheckInvariants(w, user.Texts());
        if (!popups.Wrong().empty()) broken += "  " + popups.Wrong() + "\n";
        if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget())
            broken += "  a popup or a modal box is still open\n";
        if (!broken.empty()) {
            std::string list;
            for (std::size_t k = 0; k < events.size(); ++k)
                list += "  " + std::to_string(k + 1) + ": " + events[k] + "\n";
            FAIL() << "seed " << seed << ", after event " << i + 1 << " (" << events.back()
                   << "):\n" << broken << "events:\n" << list;
        }
    }
    std::printf("seed %u: %d events, %d warning boxes closed by a key, %d menus walked\n", seed,
                count, popups.Warnings(), popups.Menus());
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomUserTest, ::testing::ValuesIn(Seeds()));

}  // namespace
}  // namespace sonteva::window_test
