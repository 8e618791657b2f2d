// The services with a collector set: frames go on while the collector has not answered, an
// exit with a collector that never answers ends and keeps the records, and settings that could
// not be fetched keep an uploading install queueing.
#include <gtest/gtest.h>

#include "engine/services/Analytics.h"
#include "engine/services/Outbox.h"
#include "services/ServicesFloor.h"
#include "services/ServicesTestSupport.h"
#include "services/TestCollector.h"

using servicestest::configWithCollector;
using servicestest::ServicesFloor;
using servicestest::TempDir;
using servicestest::TestCollector;

TEST(ServicesUpload, FramesGoOnWhileTheCollectorHasNotAnswered) {
    TestCollector collector;
    collector.holdAnswers(true);
    TempDir dir;
    ServicesFloor e{configWithCollector(dir, collector)};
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
        ServicesFloor e{configWithCollector(dir, collector)};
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
            ServicesFloor first{configWithCollector(dir, collector)};
            first.frame(1.0 / 60);  // makes install.json
        }
        std::filesystem::remove(dir.path / "settings.json");
        engine::EngineConfig c;
        c.dataDir = dir.path;
        ServicesFloor e{c};
        e.services().setSettingsText("", true);  // a page with no network
        e.frame(1.0 / 60);
        e.services().analytics().logEvent("プレイシーン開始");
        e.services().shutdown();
        EXPECT_EQ(servicestest::readLines(dir.path / "outbox.jsonl").size(), installed ? 1u : 0u);
    }
}
