// The headless game with an endpoint set and a collector on SQLite: every record of a
// scripted play arrives once with its properties, through a collector killed mid-run, an
// endpoint that is down, and a kill of the game between queueing and upload.
#include <set>

#include "GameRunSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kToken = "e2e-token-8d1f0b";

struct Collector {
    test::TempDir data, logs;
    std::unique_ptr<test::CollectorProcess> process;
    int port = -1;
    // port 0: any free port; else that port (a restart on the same address).
    int start(int wantedPort = 0) {
        std::ofstream(logs.path / "token") << kToken;
        process = std::make_unique<test::CollectorProcess>(
            std::vector<std::string>{"--data", data.path.string(), "--port", std::to_string(wantedPort),
                                     "--token-file", (logs.path / "token").string()});
        port = process->start((logs.path / "stderr.txt").string());
        return port;
    }
    std::vector<json> exported() { return test::exportLines("--data " + data.path.string()); }
};

std::vector<std::string> loggedEvents(const std::string& log) {
    std::vector<std::string> names;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        auto tab = line.find("\tevent\t");
        if (tab != std::string::npos) names.push_back(line.substr(tab + 7));
    }
    return names;
}

TEST(GameToCollector, EveryRecordOfAPlayArrivesOnceWithItsProperties) {
    Collector c;
    ASSERT_GT(c.start(), 0);
    test::TempDir game;
    test::pointGameAt(game.path, c.port, kToken);
    std::string log = test::runGame(game.path, test::forestPlay());
    auto events = loggedEvents(log);
    ASSERT_EQ(events.size(), 8u) << log;

    auto records = c.exported();
    ASSERT_EQ(records.size(), 9u) << log;
    auto install = json::parse(std::ifstream(game.path / "install.json"));
    std::set<std::string> sessions;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto& r = records[i];
        // One run hands out consecutive numbers, in the order it made the records.
        EXPECT_EQ(r["seq"].get<std::int64_t>(), records[0]["seq"].get<std::int64_t>() + std::int64_t(i));
        EXPECT_EQ(r["install_id"], install["install_id"]);
        EXPECT_EQ(r["platform"], "desktop");
        EXPECT_FALSE(r["version"].get<std::string>().empty());
        sessions.insert(r["session_id"].get<std::string>());
        if (r["type"] == "event") {
            names.push_back(r["name"]);
            EXPECT_EQ(r["scene"], "F_Stage1(Test)");
        }
    }
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_EQ(names, events) << "the events the run logged, in its order";
    auto& attribution = records[0];
    EXPECT_EQ(attribution["type"], "attribution");
    EXPECT_EQ(attribution["scene"], "Start");
    EXPECT_EQ(attribution["first_open"], true);
    EXPECT_EQ(attribution["key_tag"].get<std::string>().size(), 8u);
    EXPECT_EQ(records[1]["scene_time"], 0.0) << "the start is logged on the play scene's first frame";
    EXPECT_GT(records[2]["scene_time"].get<double>(), 4.0) << "the first find, after the intro";
    // The key never leaves the game; the token is in nothing the collector wrote.
    std::string all;
    for (auto& r : records) all += r.dump();
    EXPECT_EQ(all.find(test::kAttributionKey), std::string::npos);

    // The report shows the play: two starts, five finds, one reset; one of the two starts
    // went on to a find.
    auto report = json::parse(test::get(c.port, "/report.json").body);
    std::map<std::string, int> perName;
    for (auto& d : report["per_day"]) perName[d["name"]] += d["count"].get<int>();
    EXPECT_EQ(perName["プレイシーン開始"], 2);
    EXPECT_EQ(perName["FT_forest発見"], 5);
    EXPECT_EQ(perName["リセットボタン"], 1);
    ASSERT_EQ(report["find_share"].size(), 1u);
    EXPECT_EQ(report["find_share"][0]["starts"], 2);
    EXPECT_EQ(report["find_share"][0]["starts_with_find"], 1);
    EXPECT_EQ(report["per_platform"][0]["installs"], 1);
    auto page = test::get(c.port, "/");
    EXPECT_NE(page.body.find("F_Stage1(Test)"), std::string::npos);
}

// `spotfake sim` on a script in the background (its output dropped); its process id.
pid_t spawnGame(const fs::path& gameDir, const std::string& script) {
    std::ofstream(gameDir / "script.txt") << script;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("SPOTFAKE_ATTRIBUTION_KEY", test::kAttributionKey.c_str(), 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        std::string dir = gameDir.string(), file = (gameDir / "script.txt").string();
        ::execl(SPOTFAKE_BINARY, SPOTFAKE_BINARY, "sim", file.c_str(), "--data-dir", dir.c_str(),
                (char*)nullptr);
        ::_exit(127);
    }
    return pid;
}

template <class Done>
bool waitFor(Done done, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

TEST(GameToCollector, FaultsLoseNothingAndStoreNothingTwice) {
    Collector c;
    test::TempDir game;
    int port = test::freePort();
    test::pointGameAt(game.path, port, kToken);
    // Each run plays from the same menu: the saved progress of the last one is put away.
    auto freshMenu = [&] { fs::remove(game.path / "prefs.json"); };
    // A long run: the play, then most of a day of game time (half a minute or so of wall time).
    const std::string longRun = test::forestPlay(120) + "wait 80000\n";

    // 1. The endpoint down for a whole run: its 69 records wait in the game's queue.
    test::runGame(game.path, test::forestPlay(60));
    ASSERT_EQ(test::recordsMade(game.path), 69u);

    // 2. The game killed between queueing and upload: the endpoint still down, a run's 129
    // records made, then SIGKILL in its long wait.
    freshMenu();
    pid_t gamePid = spawnGame(game.path, longRun);
    EXPECT_TRUE(waitFor([&] { return test::recordsMade(game.path) >= 198; }, 60))
        << test::recordsMade(game.path);
    ::kill(gamePid, SIGKILL);
    ::waitpid(gamePid, nullptr, 0);

    // 3. The collector comes up; the next long run uploads as it goes, and the collector is
    // killed under it and started again on the same address; then that run is killed too.
    ASSERT_EQ(c.start(port), port);
    freshMenu();
    gamePid = spawnGame(game.path, longRun);
    EXPECT_TRUE(waitFor([&] { return !c.exported().empty(); }, 60)) << "the first upload of the run";
    c.process->kill(SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(c.start(port), port);
    EXPECT_TRUE(waitFor([&] { return test::recordsMade(game.path) >= 327; }, 60))
        << test::recordsMade(game.path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(gamePid, SIGKILL);
    ::waitpid(gamePid, nullptr, 0);

    // 4. The next start of the game sends what was left.
    freshMenu();
    test::runGame(game.path, "wait 0.5\n");
    std::size_t made = test::recordsMade(game.path);
    EXPECT_EQ(made, 328u);
    auto records = c.exported();
    std::set<std::int64_t> seqs;
    for (auto& r : records) seqs.insert(r["seq"].get<std::int64_t>());
    EXPECT_EQ(records.size(), made) << "0 lost";
    EXPECT_EQ(seqs.size(), records.size()) << "0 stored twice";
    std::size_t resets = 0;
    for (auto& r : records) resets += r.value("name", "") == "リセットボタン";
    EXPECT_EQ(resets, 3u + 60 + 120 + 120);
}

}  // namespace
