// Headless runs with a collector named in settings.json: what the run queued is uploaded
// before it exits, every record once, with the client's own properties; with the player's
// opt-out or no collector nothing leaves the device.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "services/ServicesTestSupport.h"
#include "services/TestCollector.h"

namespace fs = std::filesystem;
using servicestest::readLines;
using servicestest::TempDir;
using servicestest::TestCollector;
using servicestest::writeText;

namespace {

// This key and the token below go into the settings and are later searched for in request bodies
// and run output, so both must be strings that would not turn up there by chance.
const std::string kKey = "sk-live-0c7d2e4f6a8b1d3e5f70";
const std::string kToken = "collector-token-5b9e";

struct BinaryRun {
    std::string output;
    // Wall time from just before the shell starts until the process has been waited for; it stays
    // 0 if the command could not be started.
    double seconds = 0;
};

// `spotfake sim` on a script, in `dataDir`; stdout and stderr together.
BinaryRun sim(const fs::path& dataDir, const std::string& scriptText, const std::string& args = "") {
    // Each call overwrites the script, but the other files in the directory stay, which is how one
    // run's queue and install id reach the next.
    fs::path script = dataDir / "script.txt";
    writeText(script, scriptText);
    // The paths are quoted here but args is pasted in as it is, so callers must quote values such
    // as scene names with parentheses themselves.
    std::string command = std::string("'") + SPOTFAKE_BINARY + "' sim '" + script.string() +
                          "' --data-dir '" + dataDir.string() + "' " + args + " 2>&1";
    BinaryRun run;
    auto began = std::chrono::steady_clock::now();
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buffer;
    // fread gives 0 only once the pipe is closed or fails, so this loop follows the run to the end
    // of its output.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p))
        run.output.append(buffer.data(), n);
    ::pclose(p);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return run;
}

// The extra text lands right after the token's closing quote, so it must start with a comma, as in
// , "analytics": false. Nothing is escaped for JSON.
void writeSettings(const fs::path& dir, const std::string& url, const std::string& extra = "") {
    writeText(dir / "settings.json", "{\"attribution_key\": \"" + kKey + "\", \"analytics_url\": \"" + url +
                                         "\", \"analytics_token\": \"" + kToken + "\"" + extra + "}");
}

// Run in the stage scene, this yields three events: one as play begins at scene time 0, then one
// for each tap after the 4.5 s wait.
const char* const kStageScript =
    "prefs stage[1] 1\n"
    "wait 4.5\n"
    "tap-object axe(Fake)\n"
    "tap-object banana(Fake)\n"
    "wait 0.5\n";

// The type is tested first because get would throw on a value that is not a string. Capital hex
// digits are refused.
bool isHex(const nlohmann::json& v, std::size_t digits) {
    if (!v.is_string()) return false;
    auto s = v.get<std::string>();
    return s.size() == digits && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 2026-12-25T22:35:38.123Z: digits where the pattern has 9, the rest as it is.
bool isUtcMillis(const std::string& t) {
    // Only the shape is checked, so month 99 would pass. The cast below is needed because isdigit
    // is undefined for negative char values.
    const std::string pattern = "9999-99-99T99:99:99.999Z";
    if (t.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != pattern[i])
            return false;
    return true;
}

}  // namespace

// Three runs share one data directory and one collector. That lets the test check what must last
// between processes (install id, rising sequence numbers, first_open) against what must change
// with each of them (session id).
TEST(UploadRun, AHeadlessRunUploadsWhatItQueuedBeforeItExits) {
    TestCollector collector;
    TempDir data;
    writeSettings(data.path, collector.url());
    // The start scene (an install record), a stage (three events), the start scene again.
    auto first = sim(data.path, "wait 0.5\n");
    auto stage = sim(data.path, kStageScript, "--scene 'F_Stage1(Test)'");
    auto again = sim(data.path, "wait 0.5\n");
    for (auto* run : {&first, &stage, &again})
        EXPECT_EQ(run->output.find("\terror\t"), std::string::npos) << run->output;

    auto records = collector.records();
    // One install record, three stage events and one more install record make 5. The test stops
    // here on any other count, since the checks below index records 0 to 4.
    ASSERT_EQ(records.size(), 5u) << stage.output;
    const std::set<std::string> common = {"type",     "time",    "seq",   "install_id", "session_id",
                                          "platform", "version", "scene", "scene_time"};
    std::set<std::string> sessions;
    std::set<std::uint64_t> seqs;
    std::uint64_t lastSeq = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        SCOPED_TRACE(r.dump());
        std::set<std::string> keys;
        for (auto& [k, v] : r.items()) keys.insert(k);
        // The key sets are compared for equality, so a property added to the upload fails the test
        // just as a missing one does; a new one has to be listed here.
        std::set<std::string> expected = common;
        if (r["type"] == "event") expected.insert("name");
        if (r["type"] == "attribution")
            expected.insert({"key_tag", "store", "first_open", "utm_source", "utm_medium", "utm_campaign"});
        EXPECT_EQ(keys, expected);
        EXPECT_TRUE(isUtcMillis(r["time"].get<std::string>()));
        EXPECT_EQ(r["install_id"], records[0]["install_id"]);
        EXPECT_TRUE(isHex(r["install_id"], 32));
        EXPECT_TRUE(isHex(r["session_id"], 32));
        sessions.insert(r["session_id"].get<std::string>());
        EXPECT_EQ(r["platform"], "desktop");
        EXPECT_FALSE(r["version"].get<std::string>().empty());
        auto seq = r["seq"].get<std::uint64_t>();
        EXPECT_TRUE(seqs.insert(seq).second);
        // The first record has nothing before it to compare with. After that the numbers must rise
        // even from one run to the next, so a counter that restarted with each process would fail.
        if (i > 0) {
            EXPECT_GT(seq, lastSeq);
        }
        lastSeq = seq;
    }
    EXPECT_EQ(sessions.size(), 3u);  // one a run

    EXPECT_EQ(records[0]["type"], "attribution");
    EXPECT_EQ(records[0]["scene"], "Start");
    EXPECT_EQ(records[0]["first_open"], true);
    EXPECT_EQ(records[0]["store"], "GooglePlay");
    EXPECT_EQ(records[0]["utm_source"], "");
    EXPECT_TRUE(isHex(records[0]["key_tag"], 8));
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(records[i]["type"], "event");
        EXPECT_EQ(records[i]["scene"], "F_Stage1(Test)");
        names.push_back(records[i]["name"].get<std::string>());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"プレイシーン開始", "FT_forest発見", "FT_forest発見"}));
    // The first event fires as the stage starts; the first tap follows the 4.5 s wait, with 0.1 s
    // allowed for the frames around it.
    EXPECT_DOUBLE_EQ(records[1]["scene_time"].get<double>(), 0.0);
    EXPECT_NEAR(records[2]["scene_time"].get<double>(), 4.5, 0.1);
    EXPECT_EQ(records[4]["type"], "attribution");
    EXPECT_EQ(records[4]["first_open"], false);

    // The token only in the header, the key nowhere; the queue is empty; the local files as ever.
    for (auto& r : collector.received()) {
        EXPECT_EQ(r.authorization, "Bearer " + kToken);
        EXPECT_EQ(r.body.dump().find(kKey), std::string::npos);
        EXPECT_EQ(r.body.dump().find(kToken), std::string::npos);
    }
    EXPECT_TRUE(readLines(data.path / "outbox.jsonl").empty());
    // Uploading empties the outbox but not the local logs: three lines from the stage run, and one
    // attribution line from each of the two start scene runs.
    EXPECT_EQ(readLines(data.path / "analytics.jsonl").size(), 3u);
    EXPECT_EQ(readLines(data.path / "attribution.jsonl").size(), 2u);
    for (auto* run : {&first, &stage, &again}) EXPECT_EQ(run->output.find(kToken), std::string::npos);
}

TEST(UploadRun, WithTheCollectorDownARunEndsSoonAndTheNextRunSendsWhatItKept) {
    TempDir data;
    std::string downUrl;
    {
        // Destroyed at the end of the block, this collector leaves behind a well-formed address at
        // which it no longer answers.
        TestCollector gone;
        downUrl = gone.url();
    }
    writeSettings(data.path, downUrl);
    auto down = sim(data.path, kStageScript, "--scene 'F_Stage1(Test)'");
    EXPECT_LT(down.seconds, 8.0) << down.output;  // one try, not a wait for the network
    EXPECT_NE(down.output.find("cannot reach the collector"), std::string::npos) << down.output;
    EXPECT_NE(down.output.find("3 records not uploaded yet"), std::string::npos) << down.output;
    // The failed upload must leave the start event and both taps in the queue for the next run.
    EXPECT_EQ(readLines(data.path / "outbox.jsonl").size(), 3u);

    TestCollector collector;
    // Only the address changes; the data directory, and with it the outbox, is the same.
    writeSettings(data.path, collector.url());
    auto up = sim(data.path, "wait 0.2\n", "--scene 'F_Stage1(Test)'");
    auto records = collector.records();
    ASSERT_EQ(records.size(), 4u) << up.output;  // the three kept, then this run's start
    EXPECT_EQ(records[1]["name"], "FT_forest発見");
    // A kept record still carries the session id of the run that queued it, not that of the run
    // that sent it.
    EXPECT_NE(records[0]["session_id"], records[3]["session_id"]);
    EXPECT_TRUE(readLines(data.path / "outbox.jsonl").empty());
}

// One collector serves all the cases and is checked once at the end, so a request from any of them
// fails the test.
TEST(UploadRun, OptedOutOrWithNoCollectorNothingLeavesAndNothingNewIsWritten) {
    TestCollector collector;
    struct Case {
        const char* what;
        std::string extra;  // added to the settings
        bool withUrl;
        // Empty means that the run must log no error at all; otherwise the output must contain
        // this text.
        const char* errorSays;
    };
    const std::vector<Case> cases = {
        {"opted out", ", \"analytics\": false", true, ""},
        {"no collector", "", false, ""},
        {"an opt-out that is not a boolean", ", \"analytics\": \"off\"", true,
         "\"analytics\" is not true or false"},
        {"not an address", "", false, "\"analytics_url\" is not an http"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so a missing outbox or install file shows that this very
        // run wrote none.
        TempDir data;
        // With withUrl false, errorSays picks the settings: text there gives an ftp address, an
        // empty string gives a file with no address at all.
        if (c.withUrl)
            writeSettings(data.path, collector.url(), c.extra);
        else if (*c.errorSays)
            writeSettings(data.path, "ftp://127.0.0.1/v1/batch");
        else
            writeText(data.path / "settings.json", "{\"attribution_key\": \"" + kKey + "\"}");
        auto run = sim(data.path, kStageScript, "--scene 'F_Stage1(Test)'");
        EXPECT_FALSE(fs::exists(data.path / "outbox.jsonl"));
        EXPECT_FALSE(fs::exists(data.path / "install.json"));
        // The local event log is still written in every case: the play start and the two taps.
        EXPECT_EQ(readLines(data.path / "analytics.jsonl").size(), 3u);
        if (*c.errorSays) {
            EXPECT_NE(run.output.find(c.errorSays), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.output.find("\terror\t"), std::string::npos) << run.output;
        }
    }
    // This looks at whole requests rather than records, so even one carrying no records would be
    // noticed.
    EXPECT_TRUE(collector.received().empty());
}
