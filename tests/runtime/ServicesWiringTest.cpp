// The services inside the Engine: what the Engine does for them, and only that. A headless
// (deterministic) run's frames wait for the analytics workers and hand on their lines; the
// Engine's end shuts the services down; a requested pause reaches them in the next frame; and
// a whole run, every floor writing its files, keeps the attribution key out of all of them.
// The services' own behaviour is tested on their floor (tests/services).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/runtime/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/Services.h"
#include "services/ServicesTestSupport.h"
#include "services/TestCollector.h"

using engine::Analytics;
using engine::AppStore;
using engine::Attribution;
using engine::LogKind;
using servicestest::configFor;
using servicestest::configWithCollector;
using servicestest::EnvKey;
using servicestest::eventNames;
using servicestest::expectKeyNowhere;
using servicestest::logTexts;
using servicestest::readFile;
using servicestest::TempDir;
using servicestest::TestCollector;
using servicestest::writeText;

namespace {

const std::string kKey = "sk_live_9f8e7d6c5b4a39281706";

}  // namespace

TEST(Analytics, FailedDependencyCheckLeavesItUninitialisedAndShutdownKeepsTheEvents) {
    TempDir dir;
    {
        engine::Engine e{configFor(dir)};
        Analytics& a = e.services().analytics();
        a.setDependencyStatus(2);
        a.checkAndFixDependenciesAsync([&](int status) {
            if (status == 0) a.defaultInstance();
        });
        a.logEvent("one");
        a.logEvent("two");
        a.waitForWorkers();
        EXPECT_FALSE(a.initialised());
        EXPECT_EQ(a.pendingCount(), 2u);
    }
    EXPECT_EQ(eventNames(dir.path / "analytics.jsonl"), (std::vector<std::string>{"one", "two"}));
}

TEST(Analytics, WorkerLogLinesReachTheLogDeterministicallyWhenHeadless) {
    TempDir dir;
    engine::Engine e{configFor(dir, true)};
    Analytics& a = e.services().analytics();
    a.checkAndFixDependenciesAsync([&](int status) {
        // Slow on purpose: a headless frame must wait for it regardless.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (status == 0) a.defaultInstance();
        e.log().writeFromWorker(LogKind::Log, "analytics ready");
    });
    e.frame(1.0 / 60);
    EXPECT_TRUE(a.initialised());
    EXPECT_EQ(logTexts(e.log(), LogKind::Log), std::vector<std::string>{"analytics ready"});

    // An exception in a continuation becomes an error line, not a terminated game.
    a.checkAndFixDependenciesAsync([](int) { throw std::runtime_error("boom"); });
    e.frame(1.0 / 60);
    auto errors = logTexts(e.log(), LogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(ServicesUpload, APauseSendsWhatIsQueuedWithoutWaitingForFiftyOrThirtySeconds) {
    TestCollector collector;
    TempDir dir;
    engine::Engine e{configWithCollector(dir, collector)};
    e.frame(1.0 / 60);
    e.services().analytics().logEvent("プレイシーン開始");
    e.services().analytics().logEvent("リセットボタン");
    e.frame(1.0 / 60);
    EXPECT_EQ(collector.received().size(), 0u);
    e.requestPause(true);
    e.frame(1.0 / 60);
    ASSERT_TRUE(collector.waitFor(1));
    auto records = collector.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["name"], "リセットボタン");
}

TEST(AttributionKey, AFullRunNeverWritesTheKeyAnywhere) {
    EnvKey env(nullptr);
    TempDir dir;
    writeText(dir.path / "settings.json", "{\"attribution_key\": \"" + kKey + "\"}");
    {
        engine::Engine e{configFor(dir)};
        std::string key = e.services().attributionKeyFromSettings();
        ASSERT_EQ(key, kKey);
        auto client = Attribution::getInstance(e, key);
        client.setAppStoreType(AppStore::GooglePlay);
        client.connect();
        e.services().analytics().logEvent("プレイシーン開始");
        e.prefs().setInt("stage[1]", 1);
        e.frame(1.0 / 60);
        e.services().shutdown();
        expectKeyNowhere(e.log(), dir, kKey);
    }
    // After the engine is gone every file is on disk: check them again.
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (entry.is_regular_file() && entry.path().filename() != "settings.json") {
            EXPECT_EQ(readFile(entry.path()).find(kKey), std::string::npos) << entry.path();
        }
    }
}
