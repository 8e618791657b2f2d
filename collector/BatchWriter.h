// Group commit: the request threads hand their batches to one writer thread, which stores
// whatever has gathered in one durable write (one transaction, one insert) and wakes each
// request with its outcome. Under load many batches share one sync to disk; alone, a batch
// is written at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "collector/EventStore.h"

namespace collector {

class BatchWriter {
public:
    explicit BatchWriter(EventStore& store, std::size_t maxBatchesPerWrite = 256);
    ~BatchWriter();
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // Blocks until the batch is durable (or refused as a duplicate); throws StoreError when
    // the store failed.
    StoreOutcome write(const Batch& batch);

private:
    struct Pending {
        const Batch* batch;
        std::promise<StoreOutcome> done;
    };
    void run();

    EventStore& store_;
    std::size_t maxPerWrite_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace collector
