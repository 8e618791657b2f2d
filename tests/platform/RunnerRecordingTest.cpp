// The last minute of a play as a script (F9): it starts at a starting point no more than a
// minute back, puts back the input held there, and covers the minute to the last frame.
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/platform/RunnerRecording.h"
#include "engine/platform/RunnerScript.h"

namespace {

TEST(RecentFrames, KeepTheLastMinuteFromAStartingPointWithTheHeldInput) {
    engine::Engine e{engine::EngineConfig{}};
    e.scene().setName("Long Play");
    e.prefs().setInt("stage[1]", 2);
    engine::InputRecorder recorder;
    engine::RecentFrames recent;
    recent.betweenFrames(e, recorder);
    const double dt = 1.0 / 60;
    for (int i = 0; i < 90 * 60; ++i) {
        e.input().beginFrame();
        if (i == 20 * 60) e.input().setKey(engine::Key::D, true);  // held from 20 s to the end
        if (i % 100 == 0) e.input().setPointer(!e.input().getMouseButton(0), {float(i % 640), 100});
        recent.add(recorder.frame(e.input(), dt));
        e.frame(dt);
        recent.betweenFrames(e, recorder);
    }
    std::string script = recent.script();
    EXPECT_EQ(script.rfind("# spotfake recording of the scene \"Long Play\"\n", 0), 0u);
    EXPECT_NE(script.find("\nprefs stage[1] 2\n"), std::string::npos);
    EXPECT_NE(script.find("\n# begins in the middle of a play of the scene"), std::string::npos);

    std::string error;
    auto parsed = engine::parseRunnerScript(script, error);
    ASSERT_TRUE(parsed) << error;
    double seconds = 0;
    bool keyHeldAtTheStart = false, sawFrame = false;
    for (auto& c : parsed->commands) {
        if (c.kind == engine::RunnerCommand::Kind::Frame) seconds += c.numbers.at(0), sawFrame = true;
        if (!sawFrame && c.kind == engine::RunnerCommand::Kind::KeyDown && c.text == "D")
            keyHeldAtTheStart = true;
    }
    EXPECT_TRUE(keyHeldAtTheStart);
    EXPECT_GE(seconds, 60 - 1e-6);
    EXPECT_LT(seconds, 61);
}

// The header's comment names the scene; a line break in a name cannot start a command, and
// a stored key no script line can hold is left out rather than written broken.
TEST(RecordingHeader, NamesAndKeysCannotBreakTheScript) {
    std::string header =
        engine::recordingHeader("Odd\nquit", {{"ok", 1}, {"two words", 2}, {"#hash", 3}}, 800, 600);
    std::string error;
    auto parsed = engine::parseRunnerScript(header, error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->commands.size(), 2u) << header;
    EXPECT_EQ(parsed->commands[0].text, "ok");
    EXPECT_EQ(parsed->commands[1].kind, engine::RunnerCommand::Kind::Screen);
    EXPECT_NE(header.find("# 2 stored key(s) a script line cannot hold were left out"), std::string::npos);
}

}  // namespace
