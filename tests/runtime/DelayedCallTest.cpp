// Delayed calls by operation name.
#include "engine/runtime/Engine.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

using test::hookLog;
using test::Recorder;

namespace {

// Steps an engine in frames of 1/60 s and reads the shared hook log to check when calls queued by
// operation name run, and when a timed destroy takes effect. SetUp adds one Recorder, runs a frame
// to get its start out of the way and clears the log again, so later lines come from the test
// itself. The log is shared between tests, which is why it is also cleared before the engine gets
// its first object.
struct DelayedCalls : ::testing::Test {
    engine::Engine engine{engine::EngineConfig{}};
    Recorder* r = nullptr;
    void SetUp() override {
        hookLog().clear();
        r = &engine.scene().createObject("r").addComponent<Recorder>();
        engine.frame(1.0 / 60);
        hookLog().clear();
    }
    int pings() { return static_cast<int>(std::count(hookLog().begin(), hookLog().end(), "r.Ping")); }
};

TEST_F(DelayedCalls, FireOnTheFrameTheirTimeComesEvenWhileDisabled) {
    r->Invoke("Ping", 1.0f);
    r->setEnabled(false);
    // 59 frames make 59/60 s, just short of the 1 s delay; the 60th reaches it.
    for (int i = 0; i < 59; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(pings(), 0);
    engine.frame(1.0 / 60);
    EXPECT_EQ(pings(), 1);
}

TEST_F(DelayedCalls, FireInTheOrderTheyWereDue) {
    auto& b = engine.scene().createObject("b").addComponent<Recorder>();
    b.label = "b";
    r->Invoke("Ping", 0.5f);
    b.Invoke("Ping", 0.2f);
    r->Invoke("Ping", 0.2f);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    std::vector<std::string> pingsOnly;
    for (auto& h : hookLog())
        if (h.find("Ping") != std::string::npos) pingsOnly.push_back(h);
    // Due time decides first, so the 0.5 s call comes last though it was queued first; the two
    // calls due at 0.2 s run in the order they were queued.
    EXPECT_EQ(pingsOnly, (std::vector<std::string>{"b.Ping", "r.Ping", "r.Ping"}));
}

TEST_F(DelayedCalls, DieWithTheirObject) {
    r->Invoke("Ping", 0.5f);
    engine.scene().destroy(r->gameObject());
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(pings(), 0);
    EXPECT_EQ(engine.pendingDelayedCalls(), 0u);
}

TEST_F(DelayedCalls, UnknownOperationIsAnErrorLineNotACrash) {
    r->Invoke("NoSuchThing", 0.1f);
    EXPECT_EQ(test::errorLines(engine).back(), "Recorder has no operation \"NoSuchThing\" to call later");
}

TEST_F(DelayedCalls, TimedDestroy) {
    engine::Ref<engine::GameObject> ref(r->gameObject());
    engine.destroyAfter(r->gameObject(), 0.9f);
    // 53 frames come to about 0.883 s, under the 0.9 s delay; the 54th brings the time to 0.9 s
    // and the object goes.
    for (int i = 0; i < 53; ++i) engine.frame(1.0 / 60);
    EXPECT_TRUE(ref);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(ref);
}

}  // namespace
