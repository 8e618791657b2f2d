// RecordQueue: the records waiting to be uploaded, kept in outbox.jsonl of the data folder
// (one JSON record a line, oldest first) so that a kill, a crash or a full disk never loses
// one, and mirrored in memory so a batch is made without reading the file.
//
// - A record is written to the file when it is pushed, before anything is sent. A write
//   the disk refuses leaves the file as it was (no partial line) and the record kept in
//   memory; it is written again with the next push or retry().
// - Bounded: at most `maxRecords` records and `maxBytes` bytes. Past that the oldest go,
//   and one "dropped" record (made by the caller, see MakeDropped) says how many; later drops
//   add to its count while it waits. Records of the batch in flight are never dropped.
// - The batch in flight (beginBatch) is the head of the queue; it leaves the queue only
//   when the collector has answered for it (finishBatch), so a retry sends the same records.
//   A page that is leaving may send the records behind it as batches of their own
//   (beginBatchBehindInFlight), disjoint from it; one that fails gives its records back.
// - Records sent are removed by rewriting the file atomically; another process appending
//   to the same folder (under the folder's lock) keeps its records.
// Thread-safe: the game pushes on its main thread while the uploader works on its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

struct QueueLimits {
    std::size_t maxRecords = 10000;
    std::size_t maxBytes = 5 * 1024 * 1024;
};

struct QueuedRecord {
    std::uint64_t seq = 0;
    std::string json;  // one JSON object, no newline
};

class RecordQueue {
public:
    // Makes the counter record for `count` dropped records (with a fresh seq).
    using MakeDropped = std::function<QueuedRecord(std::uint64_t count)>;
    using ErrorSink = std::function<void(const std::string&)>;

    RecordQueue(std::filesystem::path dataDir, QueueLimits limits, MakeDropped makeDropped, ErrorSink error);

    void push(QueuedRecord record);
    // Writes what the disk refused before, and finishes a removal that could not be written.
    void retry();

    // The head of the queue, at most `maxRecords` records of at most `maxBytes` bytes of
    // JSON in all, kept from dropping until finishBatch. Empty when the queue is.
    std::vector<QueuedRecord> beginBatch(std::size_t maxRecords, std::size_t maxBytes);
    // The oldest records that are in no batch in flight, within the same bounds: a batch
    // sent behind one still waiting for its answer (the page leaving). Empty when none wait.
    std::vector<QueuedRecord> beginBatchBehindInFlight(std::size_t maxRecords, std::size_t maxBytes);
    // The batch left the device (or can never do so): its records go.
    void finishBatch(const std::vector<QueuedRecord>& batch);
    // The batch did not go: its records wait again, for the next batch to take.
    void releaseBatch(const std::vector<QueuedRecord>& batch);

    std::size_t size() const;
    std::size_t bytes() const;  // of the records as the file holds them, newlines included
    bool allWritten() const;    // every record is in the file
    // The largest seq in the queue plus one (0 when empty): numbers already taken.
    std::uint64_t seqEnd() const;
    // Counts the changes written to the file (records added or removed), so a caller can
    // copy the folder on when it changed (the page's IndexedDB).
    std::uint64_t writes() const { return writes_.load(); }
    const std::filesystem::path& file() const { return file_; }

private:
    struct Entry {
        std::uint64_t seq = 0;
        std::string json;
        bool onDisk = false;   // the file holds this record as it is
        bool stale = false;    // the file holds an older text of it: only a rewrite mends that
        bool dropped = false;  // the counter record
    };
    void load();
    void enforceLimits();
    void writeUnwritten();
    void rewrite();
    std::vector<QueuedRecord> takeBatch(std::size_t maxRecords, std::size_t maxBytes, bool skipInFlight);
    void reportWrite(bool ok, const std::string& why);

    std::filesystem::path dataDir_;
    std::filesystem::path file_;
    QueueLimits limits_;
    MakeDropped makeDropped_;
    ErrorSink error_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::size_t bytes_ = 0;
    std::unordered_set<std::uint64_t> inFlight_;
    std::unordered_set<std::uint64_t> gone_;  // sent or dropped: never taken back from the file
    bool rewritePending_ = false;
    bool writeFailed_ = false;  // one error line per run of failed writes
    std::atomic<std::uint64_t> writes_{0};
};

}  // namespace engine
