// The analytics client on its own floor: kept events, their file, worker threads.
#include "engine/services/Analytics.h"
#include "services/ChildProcess.h"
#include "services/ServicesFloor.h"
#include "services/ServicesTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using engine::Analytics;
using engine::LogKind;
using servicestest::configFor;
using servicestest::eventNames;
using servicestest::logTexts;
using servicestest::readLines;
using servicestest::ServicesFloor;
using servicestest::TempDir;

TEST(Analytics, ContinuationRunsOnAWorkerThreadWithTheStatus) {
    ServicesFloor e;
    Analytics& a = e.services().analytics();
    for (int status : {0, 3}) {
        SCOPED_TRACE(status);
        a.setDependencyStatus(status);
        std::thread::id ranOn;
        int got = -1;
        // The callback writes to locals of this loop by reference, so waitForWorkers has to return
        // before they are read or go out of scope. got starts at -1, which is neither status, and
        // a default thread id belongs to no thread, so a callback that never ran fails both
        // checks.
        a.checkAndFixDependenciesAsync([&](int s) {
            ranOn = std::this_thread::get_id();
            got = s;
        });
        a.waitForWorkers();
        EXPECT_EQ(got, status);
        EXPECT_NE(ranOn, std::thread::id());
        EXPECT_NE(ranOn, std::this_thread::get_id());
    }
    EXPECT_FALSE(a.initialised());  // a check alone initialises nothing
}

TEST(Analytics, EventsBeforeInitialisationAreKeptAndWrittenInOrder) {
    TempDir dir;
    const auto file = dir.path / "analytics.jsonl";
    ServicesFloor e{configFor(dir)};
    Analytics& a = e.services().analytics();
    const std::vector<std::string> before = {"プレイシーン開始", "FT_forest発見", "リセットボタン"};
    for (auto& name : before) {
        // Steps of 0.25 are exact in binary: the kept events are at 0.25, 0.5 and 0.75, and the
        // fourth one below comes out at 1.0.
        e.frame(0.25);
        a.logEvent(name);
    }
    // The run log has them at once; the file not yet.
    EXPECT_EQ(logTexts(e.log(), LogKind::Event), before);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(a.pendingCount(), 3u);

    // The kept events are written by defaultInstance, here on the worker, so the file is complete
    // only after waitForWorkers.
    a.checkAndFixDependenciesAsync([&](int status) {
        if (status == 0) a.defaultInstance();
    });
    a.waitForWorkers();
    EXPECT_TRUE(a.initialised());
    EXPECT_EQ(eventNames(file), before);

    // Initialised: appended at once, after the kept ones.
    e.frame(0.25);
    a.logEvent("FT_forest発見");
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 4u);
    auto last = nlohmann::json::parse(lines[3]);
    EXPECT_EQ(last.at("name"), "FT_forest発見");
    EXPECT_DOUBLE_EQ(last.at("time").get<double>(), 1.0);
    EXPECT_EQ(lines[0].rfind("{\"time\":", 0), 0u) << lines[0];
    // The UTF-8 bytes are written as they are, not escaped.
    EXPECT_NE(servicestest::readFile(file).find("プレイシーン開始"), std::string::npos);
}

TEST(Analytics, DefaultInstanceInitialisesOnceFromManyThreads) {
    TempDir dir;
    ServicesFloor e{configFor(dir)};
    Analytics& a = e.services().analytics();
    for (int i = 0; i < 20; ++i) a.logEvent("e" + std::to_string(i));
    // Eight workers race to initialise while 20 events are kept. A second flush would make more
    // than 20 lines, and two flushes sharing the events could break the order checked below.
    for (int i = 0; i < 8; ++i) a.checkAndFixDependenciesAsync([&](int) { a.defaultInstance(); });
    a.waitForWorkers();
    auto names = eventNames(dir.path / "analytics.jsonl");
    ASSERT_EQ(names.size(), 20u);  // each kept event written exactly once
    for (int i = 0; i < 20; ++i) EXPECT_EQ(names[i], "e" + std::to_string(i));
}

TEST(Analytics, ShutdownDeliversLinesOfWorkersStillRunning) {
    TempDir dir;
    ServicesFloor e{configFor(dir)};
    Analytics& a = e.services().analytics();
    a.checkAndFixDependenciesAsync([&](int) {
        // The sleep keeps the worker busy when shutdown is called with no waitForWorkers before
        // it, so shutdown itself has to wait for the worker and then pass its line on to the log.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.log().writeFromWorker(LogKind::Log, "late line");
    });
    e.services().shutdown();
    EXPECT_EQ(logTexts(e.log(), LogKind::Log), std::vector<std::string>{"late line"});
}

TEST(Analytics, OddNamesAndNoDataFolder) {
    {
        // Not UTF-8: still logged and written, with the bad byte replaced.
        TempDir dir;
        ServicesFloor e{configFor(dir)};
        Analytics& a = e.services().analytics();
        a.defaultInstance();
        EXPECT_NO_THROW(a.logEvent(std::string("bad\xff") + "name"));
        // The file holds one event a line, so a raw newline would cut the record in two; it has to
        // be escaped.
        EXPECT_NO_THROW(a.logEvent("quote \" and\nnewline"));
        auto names = eventNames(dir.path / "analytics.jsonl");
        ASSERT_EQ(names.size(), 2u);
        // The byte 0xFF never occurs in UTF-8; EF BF BD is U+FFFD, the replacement character.
        EXPECT_EQ(names[0], "bad\xEF\xBF\xBDname");
        EXPECT_EQ(names[1], "quote \" and\nnewline");
    }
    {
        ServicesFloor e;
        e.services().analytics().logEvent("memory only");
        EXPECT_EQ(logTexts(e.log(), LogKind::Event), std::vector<std::string>{"memory only"});
        // With no data folder there is no file to wait for, so nothing is kept, even though the
        // client was not initialised.
        EXPECT_EQ(e.services().analytics().pendingCount(), 0u);
    }
}

TEST(Analytics, AnUnwritableFileKeepsEventsAndSaysSoOnce) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "analytics.jsonl");  // a folder in the way
    ServicesFloor e{configFor(dir)};
    Analytics& a = e.services().analytics();
    a.defaultInstance();
    a.logEvent("a");
    a.logEvent("b");
    EXPECT_EQ(a.pendingCount(), 2u);
    EXPECT_EQ(logTexts(e.log(), LogKind::Error).size(), 1u);
    std::filesystem::remove(dir.path / "analytics.jsonl");
    // Logging the next event is what tries the file again: the kept a and b go first and then c,
    // so the order holds.
    a.logEvent("c");
    EXPECT_EQ(eventNames(dir.path / "analytics.jsonl"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a.pendingCount(), 0u);
}

TEST(Analytics, AFullDiskKeepsNoPartLineAndTheRetriedEventsArriveWhole) {
    TempDir dir;
    const auto file = dir.path / "analytics.jsonl";
    // Each event line is the same length at these times; room for two and a half.
    const std::size_t line = std::string("{\"time\":0.25,\"name\":\"FT_forest発見\"}\n").size();
    // A line is 39 bytes, counting three for each Japanese character, so the limit is 78 + 19 =
    // 97. Two events fit; the third gets 19 bytes in before it fails, and these must come off
    // again, leaving 78 bytes and two events pending. The checks return 10 to 12 as the exit
    // status, since a failed expectation in the child would not reach the parent's test result.
    int status = servicestest::runWithFileLimit(2 * line + line / 2, [&] {
        ServicesFloor e{configFor(dir)};
        Analytics& a = e.services().analytics();
        a.defaultInstance();
        e.frame(0.25);
        for (int i = 0; i < 4; ++i) a.logEvent("FT_forest発見");
        if (a.pendingCount() != 2) return 10;
        if (std::filesystem::file_size(file) != 2 * line) return 11;
        servicestest::liftFileLimit();
        a.logEvent("リセットボタン");
        return a.pendingCount() == 0 ? 0 : 12;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(eventNames(file), (std::vector<std::string>{"FT_forest発見", "FT_forest発見", "FT_forest発見",
                                                          "FT_forest発見", "リセットボタン"}));
}

TEST(Analytics, ALineCutShortByACrashIsTakenOffBeforeTheNextEvent) {
    TempDir dir;
    const auto file = dir.path / "analytics.jsonl";
    // The second record has no newline at its end, which marks it as cut short. Left there, it
    // would run together with "two" and spoil both as JSON.
    servicestest::writeText(file, "{\"time\":0.1,\"name\":\"one\"}\n{\"time\":0.2,\"na");
    ServicesFloor e{configFor(dir)};
    Analytics& a = e.services().analytics();
    a.defaultInstance();
    a.logEvent("two");
    EXPECT_EQ(eventNames(file), (std::vector<std::string>{"one", "two"}));
}
