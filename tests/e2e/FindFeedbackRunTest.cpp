// End-to-end, on the real forest scene: each find asks the platform for one short vibration;
// a tap that finds nothing, or finds again what was found, asks for none.
#include "support/TempDir.h"

#include "engine/platform/Runner.h"
#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;

void frames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) {
        e.frame(kFrame);
        e.input().beginFrame();
    }
}

void tapAt(engine::Engine& e, glm::vec2 at) {
    e.input().setPointer(true, at);
    frames(e, 1);
    e.input().setPointer(false, at);
    frames(e, 40);  // past the pan cameras' hold-off after a release
}

}  // namespace

TEST(FindFeedbackRun, EachFindVibratesOnce) {
    test::TempDir data;
    engine::EngineConfig config;
    config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    config.dataDir = data.path;
    engine::Engine e(config);
    std::vector<int> asked;
    e.onVibrate = [&](int ms) { asked.push_back(ms); };
    e.prefs().setInt("stage[1]", 1);
    ASSERT_TRUE(e.loadSceneNow("F_Stage1(Test)"));
    frames(e, 270);  // the intro
    std::string why;
    auto axe = engine::objectScreenPoint(e, "axe(Fake)", why);
    auto banana = engine::objectScreenPoint(e, "banana(Fake)", why);
    ASSERT_TRUE(axe && banana) << why;

    tapAt(e, {960, 1060});  // the top bar's middle: nothing found
    EXPECT_TRUE(asked.empty());
    tapAt(e, *axe);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GT(asked[0], 0);
    tapAt(e, *axe);  // found already: its collider is off, nothing new
    EXPECT_EQ(asked.size(), 1u);
    tapAt(e, *banana);
    EXPECT_EQ(asked.size(), 2u);
}
