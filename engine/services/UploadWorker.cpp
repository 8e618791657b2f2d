/*
 * Runs the uploader's pump on its own thread, sleeping until work is due or wake() is called. The
 * mutex guards woken_ and stop_, and one condition variable serves both directions: it wakes run()
 * and tells finish() that a pump has ended.
 */
#include "engine/services/UploadWorker.h"

namespace engine {

UploadWorker::UploadWorker(Uploader& uploader) : uploader_(uploader) {
    thread_ = std::thread([this] { run(); });
}

UploadWorker::~UploadWorker() { finish(std::chrono::milliseconds(0)); }

void UploadWorker::wake(bool flush) {
    if (flush) uploader_.requestFlush();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A wake during pump() finds nobody waiting; the flag makes run() skip its sleep and pump
        // again.
        woken_ = true;
    }
    cv_.notify_all();
}

void UploadWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        woken_ = false;
        lock.unlock();
        uploader_.pump();  // may block on the network: never under the lock
        double wait = uploader_.secondsToNextWork();
        lock.lock();
        cv_.notify_all();  // finish() watches for progress
        if (stop_) break;
        if (wait > 0 && !woken_)
            cv_.wait_for(lock, std::chrono::duration<double>(std::min(wait, 60.0)),
                         [this] { return stop_ || woken_; });
    }
}

void UploadWorker::finish(std::chrono::milliseconds wait) {
    if (!thread_.joinable()) return;
    wake(true);
    auto deadline = std::chrono::steady_clock::now() + wait;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_until(lock, deadline, [this] { return uploader_.settled(); });
        stop_ = true;
    }
    cv_.notify_all();
    // Cancelled before the join, which would otherwise last as long as the request in progress.
    uploader_.transport().cancel();
    thread_.join();
}

}  // namespace engine
