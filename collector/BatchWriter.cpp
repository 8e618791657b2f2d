/*
 * Turns many blocking calls into a few grouped store writes. write() queues a pointer to the
 * caller's batch with a promise and sleeps on its future, while run(), on its own thread, takes up
 * to maxPerWrite_ entries, stores them in one call and fulfils each promise. mutex_ guards queue_
 * and stopping_.
 */
#include "collector/BatchWriter.h"

#include <exception>

namespace collector {

BatchWriter::BatchWriter(EventStore& store, std::size_t maxBatchesPerWrite)
    : store_(store), maxPerWrite_(maxBatchesPerWrite), thread_([this] { run(); }) {}

BatchWriter::~BatchWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

StoreOutcome BatchWriter::write(const Batch& batch) {
    std::future<StoreOutcome> outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) throw StoreError("the collector is stopping");
        // A pointer is enough: write() returns only after outcome.get(), so the caller's batch
        // outlives its use in run().
        queue_.push_back({&batch, {}});
        outcome = queue_.back().done.get_future();
    }
    wake_.notify_one();
    return outcome.get();
}

void BatchWriter::run() {
    for (;;) {
        std::vector<Pending> group;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // What was queued before the stop is still written: those requests wait for it.
            if (queue_.empty()) return;
            while (!queue_.empty() && group.size() < maxPerWrite_) {
                group.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        // The lock is released by now, so callers can queue the next group while this one is
        // stored.
        std::vector<const Batch*> batches;
        for (auto& p : group) batches.push_back(p.batch);
        try {
            auto outcomes = store_.store(batches);
            for (std::size_t i = 0; i < group.size(); ++i) group[i].done.set_value(outcomes[i]);
        } catch (...) {
            auto error = std::current_exception();
            for (auto& p : group) p.done.set_exception(error);
        }
    }
}

}  // namespace collector
