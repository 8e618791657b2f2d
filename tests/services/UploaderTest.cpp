/*
 * Checks when an uploader sends queued records, what each answer does to them and how long it
 * waits before trying again. The tests push numbered records into a queue, move a fake clock, then
 * call pump(), sendAllNow() or a worker, and compare the requests made, the queue size and the
 * error lines. Records stay queued while their request is on its way, and only the answer removes
 * them, so queue size is the main evidence. Time stands still between explicit changes to the
 * clock, so it has to be moved before the call that should notice it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/services/HttpTransport.h"
#include "engine/services/RecordQueue.h"
#include "engine/services/UploadWorker.h"
#include "engine/services/Uploader.h"
#include "services/PendingTransport.h"
#include "services/ServicesTestSupport.h"
#include "services/TestCollector.h"

using engine::QueuedRecord;
using engine::RecordQueue;
using engine::Uploader;
using engine::UploadPolicy;
using servicestest::PendingTransport;
using servicestest::Reply;
using servicestest::TempDir;
using servicestest::TestCollector;

namespace {

// The sequence number goes both beside the text, for the queue, and inside it, for seqs() to read
// back. The ordered JSON type keeps insertion order, so record(7) gives
// {"type":"event","name":"e7","seq":7}.
QueuedRecord record(std::uint64_t seq) {
    nlohmann::ordered_json j;
    j["type"] = "event";
    j["name"] = "e" + std::to_string(seq);
    j["seq"] = seq;
    return {seq, j.dump()};
}

// A queue and an uploader to a collector, on a clock the test moves by hand; pump() runs
// on the test's thread and blocks for each request.
struct UploadFixture {
    // Without a transport the fixture uses real HTTP. The callbacks capture this, so a fixture
    // must stay where it was built and not be copied or moved.
    explicit UploadFixture(const std::string& url, UploadPolicy policy = {},
                           std::unique_ptr<engine::UploadTransport> transport = nullptr) {
        if (!transport) transport = std::make_unique<engine::HttpTransport>();
        queue = std::make_unique<RecordQueue>(
            dir.path, engine::QueueLimits{}, [](std::uint64_t) { return QueuedRecord{}; },
            [this](const std::string& e) { errors.push_back(e); });
        engine::UploadTarget target;
        target.url = url;
        target.token = "game-token";
        // The uploader refers to the queue, so the queue has to be built first. The clock callback
        // reads the current value of now at each call, which is why a test can simply add seconds
        // to it.
        uploader = std::make_unique<Uploader>(
            *queue, std::move(transport), target, policy, [this] { return now; },
            [this](const std::string& e) { errors.push_back(e); });
    }
    // The range is half open: push(0, 49) queues 49 records, numbered 0 to 48.
    void push(std::uint64_t from, std::uint64_t to) {
        for (auto s = from; s < to; ++s) queue->push(record(s));
    }
    // Members are destroyed in reverse order, so the uploader goes before the queue it refers to,
    // and the folder, clock and error list outlive both.
    TempDir dir;
    double now = 100;
    // The queue and the uploader both report here, so an expected count of lines also catches a
    // complaint from the queue.
    std::vector<std::string> errors;
    std::unique_ptr<RecordQueue> queue;
    std::unique_ptr<Uploader> uploader;
};

// Keeps the order of the body. The body must contain "records", because reading a missing key of a
// constant JSON object is undefined.
std::vector<std::uint64_t> seqs(const nlohmann::json& body) {
    std::vector<std::uint64_t> out;
    for (auto& r : body["records"]) out.push_back(r["seq"].get<std::uint64_t>());
    return out;
}

// An uploader whose requests are answered when the test says, as the page's fetch is.
struct PageFixture : UploadFixture {
    // The cast is valid because the base, built first, was handed a PendingTransport and the
    // uploader owns it from then on. The reference lives as long as the uploader.
    explicit PageFixture(UploadPolicy policy = {})
        : UploadFixture("http://127.0.0.1:9/v1/batch", policy, std::make_unique<PendingTransport>()),
          page(static_cast<PendingTransport&>(uploader->transport())) {}
    std::vector<std::uint64_t> sent(std::size_t call) const { return seqs(page.calls().at(call).body()); }
    PendingTransport& page;
};

// Accepts exactly 32 lowercase hex digits. The type is checked first because reading a non-string
// as a string throws.
bool isBatchId(const nlohmann::json& id) {
    if (!id.is_string()) return false;
    auto s = id.get<std::string>();
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST(Uploader, ABatchGoesAtFiftyRecordsAfterThirtySecondsOrWhenAsked) {
    TestCollector collector;
    UploadFixture f(collector.url());
    f.push(0, 49);
    f.uploader->pump();
    EXPECT_EQ(collector.received().size(), 0u);
    f.push(49, 50);
    f.uploader->pump();
    ASSERT_EQ(collector.received().size(), 1u);
    EXPECT_EQ(seqs(collector.received()[0].body).size(), 50u);
    EXPECT_EQ(f.queue->size(), 0u);

    f.push(50, 53);
    // The first upload happened at 100, so this pump runs at 129.9, too early, and the next at
    // 130.1, just past the thirty seconds.
    f.now += 29.9;
    f.uploader->pump();
    EXPECT_EQ(collector.received().size(), 1u);
    f.now += 0.2;  // 30 s since the last upload
    f.uploader->pump();
    ASSERT_EQ(collector.received().size(), 2u);
    EXPECT_EQ(seqs(collector.received()[1].body), (std::vector<std::uint64_t>{50, 51, 52}));

    // Two records, with no time gone since the last upload, meet neither the count nor the age
    // rule, so the third request can only come from the flush.
    f.push(53, 55);
    f.uploader->pump();
    EXPECT_EQ(collector.received().size(), 2u);
    f.uploader->requestFlush();  // the app pauses
    f.uploader->pump();
    ASSERT_EQ(collector.received().size(), 3u);

    std::set<std::string> ids;
    for (auto& r : collector.received()) {
        EXPECT_EQ(r.path, "/v1/batch");
        EXPECT_EQ(r.authorization, "Bearer game-token");
        EXPECT_EQ(r.contentType, "application/json");
        EXPECT_EQ(r.body["game"], "spotfake");
        EXPECT_TRUE(isBatchId(r.body["batch_id"])) << r.body["batch_id"];
        EXPECT_EQ(r.body.size(), 3u);  // batch_id, game, records: nothing else
        ids.insert(r.body["batch_id"].get<std::string>());
    }
    // A set drops duplicates, so three entries prove that each batch got its own id.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(f.errors.empty());
}

TEST(Uploader, ABacklogGoesInBatchesOfTheLargestSize) {
    TestCollector collector;
    UploadPolicy policy;
    policy.maxRecords = 50;
    UploadFixture f(collector.url(), policy);
    f.push(0, 120);
    f.uploader->requestFlush();
    // 120 records make batches of 50, 50 and 20. One flush request covers them all, including the
    // short last one, and the two spare pumps show that an empty queue sends nothing.
    for (int i = 0; i < 5; ++i) f.uploader->pump();
    auto got = collector.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(seqs(got[0].body).size(), 50u);
    EXPECT_EQ(seqs(got[1].body).size(), 50u);
    EXPECT_EQ(seqs(got[2].body).size(), 20u);
    EXPECT_EQ(seqs(got[2].body).back(), 119u);
    EXPECT_EQ(f.queue->size(), 0u);
}

TEST(Uploader, EachAnswerKeepsOrDropsTheBatch) {
    struct Case {
        Reply reply;
        bool kept;
        const char* errorSays;  // "" for no error line
    };
    // Success and answers that blame the batch itself (400, 413) drop it, while answers that may
    // change later keep it. The third value of a reply is the number of seconds the collector asks
    // to wait.
    const std::vector<Case> cases = {
        {{200, ""}, false, ""},
        {{202, "{\"stored\": 0, \"duplicate\": true}"}, false, ""},
        {{400, "{\"error\": \"records[0]: unknown field \\\"x\\\"\"}"}, false, "unknown field"},
        {{413, ""}, false, "413"},
        {{401, ""}, true, "analytics_token"},
        {{429, "", 5}, true, "429"},
        {{500, ""}, true, "500"},
        {{503, ""}, true, "503"},
        {{404, ""}, true, "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.status);
        TestCollector collector;
        collector.script({c.reply});
        UploadFixture f(collector.url());
        f.push(0, 3);
        f.uploader->requestFlush();
        f.uploader->pump();
        ASSERT_EQ(collector.received().size(), 1u);
        EXPECT_EQ(f.queue->size(), c.kept ? 3u : 0u);
        // Tests the first character, which is the terminating zero for an empty string.
        if (*c.errorSays) {
            ASSERT_EQ(f.errors.size(), 1u);
            EXPECT_NE(f.errors[0].find(c.errorSays), std::string::npos) << f.errors[0];
            EXPECT_EQ(f.errors[0].find("game-token"), std::string::npos);  // never the token
        } else {
            EXPECT_TRUE(f.errors.empty());
        }
        // A kept batch waits out its backoff: no second request at once.
        f.uploader->pump();
        EXPECT_EQ(collector.received().size(), 1u);
    }
}

TEST(Uploader, ARetrySendsTheSameBatchWithTheSameIdAfterAGrowingJitteredWait) {
    TestCollector collector;
    // The first pump takes the first reply and the three rounds below take the others, so the last
    // round ends in success.
    collector.script({{503}, {503}, {500}, {200}});
    UploadFixture f(collector.url());
    f.push(0, 4);
    f.uploader->requestFlush();
    f.uploader->pump();
    // The waits: 1 s, 2 s, 4 s, each between half and all of it.
    for (double wait : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(wait);
        std::size_t before = collector.received().size();
        f.push(f.queue->seqEnd(), f.queue->seqEnd() + 1);  // newer records wait for the next batch
        // For a wait of 2 s the first pump comes 0.99 s after the failure, under the half, and the
        // second at 2.01 s, past the whole, so the result is the same whatever the jitter picks.
        f.now += wait / 2 - 0.01;
        f.uploader->pump();
        EXPECT_EQ(collector.received().size(), before);
        f.now += wait / 2 + 0.02;
        f.uploader->pump();
        EXPECT_EQ(collector.received().size(), before + 1);
    }
    auto got = collector.received();
    ASSERT_EQ(got.size(), 4u);
    for (auto& r : got) {
        EXPECT_EQ(r.body["batch_id"], got[0].body["batch_id"]);
        // The records must match too: a batch rebuilt from the queue would have picked up the
        // newer ones under the old id.
        EXPECT_EQ(r.body["records"], got[0].body["records"]);
    }
    EXPECT_EQ(f.errors.size(), 2u);  // one line for 503, one for 500: not one per retry
    EXPECT_EQ(f.queue->size(), 3u);  // the newer ones, for the next batch
}

TEST(Uploader, TheBackoffStopsGrowingAtFiveMinutes) {
    TestCollector collector;
    std::vector<Reply> failures(14, Reply{503});
    collector.script(failures);
    UploadFixture f(collector.url());
    f.push(0, 1);
    f.uploader->requestFlush();
    f.uploader->pump();
    // Doubling without a cap would make the wait after failure 11 1024 s, at least 512 with
    // jitter, so the step of 300.01 s would find no retry there.
    for (std::size_t i = 1; i < failures.size(); ++i) {
        f.now += 300.01;
        f.uploader->pump();
        ASSERT_EQ(collector.received().size(), i + 1) << "no retry within 5 min after failure " << i;
    }
    // Past the cap a wait is still at least half of it.
    std::size_t before = collector.received().size();
    // The least wait at the cap is 150 s, so 149 s is too early for any jitter.
    f.now += 149;
    f.uploader->pump();
    EXPECT_EQ(collector.received().size(), before);
}

TEST(Uploader, RetryAfterHoldsTheNextTry) {
    TestCollector collector;
    collector.script({{429, "", 7}});
    UploadFixture f(collector.url());
    f.push(0, 2);
    f.uploader->requestFlush();
    f.uploader->pump();
    // An ordinary first wait is at most 1 s, so only the 7 s the collector asked for can hold back
    // a try at 6.9 s. The next pump comes at 7.1 s.
    f.now += 6.9;
    f.uploader->pump();
    EXPECT_EQ(collector.received().size(), 1u);
    f.now += 0.2;
    f.uploader->pump();
    EXPECT_EQ(collector.received().size(), 2u);
    EXPECT_EQ(f.queue->size(), 0u);
}

TEST(Uploader, NoCollectorKeepsTheRecordsAndSaysSoOnce) {
    std::string url;
    {
        TestCollector gone;
        // The address is kept while the collector is destroyed at the end of the block, which
        // leaves a well-formed address that refuses connections.
        url = gone.url();
    }  // nothing listens there now
    UploadFixture f(url);
    f.push(0, 2);
    f.uploader->requestFlush();
    for (int i = 0; i < 3; ++i) {
        f.uploader->pump();
        // Ten seconds outlast the first waits of 1 and 2 s, so each pump really tries: three
        // failures, yet one error line.
        f.now += 10;
    }
    EXPECT_EQ(f.queue->size(), 2u);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("cannot reach the collector"), std::string::npos) << f.errors[0];
    EXPECT_EQ(f.uploader->counts().failures, 3u);
}

TEST(UploadWorker, FinishUploadsWhatIsQueuedAndGivesUpQuicklyWhenNoOneAnswers) {
    {
        TestCollector collector;
        UploadFixture f(collector.url());
        // Declared after the fixture so that it is destroyed first, as it works on the fixture's
        // uploader.
        engine::UploadWorker worker(*f.uploader);
        f.push(0, 7);
        worker.wake();
        // Seven records are under the batch size and the fake clock stands still, so neither count
        // nor age would send them.
        worker.finish(std::chrono::milliseconds(5000));
        EXPECT_EQ(f.queue->size(), 0u);
        EXPECT_EQ(collector.records().size(), 7u);
    }
    {
        std::string url;
        {
            TestCollector gone;
            url = gone.url();
        }
        UploadFixture f(url);
        engine::UploadWorker worker(*f.uploader);
        f.push(0, 3);
        // Real time is measured here, not the fixture's clock. Returning within 4 s shows that
        // finish() did not sit out its 5 s limit.
        auto began = std::chrono::steady_clock::now();
        worker.finish(std::chrono::milliseconds(5000));  // one try, then it stops waiting
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(4));
        EXPECT_EQ(f.queue->size(), 3u);  // kept for the next run
    }
}

TEST(Uploader, LeavingSendsWhatIsQueuedBehindABatchStillWaitingForItsAnswer) {
    // Runs once for each order of the two answers, since the later batch may be answered before
    // the older one.
    for (bool firstAnsweredFirst : {false, true}) {
        SCOPED_TRACE(firstAnsweredFirst);
        PageFixture f;
        f.push(0, 3);
        f.uploader->requestFlush();
        f.uploader->pump();  // 0, 1, 2 on their way, not yet answered
        ASSERT_EQ(f.page.calls().size(), 1u);
        f.push(3, 5);
        f.uploader->pump();
        EXPECT_EQ(f.page.calls().size(), 1u);  // while the app runs, one batch at a time

        f.uploader->sendAllNow();  // the page hides or closes
        ASSERT_EQ(f.page.calls().size(), 2u);
        EXPECT_EQ(f.sent(1), (std::vector<std::uint64_t>{3, 4}));  // disjoint from the first
        EXPECT_NE(f.page.calls()[1].body()["batch_id"], f.page.calls()[0].body()["batch_id"]);
        EXPECT_TRUE(isBatchId(f.page.calls()[1].body()["batch_id"]));
        f.uploader->sendAllNow();  // nothing is left that is not on its way
        EXPECT_EQ(f.page.calls().size(), 2u);
        EXPECT_FALSE(f.uploader->settled());

        // The page lived on: the answers come, and each takes its own records; what is on
        // its way is not sent again meanwhile.
        f.page.answer(firstAnsweredFirst ? 0 : 1, 200);
        // The first batch holds three records and the second two, so answering the first leaves 2
        // and answering the second leaves 3.
        EXPECT_EQ(f.queue->size(), firstAnsweredFirst ? 2u : 3u);
        f.uploader->requestFlush();
        f.uploader->pump();
        EXPECT_EQ(f.page.calls().size(), 2u);
        f.page.answer(firstAnsweredFirst ? 1 : 0, 200);
        EXPECT_EQ(f.queue->size(), 0u);
        EXPECT_TRUE(f.uploader->settled());
        f.uploader->pump();
        EXPECT_EQ(f.page.calls().size(), 2u);
        EXPECT_EQ(f.uploader->counts().recordsStored, 5u);
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST(Uploader, ABatchSentBehindAnotherIsKeptOrDroppedByItsOwnAnswer) {
    struct Case {
        int status;
        bool kept;
        const char* errorSays;  // "" for no error line
    };
    const std::vector<Case> cases = {
        {200, false, ""}, {400, false, "can never be stored"}, {503, true, "503"}, {0, true, "cannot reach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        PageFixture f;
        f.push(0, 2);
        f.uploader->requestFlush();
        f.uploader->pump();
        f.push(2, 4);
        f.uploader->sendAllNow();
        ASSERT_EQ(f.page.calls().size(), 2u);
        // The later batch is answered first, and the success of the older one must not change its
        // fate. Status 0 stands for a request that got no answer.
        f.page.answer(1, c.status);
        f.page.answer(0, 200);
        EXPECT_EQ(f.queue->size(), c.kept ? 2u : 0u);
        ASSERT_EQ(f.errors.size(), *c.errorSays ? 1u : 0u);
        if (*c.errorSays) {
            EXPECT_NE(f.errors[0].find(c.errorSays), std::string::npos) << f.errors[0];
        }
        if (!c.kept) continue;
        // Its records wait again: once the backoff is over, the next batch takes them.
        f.now += 1.01;
        f.uploader->pump();
        ASSERT_EQ(f.page.calls().size(), 3u);
        EXPECT_EQ(f.sent(2), (std::vector<std::uint64_t>{2, 3}));
        f.page.answer(2, 200);
        EXPECT_EQ(f.queue->size(), 0u);
    }
}

TEST(Uploader, BatchesSentAsThePageLeavesStayWithinTheBudgetForBodiesInFlight) {
    UploadPolicy policy;
    policy.maxBodyBytes = 2000;
    policy.inFlightBodyBytes = 4000;
    PageFixture f(policy);
    // The size of one record's text plus the comma that separates it from the next, 37 bytes for
    // record 0.
    const std::size_t each = record(0).json.size() + 1;
    f.push(0, 200);  // far more than the budget holds
    f.uploader->sendAllNow();
    ASSERT_GE(f.page.calls().size(), 2u);
    std::size_t inFlight = 0;
    std::set<std::uint64_t> sent;
    for (std::size_t i = 0; i < f.page.calls().size(); ++i) {
        const std::size_t body = f.page.calls()[i].request.body.size();
        EXPECT_LE(body, policy.maxBodyBytes);
        inFlight += body;
        for (auto s : f.sent(i)) EXPECT_TRUE(sent.insert(s).second) << "seq " << s << " sent twice";
    }
    EXPECT_LE(inFlight, policy.inFlightBodyBytes);
    // With these numbers the bodies must total more than 4000 - 1000 - 37 = 2963 bytes, so a
    // sender that stops well short of the budget fails.
    EXPECT_GT(inFlight, policy.inFlightBodyBytes - policy.maxBodyBytes / 2 - each);  // the room is used
    // The oldest went, in order; the rest wait for the answers (or the next visit).
    EXPECT_EQ(*sent.rbegin() + 1, sent.size());
    EXPECT_EQ(f.queue->size(), 200u);
    const std::size_t calls = f.page.calls().size();
    f.page.answer(0, 200);  // room again: the page, still open, sends more when it leaves
    f.uploader->sendAllNow();
    EXPECT_GT(f.page.calls().size(), calls);
}

TEST(Uploader, ABackoffHoldsEvenAsThePageLeaves) {
    PageFixture f;
    f.push(0, 2);
    f.uploader->requestFlush();
    f.uploader->pump();
    f.page.answer(0, 503);
    f.push(2, 3);
    f.uploader->sendAllNow();
    EXPECT_EQ(f.page.calls().size(), 1u);  // a collector in trouble is not pressed harder
    f.now += 1.01;
    f.uploader->sendAllNow();
    // One call makes two requests once the wait is over: the failed batch again under its old id,
    // then a new batch with the record pushed since.
    ASSERT_EQ(f.page.calls().size(), 3u);
    EXPECT_EQ(f.page.calls()[1].body()["batch_id"], f.page.calls()[0].body()["batch_id"]);  // the retry
    EXPECT_EQ(f.sent(2), (std::vector<std::uint64_t>{2}));
}
