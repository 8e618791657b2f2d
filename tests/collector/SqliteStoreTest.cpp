// The embedded store: a batch id is stored once, a record once per (install_id, seq), what
// was stored is there when the file is opened again, and the report counts it.
#include "CollectorTestSupport.h"
#include "collector/BatchParser.h"
#include "collector/SqliteStore.h"

namespace {

using collector::Batch;
using collector::SqliteStore;

// Goes through JSON text and the collector's own parser, so the store gets what a posted body
// would become. A rejected batch is recorded as a failure and an empty one returned, since a
// function with a result cannot use ASSERT.
Batch parsed(const nlohmann::ordered_json& j) {
    std::string reason;
    auto b = collector::parseBatch(j.dump(), reason);
    EXPECT_TRUE(b) << reason;
    return b ? *b : Batch{};
}

// Counts by walking the records, so it checks the stored rows and not the numbers that store()
// reports.
std::size_t countRecords(SqliteStore& store) {
    std::size_t n = 0;
    store.forEachRecord([&](const collector::Record&) { ++n; });
    return n;
}

TEST(SqliteStore, StoresABatchOnceAndARecordOncePerInstallAndSeq) {
    test::TempDir dir;
    test::FakeInstall install;
    auto first = install.event("プレイシーン開始");
    auto second = install.event("FT_forest発見");
    Batch a = parsed(test::batchOf({first, second}));
    // The copy keeps batch_id as well as the records, so it stands for a client's resend.
    Batch sameId = a;
    // The second event already holds seq 1 and keeps it here, while the new one takes 2. The batch
    // id is new, so only the check on install and seq can catch the overlap.
    Batch overlapping = parsed(test::batchOf({second, install.event("リセットボタン")}));
    SqliteStore store(dir.path);
    // All three go in one call, so duplicates must be found among batches of the same write too.
    // Outcomes come back in the order of the batches.
    auto outcomes = store.store({&a, &sameId, &overlapping});
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].stored, 2u);
    EXPECT_FALSE(outcomes[0].duplicate);
    EXPECT_TRUE(outcomes[1].duplicate) << "the same id later in the same write";
    EXPECT_EQ(outcomes[1].stored, 0u);
    EXPECT_EQ(outcomes[2].stored, 1u) << "its first record was stored already";
    EXPECT_TRUE(store.store({&a})[0].duplicate) << "a replay in a later write";
    // Two from the first batch, none from its copy, one from the overlapping batch.
    EXPECT_EQ(countRecords(store), 3u);
}

TEST(SqliteStore, WhatWasStoredIsThereWhenOpenedAgainInWalMode) {
    test::TempDir dir;
    test::FakeInstall install;
    // The event is made first and gets seq 0, but its time is 22:35:38; the attribution has seq 1
    // and 22:35:30. Order by seq and order by time therefore differ, which the check on the read
    // order below needs.
    Batch a = parsed(test::batchOf({install.event("プレイシーン開始"), install.attribution("spring")}));
    {
        // The inner scope destroys this store before the file is looked at, so the rest of the
        // test sees only what reached the disk.
        SqliteStore store(dir.path);
        EXPECT_EQ(store.store({&a})[0].stored, 2u);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path / "events.sqlite"));
    // WAL mode is recorded in the database file itself, so a separate sqlite3 program sees it.
    // That program must be on the PATH.
    EXPECT_EQ(test::capture("sqlite3 '" + (dir.path / "events.sqlite").string() + "' 'PRAGMA journal_mode'"),
              "wal\n");
    SqliteStore again(dir.path);
    std::vector<collector::Record> records;
    again.forEachRecord([&](const collector::Record& r) { records.push_back(r); });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].utm_campaign, "spring") << "time order: the attribution came first";
    EXPECT_EQ(records[1].name, "プレイシーン開始");
    // Batch ids must outlive the process too, or a resend after a restart would not be recognised
    // as a duplicate.
    EXPECT_TRUE(again.store({&a})[0].duplicate);
}

// Each type's every field, each set apart from its default, comes back from the file as it was
// sent: a column stored or read in the wrong place shows here.
TEST(SqliteStore, EveryFieldOfEveryTypeReadsBackAsItWasSent) {
    test::TempDir dir;
    test::FakeInstall install;
    install.platform = "web";
    auto attribution = install.attribution("winter", false);
    // The builder leaves the medium empty, so it is set here; an empty value could not show a lost
    // column.
    attribution["utm_medium"] = "email";
    auto event = install.event("FT_forest発見", "S_Stage2", "2026-12-25T22:35:38.123Z");
    nlohmann::ordered_json dropped;
    dropped["type"] = "dropped";
    // There is no builder for this type, so the shared fields are added by hand; this takes the
    // install's next seq, 2.
    install.common(dropped, "Select(Test)", "2026-12-25T22:36:01.500Z");
    dropped["count"] = 37;
    // The times are 22:35:30, 22:35:38 and 22:36:01. Records are read back in time order, so any
    // other order here would make the comparison fail.
    Batch a = parsed(test::batchOf({attribution, event, dropped}));  // in time order
    SqliteStore store(dir.path);
    ASSERT_EQ(store.store({&a})[0].stored, 3u);
    std::vector<std::string> sent, read;
    // The expected side is the parsed batch, not the JSON built above, so a difference points at
    // the store and not at the parser.
    for (auto& r : a.records) sent.push_back(collector::recordToJson(r));
    store.forEachRecord([&](const collector::Record& r) { read.push_back(collector::recordToJson(r)); });
    EXPECT_EQ(read, sent);
}

TEST(SqliteStore, AFolderThatCannotHoldTheFileIsAClearError) {
    test::TempDir dir;
    // A regular file stands where the store wants its folder, so nothing can be created beneath
    // it.
    std::ofstream(dir.path / "file") << "x";
    EXPECT_THROW(SqliteStore(dir.path / "file"), collector::StoreError);
}

TEST(SqliteStore, TheReportCountsDaysPlatformsCampaignsAndFinds) {
    test::TempDir dir;
    SqliteStore store(dir.path);
    // Each has its own random install and session id, so the two web installs count as two
    // installs and two sessions.
    test::FakeInstall desktop, web, web2;
    web.platform = web2.platform = "web";
    std::vector<nlohmann::ordered_json> d = {
        desktop.event("プレイシーン開始", "F_Stage1(Test)", "2026-12-24T10:00:00.000Z"),
        desktop.event("FT_forest発見", "F_Stage1(Test)", "2026-12-24T10:00:10.000Z"),
        desktop.event("FT_forest発見", "F_Stage1(Test)", "2026-12-24T10:00:20.000Z"),
        desktop.event("プレイシーン開始", "F_Stage1(Test)", "2026-12-25T10:00:00.000Z"),
        desktop.event("リセットボタン", "F_Stage1(Test)", "2026-12-25T10:00:05.000Z"),
    };
    std::vector<nlohmann::ordered_json> w = {
        web.attribution("winter"),
        web.event("プレイシーン開始", "Sea_Stage(Test)", "2026-12-25T11:00:00.000Z"),
        web.event("プレイシーン開始", "F_Stage1(Test)", "2026-12-25T11:01:00.000Z"),
        web.event("FT_forest発見", "F_Stage1(Test)", "2026-12-25T11:01:10.000Z"),
        web2.attribution("winter"),
        web2.attribution(""),
        [&] {
            // Built as an event to get the shared fields, then turned into a record of type
            // dropped, which has a count and no name.
            auto r = web2.event("x");
            r.erase("name");
            r["type"] = "dropped";
            r["count"] = 120;
            return r;
        }(),
    };
    Batch a = parsed(test::batchOf(d)), b = parsed(test::batchOf(w));
    store.store({&a, &b});
    auto r = store.report();
    // Five records from the desktop batch and seven from the web one. The dropped record is itself
    // one of the 12, while the 120 it carries is summed separately.
    EXPECT_EQ(r.records, 12);
    EXPECT_EQ(r.dropped, 120);
    EXPECT_EQ(r.batches, 2);
    std::map<std::pair<std::string, std::string>, std::int64_t> perDay;
    for (auto& x : r.perDay) perDay[{x.day, x.name}] = x.count;
    EXPECT_EQ(perDay[std::make_pair(std::string("2026-12-24"), std::string("プレイシーン開始"))], 1);
    EXPECT_EQ(perDay[std::make_pair(std::string("2026-12-24"), std::string("FT_forest発見"))], 2);
    // One start on the desktop and two on the web, one of those in another scene: the daily count
    // does not split by scene.
    EXPECT_EQ(perDay[std::make_pair(std::string("2026-12-25"), std::string("プレイシーン開始"))], 3);
    EXPECT_EQ(perDay[std::make_pair(std::string("2026-12-25"), std::string("リセットボタン"))], 1);
    ASSERT_EQ(r.perPlatform.size(), 2u);
    EXPECT_EQ(r.perPlatform[0].platform, "desktop");
    EXPECT_EQ(r.perPlatform[0].installs, 1);
    EXPECT_EQ(r.perPlatform[1].installs, 2);
    EXPECT_EQ(r.perPlatform[1].sessions, 2);
    // Both web installs have a "winter" attribution. The record without a campaign gets a row of
    // its own, under the empty name.
    ASSERT_EQ(r.perCampaign.size(), 2u);
    EXPECT_EQ(r.perCampaign[0].campaign, "winter");
    EXPECT_EQ(r.perCampaign[0].installs, 2);
    EXPECT_EQ(r.perCampaign[1].campaign, "");
    ASSERT_EQ(r.findShare.size(), 2u);
    EXPECT_EQ(r.findShare[0].scene, "F_Stage1(Test)");
    // Two starts on the desktop and one on the web. The first desktop start has two finds behind
    // it but counts once, so two of the three led to a find.
    EXPECT_EQ(r.findShare[0].starts, 3);
    EXPECT_EQ(r.findShare[0].startsWithFind, 2) << "the second desktop start ended in a reset, not a find";
    EXPECT_EQ(r.findShare[1].scene, "Sea_Stage(Test)");
    EXPECT_EQ(r.findShare[1].startsWithFind, 0);
}

TEST(FindShare, AFindCountsForTheStartItFollowsInItsOwnSessionAndScene) {
    using collector::PlayStep;
    const std::string S = collector::kPlaySceneStart, F = collector::kForestFind;
    // Steps of one install and session stand together, in rising order of their last value.
    std::vector<PlayStep> steps = {
        {"i1", "s1", F, "F", 1},  // a find before any start counts for none
        {"i1", "s1", S, "F", 2},   {"i1", "s1", S, "F", 3}, {"i1", "s1", F, "F", 4},
        {"i1", "s1", F, "F", 5},   {"i1", "s2", F, "F", 6},  // a find in another session does not reach back
        {"i2", "s3", S, "Sea", 1}, {"i2", "s3", F, "F", 2},  // nor one of another scene
    };
    // In scene F of s1 the starts are steps 2 and 3 and the finds 4 and 5. Both finds belong to
    // start 3, the latest before them, so the share is 1 of 2; counting finds, or crediting each
    // earlier start, would give 2.
    auto share = collector::countFindShare(steps);
    ASSERT_EQ(share.size(), 2u);
    EXPECT_EQ(share[0].scene, "F");
    EXPECT_EQ(share[0].starts, 2);
    EXPECT_EQ(share[0].startsWithFind, 1);
    EXPECT_EQ(share[1].scene, "Sea");
    EXPECT_EQ(share[1].startsWithFind, 0);
}

}  // namespace
