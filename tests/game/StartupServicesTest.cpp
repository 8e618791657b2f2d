// The start-up scripts over the small scenes of tests/data/startup: "Boot" (the persistent
// object with the analytics bootstrap, the attribution connector on an object of its own),
// "BootKept" (the connector on the persistent object, so it is alive on resume),
// "TwoBootstraps", a "Select(Test)" holding one "Menu" object, and "KeyInScene".
#include "Script/AnalyticsBootstrap.h"
#include "Script/DontDestroySingleObject.h"
#include "Scripts/AdScript/AttributionConnector.h"
#include "services/ServicesTestSupport.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/SceneDump.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using servicestest::EnvKey;
using servicestest::readFile;
using servicestest::readLines;
using servicestest::TempDir;
using servicestest::writeText;

const std::string kKey = "sk_live_4c3b2a19f8e7d6c5";

struct Startup {
    EnvKey env{nullptr};
    TempDir data;
    engine::Engine e{config(data)};

    static engine::EngineConfig config(const TempDir& data) {
        engine::EngineConfig c;
        c.assetsDir = std::string(SPOTFAKE_TEST_DATA) + "/startup";
        c.dataDir = data.path;
        c.deterministic = true;
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e.frame(1.0 / 60);
            e.input().beginFrame();
        }
    }
    std::vector<engine::GameObject*> named(const std::string& name) {
        std::vector<engine::GameObject*> out;
        for (auto& o : e.scene().objects())
            if (o->name() == name) out.push_back(o.get());
        return out;
    }
    int count(const std::string& text, engine::LogKind kind = engine::LogKind::Log) {
        return static_cast<int>(std::count_if(e.log().history().begin(), e.log().history().end(),
                                              [&](auto& l) { return l.kind == kind && l.text == text; }));
    }
    int errors() {
        return static_cast<int>(std::count_if(e.log().history().begin(), e.log().history().end(),
                                              [](auto& l) { return l.kind == engine::LogKind::Error; }));
    }
};

}  // namespace

TEST(PersistentObject, SurvivesLoadsAndALaterCopyDestroysItselfAtOnce) {
    Startup s;
    ASSERT_TRUE(s.e.loadSceneNow("Boot"));
    DontDestroySingleObject* first = DontDestroySingleObject::Instance().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->gameObject(), s.named("Persistent").at(0));

    s.frames(1);  // the connector opens the menu
    ASSERT_EQ(s.e.activeSceneName(), "Select(Test)");
    EXPECT_EQ(s.named("Persistent").size(), 1u);
    EXPECT_EQ(s.named("Attribution").size(), 0u);
    EXPECT_EQ(DontDestroySingleObject::Instance().get(), first);

    // Back to the scene that made it: its new copy is gone as the load ends, never started.
    ASSERT_TRUE(s.e.loadSceneNow("Boot"));
    EXPECT_EQ(s.named("Persistent").size(), 1u);
    EXPECT_EQ(DontDestroySingleObject::Instance().get(), first);
    EXPECT_EQ(AnalyticsBootstrap::instance.get(),
              first->gameObject().getComponent<AnalyticsBootstrap>().get());
    s.frames(3);
    EXPECT_EQ(s.e.activeSceneName(), "Select(Test)");
    EXPECT_EQ(s.named("Persistent").size(), 1u);
    EXPECT_EQ(s.count("analytics initialised"), 1);  // the copy's bootstrap never ran its check

    // Once the kept object is destroyed the instance reads empty, and a new copy takes over.
    s.e.scene().destroy(first->gameObject());
    s.frames(1);
    EXPECT_TRUE(DontDestroySingleObject::Instance().empty());
    EXPECT_TRUE(AnalyticsBootstrap::instance.empty());
    ASSERT_TRUE(s.e.loadSceneNow("Boot"));
    ASSERT_EQ(s.named("Persistent").size(), 1u);
    EXPECT_EQ(&DontDestroySingleObject::Instance()->gameObject(), s.named("Persistent")[0]);
    EXPECT_EQ(s.errors(), 0);
}

TEST(StartupAnalytics, ASecondOneInTheSameSceneIsDestroyedWhenCreated) {
    Startup s;
    ASSERT_TRUE(s.e.loadSceneNow("TwoBootstraps"));
    ASSERT_EQ(s.named("Analytics A").size(), 1u);
    EXPECT_TRUE(s.named("Analytics B").empty());
    EXPECT_EQ(&AnalyticsBootstrap::instance->gameObject(), s.named("Analytics A")[0]);
    s.frames(3);
    EXPECT_EQ(s.count("analytics initialised"), 1);
}

TEST(StartupAnalytics, DependencyCheckOutcomes) {
    struct Case {
        int status;
        bool initialised;
        int debugLines;
        const char* error;  // the one error line, or nullptr
    };
    for (const Case& c :
         {Case{0, true, 1, nullptr}, Case{3, false, 0, "analytics dependencies not resolved: 3"},
          Case{-1, false, 0, "analytics dependencies not resolved: -1"}}) {
        SCOPED_TRACE(c.status);
        Startup s;
        engine::Analytics& analytics = s.e.services().analytics();
        analytics.setDependencyStatus(c.status);
        ASSERT_TRUE(s.e.loadSceneNow("TwoBootstraps"));
        EXPECT_FALSE(analytics.initialised());
        s.frames(5);
        EXPECT_EQ(analytics.initialised(), c.initialised);
        EXPECT_EQ(s.count("analytics initialised"), c.debugLines);
        EXPECT_EQ(s.errors(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(s.count(c.error, engine::LogKind::Error), 1);
        }
        // Play goes on either way: events are taken, kept until the client is ready.
        analytics.logEvent("プレイシーン開始");
        EXPECT_EQ(s.count("プレイシーン開始", engine::LogKind::Event), 1);
    }
}

TEST(StartupAnalytics, TheCheckMayCompleteAfterItsScriptIsGone) {
    // The continuation holds nothing of the script or the scene: destroying them while the
    // worker may still run leaves the outcome intact (and the sanitizer build quiet).
    Startup s;
    ASSERT_TRUE(s.e.loadSceneNow("TwoBootstraps"));
    s.frames(1);  // Start: the check is under way
    ASSERT_TRUE(s.e.loadSceneNow("Select(Test)"));
    EXPECT_TRUE(AnalyticsBootstrap::instance.empty());
    s.frames(2);
    EXPECT_TRUE(s.e.services().analytics().initialised());
    EXPECT_EQ(s.count("analytics initialised"), 1);
    EXPECT_EQ(s.errors(), 0);
}

TEST(StartupAttribution, ConnectsAndOpensTheMenuOnTheFirstFrameAndOnEveryResume) {
    Startup s;
    writeText(s.data.path / "settings.json", "{\"attribution_key\": \"" + kKey + "\"}");
    ASSERT_TRUE(s.e.loadSceneNow("BootKept"));
    s.frames(1);
    ASSERT_EQ(s.e.activeSceneName(), "Select(Test)");
    EXPECT_EQ(s.count("attribution connected"), 1);
    engine::Ref<engine::GameObject> menu(s.named("Menu").at(0));

    s.e.requestPause(true);  // paused: nothing
    s.frames(2);
    EXPECT_EQ(s.count("attribution connected"), 1);
    EXPECT_FALSE(menu.empty());

    s.e.requestPause(false);  // resumed: connects and loads the menu again
    s.frames(1);
    EXPECT_EQ(s.count("attribution connected"), 2);
    EXPECT_TRUE(menu.empty());
    EXPECT_EQ(s.e.activeSceneName(), "Select(Test)");
    EXPECT_EQ(s.named("Menu").size(), 1u);

    const auto connections = readLines(s.data.path / "attribution.jsonl");
    ASSERT_EQ(connections.size(), 2u);
    for (auto& line : connections) {
        auto j = nlohmann::json::parse(line);
        EXPECT_EQ(j.at("store"), "GooglePlay");
        EXPECT_EQ(j.at("key"), engine::Attribution::keyTag(kKey));
    }

    // The key shows nowhere: no log line, not the dump (only its tag), no file but the settings.
    const auto* connector = s.named("Persistent").at(0)->getComponent<AttributionConnector>().get();
    const auto* info = engine::TypeRegistry::instance().find("AttributionConnector");
    EXPECT_EQ(info->field("AttributionSDKKey")->write(*connector), engine::Attribution::keyTag(kKey));
    EXPECT_EQ(engine::dumpScene(s.e).dump().find(kKey), std::string::npos);
    for (auto& line : s.e.log().history()) EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
    for (auto& entry : std::filesystem::recursive_directory_iterator(s.data.path)) {
        if (entry.is_regular_file() && entry.path().filename() != "settings.json") {
            EXPECT_EQ(readFile(entry.path()).find(kKey), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(s.errors(), 0);
}

TEST(StartupAttribution, WithNoKeyTheMenuStillOpensAndTheLogSaysOnceThatAttributionIsOff) {
    Startup s;
    ASSERT_TRUE(s.e.loadSceneNow("BootKept"));
    s.frames(1);
    EXPECT_EQ(s.e.activeSceneName(), "Select(Test)");
    for (int i = 0; i < 2; ++i) {
        s.e.requestPause(true);
        s.e.requestPause(false);
        s.frames(1);
    }
    ASSERT_TRUE(s.e.loadSceneNow("Boot"));  // a second connector in the same run
    s.frames(1);
    EXPECT_EQ(s.e.activeSceneName(), "Select(Test)");
    EXPECT_EQ(s.named("Menu").size(), 1u);
    EXPECT_EQ(s.count("attribution off: no SDK key set"), 1);
    EXPECT_EQ(s.count("attribution connected"), 0);
    EXPECT_FALSE(std::filesystem::exists(s.data.path / "attribution.jsonl"));
    EXPECT_EQ(s.errors(), 0);
}

// A start scene that sets the key (as the game's own layout once did) loads and opens the
// menu: the field is ignored with one error line naming it, the key is used from the
// settings only, and the pasted one shows in no line and no file.
TEST(StartupAttribution, AKeyWrittenInASceneFileIsIgnoredWithOneLineAndNeverEchoed) {
    const std::string pasted = "sk_pasted_0a1b2c3d4e5f";
    Startup s;
    writeText(s.data.path / "settings.json", "{\"attribution_key\": \"" + kKey + "\"}");
    ASSERT_TRUE(s.e.loadSceneNow("KeyInScene"));
    s.frames(2);
    EXPECT_EQ(s.e.activeSceneName(), "Select(Test)");
    EXPECT_EQ(s.count("attribution connected"), 1);
    EXPECT_EQ(s.errors(), 1);
    EXPECT_EQ(s.count("KeyInScene.json: $.objects[0].components[0].AttributionSDKKey: an SDK key is ignored here: "
                      "it comes from the settings, never from a scene file",
                      engine::LogKind::Error),
              1);
    for (auto& line : s.e.log().history()) EXPECT_EQ(line.text.find(pasted), std::string::npos) << line.text;
    const auto connections = readLines(s.data.path / "attribution.jsonl");
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(connections[0]).at("key"), engine::Attribution::keyTag(kKey));
    for (auto& entry : std::filesystem::recursive_directory_iterator(s.data.path))
        if (entry.is_regular_file())
            EXPECT_EQ(readFile(entry.path()).find(pasted), std::string::npos) << entry.path();
}
