/*
 * Moves records from the queue to the collector. pump() forms a batch when one is due and posts
 * it; complete() then either takes its records off the queue or keeps it in batch_ to go again
 * with the same id and body. Batches from sendAllNow() live in parting_ and give their records
 * back on failure. A failure of either kind sets retryAt_, which holds back both paths. Some flags
 * are atomic because requestFlush() and settled() are called from other threads.
 */
#include "engine/services/Uploader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/services/RandomId.h"

namespace engine {

namespace {

// Room for a batch's own text around its records: the id, the game and the brackets.
constexpr std::size_t kBatchFrame = 256;

// The reason in a refusal's body ({"error": "..."}), cut short and printable, for a log line.
std::string reasonOf(const UploadResponse& r) {
    std::string text;
    // Parsing without exceptions: a body that is not JSON fails the is_object() test and ends as
    // "no reason given".
    nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) text = j["error"].get<std::string>();
    if (text.size() > 200) text.resize(200);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = ' ';
    return text.empty() ? "no reason given" : text;
}

}  // namespace

Uploader::Uploader(RecordQueue& queue, std::unique_ptr<UploadTransport> transport, UploadTarget target,
                   UploadPolicy policy, Clock clock, ErrorSink error)
    : queue_(queue),
      transport_(std::move(transport)),
      target_(std::move(target)),
      policy_(policy),
      clock_(std::move(clock)),
      error_(std::move(error)),
      jitter_(std::random_device{}()) {
    lastUpload_ = clock_();
    // What an earlier run left waits no longer than the first look.
    if (queue_.size() > 0) flushWanted_ = true;
}

// The id and the game go through dump() for their quotes and escapes; the records are joined as
// they stand.
std::string Uploader::bodyFor(const Batch& batch) const {
    nlohmann::json head;
    head["batch_id"] = batch.id;
    head["game"] = target_.game;
    // The records are JSON already, as the queue keeps them.
    std::string body =
        "{\"batch_id\":" + head["batch_id"].dump() + ",\"game\":" + head["game"].dump() + ",\"records\":[";
    for (std::size_t i = 0; i < batch.records.size(); ++i) {
        if (i) body += ',';
        body += batch.records[i].json;
    }
    body += "]}";
    return body;
}

void Uploader::pump() {
    if (sending_) return;
    double now = clock_();
    // A flush does not shorten a backoff: this test comes before flushWanted_ is looked at.
    if (now < retryAt_) return;
    if (!batch_) {
        std::size_t waiting = queue_.size();
        if (waiting == 0) {
            flushWanted_ = false;
            return;
        }
        bool due = flushWanted_ || waiting >= policy_.batchAt || now - lastUpload_ >= policy_.interval;
        if (!due) return;
        Batch b;
        // The frame is taken off the limit first: with 32768 bytes for a body, the records are
        // asked to fit in 32512.
        b.records = queue_.beginBatchBehindInFlight(policy_.maxRecords, policy_.maxBodyBytes - kBatchFrame);
        if (b.records.empty()) return;
        b.id = randomId();
        b.body = bodyFor(b);
        batch_ = std::move(b);
    }
    UploadRequest request;
    request.url = target_.url;
    request.token = target_.token;
    request.body = batch_->body;
    // Set before post(), since a transport may answer before it returns; set afterwards, it would
    // undo the reset in complete() and block every later pump.
    sending_ = true;
    transport_->post(request, [this](const UploadResponse& r) { complete(r); });
}

void Uploader::sendAllNow() {
    requestFlush();
    pump();
    // Runs only while the pumped batch is unanswered. With a transport that blocks, sending_ is
    // already false here and nothing more goes.
    while (sending_ && clock_() >= retryAt_ && sendPartingBatch()) {
    }
}

std::size_t Uploader::bodyBytesInFlight() const {
    // A batch waiting for its retry has no body on the way, so batch_ counts only while sending.
    std::size_t bytes = sending_ && batch_ ? batch_->body.size() : 0;
    for (auto& [key, b] : parting_) bytes += b.body.size();
    return bytes;
}

bool Uploader::sendPartingBatch() {
    std::size_t room = policy_.maxBodyBytes;
    if (policy_.inFlightBodyBytes > 0) {
        std::size_t used = bodyBytesInFlight();
        // With a 65536 budget, a 32768 limit and 62000 bytes in flight, the room is 3536, of which
        // 3280 is for records. Testing `used` first keeps the unsigned subtraction from wrapping.
        room = used >= policy_.inFlightBodyBytes ? 0 : std::min(room, policy_.inFlightBodyBytes - used);
    }
    if (room <= kBatchFrame) return false;
    Batch b;
    b.records = queue_.beginBatchBehindInFlight(policy_.maxRecords, room - kBatchFrame);
    if (b.records.empty()) return false;
    b.id = randomId();
    b.body = bodyFor(b);
    if (b.body.size() > room) {  // one record larger than the room left: it waits
        queue_.releaseBatch(b.records);
        return false;
    }
    UploadRequest request;
    request.url = target_.url;
    request.token = target_.token;
    request.body = b.body;
    const int key = nextParting_++;
    // Stored before post(), because an immediate answer looks the batch up by this key.
    parting_.emplace(key, std::move(b));
    ++partingInFlight_;
    transport_->post(request, [this, key](const UploadResponse& r) { completeParting(key, r); });
    return true;
}

// Decides by status alone. Only 2xx, 400 and 413 take the records off the queue; any other status,
// 0 included, returns false and leaves the records to the caller.
bool Uploader::settle(const Batch& batch, const UploadResponse& r) {
    const std::size_t n = batch.records.size();
    const bool stored = r.status >= 200 && r.status < 300;
    const bool hopeless = r.status == 400 || r.status == 413;
    if (!stored && !hopeless) {
        {
            std::lock_guard<std::mutex> guard(countsMutex_);
            ++counts_.failures;
        }
        return false;
    }
    if (hopeless)
        error_("analytics: the collector refused a batch of " + std::to_string(n) + " records (" +
               std::to_string(r.status) + ": " + reasonOf(r) + "); it can never be stored and is dropped");
    queue_.finishBatch(batch.records);
    {
        std::lock_guard<std::mutex> guard(countsMutex_);
        ++counts_.batchesSent;
        (stored ? counts_.recordsStored : counts_.recordsRefused) += n;
    }
    // A refused batch restarts the interval as well as a stored one.
    lastUpload_ = clock_();
    return true;
}

void Uploader::complete(const UploadResponse& r) {
    sending_ = false;
    if (!batch_) return;
    // On failure batch_ stays set, which is what makes the next pump() resend it instead of
    // forming a new one.
    if (!settle(*batch_, r)) return failed(r);
    batch_.reset();
    failures_ = 0;
    lastFailureStatus_ = -1;
    retryAt_ = 0;
    waiting_ = false;
    if (queue_.size() == 0) flushWanted_ = false;
}

void Uploader::completeParting(int key, const UploadResponse& r) {
    auto it = parting_.find(key);
    if (it == parting_.end()) return;
    // Moved out and erased before settling, so its bytes no longer count as in flight.
    Batch batch = std::move(it->second);
    parting_.erase(it);
    --partingInFlight_;
    if (settle(batch, r)) return;
    // Its records wait again; the next batch takes them.
    queue_.releaseBatch(batch.records);
    failed(r);
}

void Uploader::failed(const UploadResponse& r) {
    // One line when uploads start failing, or fail for another reason; none for each retry.
    if (r.status != lastFailureStatus_) {
        if (r.status == 401)
            error_(
                "analytics: the collector refused the token (401); records are kept: check "
                "\"analytics_token\" in settings.json");
        else if (r.status == 0)
            error_("analytics: cannot reach the collector (" + r.error +
                   "); records are kept and sent again later");
        else
            error_("analytics: the collector answered " + std::to_string(r.status) +
                   "; records are kept and sent again later");
        // Starts at -1, which no answer has, so a first failure with status 0 is reported too; a
        // success sets it back.
        lastFailureStatus_ = r.status;
    }
    // Only a 429 passes its Retry-After on; -1 means none.
    backOff(r.status == 429 ? r.retryAfter : -1);
}

void Uploader::backOff(int retryAfter) {
    ++failures_;
    // The third failure in a row gives 4 s, spread to between 2 and 4; the tenth gives 512, capped
    // at 300. Bounding the exponent at 30 keeps the power finite however long the failures last.
    double delay = policy_.backoffFirst * std::pow(2.0, std::min(failures_ - 1, 30));
    delay = std::min(delay, policy_.backoffMax);
    // Half fixed, half random: clients that failed together do not come back together.
    std::uniform_real_distribution<double> spread(0.5, 1.0);
    delay *= spread(jitter_);
    // Retry-After can only lengthen the delay: 7200 is read as 3600, and 0 changes nothing.
    if (retryAfter >= 0) delay = std::max(delay, std::min<double>(retryAfter, policy_.retryAfterMax));
    retryAt_ = clock_() + delay;
    waiting_ = true;
}

// Follows the order of tests in pump(), so keep the two in step. With the last upload at 100, an
// interval of 30 and the time 112, a few waiting records give 18.
double Uploader::secondsToNextWork() const {
    if (sending_) return policy_.interval;
    double now = clock_();
    if (now < retryAt_) return retryAt_ - now;
    if (batch_ || flushWanted_) return 0;
    std::size_t waiting = queue_.size();
    if (waiting == 0) return policy_.interval;
    if (waiting >= policy_.batchAt) return 0;
    return std::max(0.0, lastUpload_ + policy_.interval - now);
}

// UploadWorker::finish() calls this from the exiting thread, so it reads the atomic flags and not
// batch_ or parting_.
bool Uploader::settled() const {
    if (inFlight()) return false;
    return queue_.size() == 0 || waiting_;
}

Uploader::Counts Uploader::counts() const {
    std::lock_guard<std::mutex> guard(countsMutex_);
    return counts_;
}

}  // namespace engine
