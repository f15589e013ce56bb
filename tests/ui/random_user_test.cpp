// A randomised user on the real window: seeded sequences of clicks on every visible button,
// picks from the order list and texts typed into every box, valid and hostile, with the
// window's invariants checked after every event. A failure prints the seed and the events.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/ui/window_invariants.h"

namespace sonteva::window_test {
namespace {

constexpr int kEventsPerSeed = 1500;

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
        if (r < 0.40)
            what = ClickSomething();
        else if (r < 0.48)
            what = PickAnOrder();
        else if (r < 0.51)
            what = TypeIntoOrderBox();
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

int warnings = 0;

class RandomUserTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) { ++warnings; };
    }
};

TEST_P(RandomUserTest, KeepsEveryInvariantAfterEveryEvent) {
    const std::uint32_t seed = GetParam();
    SontevaWindow w;
    ShowAndActivate(w);
    ASSERT_EQ(CheckInvariants(w), "") << "at start-up";

    RandomUser user(w, seed);
    std::vector<std::string> events;
    for (int i = 0; i < kEventsPerSeed; ++i) {
        events.push_back(user.Act());
        const std::string broken = CheckInvariants(w, user.Texts());
        if (!broken.empty()) {
            std::string list;
            for (std::size_t k = 0; k < events.size(); ++k)
                list += "  " + std::to_string(k + 1) + ": " + events[k] + "\n";
            FAIL() << "seed " << seed << ", after event " << i + 1 << " (" << events.back()
                   << "):\n" << broken << "events:\n" << list;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomUserTest, ::testing::Values(20240611u, 7u, 3141592u));

}  // namespace
}  // namespace sonteva::window_test
