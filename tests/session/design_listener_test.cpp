// Listeners beside the session's view: told after it, of every redraw and every stage shown
// (after the boxes' echo), never of anything else; one that outlives the session is told so.
#include "session/design_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sonteva {
namespace {

struct Log {
    std::vector<std::string> told;
};

class LoggingView final : public HeadlessView {
public:
    LoggingView(DesignSession& s, Log& log) : HeadlessView(s), log_(log) {}
    void Redrawn(const RedrawResult&) override { log_.told.push_back("view redrawn"); }
    void StageShown(int stage) override { log_.told.push_back("view stage " + std::to_string(stage)); }

private:
    Log& log_;
};

class LoggingListener final : public DesignListener {
public:
    LoggingListener(std::string name, Log& log, const DesignSession* session = nullptr)
        : name_(std::move(name)), log_(log), session_(session) {}
    void Redrawn() override { log_.told.push_back(name_ + " redrawn"); }
    void StageShown(int stage) override {
        log_.told.push_back(name_ + " stage " + std::to_string(stage));
        // Told after the echo: the state shows the stage and the guard is down.
        if (session_ != nullptr) {
            EXPECT_EQ(session_->State().Stage, stage);
            EXPECT_FALSE(session_->State().CalculationRun);
        }
    }
    void SessionClosing() override { log_.told.push_back(name_ + " closing"); }

private:
    std::string name_;
    Log& log_;
    const DesignSession* session_;
};

TEST(DesignListeners, AreToldAfterTheViewInTheirOrderUntilRemoved) {
    Log log;
    auto session = std::make_unique<DesignSession>();
    LoggingView view(*session, log);
    struct None final : PlotSurface {
        void Clear() override {}
        void Line(float, float, float, float, Rgb) override {}
        void LineTo(float, float, Rgb) override {}
        void SetPoint(float, float, Rgb) override {}
        void SetPoint(float, float) override {}
        void SetPenWidth(int) override {}
    } freq, phase, delay;
    session->Attach(view, PlotSurfaces{freq, phase, delay});
    LoggingListener a("a", log, session.get());
    LoggingListener b("b", log);
    session->AddListener(a);
    session->AddListener(b);
    session->AddListener(a);  // once only
    session->Load();
    session->Activate();
    EXPECT_EQ(log.told, (std::vector<std::string>{"view redrawn", "a redrawn", "b redrawn"}));

    log.told.clear();
    session->EditText(Box::Fc, "1000");
    EXPECT_EQ(log.told, (std::vector<std::string>{"view redrawn", "a redrawn", "b redrawn"}));

    log.told.clear();
    session->ClickStageButton(1);
    EXPECT_EQ(log.told, (std::vector<std::string>{"view stage 2", "a stage 2", "b stage 2"}));

    log.told.clear();
    session->RemoveListener(a);
    session->EditText(Box::b1, "0.5");  // a hand edit redraws
    EXPECT_EQ(log.told, (std::vector<std::string>{"view redrawn", "b redrawn"}));

    log.told.clear();
    session.reset();
    EXPECT_EQ(log.told, std::vector<std::string>{"b closing"});
}

}  // namespace
}  // namespace sonteva
