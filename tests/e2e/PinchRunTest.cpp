// End-to-end, on the real play scenes: a two-finger pinch and the wheel zoom both views by
// the same size, within the zoom buttons' bounds; while two fingers are down nothing picks,
// ripples or pans, and lifting them one by one is never a tap.
#include "support/GameRun.h"
#include "support/TempDir.h"

#include "engine/platform/Runner.h"
#include "engine/runtime/Engine.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;

// Where a difference shows in the fake view once the intro is over, on the runner's screen.
glm::vec2 pointOf(const std::string& scene, const std::string& object) {
    test::TempDir data;
    engine::EngineConfig config;
    config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    config.dataDir = data.path;
    engine::Engine e(config);
    e.prefs().setInt("stage[1]", 1);
    EXPECT_TRUE(e.loadSceneNow(scene));
    for (int i = 0; i < 270; ++i) {
        e.frame(kFrame);
        e.input().beginFrame();
    }
    std::string why;
    auto at = engine::objectScreenPoint(e, object, why);
    EXPECT_TRUE(at) << why;
    return at.value_or(glm::vec2(480, 540));
}

struct Views {
    float fakeSize = 0, trueSize = 0;
    float fakePan = 0, truePan = 0;  // boxmove's horizontal pan
    std::string log;
};

Views play(const std::string& scene, const std::string& moves) {
    test::TempDir data;
    const std::string dump = (data.path / "dump.json").string();
    test::GameRun r = test::runGame("prefs stage[1] 1\nwait 4.5\n" + moves + "wait 1\ndump " + dump + "\n", data.path, scene);
    EXPECT_EQ(r.status, 0) << r.log;
    Views v;
    v.log = r.log;
    std::ifstream in(dump);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        ADD_FAILURE() << "no dump";
        return v;
    }
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        const std::string path = o.value("path", "");
        for (const auto& c : o["components"]) {
            const auto& f = c["fields"];
            bool fake = path == "Camerabox(Fake)left/Main Camera", real = path == "Camerabox(True)right/Main Camera(True)";
            if (!fake && !real) continue;
            if (c["type"] == "Camera") (fake ? v.fakeSize : v.trueSize) = f["orthographicSize"].get<float>();
            if (c["type"] == "boxmove") (fake ? v.fakePan : v.truePan) = f["limit"].get<float>();
        }
        if (o.contains("children"))
            for (const auto& child : o["children"]) walk(child);
    };
    for (const auto& o : j["objects"]) walk(o);
    return v;
}

std::string at(glm::vec2 p, float dx = 0) {
    return std::to_string(p.x + dx) + " " + std::to_string(p.y);
}

bool picked(const std::string& log) {
    return log.find("はFake") != std::string::npos || log.find("はTrue") != std::string::npos;
}
bool rippled(const std::string& log) { return log.find("エフェクト") != std::string::npos; }

}  // namespace

TEST(PinchRun, APinchOverADifferenceZoomsBothViewsAlikeAndPicksNothing) {
    struct World {
        const char* scene;
        const char* difference;
    };
    for (const World& w : {World{"F_Stage1(Test)", "axe(Fake)"}, World{"Sea_Stage(Test)", "Treasure-chest(Fake)"}}) {
        SCOPED_TRACE(w.scene);
        const glm::vec2 p = pointOf(w.scene, w.difference);
        // The same point, tapped, picks: the pinch below is over something pickable.
        Views tapped = play(w.scene, "tap " + at(p) + "\n");
        ASSERT_TRUE(picked(tapped.log)) << tapped.log;

        const float opening = tapped.fakeSize;
        Views spread = play(w.scene, "pinch " + at(p, -60) + " " + at(p, 60) + " 400 0.5\n");
        EXPECT_FALSE(picked(spread.log)) << spread.log;
        EXPECT_FALSE(rippled(spread.log)) << spread.log;
        EXPECT_LT(spread.fakeSize, opening * 0.5f);  // fingers four times as far apart
        EXPECT_FLOAT_EQ(spread.fakeSize, spread.trueSize);
        EXPECT_EQ(spread.fakePan, 0.0f);
        EXPECT_EQ(spread.truePan, 0.0f);

        // Past either bound: the zoom buttons' 5 and 25.08.
        Views in = play(w.scene, "pinch " + at(p, -10) + " " + at(p, 10) + " 1500 0.5\n");
        EXPECT_FLOAT_EQ(in.fakeSize, 5.0f);
        EXPECT_FLOAT_EQ(in.trueSize, 5.0f);
        Views out = play(w.scene, "pinch " + at(p, -400) + " " + at(p, 400) + " -780 0.5\n");
        EXPECT_NEAR(out.fakeSize, 25.08f, 1e-4);
        EXPECT_FLOAT_EQ(out.fakeSize, out.trueSize);
        EXPECT_FALSE(picked(in.log + out.log));
    }
}

TEST(PinchRun, FingersLiftedOneByOneAreNoTap) {
    const char* scene = "F_Stage1(Test)";
    const glm::vec2 p = pointOf(scene, "axe(Fake)");
    // The first finger is the pointer, as on a phone; the second joins, both move apart.
    const std::string down = "queue touch-down 0 " + at(p) + "\npress " + at(p) + "\n" +
                             "touch-down 1 " + at(p, 80) + "\ntouch-move 1 " + at(p, 160) + "\n" +
                             "touch-move 1 " + at(p, 240) + "\n";
    struct Case {
        const char* order;
        std::string lift;
    };
    const Case cases[] = {
        {"first finger first", "queue touch-up 0 " + at(p) + "\nrelease " + at(p) + "\nwait 0.2\ntouch-up 1 " + at(p, 240) + "\n"},
        {"second finger first", "touch-up 1 " + at(p, 240) + "\nwait 0.2\nqueue touch-up 0 " + at(p) + "\nrelease " + at(p) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Views v = play(scene, down + c.lift);
        EXPECT_FALSE(picked(v.log)) << v.log;
        EXPECT_FALSE(rippled(v.log)) << v.log;
        EXPECT_LT(v.fakeSize, 20.0f);  // it zoomed
        EXPECT_FLOAT_EQ(v.fakeSize, v.trueSize);
        // The lifted fingers count as a button's release (Chill); a tap a moment later is a tap.
        Views after = play(scene, down + c.lift + "wait 1\ntap " + at(p) + "\n");
        EXPECT_TRUE(rippled(after.log)) << after.log;
    }
}

TEST(PinchRun, TheWheelZoomsBothViewsInStep) {
    for (const char* scene : {"F_Stage1(Test)", "Sea_Stage(Test)"}) {
        SCOPED_TRACE(scene);
        // A notch away from the player zooms in a tenth, from the size the rigs drive (the
        // opening 20).
        Views in = play(scene, "scroll 0.1\n");
        EXPECT_NEAR(in.fakeSize, 18.0f, 1e-3);
        EXPECT_FLOAT_EQ(in.fakeSize, in.trueSize);
        Views out = play(scene, "scroll -5\n");
        EXPECT_NEAR(out.fakeSize, 25.08f, 1e-4);
        EXPECT_FLOAT_EQ(out.fakeSize, out.trueSize);
    }
}
