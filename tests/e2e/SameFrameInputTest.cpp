// One finger lifting from a button as another lands on the next, within one frame, in a
// play scene: the first button hears its release before the second hears its press.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/Runner.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/EventSystem.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Writes "x y", the form in which the press and release lines of the script take a point.
std::string at(const glm::vec2& p) {
    std::ostringstream s;
    s << p.x << " " << p.y;
    return s.str();
}

// Gives the field from the first spin1 on the object at that path. When there is none, the failure
// is recorded and null returned; null equals neither true nor false, so the caller's comparison
// fails too instead of passing by accident.
nlohmann::json spinField(const fs::path& dump, const std::string& rig, const std::string& name) {
    std::ifstream in(dump);
    auto doc = nlohmann::json::parse(in);
    for (auto& o : doc["objects"])
        if (o["path"] == rig)
            for (auto& c : o["components"])
                if (c["type"] == "spin1") return c["fields"][name];
    ADD_FAILURE() << "no spin1 on " << rig;
    return nullptr;
}

TEST(SameFrameInput, ReleasingZoomOutAndPressingTurnInOneFrameLeavesNoZoomHeld) {
    test::TempDir data;
    // Declared outside the block because the probe engine exists only to find these two points and
    // is destroyed before the real run starts.
    glm::vec2 zoomOut, turnLeft;
    {
        engine::EngineConfig config;
        config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
        engine::Engine probe(config);
        probe.prefs().setInt("stage[1]", 1);
        ASSERT_TRUE(probe.loadSceneNow("F_Stage1(Test)"));
        // 330 frames of 1/60 s make 5.5 s, the same time the script waits before its first press,
        // so the buttons are measured where the run will find them.
        for (int i = 0; i < 330; ++i) probe.frame(1.0 / 60);  // the panel slides in when play begins
        auto a = probe.ui().controlCenter("ZoomOut Button");
        auto b = probe.ui().controlCenter("RotateLeft Button");
        ASSERT_TRUE(a && b);
        zoomOut = *a;
        turnLeft = *b;
    }
    auto dump = [&](const char* name) { return "dump " + (data.path / name).string() + "\n"; };
    // Zoom-out is held for half a second, then its release is queued so that it shares a frame
    // with the press on the turn button. The first dump is taken while turning is still held, the
    // second half a second after it is let go.
    std::string text = "prefs stage[1] 1\nwait 5.5\npress " + at(zoomOut) + "\nwait 0.5\n" +
                       "queue release " + at(zoomOut) + "\npress " + at(turnLeft) + "\nwait 0.5\n" +
                       dump("turning.json") + "release " + at(turnLeft) + "\nwait 0.5\n" + dump("after.json");
    test::GameRun run = test::runGame(text, data.path, "F_Stage1(Test)");
    ASSERT_EQ(run.status, 0);

    for (const char* rig : {"Camerabox(Fake)left", "Camerabox(True)right"}) {
        SCOPED_TRACE(rig);
        EXPECT_EQ(spinField(data.path / "turning.json", rig, "zoomout"), false);
        // A true value here proves that the second press arrived; without it, the false zoomout
        // above could also mean that no input was handled.
        EXPECT_EQ(spinField(data.path / "turning.json", rig, "l_roop"), true);
        EXPECT_EQ(spinField(data.path / "after.json", rig, "zoomout"), false);
        EXPECT_EQ(spinField(data.path / "after.json", rig, "l_roop"), false);
    }
    std::istringstream log(run.log);
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find("\terror\t"), std::string::npos) << line;
}

}  // namespace
