// The design session without a window: the echo of written boxes into the tables, the guard
// that every action leaves down, and what its observer is told, in order.
#include "session/design_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/presets.h"
#include "document/design_document.h"
#include "listing/coefficient_listing.h"
#include "text/number_text.h"

namespace sonteva {
namespace {

double Echo(double v) { return TextToNum(NumToText(v)); }

// A headless view that writes down what it is told.
class RecordingView final : public HeadlessView {
public:
    using HeadlessView::HeadlessView;
    std::vector<std::string> told;

    void WriteBox(Box box, const std::string& text) override {
        told.push_back("write " + std::to_string(static_cast<int>(box)));
        HeadlessView::WriteBox(box, text);
    }
    void SelectStageButton(int index) override {
        told.push_back("select " + std::to_string(index));
        HeadlessView::SelectStageButton(index);
    }
    void BoxAccepted(Box box, bool accepted) override {
        told.push_back((accepted ? "accept " : "refuse ") + std::to_string(static_cast<int>(box)));
    }
    void AnalogModifiedShown(bool shown) override { told.push_back(shown ? "analog on" : "analog off"); }
    void DigitalModifiedShown(bool shown) override { told.push_back(shown ? "digital on" : "digital off"); }
    void StageShown(int stage) override { told.push_back("stage " + std::to_string(stage)); }
    void Redrawn(const RedrawResult&) override { told.push_back("redrawn"); }
    void ListingChanged(const std::string&) override { told.push_back("listing"); }
    void Warned(std::string_view, std::string_view) override { told.push_back("warned"); }

    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& t : told) n += t == what;
        return n;
    }
    std::size_t IndexOf(const std::string& what) const {
        for (std::size_t i = 0; i < told.size(); ++i)
            if (told[i] == what) return i;
        return told.size();
    }
};

class DesignSessionTest : public ::testing::Test {
protected:
    DesignSessionTest() : view(session) {
        session.Attach(view, PlotSurfaces{freq, phase, delay});
        session.Load();
        session.Activate();
        view.told.clear();
    }

    struct NoSurface final : PlotSurface {
        void Clear() override {}
        void Line(float, float, float, float, Rgb) override {}
        void LineTo(float, float, Rgb) override {}
        void SetPoint(float, float, Rgb) override {}
        void SetPoint(float, float) override {}
        void SetPenWidth(int) override {}
    };
    DesignSession session;
    RecordingView view;
    NoSurface freq, phase, delay;
};

TEST_F(DesignSessionTest, TheShownStageHoldsItsCellsAsReadBackFromTheirBoxes) {
    const DesignState unrounded = DesignFilter(DesignRequest{});
    const DesignState& s = session.State();
    // The analog cells are read back before the transformation, which then works on them.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.c(1, k), Echo(unrounded.c(1, k)));
        EXPECT_EQ(s.d(1, k), Echo(unrounded.d(1, k)));
        EXPECT_EQ(s.c(2, k), unrounded.c(2, k));
        EXPECT_EQ(s.b(2, k), unrounded.b(2, k));
    }
    EXPECT_EQ(session.Text(Box::c1), NumToText(s.c(1, 1)));
    EXPECT_EQ(session.Text(Box::b0), NumToText(s.b(1, 0)));
    session.ClickStageButton(1);
    EXPECT_EQ(s.c(2, 1), Echo(unrounded.c(2, 1)));
    EXPECT_FALSE(s.CalculationRun);
}

TEST_F(DesignSessionTest, ATypedCornerIsAcceptedFirstThenDesignedShownAndRedrawnOnce) {
    session.EditText(Box::Fc, "1000");
    EXPECT_EQ(session.State().Fc, 1000);
    EXPECT_FALSE(session.State().CalculationRun);
    ASSERT_FALSE(view.told.empty());
    EXPECT_EQ(view.told.front(), "accept " + std::to_string(static_cast<int>(Box::Fc)));
    EXPECT_EQ(view.Count("redrawn"), 1);
    EXPECT_EQ(view.told.back(), "redrawn");
    EXPECT_LT(view.IndexOf("analog off"), view.IndexOf("redrawn"));
}

TEST_F(DesignSessionTest, RefusedTextsChangeNothingButTheirColour) {
    const DesignState before = session.State();
    for (Box box : {Box::Fc, Box::Fs, Box::ChebydB}) {
        view.told.clear();
        session.EditText(box, "-1");
        EXPECT_EQ(view.Count("redrawn"), 0);
        EXPECT_EQ(view.Count("refuse " + std::to_string(static_cast<int>(box))), 1);
    }
    EXPECT_EQ(session.State(), before);
}

TEST_F(DesignSessionTest, AChangeOfStageShowsItsCaptionsAndBoxesWithoutARedraw) {
    session.ClickStageButton(1);
    ASSERT_GE(view.told.size(), 2u);
    EXPECT_EQ(view.told[0], "select 1");
    EXPECT_EQ(view.told[1], "stage 2");
    EXPECT_EQ(view.Count("redrawn"), 0);
    EXPECT_EQ(session.State().Stage, 2);
    EXPECT_EQ(session.SelectedStageButton(), 1);
    view.told.clear();
    session.ClickStageButton(1);  // already selected
    session.ClickStageButton(3);  // disabled at order 3
    EXPECT_TRUE(view.told.empty());
}

TEST_F(DesignSessionTest, ALowerOrderWalksTheSelectionDownOneButtonAtATime) {
    session.PickOrder("10");
    session.ClickStageButton(4);
    view.told.clear();
    session.PickOrder("3");
    std::vector<std::string> selections;
    for (const std::string& t : view.told)
        if (t.rfind("select ", 0) == 0 || t.rfind("stage ", 0) == 0) selections.push_back(t);
    EXPECT_EQ(selections, (std::vector<std::string>{"select 3", "stage 4", "select 2", "stage 3",
                                                    "select 1", "stage 2"}));
    EXPECT_EQ(session.State().Stage, 2);
    EXPECT_FALSE(session.StageButtonIsEnabled(2));
}

TEST_F(DesignSessionTest, AZeroGainGoesToB0AsTypedAndMarksTheFactoredFormRefused) {
    session.EditText(Box::k, "");
    EXPECT_EQ(session.Text(Box::b0), "");
    EXPECT_EQ(session.State().b(1, 0), 0);
    EXPECT_TRUE(session.Marks().digitalModified);
    for (Box box : {Box::k, Box::bk1, Box::bk2, Box::ak1, Box::ak2})
        EXPECT_GE(view.Count("refuse " + std::to_string(static_cast<int>(box))), 1);
    EXPECT_FALSE(session.State().CalculationRun);
}

TEST_F(DesignSessionTest, ARippleAboveThreeDbAtAnOrderOtherThanTwoWarnsAndFallsBackToThree) {
    session.EditText(Box::ChebydB, "5");
    EXPECT_EQ(view.Count("warned"), 1);
    EXPECT_EQ(session.Text(Box::ChebydB), "3");
    EXPECT_EQ(session.State().ChebydB, 3);
    session.PickOrder("2");
    session.EditText(Box::ChebydB, "5");
    EXPECT_EQ(session.State().ChebydB, 5);
    session.PickOrder("4");  // refused: the order stays
    EXPECT_EQ(session.State().Order, 2);
    EXPECT_EQ(session.State().ChebydB, 3);
    EXPECT_EQ(session.OrderText(), "4");
}

TEST_F(DesignSessionTest, EveryActionLeavesTheGuardDown) {
    session.ClearDigital();
    EXPECT_TRUE(session.Marks().digitalModified);
    session.ReCalc();
    EXPECT_FALSE(session.Marks().digitalModified);
    session.EditText(Box::c1, "2");
    EXPECT_TRUE(session.Marks().analogModified);
    EXPECT_EQ(session.State().Filter, "");
    session.ChoosePreset(kPresetBessel);
    EXPECT_FALSE(session.Marks().analogModified);
    session.SelectPassType(false);
    session.ChooseView(View::GroupDelay);
    for (Step step : {Step::FLeftDown, Step::FcCenter, Step::GDTopUp, Step::GDFit, Step::ATopUp})
        session.Navigate(step);
    session.EditText(Box::Fs, "8000");
    EXPECT_FALSE(session.State().CalculationRun);
    EXPECT_FALSE(session.Marks().lowPass);
    EXPECT_TRUE(session.State().GD);
}

// Every double of the record, bit for bit (a NaN or a negative zero included).
bool SameBits(const DesignState& x, const DesignState& y) {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& [p, q] : {std::pair{&x.a, &y.a}, {&x.b, &y.b}, {&x.c, &y.c}, {&x.d, &y.d}})
        for (std::size_t i = 0; i < p->cells.size(); ++i)
            if (!same(p->cells[i], q->cells[i])) return false;
    return same(x.Fc, y.Fc) && same(x.Fs, y.Fs) && same(x.ChebydB, y.ChebydB) && same(x.g, y.g) &&
           same(x.FLeft, y.FLeft) && same(x.ATop, y.ATop) && same(x.ASpan, y.ASpan);
}

// A design made by hand in one session, restored into another that shows something else:
// the second holds the same record bit for bit, shows it and lists it alike.
struct HandMadeDesign {
    const char* name;
    std::function<void(DesignSession&)> edits;
};

TEST_F(DesignSessionTest, ARestoredDesignIsTheSavedOneBitForBitAndShownAsItsWindowShowsIt) {
    const std::vector<HandMadeDesign> designs = {
        {"start-up", [](DesignSession&) {}},
        {"analog cell, Chebycheff, stage 2",
         [](DesignSession& s) {
             s.PickOrder("6");
             s.EditText(Box::ChebydB, "0.37");
             s.ClickStageButton(1);
             s.EditText(Box::c1, "1.23456789012345678");
         }},
        {"digital cell, auto-recalc off, high-pass, phase view",
         [](DesignSession& s) {
             s.SetAutoRecalc(false);
             s.SelectPassType(false);
             s.EditText(Box::Fc, "777.125");
             s.EditText(Box::b1, "-0.333333333333333314829616256247");
             s.ChooseView(View::Phase);
             s.Navigate(Step::FSpanUp);
         }},
        {"factored cells, Bessel order 10, stage 5, group delay fitted",
         [](DesignSession& s) {
             s.ChoosePreset(kPresetBessel);
             s.PickOrder("10");
             s.ClickStageButton(4);
             s.EditText(Box::bk1, "1.75");
             s.EditText(Box::ak2, "0.123456789");
             s.ChooseView(View::GroupDelay);
             s.Navigate(Step::GDFit);
             s.Navigate(Step::ATopDown);
         }},
        {"analog, then digital edits, order 2 with 6 dB ripple",
         [](DesignSession& s) {
             s.PickOrder("2");
             s.EditText(Box::ChebydB, "6");
             s.EditText(Box::Fs, "44100.5");
             s.EditText(Box::d0, "2");
             s.EditText(Box::a2, ".5");
             s.ChooseView(View::Coefficients);
         }},
    };
    for (const HandMadeDesign& design : designs) {
        SCOPED_TRACE(design.name);
        DesignSession made;
        made.Load();
        made.Activate();
        design.edits(made);
        const DesignDocument saved = made.Document();

        // The restoring session was left elsewhere: another order, stage, preset and view.
        RecordingView told(session);
        session.Attach(told, PlotSurfaces{freq, phase, delay});
        session.PickOrder("8");
        session.ClickStageButton(3);
        session.ChoosePreset(kPresetButterworth);
        session.ChooseView(View::BlockDiagram);
        told.told.clear();
        session.Restore(saved);

        EXPECT_TRUE(SameBits(session.State(), made.State()));
        EXPECT_EQ(session.State(), made.State());  // the redraw finds the same extremes
        EXPECT_EQ(WriteDesignDocument(session.Document()), WriteDesignDocument(saved));
        EXPECT_EQ(session.Listing(), made.Listing());
        EXPECT_EQ(session.SelectedStageButton(), made.SelectedStageButton());
        EXPECT_EQ(session.OrderText(), std::to_string(made.State().Order));
        for (int i = 0; i < kStageCount; ++i)
            EXPECT_EQ(session.StageButtonIsEnabled(i), made.StageButtonIsEnabled(i)) << i;
        for (std::size_t i = 0; i < kBoxCount; ++i) {
            const Box box = static_cast<Box>(i);
            // A typed frequency or ripple text shows as the value it read as.
            if (box == Box::Fc || box == Box::Fs || box == Box::ChebydB)
                EXPECT_EQ(TextToNum(session.Text(box)), TextToNum(made.Text(box))) << i;
            else  // a typed text shows as its cell
                EXPECT_EQ(NumToText(TextToNum(session.Text(box))),
                          NumToText(TextToNum(made.Text(box)))) << i;
        }
        // Nothing was designed or redrawn but once, at the end, and no box was refused.
        EXPECT_EQ(told.Count("redrawn"), 1);
        EXPECT_EQ(told.told.back(), "redrawn");
        EXPECT_EQ(told.Count("warned"), 0);
        for (const std::string& t : told.told) EXPECT_NE(t.rfind("refuse", 0), 0u) << t;
        EXPECT_FALSE(session.State().CalculationRun);
        session.Attach(view, PlotSurfaces{freq, phase, delay});
    }
}

// A document written elsewhere holds the shown stage with all seventeen digits, which the
// boxes show rounded to fifteen: the restore keeps the document's doubles, and an edit after
// it acts on them as on any design.
TEST_F(DesignSessionTest, ARestoreKeepsDigitsTheBoxesCannotShow) {
    DesignRequest request;
    request.filter = std::string(kPresetChebyshev);
    request.order = 5;
    request.ChebydB = 0.5;
    DesignDocument doc = StartUpDocument(request.filter, request.order, true, 1234.5, 48000, 0.5);
    doc.state.b(1, 1) = 0.1 + 0.2;  // 0.30000000000000004: no fifteen-digit text reads as it
    doc.marks.digitalModified = true;
    ASSERT_NE(Echo(doc.state.b(1, 1)), doc.state.b(1, 1));
    session.Restore(doc);
    EXPECT_TRUE(SameBits(session.State(), doc.state));
    EXPECT_EQ(session.Text(Box::b1), NumToText(doc.state.b(1, 1)));
    EXPECT_TRUE(session.Marks().digitalModified);
    EXPECT_EQ(session.Listing(), WriteCoefficientListing(session.State(), session.Marks()));
    // The next edit is a user's like any other: its rule runs on the restored design.
    session.EditText(Box::Fc, "2000");
    EXPECT_EQ(session.State().Fc, 2000);
    EXPECT_FALSE(session.Marks().analogModified);
}

}  // namespace
}  // namespace sonteva
