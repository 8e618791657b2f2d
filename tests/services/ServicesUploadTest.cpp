// The services with a collector set, inside one engine: a pause sends what is queued, and
// frames go on while the collector has not answered.
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/Outbox.h"
#include "engine/services/Services.h"
#include "services/ServicesTestSupport.h"
#include "services/TestCollector.h"

using servicestest::TempDir;
using servicestest::TestCollector;

namespace {

engine::EngineConfig configWithCollector(const TempDir& dir, const TestCollector& collector) {
    servicestest::writeText(dir.path / "settings.json",
                            "{\"analytics_url\": \"" + collector.url() + "\", \"analytics_token\": \"t\"}");
    engine::EngineConfig c;
    c.dataDir = dir.path;
    return c;
}

}  // namespace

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

TEST(ServicesUpload, FramesGoOnWhileTheCollectorHasNotAnswered) {
    TestCollector collector;
    collector.holdAnswers(true);
    TempDir dir;
    engine::Engine e{configWithCollector(dir, collector)};
    e.frame(1.0 / 60);
    for (int i = 0; i < 50; ++i) e.services().analytics().logEvent("FT_forest発見");  // a full batch goes
    ASSERT_TRUE(collector.waitFor(1));
    // The request hangs; the main thread plays on and queues more (a frame that waited on the
    // network would never come back from here while the answer is held).
    for (int i = 0; i < 30; ++i) {
        e.services().analytics().logEvent("リセットボタン");
        e.frame(1.0 / 60);
    }
    EXPECT_EQ(e.services().outbox()->queue().size(), 80u);
    collector.holdAnswers(false);
    e.services().shutdown();  // the exit sends the rest
    EXPECT_EQ(collector.records().size(), 80u);
    EXPECT_EQ(e.services().outbox()->queue().size(), 0u);
}

TEST(ServicesUpload, AnExitWithACollectorThatNeverAnswersEndsAndKeepsTheRecords) {
    TestCollector collector;
    collector.holdAnswers(true);
    TempDir dir;
    {
        engine::Engine e{configWithCollector(dir, collector)};
        e.frame(1.0 / 60);
        e.services().analytics().logEvent("プレイシーン開始");
        e.services().shutdown();  // waits its few seconds, then cuts the request off
        EXPECT_EQ(e.services().outbox()->queue().size(), 1u);
    }
    EXPECT_EQ(servicestest::readLines(dir.path / "outbox.jsonl").size(), 1u);
    EXPECT_EQ(collector.received().size(), 1u);
}

TEST(ServicesUpload, SettingsThatCouldNotBeFetchedKeepAnUploadingInstallQueueing) {
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        TempDir dir;
        if (installed) {
            TestCollector collector;
            engine::Engine first{configWithCollector(dir, collector)};
            first.frame(1.0 / 60);  // makes install.json
        }
        std::filesystem::remove(dir.path / "settings.json");
        engine::EngineConfig c;
        c.dataDir = dir.path;
        engine::Engine e{c};
        e.services().setSettingsText("", true);  // a page with no network
        e.frame(1.0 / 60);
        e.services().analytics().logEvent("プレイシーン開始");
        e.services().shutdown();
        EXPECT_EQ(servicestest::readLines(dir.path / "outbox.jsonl").size(), installed ? 1u : 0u);
    }
}
