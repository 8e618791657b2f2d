// Uploader: sends the queued records to the collector in batches and takes them off the
// queue once the collector has answered for them.
//
//   POST URL   Authorization: Bearer TOKEN   Content-Type: application/json
//   {"batch_id": "32 hex", "game": "spotfake", "records": [RECORD, ...]}
//
// A batch goes when 50 records wait, when 30 s have passed since the last upload, and when
// the app asks (pause, page hidden, exit: requestFlush). At most 500 records or 1 MiB. The
// answer decides what happens to it:
//   2xx            stored: the records leave the queue
//   400, 413       can never succeed: the records leave the queue, with one error line
//   401            a token to mend in the settings: kept, retried after a backoff
//   429, 5xx, other, no answer: kept, retried after a backoff (Retry-After when given)
// The backoff starts at 1 s and doubles to 5 min, with jitter; a retry sends the same
// batch, with the same id, so the collector stores it once.
//
// One batch is in flight at a time, except when the app may not see another frame (the page
// hides or closes: sendAllNow): then what is queued behind a batch still waiting for its
// answer goes at once in batches of its own, as far as the budget for bodies in flight
// allows (a browser's keepalive quota). Such a batch that fails gives its records back to
// the queue; none is retried by itself.
//
// pump() and the transport's completions run on one thread: the uploader's worker on the
// desktop (UploadWorker), the main loop in a browser. requestFlush() is safe from any.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/services/RecordQueue.h"
#include "engine/services/UploadTransport.h"

namespace engine {

struct UploadTarget {
    std::string url;
    std::string token;
    std::string game = "spotfake";
};

struct UploadPolicy {
    double interval = 30;          // seconds between uploads of a batch that is not full
    std::size_t batchAt = 50;      // records that make a batch go at once
    std::size_t maxRecords = 500;  // per batch
    std::size_t maxBodyBytes = 1 << 20;
    double backoffFirst = 1;  // seconds
    double backoffMax = 300;
    double retryAfterMax = 3600;        // a Retry-After beyond this is read as this
    std::size_t inFlightBodyBytes = 0;  // the bodies of all batches in flight at once; 0: no bound
};

class Uploader {
public:
    using Clock = std::function<double()>;  // seconds, steady
    using ErrorSink = std::function<void(const std::string&)>;

    Uploader(RecordQueue& queue, std::unique_ptr<UploadTransport> transport, UploadTarget target,
             UploadPolicy policy, Clock clock, ErrorSink error);

    // Starts a batch when one is due and none is in flight.
    void pump();
    // Upload everything now, not waiting for 50 records or the 30 s (a backoff still holds).
    void requestFlush() { flushWanted_ = true; }
    // The app may not see another frame: everything queued goes now, behind the batch in
    // flight too (a backoff still holds). On the thread that pumps.
    void sendAllNow();
    // Seconds until pump() may have something to do (0: now).
    double secondsToNextWork() const;
    // Nothing more will go now: the queue is empty, or the last try failed and waits.
    bool settled() const;
    bool inFlight() const { return sending_ || partingInFlight_ > 0; }
    UploadTransport& transport() { return *transport_; }

    // What happened so far (tests, the exit summary).
    struct Counts {
        std::size_t batchesSent = 0, recordsStored = 0, recordsRefused = 0, failures = 0;
    };
    Counts counts() const;

private:
    struct Batch {
        std::string id;
        std::vector<QueuedRecord> records;
        std::string body;
    };
    void complete(const UploadResponse& response);
    void completeParting(int key, const UploadResponse& response);
    // True when the answer means the batch is done with (stored, or never storable).
    bool settle(const Batch& batch, const UploadResponse& response);
    void failed(const UploadResponse& response);
    bool sendPartingBatch();
    std::size_t bodyBytesInFlight() const;
    void backOff(int retryAfter);
    std::string bodyFor(const Batch& batch) const;

    RecordQueue& queue_;
    std::unique_ptr<UploadTransport> transport_;
    UploadTarget target_;
    UploadPolicy policy_;
    Clock clock_;
    ErrorSink error_;
    std::mt19937_64 jitter_;
    std::optional<Batch> batch_;
    std::map<int, Batch> parting_;  // sent behind batch_ as the app leaves, by key
    int nextParting_ = 0;
    std::atomic<int> partingInFlight_{0};
    std::atomic<bool> sending_{false};
    std::atomic<bool> flushWanted_{false};
    std::atomic<bool> waiting_{false};  // the last try failed
    double lastUpload_ = 0;
    double retryAt_ = 0;
    int failures_ = 0;  // in a row
    int lastFailureStatus_ = -1;
    mutable std::mutex countsMutex_;
    Counts counts_;
};

}  // namespace engine
