/*
 * Keeps the waiting records in a deque and mirrors them to a file, with one mutex guarding both.
 * push() adds a record, makes room and appends what the file lacks; a change that appending cannot
 * express, such as a removal, sets rewritePending_ and the file is replaced as a whole. Batches
 * are copies: their records stay in the deque, marked by seq in inFlight_, until finishBatch()
 * removes them or releaseBatch() unmarks them. The private methods expect the mutex to be held,
 * and file access takes the folder lock after it.
 */
#include "engine/services/RecordQueue.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/services/FolderLock.h"
#include "engine/services/LineFile.h"

namespace engine {

namespace {

constexpr std::size_t kCounterEstimate = 512;  // bytes kept free for the counter record

// The record's seq and whether it is the counter record; false for a line that is not one.
bool readRecord(const std::string& line, std::uint64_t& seq, bool& dropped) {
    // Parsing with exceptions off turns bad text into a discarded value, which is not an object
    // and fails the next check. A negative or fractional seq is refused too.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    auto s = j.find("seq");
    if (s == j.end() || !s->is_number_unsigned()) return false;
    seq = s->get<std::uint64_t>();
    auto t = j.find("type");
    dropped = t != j.end() && t->is_string() && *t == "dropped";
    return true;
}

}  // namespace

RecordQueue::RecordQueue(std::filesystem::path dataDir, QueueLimits limits, MakeDropped makeDropped,
                         ErrorSink error)
    : dataDir_(std::move(dataDir)),
      file_(dataDir_ / "outbox.jsonl"),
      limits_(limits),
      makeDropped_(std::move(makeDropped)),
      error_(std::move(error)) {
    std::lock_guard<std::mutex> guard(mutex_);
    load();
}

void RecordQueue::load() {
    FolderLock lock(dataDir_);
    std::size_t damaged = 0;
    std::unordered_set<std::uint64_t> seen;
    // A torn last line is left out here and cut off by the next write.
    for (auto& line : readWholeLines(file_)) {
        Entry e;
        if (!readRecord(line, e.seq, e.dropped)) {
            ++damaged;
            continue;
        }
        e.json = std::move(line);
        e.onDisk = true;
        // A seq twice: the later text is the newer one.
        if (!seen.insert(e.seq).second) {
            auto same = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& x) { return x.seq == e.seq; });
            // The extra 1 is the line's newline, counted for each entry.
            bytes_ -= same->json.size() + 1;
            entries_.erase(same);
            rewritePending_ = true;
        }
        bytes_ += e.json.size() + 1;
        entries_.push_back(std::move(e));
    }
    if (damaged > 0) {
        error_("outbox.jsonl: " + std::to_string(damaged) + " damaged lines left out");
        // Only marked here: the damaged lines stay in the file until the next push(), retry() or
        // finishBatch() rewrites it.
        rewritePending_ = true;
    }
}

void RecordQueue::push(QueuedRecord record) {
    std::lock_guard<std::mutex> guard(mutex_);
    Entry e;
    e.seq = record.seq;
    e.json = std::move(record.json);
    std::uint64_t ignored = 0;
    readRecord(e.json, ignored, e.dropped);
    bytes_ += e.json.size() + 1;
    entries_.push_back(std::move(e));
    enforceLimits();
    // The append comes before the rewrite, so the new record can reach the file even if the
    // rewrite then fails.
    writeUnwritten();
    if (rewritePending_) rewrite();
}

void RecordQueue::retry() {
    std::lock_guard<std::mutex> guard(mutex_);
    writeUnwritten();
    if (rewritePending_) rewrite();
}

// Removes the oldest waiting records until the queue is 1% under its limits, then notes how many
// went in the counter record. With maxRecords 10000 the target is 9900: at 10001 records and no
// counter yet, 102 go, and the 9899 left plus the new counter make 9900.
void RecordQueue::enforceLimits() {
    if (entries_.size() <= limits_.maxRecords && bytes_ <= limits_.maxBytes) return;
    // Drop a little more than needed, so a full queue is not rewritten for every record.
    const std::size_t maxRecords = limits_.maxRecords - limits_.maxRecords / 100;
    const std::size_t maxBytes = limits_.maxBytes - limits_.maxBytes / 100;
    auto waiting = [&](const Entry& e) { return !inFlight_.count(e.seq); };
    // A counter in flight cannot take a higher count, because its text has already been copied
    // into a batch; a new one is made instead.
    auto counter = std::find_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.dropped && waiting(e); });
    bool haveCounter = counter != entries_.end();
    std::uint64_t counterSeq = haveCounter ? counter->seq : 0;
    std::uint64_t count = 0;
    std::size_t from = 0;  // entries before this are in flight or the counter
    // While there is no waiting counter, room for one is reserved: one record and kCounterEstimate
    // bytes.
    while (entries_.size() + (haveCounter ? 0 : 1) > maxRecords ||
           bytes_ + (haveCounter ? 0 : kCounterEstimate) > maxBytes) {
        while (from < entries_.size() &&
               (!waiting(entries_[from]) || (haveCounter && entries_[from].seq == counterSeq)))
            ++from;
        if (from >= entries_.size()) break;  // all of it in flight: nothing may go
        // Without this, rewrite() would take the line still in the file for another process's
        // record and keep it.
        gone_.insert(entries_[from].seq);
        bytes_ -= entries_[from].json.size() + 1;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from));
        ++count;
    }
    if (count == 0) return;
    rewritePending_ = true;
    if (haveCounter) {
        // Searched again by seq, because the erasing above invalidated the iterator.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.seq == counterSeq; });
        nlohmann::json j = nlohmann::json::parse(it->json);
        j["count"] = j.value("count", std::uint64_t{0}) + count;
        bytes_ -= it->json.size();
        it->json = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        bytes_ += it->json.size();
        // If the file holds this record, it is with the old count. Appending the new text would
        // give the seq a second line, so stale keeps it out of writeUnwritten() until rewrite()
        // replaces the file.
        it->stale = it->stale || it->onDisk;
        it->onDisk = false;
        return;
    }
    QueuedRecord made = makeDropped_(count);
    Entry e;
    e.seq = made.seq;
    e.json = std::move(made.json);
    e.dropped = true;
    bytes_ += e.json.size() + 1;
    // Where the dropped ones were: after the batch in flight.
    auto at = std::find_if(entries_.begin(), entries_.end(), waiting);
    entries_.insert(at, std::move(e));
}

void RecordQueue::writeUnwritten() {
    std::string text;
    // The pointers stay valid because the deque is not changed before they are used. Flags are set
    // only after a successful append, so refused records are collected again next time.
    std::vector<Entry*> written;
    for (auto& e : entries_)
        if (!e.onDisk && !e.stale) {
            text += e.json;
            text += '\n';
            written.push_back(&e);
        }
    if (text.empty()) return;
    FolderLock lock(dataDir_);
    std::string why;
    bool ok = lock.held() ? appendWholeLines(file_, text, why)
                          : (why = "another process holds services.lock", false);
    if (ok) {
        for (Entry* e : written) e->onDisk = true;
        ++writes_;
    }
    reportWrite(ok, why);
}

// Writes the entries in queue order, followed by the lines of other processes. One folder lock
// covers both the reading and the replacing; a line appended between the two would otherwise be
// lost. On failure rewritePending_ stays set, so a later call tries again.
void RecordQueue::rewrite() {
    FolderLock lock(dataDir_);
    if (!lock.held()) {
        reportWrite(false, "another process holds services.lock");
        return;
    }
    std::unordered_set<std::uint64_t> ours;
    std::string text;
    for (auto& e : entries_) {
        ours.insert(e.seq);
        text += e.json;
        text += '\n';
    }
    // Records another process on this folder added since are theirs to send: kept as they are.
    for (auto& line : readWholeLines(file_)) {
        std::uint64_t seq = 0;
        bool dropped = false;
        if (readRecord(line, seq, dropped) && !ours.count(seq) && !gone_.count(seq)) {
            text += line;
            text += '\n';
        }
    }
    std::string why;
    bool ok = replaceFileAtomically(file_, text, why);
    if (ok) {
        // The new file holds each entry's current text, so this also settles appends that were
        // refused earlier.
        for (auto& e : entries_) e.onDisk = true, e.stale = false;
        rewritePending_ = false;
        ++writes_;
    }
    reportWrite(ok, why);
}

void RecordQueue::reportWrite(bool ok, const std::string& why) {
    if (ok) {
        writeFailed_ = false;
        return;
    }
    if (!writeFailed_)
        error_("analytics: cannot write " + file_.string() + " (" + why +
               "); records are kept in memory and written again");
    writeFailed_ = true;
}

std::vector<QueuedRecord> RecordQueue::beginBatch(std::size_t maxRecords, std::size_t maxBytes) {
    return takeBatch(maxRecords, maxBytes, false);
}

std::vector<QueuedRecord> RecordQueue::beginBatchBehindInFlight(std::size_t maxRecords,
                                                                std::size_t maxBytes) {
    return takeBatch(maxRecords, maxBytes, true);
}

// Copies records from the front until a bound is reached and marks them as in flight. Without
// skipInFlight, marked records are taken again, so a repeated beginBatch() starts at the same
// head.
std::vector<QueuedRecord> RecordQueue::takeBatch(std::size_t maxRecords, std::size_t maxBytes,
                                                 bool skipInFlight) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<QueuedRecord> batch;
    std::size_t bytes = 0;
    for (auto& e : entries_) {
        if (skipInFlight && inFlight_.count(e.seq)) continue;
        if (batch.size() >= maxRecords) break;
        // The first record goes whatever its size, or one larger than maxBytes would block the
        // queue for good. With maxBytes 100 and lines of 60 and 50 bytes, the first goes alone.
        if (!batch.empty() && bytes + e.json.size() + 1 > maxBytes) break;
        bytes += e.json.size() + 1;
        batch.push_back({e.seq, e.json});
        inFlight_.insert(e.seq);
    }
    return batch;
}

void RecordQueue::finishBatch(const std::vector<QueuedRecord>& batch) {
    std::lock_guard<std::mutex> guard(mutex_);
    bool inFile = false;
    for (auto& r : batch) {
        inFlight_.erase(r.seq);
        gone_.insert(r.seq);
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.seq == r.seq; });
        if (it == entries_.end()) continue;
        // A stale record is in the file too, with its older text; one that never reached the file
        // needs no rewrite.
        inFile = inFile || it->onDisk || it->stale;
        bytes_ -= it->json.size() + 1;
        entries_.erase(it);
    }
    if (inFile) rewritePending_ = true;
    if (rewritePending_) rewrite();
}

void RecordQueue::releaseBatch(const std::vector<QueuedRecord>& batch) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The entries never left the deque, so unmarking them is enough; they keep their places and
    // may be dropped again.
    for (auto& r : batch) inFlight_.erase(r.seq);
}

std::size_t RecordQueue::size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return entries_.size();
}

std::size_t RecordQueue::bytes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return bytes_;
}

bool RecordQueue::allWritten() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A removal still to be written counts as unwritten, so that Outbox::poll() keeps calling
    // retry() for it.
    if (rewritePending_) return false;
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.onDisk; });
}

std::uint64_t RecordQueue::seqEnd() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::uint64_t end = 0;
    // The last entry need not have the largest seq: a counter record is inserted near the front
    // with a newer number than those behind it. Seqs 12, 8, 9 give 13.
    for (auto& e : entries_) end = std::max(end, e.seq + 1);
    return end;
}

}  // namespace engine
