// `spotfake collect` as a process: every kind of bad batch is refused with its status while
// the collector goes on serving, a replayed batch is stored once, a batch answered 2xx
// survives a SIGKILL, and the token appears in nothing it prints or writes.
#include <fstream>

#include "CollectorTestSupport.h"
#include "collector/BatchParser.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both the token the collector is started with and the text searched for in its output and files.
// The wrong tokens are made from it too, one longer by a character and one cut to its first five.
const std::string kToken = "tok-4f1c2a9e77d0b3";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the contents of the regular files at any depth, so one search covers the whole folder.
std::string everyFile(const fs::path& dir) {
    std::string all;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) all += readAll(e.path());
    return all;
}

// A running collector with its folders. The token file and the stderr log lie outside the data
// folder, so finding the token inside it could only mean that the collector wrote it there. The
// process is declared after the folders and is therefore destroyed before them.
struct Collector {
    test::TempDir data, logs;
    std::unique_ptr<test::CollectorProcess> process;
    int port = -1;

    explicit Collector(std::vector<std::string> extra = {}) { start(std::move(extra)); }
    // May be called again to start a new process on the same data folder, as the kill test does.
    // The port can then differ, so callers read it afresh; extra options are not remembered from
    // the first start.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--data", data.path.string(), "--port",
                                         "0",      "--token-file",     (logs.path / "token").string()};
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the process starts.
        std::ofstream(logs.path / "token") << kToken << "\n";
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<test::CollectorProcess>(args);
        port = process->start((logs.path / "stderr.txt").string());
        // ASSERT needs a function returning void, so it stands here and not in the constructor. It
        // leaves this function, not the test that called it.
        ASSERT_GT(port, 0) << readAll(logs.path / "stderr.txt");
    }
    std::string stderrText() { return readAll(logs.path / "stderr.txt"); }
};

// After each refusal the health page is asked for, to show that the process still serves. The good
// batch comes last, after the same body was refused for its token and its content type.
TEST(CollectorRun, RefusesBadBatchesWithTheirStatusAndGoesOnServing) {
    Collector c;
    test::FakeInstall install;
    std::string good = test::batchOf({install.event("プレイシーン開始")}).dump();
    auto bigRecords = std::vector<nlohmann::ordered_json>{};
    // 400 records stay under the limit of 500, so the number of records is not a second reason to
    // refuse.
    for (int i = 0; i < 400; ++i) {
        auto r = install.event("FT_forest発見");
        r["version"] = std::string(100, 'v');
        r["scene"] = std::string(100, 's');
        bigRecords.push_back(r);
    }
    std::string tooBig = test::batchOf(bigRecords).dump();
    // The spaces go in before the closing brace, where JSON ignores them. The body stays well
    // formed, and its size alone is at fault.
    tooBig.insert(tooBig.size() - 1, std::string(collector::kMaxBatchBytes, ' '));
    struct Case {
        const char* what;
        std::string body, token, contentType;
        int status;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"no token", good, "", "application/json", 401, "token"},
        {"wrong token", good, kToken + "x", "application/json", 401, "token"},
        {"token prefix", good, kToken.substr(0, 5), "application/json", 401, "token"},
        {"malformed", "{\"batch_id\": ", kToken, "application/json", 400, "not JSON"},
        {"schema", "{\"batch_id\": \"x\", \"game\": \"spotfake\", \"records\": []}", kToken,
         "application/json", 400, "batch_id"},
        {"form post", good, kToken, "application/x-www-form-urlencoded", 400, "Content-Type"},
        {"over 1 MiB", tooBig, kToken, "application/json", 413, "1 MiB"},
    };
    for (auto& k : cases) {
        auto a = test::post(c.port, k.body, k.token, k.contentType);
        EXPECT_EQ(a.status, k.status) << k.what << ": " << a.body;
        EXPECT_NE(a.body.find(k.reason), std::string::npos) << k.what << ": " << a.body;
        // Refusals must be JSON as well, so that a client can parse any answer the same way.
        EXPECT_NO_THROW((void)json::parse(a.body)) << k.what;
        EXPECT_EQ(test::get(c.port, "/healthz").body, "ok") << "after " << k.what;
    }
    // Stored as 1 and not as a duplicate, which shows that the earlier refusals of this body did
    // not record its batch id.
    auto a = test::post(c.port, good, kToken);
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(json::parse(a.body), json::parse(R"({"stored": 1})"));
    // The same bytes carry the same batch id. A replay is answered 200, so a client that missed
    // the first answer can stop sending.
    auto replay = test::post(c.port, good, kToken);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(json::parse(replay.body), json::parse(R"({"stored": 0, "duplicate": true})"));
    EXPECT_EQ(test::exportLines("--data " + c.data.path.string()).size(), 1u);
    // The token is in no line it wrote, no file of its data folder.
    EXPECT_EQ(c.stderrText().find(kToken), std::string::npos) << c.stderrText();
    EXPECT_EQ(everyFile(c.data.path).find(kToken), std::string::npos);
}

// Sends 201 refused batches and expects fewer than 150 log lines for them, plus a line that
// accounts for the rest.
TEST(CollectorRun, AFloodOfBadBatchesIsAnsweredButNotLoggedLineByLine) {
    Collector c;
    test::FakeInstall install;
    std::string body = test::batchOf({install.event("FT_forest発見")}).dump();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(test::post(c.port, body, "wrong").status, 401);
    // The pause and the one further refusal come before the log is read, so the line about
    // refusals left out has had an occasion to be written.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(test::post(c.port, body, "wrong").status, 401);
    std::string log = c.stderrText();
    std::size_t lines = 0;
    // Stepping one past each match keeps the search from finding the same one again.
    for (std::size_t at = 0; (at = log.find("refused a batch", at)) != std::string::npos; ++at) ++lines;
    EXPECT_LT(lines, 150u) << log;
    EXPECT_NE(log.find("more refusals not logged"), std::string::npos) << log;
}

// Eight threads post one body at the same time. All must get 200, but the stored counts they are
// told must add up to 50: one answer with 50 and seven with 0. Two winners would make 100.
TEST(CollectorRun, ReplaysRacingEachOtherAreStoredOnce) {
    Collector c;
    test::FakeInstall install;
    std::vector<nlohmann::ordered_json> records;
    for (int i = 0; i < 50; ++i) records.push_back(install.event("FT_forest発見"));
    std::string body = test::batchOf(records).dump();
    std::vector<std::thread> threads;
    // Atomic because the threads add to them at the same time; they are compared after the joins.
    std::atomic<int> ok = 0, stored = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            auto a = test::post(c.port, body, kToken);
            if (a.status == 200) {
                ++ok;
                stored += json::parse(a.body)["stored"].get<int>();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok, 8);
    EXPECT_EQ(stored, 50);
    EXPECT_EQ(test::exportLines("--data " + c.data.path.string()).size(), 50u);
}

// The limit allows a burst of 3 and then 0.1 batches a second, which is one every ten seconds. The
// fourth batch of the busy install is therefore refused, while the other install still has its own
// allowance.
TEST(CollectorRun, AnInstallPastItsRateIsToldToRetryAndOthersAreNot) {
    Collector c({"--rate-limit", "0.1:3"});
    test::FakeInstall busy, other;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::post(c.port, test::batchOf({busy.event("FT_forest発見")}).dump(), kToken).status,
                  200);
    auto limited = test::post(c.port, test::batchOf({busy.event("FT_forest発見")}).dump(), kToken);
    EXPECT_EQ(limited.status, 429) << limited.body;
    // Ten seconds to the next token, less what passed since the burst.
    int wait = std::atoi(limited.retryAfter.c_str());
    // The lower bound leaves about two seconds for a slow run. A missing header reads as 0 and
    // fails here.
    EXPECT_GE(wait, 8) << limited.retryAfter;
    EXPECT_LE(wait, 10) << limited.retryAfter;
    EXPECT_EQ(test::post(c.port, test::batchOf({other.event("FT_forest発見")}).dump(), kToken).status, 200);
}

// Twenty batches of two records are answered, then the process is killed and started again on the
// same folder. The export must show all 40 records, so an answer may not be sent before its batch
// would survive the kill.
TEST(CollectorRun, ABatchAnsweredIsThereAfterAKill) {
    Collector c;
    test::FakeInstall install;
    std::vector<std::string> sent;
    for (int i = 0; i < 20; ++i) {
        std::string body =
            test::batchOf({install.event("プレイシーン開始"), install.event("FT_forest発見")}).dump();
        // Kept as text so that the resend carries the same batch id.
        sent.push_back(body);
        ASSERT_EQ(test::post(c.port, body, kToken).status, 200);
    }
    // SIGKILL cannot be caught, so no shutdown code gets to save anything. The result is the
    // negative signal number, where a clean exit gives 0.
    EXPECT_EQ(c.process->kill(SIGKILL), -SIGKILL);
    c.start();
    // Every answered batch is stored, and sent again it is a duplicate.
    EXPECT_EQ(test::exportLines("--data " + c.data.path.string()).size(), 40u);
    // An answer without the field would compare null with true and fail.
    for (auto& body : sent) EXPECT_EQ(json::parse(test::post(c.port, body, kToken).body)["duplicate"], true);
    EXPECT_EQ(c.process->kill(SIGTERM), 0) << "a stop by SIGTERM is a clean exit";
}

TEST(CollectorRun, TheTokenComesFromAFileOrTheEnvironmentAndIsNeverEchoed) {
    test::TempDir data, logs;
    // From the environment.
    test::CollectorProcess fromEnv({"--data", data.path.string(), "--port", "0"},
                                   {"SPOTFAKE_COLLECT_TOKEN=" + kToken});
    int port = fromEnv.start((logs.path / "env.txt").string());
    ASSERT_GT(port, 0) << readAll(logs.path / "env.txt");
    test::FakeInstall install;
    EXPECT_EQ(test::post(port, test::batchOf({install.event("FT_forest発見")}).dump(), kToken).status, 200);
    // Stopped before the commands below are run, which name the same data folder.
    fromEnv.kill(SIGTERM);

    int status = 0;
    std::string binary = SPOTFAKE_BINARY;
    // Stderr is joined to stdout, so the searches cover both.
    std::string help = test::capture(binary + " help 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("spotfake collect"), std::string::npos);
    // The token is set in the environment here, so the help text has the chance to show it and
    // must not.
    std::string collectHelp =
        test::capture("SPOTFAKE_COLLECT_TOKEN=" + kToken + " " + binary + " collect --help 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(collectHelp.find("--token-file"), std::string::npos);
    EXPECT_EQ(collectHelp.find(kToken), std::string::npos);
    // A token where an option should be, or no token at all: refused, and not repeated.
    std::string wrong =
        test::capture(binary + " collect --data " + data.path.string() + " " + kToken + " 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(wrong.find(kToken), std::string::npos) << wrong;
    // The variable is removed first, or a token set where the tests are run would let the
    // collector start.
    std::string none = test::capture(
        "env -u SPOTFAKE_COLLECT_TOKEN " + binary + " collect --data " + data.path.string() + " 2>&1",
        &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(none.find("no token"), std::string::npos) << none;
    std::string missingFile = test::capture(
        binary + " collect --data " + data.path.string() + " --token-file /nonexistent/token 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(everyFile(data.path).find(kToken), std::string::npos);
}

// A browser asks with OPTIONS before it posts JSON with an Authorization header to another origin,
// and sends no batch if the answer does not allow it.
TEST(CollectorRun, ThePageGameCanPostFromAnotherOrigin) {
    Collector c;
    httplib::Client client("127.0.0.1", c.port);
    auto preflight =
        client.Options("/v1/batch", {{"Origin", "http://127.0.0.1:8080"},
                                     {"Access-Control-Request-Method", "POST"},
                                     {"Access-Control-Request-Headers", "authorization, content-type"}});
    // The result is empty when no response came, so this must hold before it is dereferenced.
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    // Authorization has to be named, as a wildcard in this header does not cover it.
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);
}

// Markup is sent in an event and in a campaign name. The page must not hold the raw script tag but
// must hold the escaped one; the first check alone would also pass if the value were left out.
TEST(CollectorRun, TheReportShowsWhatWasStoredAndEscapesWhatClientsSent) {
    Collector c;
    test::FakeInstall install;
    auto start = install.event("プレイシーン開始", "<script>alert(1)</script>");
    ASSERT_EQ(
        test::post(c.port, test::batchOf({install.attribution("xmas<b>"), start}).dump(), kToken).status,
        200);
    auto page = test::get(c.port, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<script>alert(1)"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)"), std::string::npos);
    EXPECT_NE(page.body.find("xmas&lt;b&gt;"), std::string::npos);
    auto data = json::parse(test::get(c.port, "/report.json").body);
    EXPECT_EQ(data["records"], 2);
    // The JSON report gives the campaign as it was sent, because escaping belongs to the HTML
    // page.
    EXPECT_EQ(data["per_campaign"][0]["campaign"], "xmas<b>");
    auto chart = test::get(c.port, "/chart.js");
    EXPECT_EQ(chart.status, 200);
    EXPECT_GT(chart.body.size(), 1000u) << "Chart.js (Debian's libjs-chart.js) is served";
}

}  // namespace
