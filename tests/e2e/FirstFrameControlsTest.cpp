// On-screen controls pressed in the first frame of the behaviours they reach, on the real
// forest scene: the behaviours' Start runs before the handler, so the handler acts in full
// and writes no MissingReference line.
#include "support/Recorder.h"

#include "Script/GameManager.h"
#include "Script/boxmove.h"
#include "Script/spin1.h"

#include "engine/runtime/Engine.h"
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1.0 / 60;
const char* kForest = "F_Stage1(Test)";

struct FirstFrameControls : ::testing::Test {
    test::TempDir data;
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        engine::EngineConfig config;
        config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
        config.dataDir = data.path;
        config.deterministic = true;
        engine = std::make_unique<engine::Engine>(config);
        engine->prefs().setInt("stage[1]", 1);
        ASSERT_TRUE(engine->loadSceneNow(kForest));
    }
    // One frame with the primary pointer held (or not) on control `name`.
    void frame(bool held, const std::string& name) {
        auto at = engine->ui().controlCenter(name);
        ASSERT_TRUE(at) << name;
        engine->input().beginFrame();
        engine->input().setPointer(held, *at);
        engine->frame(kFrame);
    }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->input().beginFrame();
            engine->frame(kFrame);
        }
    }
    spin1& rig(const char* name) { return *engine->scene().find(name)->getComponent<spin1>(); }
    GameManager& manager() { return *engine->scene().find("GameManager")->getComponent<GameManager>(); }
    bool logged(const std::string& text) {
        for (auto& l : engine->log().history())
            if (l.text == text) return true;
        return false;
    }
};

TEST_F(FirstFrameControls, ResetPressedInTheFrameRightAfterPlayBegins) {
    // GameStart (due 4 s after the first frame) enables the pan cameras; their first frame
    // is the next one, at 4.033 s, when the release of a press at 4.017 s clicks Reset.
    idle(240);
    ASSERT_FALSE(manager().Gameplay);
    frame(true, "Reset Button");
    ASSERT_TRUE(manager().Gameplay);
    auto& pan = *engine->scene().find("Camerabox(Fake)left/Main Camera")->getComponent<boxmove>();
    pan.transform().setLocalPosition({3, 0, 0});
    rig("Camerabox(Fake)left").effect_s = true;
    frame(false, "Reset Button");
    EXPECT_EQ(test::errorLines(*engine), std::vector<std::string>{});
    EXPECT_TRUE(logged("リセット"));
    EXPECT_EQ(pan.transform().localPosition(), glm::vec3(0));
    EXPECT_FALSE(rig("Camerabox(Fake)left").effect_s);
}

TEST_F(FirstFrameControls, ZoomAndTurnHeldOnAStagesFirstFrameThroughASceneLoad) {
    struct Case {
        const char* button;
        bool spin1::*flag;
    };
    const Case cases[] = {{"ZoomIn Button", &spin1::zoomin},
                          {"ZoomOut Button", &spin1::zoomout},
                          {"RotateRight Button", &spin1::r_roop},
                          {"RotateLeft Button", &spin1::l_roop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const std::size_t errorsBefore = test::errorLines(*engine).size();
        idle(3);
        // The stage reloads at the end of this frame; the finger lands on the new scene's
        // first frame and stays.
        engine->loadScene(kForest);
        idle(1);
        frame(true, c.button);
        frame(true, c.button);
        EXPECT_EQ(test::errorLines(*engine).size(), errorsBefore) << test::errorLines(*engine).back();
        EXPECT_TRUE(rig("Camerabox(Fake)left").*c.flag);
        EXPECT_TRUE(rig("Camerabox(True)right").*c.flag);
        frame(false, c.button);
        EXPECT_FALSE(rig("Camerabox(Fake)left").*c.flag);
    }
}

}  // namespace
