// The collector over ClickHouse: one server of our own on loopback ports for the whole
// program (scripts/clickhouse.sh), a database per test. The program fails, never skips, when
// the server cannot start.
#include <fstream>

#include "../GameRunSupport.h"
#include "collector/BatchParser.h"
#include "collector/ClickHouseStore.h"
#include "collector/ReportPage.h"
#include "collector/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Also searched for in the collector's standard error, so it must be a string that would not turn
// up there by chance.
const std::string kToken = "ch-token-51e0c7";
const std::string kScript = std::string(SPOTFAKE_SOURCE_DIR) + "/scripts/clickhouse.sh";
fs::path gServerDir;
// Set by startServer before any test runs and kept through a stop, so that a restart can ask for
// the same port. url() is meaningful only after that.
int gHttpPort = -1;

// Takes the same path as a posted body, through JSON text and the parser. On a rejected batch the
// failure is recorded and an empty batch returned.
collector::Batch parsed(const nlohmann::ordered_json& j) {
    std::string reason;
    auto b = collector::parseBatch(j.dump(), reason);
    EXPECT_TRUE(b) << reason;
    return b ? *b : collector::Batch{};
}

std::string url(const std::string& database) {
    return "http://127.0.0.1:" + std::to_string(gHttpPort) + "/" + database;
}

// All tests share one server, so each must pass a database name of its own or it would count
// another's records. Tests that send raw SQL repeat the name in the query, and the two must match.
collector::ClickHouseStore storeFor(const std::string& database) {
    collector::ClickHouseEndpoint e;
    std::string error;
    EXPECT_TRUE(collector::parseClickHouseUrl(url(database), e, error)) << error;
    return collector::ClickHouseStore(e);
}

// The zeros leave the choice of both ports to the script, which prints the HTTP port. Output
// without a number makes atoi return 0, so the port is checked along with the exit status.
bool startServer() {
    int status = 0;
    std::string out = test::capture(kScript + " start '" + gServerDir.string() + "' 0 0", &status);
    gHttpPort = std::atoi(out.c_str());
    return status == 0 && gHttpPort > 0;
}

// The same server again on the ports it had (after a stop in a test).
bool startServerOnSamePort() {
    // The HTTP port is still in gHttpPort, but the TCP port is known only from the file in the
    // server's folder. A running collector was given the old URL, so a server on other ports would
    // stay out of its reach.
    std::ifstream tcp(gServerDir / "tcp_port");
    int tcpPort = 0;
    tcp >> tcpPort;
    int status = 0;
    test::capture(kScript + " start '" + gServerDir.string() + "' " + std::to_string(gHttpPort) + " " +
                      std::to_string(tcpPort),
                  &status);
    return status == 0;
}

TEST(ClickHouseStore, KeepsABatchOnceAndARecordOnceAndPartitionsByDay) {
    auto store = storeFor("dedup");
    test::FakeInstall install;
    auto a =
        parsed(test::batchOf({install.event("プレイシーン開始", "F_Stage1(Test)", "2026-12-24T10:00:00.000Z"),
                              install.event("FT_forest発見", "F_Stage1(Test)", "2026-12-25T10:00:00.000Z")}));
    // The same two records under a new batch id, as if a client had packed them again. The batch
    // check lets it through, and the records must be recognised by themselves.
    auto sameRecordsNewId = a;
    sameRecordsNewId.batch_id = test::randomHex(32);
    // The same batch twice in one call: the second must be caught though the first was not there
    // when the call began.
    auto outcomes = store.store({&a, &a});
    EXPECT_EQ(outcomes[0].stored, 2u);
    EXPECT_TRUE(outcomes[1].duplicate);
    EXPECT_TRUE(store.store({&a})[0].duplicate);
    auto again = store.store({&sameRecordsNewId})[0];
    EXPECT_FALSE(again.duplicate);
    EXPECT_EQ(again.stored, 0u) << "a batch made anew of records already stored";
    std::size_t n = 0;
    store.forEachRecord([&](const collector::Record&) { ++n; });
    EXPECT_EQ(n, 2u);
    // Parts replaced by a merge stay listed for a while as inactive, so only active ones are asked
    // for.
    std::string partitions = store.query(
        "SELECT DISTINCT partition FROM system.parts WHERE database = 'dedup' AND table = 'records' AND "
        "active "
        "ORDER BY partition FORMAT TSV");
    // The two events are a day apart, so they land in two partitions, named by date.
    EXPECT_EQ(partitions, "20261224\n20261225\n");
}

TEST(ClickHouseStore, ARecordWrittenTwiceIsReadOnce) {
    // Two collectors racing on one record both insert it: the table collapses it, and reads
    // see it once before any merge.
    auto store = storeFor("race");
    test::FakeInstall install;
    auto a = parsed(test::batchOf({install.event("FT_forest発見")}));
    store.store({&a});
    // The stored row is read back with all its columns and inserted as it is. This goes around
    // store(), whose check would have dropped the second copy.
    std::string row = store.query("SELECT * FROM race.records FORMAT JSONEachRow");
    store.query("INSERT INTO race.records FORMAT JSONEachRow", row);
    std::size_t n = 0;
    store.forEachRecord([&](const collector::Record&) { ++n; });
    // The table may still hold both rows at this point, so the read itself has to collapse them;
    // the report below must do the same.
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(store.report().records, 1);
}

TEST(ClickHouseStore, TheReportCountsWhatSqliteCounts) {
    auto ch = storeFor("report");
    test::TempDir dir;
    collector::SqliteStore sqlite(dir.path);
    std::vector<collector::Batch> batches;
    // Both stores get the same mix: six installs, odd ones on the web, the first three from a
    // campaign, with 1, 2, 3, 1, 2 and 3 starts, 12 in all.
    for (int i = 0; i < 6; ++i) {
        test::FakeInstall install;
        install.platform = i % 2 ? "web" : "desktop";
        std::vector<nlohmann::ordered_json> records = {install.attribution(i < 3 ? "winter" : "")};
        for (int s = 0; s < 1 + i % 3; ++s) {
            // The day is 21 plus (i + s) % 5. For i = 4 that gives the 25th and then the 21st, so
            // the order of sending is not the order of time and each store has to sort.
            std::string day = "2026-12-2" + std::to_string(1 + (i + s) % 5);
            std::string scene = (i + s) % 3 ? "F_Stage1(Test)" : "Sea_Stage(Test)";
            records.push_back(install.event("プレイシーン開始", scene, day + "T10:00:00.000Z"));
            // Finds follow only where i + s is odd, so some starts have one and some none. With i
            // + s = 3 the find falls in the sea scene, which keeps the scenes from standing for
            // the outcome.
            if ((i + s) % 2) records.push_back(install.event("FT_forest発見", scene, day + "T10:00:05.000Z"));
            if (s == 1) records.push_back(install.event("リセットボタン", scene, day + "T10:00:09.000Z"));
        }
        // One record of the dropped type, so that its count of 37 shows up in both reports.
        if (i == 4) {
            auto dropped = install.event("x");
            dropped.erase("name");
            dropped["type"] = "dropped";
            dropped["count"] = 37;
            records.push_back(dropped);
        }
        batches.push_back(parsed(test::batchOf(records)));
    }
    std::vector<const collector::Batch*> all;
    for (auto& b : batches) all.push_back(&b);
    ch.store(all);
    sqlite.store(all);
    auto report = ch.report();
    EXPECT_EQ(report.dropped, 37);
    // Compared as parsed JSON, so the order of keys does not matter, while the order of rows in
    // each list does.
    EXPECT_EQ(json::parse(collector::reportJson(report)),
              json::parse(collector::reportJson(sqlite.report())));
    // Kept as lists and not sorted, so the two stores must agree on the order of the export as
    // well as on its content.
    std::vector<std::string> a, b;
    ch.forEachRecord([&](const collector::Record& r) { a.push_back(collector::recordToJson(r)); });
    sqlite.forEachRecord([&](const collector::Record& r) { b.push_back(collector::recordToJson(r)); });
    EXPECT_EQ(a, b) << "the export is the same from both stores";
}

TEST(ClickHouseCollector, StoresOnceThroughKillsAndAnOutageOfClickHouse) {
    test::TempDir logs;
    std::ofstream(logs.path / "token") << kToken;
    std::vector<std::string> args = {
        "--clickhouse", url("outage"), "--port", "0", "--token-file", (logs.path / "token").string()};
    // Held by pointer because the test replaces it with a new process after the kill.
    auto collectorProcess = std::make_unique<test::CollectorProcess>(args);
    int port = collectorProcess->start((logs.path / "stderr.txt").string());
    ASSERT_GT(port, 0);
    test::FakeInstall install;
    // Kept as finished text, so a resend carries the same batch id and the same seqs. The events
    // share one install and one time, which leaves seq to tell the 300 records apart.
    std::vector<std::string> bodies;
    for (int i = 0; i < 30; ++i) {
        std::vector<nlohmann::ordered_json> records;
        for (int k = 0; k < 10; ++k)
            records.push_back(install.event(k ? "FT_forest発見" : "プレイシーン開始"));
        bodies.push_back(test::batchOf(records).dump());
    }
    // A client's round: each batch until it is answered 2xx, the same body (the same id) each
    // time, as the game's client retries.
    auto deliver = [&](std::size_t from, std::size_t to) {
        // The range is half open: deliver(0, 10) sends batches 0 to 9. Each gets up to 100 tries
        // with 100 ms between them; a batch that never gets through is not reported here but is
        // missing from the count at the end.
        for (std::size_t i = from; i < to; ++i) {
            for (int attempt = 0; attempt < 100; ++attempt) {
                auto a = test::post(port, bodies[i], kToken);
                if (a.status == 200) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    };
    deliver(0, 10);
    // The collector killed and started again mid-run.
    collectorProcess->kill(SIGKILL);
    collectorProcess = std::make_unique<test::CollectorProcess>(args);
    // Port 0 may give a different port this time. deliver holds port by reference, so it follows
    // the change.
    port = collectorProcess->start((logs.path / "stderr.txt").string());
    ASSERT_GT(port, 0);
    // Batches 5 to 9 were answered before the kill and must be known to the new process from the
    // store; 10 to 14 are new.
    deliver(5, 15);  // five replays
    // ClickHouse down: batches are refused with 5xx and a Retry-After, the collector serves on.
    test::capture(kScript + " stop '" + gServerDir.string() + "'");
    // This batch must not be lost or half stored: it is sent again with the same id once the
    // server is back.
    auto down = test::post(port, bodies[15], kToken);
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_FALSE(down.retryAfter.empty());
    EXPECT_EQ(test::get(port, "/healthz").body, "ok");
    ASSERT_TRUE(startServerOnSamePort());
    deliver(15, 30);
    deliver(0, 30);  // everything once more: all duplicates
    auto lines = test::exportLines("--clickhouse " + url("outage"));
    // 30 batches of 10 records, although many were sent two or three times.
    EXPECT_EQ(lines.size(), 300u);
    std::set<std::int64_t> seqs;
    for (auto& l : lines) seqs.insert(l["seq"].get<std::int64_t>());
    EXPECT_EQ(seqs.size(), 300u) << "each record once";
    // kill also waits for the exit, so the file is complete when it is read.
    collectorProcess->kill(SIGTERM);
    // Both collector processes appended to this file, so the search covers the run before the kill
    // too.
    std::ifstream err(logs.path / "stderr.txt");
    std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(text.find(kToken), std::string::npos);
}

TEST(ClickHouseCollector, EveryRecordOfTheGamesPlayArrivesOnceAndTheReportShowsIt) {
    test::TempDir logs, game;
    std::ofstream(logs.path / "token") << kToken;
    test::CollectorProcess collectorProcess(
        {"--clickhouse", url("game"), "--port", "0", "--token-file", (logs.path / "token").string()});
    int port = collectorProcess.start((logs.path / "stderr.txt").string());
    ASSERT_GT(port, 0);
    test::pointGameAt(game.path, port, kToken);
    std::string log = test::runGame(game.path, test::forestPlay());
    // Played again from a fresh menu: the same install, a second session.
    fs::remove(game.path / "prefs.json");
    log += test::runGame(game.path, test::forestPlay());
    auto records = test::exportLines("--clickhouse " + url("game"));
    // Each play makes one attribution record and 8 events, so two plays make 18.
    ASSERT_EQ(records.size(), 18u) << log;
    ASSERT_EQ(test::recordsMade(game.path), 18u);
    std::set<std::int64_t> seqs;
    std::set<std::string> sessions;
    for (auto& r : records) {
        seqs.insert(r["seq"].get<std::int64_t>());
        sessions.insert(r["session_id"].get<std::string>());
        EXPECT_EQ(r["platform"], "desktop");
    }
    // The numbers go on from the first run to the second; if they began again, the second play
    // would be taken for duplicates.
    EXPECT_EQ(seqs.size(), 18u);
    EXPECT_EQ(sessions.size(), 2u);
    auto report = json::parse(test::get(port, "/report.json").body);
    std::map<std::string, int> perName;
    // Summed over the days, so a play that crosses midnight still gives the same totals.
    for (auto& d : report["per_day"]) perName[d["name"]] += d["count"].get<int>();
    EXPECT_EQ(perName["プレイシーン開始"], 4);
    EXPECT_EQ(perName["FT_forest発見"], 10);
    EXPECT_EQ(perName["リセットボタン"], 2);
    EXPECT_EQ(report["per_platform"][0]["sessions"], 2);
    // Each play has two starts and finds only after the first, so 2 of the 4 starts count.
    EXPECT_EQ(report["find_share"][0]["starts_with_find"], 2);
    collectorProcess.kill(SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    test::TempDir dir;
    gServerDir = dir.path / "clickhouse";
    // Free ports are picked just before the start; another program may take one in between,
    // so a failed start is tried again on new ones.
    bool started = false;
    // Each try asks for fresh ports, and the loop ends at the first success, so a good start costs
    // one round.
    for (int attempt = 0; attempt < 3 && !started; ++attempt) started = startServer();
    if (!started) {
        std::fprintf(stderr,
                     "FAIL: ClickHouse could not be started (scripts/clickhouse.sh start); "
                     "Debian's clickhouse-server is needed: scripts/dev.sh setup installs it\n");
        // Returns before any test runs, with a failing status, so a missing server cannot pass for
        // a clean run.
        return 1;
    }
    // The result is held back so that the server, a separate process, is stopped whether the tests
    // passed or failed.
    int status = RUN_ALL_TESTS();
    test::capture(kScript + " stop '" + gServerDir.string() + "'");
    return status;
}
