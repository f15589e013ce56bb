// A long mixed session on the real window, watching resident memory: corner and sample
// frequencies, ripple, presets, orders, pass type, stages, every view, navigation, hand edits
// of every coefficient box, long pastes, "Clear Digital" and "ReCalc", over and over. After a
// warm-up (Qt's caches of glyphs, fonts and styles fill once) resident memory must stay flat:
// whatever one round keeps, thousands of rounds would pile up. Under AddressSanitizer the
// allocator's count of live heap bytes is checked too.
//
// SONTEVA_SOAK_ROUNDS sets the number of measured rounds (default 30, some 1 800 events
// after 700 of warm-up).
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef __linux__
#include <unistd.h>

#include <fstream>
#endif

#include "tests/ui/window_invariants.h"

namespace sonteva::window_test {
namespace {

// Resident memory of this process in bytes, or -1 where the system does not tell.
long ResidentBytes() {
#ifdef __linux__
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    if (statm >> size >> resident) return resident * sysconf(_SC_PAGESIZE);
#endif
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
long LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

int RoundsFromEnvironment(int fallback) {
    const char* text = std::getenv("SONTEVA_SOAK_ROUNDS");
    if (text == nullptr) return fallback;
    const int rounds = std::atoi(text);
    return rounds > 0 ? rounds : fallback;
}

// One round of a user's session, some 75 events, varied by the round number so that the
// texts, the order and the stage differ from round to round.
class Session {
public:
    explicit Session(SontevaWindow& w) : w_(w) {}

    int Events() const { return events_; }

    void Round(int n) {
        static constexpr std::array<const char*, 4> kPresets{"cmdNone", "cmdBessel", "cmdButterw",
                                                             "cmdCheby"};
        static constexpr std::array<const char*, 5> kViews{"cmdAmplResp", "cmdPhaseResp",
                                                           "cmdGrpDelay", "cmdBlkDiagram",
                                                           "cmdCoeffTxt"};
        static constexpr std::array<const char*, 13> kNavigation{
            "cmdFLeftDn", "cmdFLeftUp", "cmdFSpanDn", "cmdFSpanUp", "cmdFcCenter", "cmdATopUp",
            "cmdATopDn", "cmdASpanDn", "cmdASpanUp", "cmd120dB", "cmd15dB", "cmdGDTopUp",
            "cmdGDTopDn"};

        TypeInto("tbFc", QString::number(1000 + 250 * (n % 17)));
        TypeInto("tbFs", QString::number(48000 + 1000 * (n % 5)));
        TypeInto("tbChebydB", QString::number(0.5 + 0.25 * (n % 11)));
        ClickOn(kPresets[static_cast<std::size_t>(n) % kPresets.size()]);
        PickOrder(Find<QComboBox>(w_, "cbOrder"), QString::number(1 + (n % 10)));
        ++events_;
        ClickOn(n % 2 ? "optLHPass(1)" : "optLHPass(0)");

        for (std::size_t v = 0; v < kViews.size(); ++v) {
            ClickOn(kViews[(v + static_cast<std::size_t>(n)) % kViews.size()]);
            // The plot views' own buttons, where they are visible.
            for (const char* button : kNavigation)
                if (w_.Control(button)->isVisible()) ClickOn(button);
            if (w_.Control("cmdGDFit")->isVisible()) ClickOn("cmdGDFit");
        }
        ClickOn("cmdAmplResp");

        // Every stage the order uses, with hand edits of its boxes.
        for (int stage = 0; stage < StagesInUse(w_.State().Order); ++stage) {
            ClickOn(("optStage(" + std::to_string(stage) + ")").c_str());
            TypeInto("tbd1", QString::number(1.1 + 0.01 * n));
            TypeInto("tbc2", QString::number(0.9 + 0.01 * stage));
            TypeInto("tbb1", QString::number(-0.5 - 0.001 * n));
            TypeInto("tbak2", QString::number(0.25));
            TypeInto("tbk", QString::number(0.1 * (1 + stage)));
        }
        ClickOn("cmdReCalc");
        ClickOn("cmdClearDigital");
        ClickOn("cmdReCalc");

        // Long pastes: a number with ten thousand digits, five thousand nines with an exponent,
        // ten thousand blanks before a number, into coefficient boxes, which the program
        // rewrites, and into the corner frequency box, which it never rewrites: there a long
        // accepted text must not leave a copy in the undo history per paste.
        PasteInto("tbd0", QStringLiteral("1") + QString(10000, QLatin1Char('0')));
        PasteInto("tbb2", QString(5000, QLatin1Char('9')) + QStringLiteral("e-5000"));
        PasteInto("tbc1", QString(10000, QLatin1Char(' ')) + QStringLiteral("1.5"));
        PasteInto("tbFc",
                  QString(10000, QLatin1Char(' ')) + QString::number(3000 + 100 * (n % 5)));
        ClickOn(kPresets[static_cast<std::size_t>(n + 1) % kPresets.size()]);
    }

private:
    void ClickOn(const char* name) {
        Click(w_.Control(name));
        QApplication::processEvents();
        ++events_;
    }

    void TypeInto(const char* box, const QString& text) {
        Type(Box(w_, box), text);
        QApplication::processEvents();
        ++events_;
    }

    void PasteInto(const char* box, const QString& text) {
        Paste(Box(w_, box), text);
        QApplication::processEvents();
        ++events_;
    }

    SontevaWindow& w_;
    int events_ = 0;
};

TEST(MemorySoak, ResidentMemoryStaysFlatOverALongMixedSession) {
    SontevaWindow::ShowWarning() = [](QWidget*, const QString&, const QString&) {};
    SontevaWindow w;
    ShowAndActivate(w);
    Session session(w);

    constexpr int kWarmUpRounds = 12;
    for (int n = 0; n < kWarmUpRounds; ++n) session.Round(n);
    const long start = ResidentBytes();
    const long liveStart = LiveHeapBytes();
    const int warmUpEvents = session.Events();

    const int rounds = RoundsFromEnvironment(30);
    for (int n = 0; n < rounds; ++n) session.Round(kWarmUpRounds + n);
    const long end = ResidentBytes();
    const long liveEnd = LiveHeapBytes();
    const int events = session.Events() - warmUpEvents;

    ASSERT_EQ(CheckInvariants(w), "") << "after the session";
    std::printf("memory soak: %d events after %d warm-up events (%d rounds)\n", events,
                warmUpEvents, rounds);
    if (liveStart >= 0) {
        // The allocator's own count of live heap bytes: exact, free of page and cache effects.
        std::printf("memory soak: live heap %.2f MB at start, %.2f MB at end (%+.1f kB)\n",
                    liveStart / 1048576.0, liveEnd / 1048576.0, (liveEnd - liveStart) / 1024.0);
        EXPECT_LE(liveEnd - liveStart, 256L << 10)
            << "the live heap grew from " << liveStart << " to " << liveEnd << " bytes over "
            << events << " events";
    }
    if (start < 0) GTEST_SKIP() << "resident memory is not known on this system";
    std::printf("memory soak: resident %.1f MB at start, %.1f MB at end (%+.1f MB)\n",
                start / 1048576.0, end / 1048576.0, (end - start) / 1048576.0);
    // A kilobyte kept per event would be close to 2 MB over the default session.
    EXPECT_LE(end - start, 2L << 20) << "resident memory grew from " << start << " to " << end
                                     << " bytes over " << events << " events";
}

}  // namespace
}  // namespace sonteva::window_test
