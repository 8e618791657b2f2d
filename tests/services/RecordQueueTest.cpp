/*
 * Exercises a queue of JSON records kept both in memory and, one per line, in outbox.jsonl, by
 * comparing the two. Records enter with push and leave from the head with beginBatch and then
 * finishBatch; past the limits, the oldest that are not in flight give way to a "dropped" counter
 * made by the fixture's callback. Sequence numbers carry the proof: a range without holes shows
 * order and no loss. Later tests spoil the disk or the file, or kill the writer, and read the file
 * again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/services/LineFile.h"
#include "engine/services/RecordQueue.h"
#include "services/ChildProcess.h"
#include "services/ServicesTestSupport.h"

using engine::QueuedRecord;
using engine::QueueLimits;
using engine::RecordQueue;
using servicestest::TempDir;

namespace {

// The seq stands in the JSON as well as in the struct, because a queue opened later has only the
// file to read it from. Seq 0 without padding gives {"type":"event","name":"e0","seq":0}, 36
// bytes; padding lengthens the name to reach byte limits.
QueuedRecord record(std::uint64_t seq, std::size_t padding = 0) {
    nlohmann::ordered_json j;
    j["type"] = "event";
    j["name"] = "e" + std::to_string(seq) + std::string(padding, 'x');
    j["seq"] = seq;
    return {seq, j.dump()};
}

// A queue on `dir` whose counter records take seqs from 1,000,000 up.
struct QueueFixture {
    explicit QueueFixture(const std::filesystem::path& dir, QueueLimits limits = {}) {
        // Built in the constructor's body so that nextCounterSeq and errors, declared after queue,
        // already exist if RecordQueue calls back while it reads the file, as it does for damaged
        // lines. The callbacks hold this, so a fixture must not be moved.
        queue = std::make_unique<RecordQueue>(
            dir, limits,
            [this](std::uint64_t count) {
                nlohmann::ordered_json j;
                j["type"] = "dropped";
                j["seq"] = nextCounterSeq;
                j["count"] = count;
                // Increments only after the JSON has taken the number, so both copies agree and
                // the next counter gets a new one.
                return QueuedRecord{nextCounterSeq++, j.dump()};
            },
            [this](const std::string& e) { errors.push_back(e); });
    }
    std::unique_ptr<RecordQueue> queue;
    std::uint64_t nextCounterSeq = 1000000;
    std::vector<std::string> errors;
};

// The records of outbox.jsonl; fails the test on a line that is not one.
std::vector<nlohmann::json> fileRecords(const std::filesystem::path& dir) {
    bool torn = false;
    std::vector<nlohmann::json> out;
    for (auto& line : engine::readWholeLines(dir / "outbox.jsonl", &torn)) {
        // With exceptions off, bad text parses to a discarded value, which fails the is_object
        // check instead of ending the test.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << line;
        out.push_back(j);
    }
    EXPECT_FALSE(torn);
    return out;
}

// Picks one type, since counters are numbered from 1,000,000 and would break a comparison with a
// range of events.
std::vector<std::uint64_t> seqsOf(const std::vector<nlohmann::json>& records, const char* type = "event") {
    std::vector<std::uint64_t> out;
    for (auto& r : records)
        if (r["type"] == type) out.push_back(r["seq"].get<std::uint64_t>());
    return out;
}

// Half open: range(3, 5) is 3, 4.
std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint64_t> out;
    for (auto s = from; s < to; ++s) out.push_back(s);
    return out;
}

}  // namespace

TEST(RecordQueue, RecordsAreOnDiskWhenPushedAndSurviveANewProcess) {
    TempDir dir;
    {
        QueueFixture f(dir.path);
        for (std::uint64_t s = 0; s < 5; ++s) f.queue->push(record(s));
        EXPECT_TRUE(f.queue->allWritten());
        EXPECT_EQ(seqsOf(fileRecords(dir.path)), range(0, 5));
    }
    QueueFixture again(dir.path);
    EXPECT_EQ(again.queue->size(), 5u);
    // One past the highest seq in the file: 0 to 4 give 5.
    EXPECT_EQ(again.queue->seqEnd(), 5u);
    auto batch = again.queue->beginBatch(3, 1 << 20);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0].seq, 0u);
    again.queue->finishBatch(batch);
    EXPECT_EQ(seqsOf(fileRecords(dir.path)), range(3, 5));
    EXPECT_TRUE(again.errors.empty());
}

TEST(RecordQueue, BatchesStopAtTheirRecordAndByteBounds) {
    TempDir dir;
    QueueFixture f(dir.path);
    for (std::uint64_t s = 0; s < 10; ++s) f.queue->push(record(s, 80));  // about 110 bytes each
    EXPECT_EQ(f.queue->beginBatch(4, 1 << 20).size(), 4u);
    f.queue->finishBatch(f.queue->beginBatch(4, 1 << 20));
    // A record with its line end is 36 + 80 + 1 = 117 bytes. The bound below is 351 + 58 = 409,
    // enough for three records but not for four (468).
    const std::size_t each = record(4, 80).json.size() + 1;
    EXPECT_EQ(f.queue->beginBatch(100, 3 * each + each / 2).size(), 3u);
    // A record larger than the byte bound still goes, alone, rather than never.
    TempDir other;
    QueueFixture g(other.path);
    g.queue->push(record(0, 500));
    EXPECT_EQ(g.queue->beginBatch(100, 100).size(), 1u);
}

TEST(RecordQueue, PastItsBoundsTheOldestGoAndOneCounterSaysHowMany) {
    struct Case {
        const char* what;
        QueueLimits limits;
        std::size_t padding;
    };
    // Each case sets the other bound far out of reach, so only the named one can cause drops.
    const std::vector<Case> cases = {
        {"records", {10, 1 << 20}, 0}, {"bytes", {100000, 2000}, 100},  // about 130 bytes a record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        QueueFixture f(dir.path, c.limits);
        const std::uint64_t pushed = 40;
        for (std::uint64_t s = 0; s < pushed; ++s) {
            f.queue->push(record(s, c.padding));
            EXPECT_LE(f.queue->size(), c.limits.maxRecords);
            // Checked after each push, so the trimming has to happen inside push, with the
            // counter's own place and bytes included.
            EXPECT_LE(f.queue->bytes(), c.limits.maxBytes);
        }
        auto records = fileRecords(dir.path);
        auto counters = seqsOf(records, "dropped");
        ASSERT_EQ(counters.size(), 1u);
        auto kept = seqsOf(records);
        ASSERT_FALSE(kept.empty());
        // The newest are kept, in order; the counter names exactly the ones that went.
        EXPECT_EQ(kept, range(pushed - kept.size(), pushed));
        auto counter =
            std::find_if(records.begin(), records.end(), [](auto& r) { return r["type"] == "dropped"; });
        // If nine events are kept they are 31 to 39, and the single counter must have grown to 31.
        EXPECT_EQ((*counter)["count"].get<std::uint64_t>(), pushed - kept.size());
        EXPECT_EQ(f.queue->size(), records.size());  // memory and file agree
    }
}

TEST(RecordQueue, TheBatchInFlightIsNeverDroppedAndAFreshCounterFollowsIt) {
    TempDir dir;
    QueueFixture f(dir.path, {6, 1 << 20});
    for (std::uint64_t s = 0; s < 6; ++s) f.queue->push(record(s));
    // With six places and three of them held by the batch, pushing 6 to 11 can only drop records
    // from 3 on.
    auto batch = f.queue->beginBatch(3, 1 << 20);  // 0, 1, 2 in flight
    for (std::uint64_t s = 6; s < 12; ++s) f.queue->push(record(s));
    auto records = fileRecords(dir.path);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0]["seq"], 0);
    EXPECT_EQ(records[1]["seq"], 1);
    EXPECT_EQ(records[2]["seq"], 2);
    EXPECT_EQ(records[3]["type"], "dropped");  // where the dropped ones were
    f.queue->finishBatch(batch);

    // The counter itself in flight: later drops make a second one rather than change it.
    auto second = f.queue->beginBatch(1, 1 << 20);
    // With 0, 1 and 2 finished, the counter is at the head, so a batch of one takes it.
    ASSERT_EQ(second.size(), 1u);
    ASSERT_NE(second[0].json.find("dropped"), std::string::npos);
    const std::string sent = second[0].json;
    for (std::uint64_t s = 12; s < 20; ++s) f.queue->push(record(s));
    auto now = fileRecords(dir.path);
    EXPECT_EQ(seqsOf(now, "dropped").size(), 2u);
    // The sent text is parsed and dumped again because nlohmann::json sorts its keys; comparing
    // with the raw text would fail on key order alone.
    EXPECT_EQ(now[0].dump(), nlohmann::json::parse(sent).dump());
}

TEST(RecordQueue, AFailedWriteKeepsRecordsInMemoryAndARetryWritesThemInOrder) {
    TempDir dir;
    // A directory under the file's name makes opening it for writing fail, whatever the user's
    // permissions.
    std::filesystem::create_directories(dir.path / "outbox.jsonl");  // a folder in the way
    QueueFixture f(dir.path);
    for (std::uint64_t s = 0; s < 3; ++s) f.queue->push(record(s));
    EXPECT_EQ(f.queue->size(), 3u);
    EXPECT_FALSE(f.queue->allWritten());
    EXPECT_EQ(f.errors.size(), 1u);  // said once, not per record
    // Sent while only in memory: they go from memory without ever being written.
    f.queue->finishBatch(f.queue->beginBatch(1, 1 << 20));
    std::filesystem::remove(dir.path / "outbox.jsonl");
    f.queue->retry();
    EXPECT_TRUE(f.queue->allWritten());
    EXPECT_EQ(seqsOf(fileRecords(dir.path)), range(1, 3));
}

TEST(RecordQueue, AFullDiskNeverLeavesAPartLineAndLosesNothing) {
    TempDir dir;
    // 37 bytes, so the limit is 74 + 18 = 92: a third record would stop partway, and the file must
    // be back at 74.
    const std::size_t line = record(0).json.size() + 1;
    // Room for two records and half of a third.
    int status = servicestest::runWithFileLimit(2 * line + line / 2, [&] {
        QueueFixture f(dir.path);
        for (std::uint64_t s = 0; s < 6; ++s) f.queue->push(record(s));
        // Each check returns its own code, so the status tells which one failed.
        if (f.queue->allWritten()) return 10;
        if (std::filesystem::file_size(dir.path / "outbox.jsonl") != 2 * line) return 11;
        if (f.errors.size() != 1) return 12;
        servicestest::liftFileLimit();
        f.queue->push(record(6));  // the next push writes the kept ones first
        return f.queue->allWritten() ? 0 : 13;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(seqsOf(fileRecords(dir.path)), range(0, 7));
}

TEST(RecordQueue, ATornLastLineIsCutAndTheNextRecordStartsWhole) {
    TempDir dir;
    // The third record is cut to {"type":" with no line end. Appending record 3 straight after it
    // would spoil that one too.
    servicestest::writeText(dir.path / "outbox.jsonl",
                            record(0).json + "\n" + record(1).json + "\n" + record(2).json.substr(0, 9));
    QueueFixture f(dir.path);
    EXPECT_EQ(f.queue->size(), 2u);
    f.queue->push(record(3));
    EXPECT_EQ(seqsOf(fileRecords(dir.path)), (std::vector<std::uint64_t>{0, 1, 3}));
}

TEST(RecordQueue, DamagedLinesAreLeftOutWithOneErrorLine) {
    TempDir dir;
    servicestest::writeText(dir.path / "outbox.jsonl",
                            record(0).json + "\nnot json\n{\"no\": \"seq\"}\n" + record(1).json + "\n");
    QueueFixture f(dir.path);
    EXPECT_EQ(f.queue->size(), 2u);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("2 damaged lines"), std::string::npos) << f.errors[0];
    f.queue->push(record(2));
    // fileRecords fails on a line that is not a JSON object, so this also shows the damaged text
    // has left the file.
    EXPECT_EQ(seqsOf(fileRecords(dir.path)), range(0, 3));
}

TEST(RecordQueue, AKillAtAnyMomentLeavesOnlyWholeRecords) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        pid_t pid = ::fork();
        if (pid == 0) {
            // Seven pushes add seven records and one batch takes three, so the 300 limit is
            // reached after about 525 pushes, and from then on drops mix with batches.
            QueueFixture f(dir.path, {300, 1 << 20});
            for (std::uint64_t s = 0; s < 1000000; ++s) {
                f.queue->push(record(s, s % 50));
                if (s % 7 == 0) f.queue->finishBatch(f.queue->beginBatch(3, 1 << 20));  // rewrites
            }
            ::_exit(0);
        }
        // From 20 to 95 ms, so the rounds stop the child at different stages.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Opened before the file is read: a kill may leave part of a last line, which the new
        // queue cuts off, and that must not be reported as an error.
        QueueFixture after(dir.path);
        EXPECT_TRUE(after.errors.empty()) << after.errors[0];
        auto records = fileRecords(dir.path);
        auto seqs = seqsOf(records);
        EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
        EXPECT_EQ(std::adjacent_find(seqs.begin(), seqs.end()), seqs.end());
        // The sent ones went from the head and the dropped ones were the oldest: no holes.
        if (!seqs.empty()) {
            // For 97, 98, 99: 99 - 97 + 1 = 3, the number of records.
            EXPECT_EQ(seqs.back() - seqs.front() + 1, seqs.size());
        }
        // The child finishes each batch before it pushes again, so no drop meets a counter in
        // flight and needs a second one.
        EXPECT_LE(seqsOf(records, "dropped").size(), 1u);
    }
}
