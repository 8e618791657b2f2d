// UploadWorker: the desktop's uploader thread. It runs the Uploader's pump whenever work is
// due or it is woken (records queued, the app paused), so the network is never waited on
// in a frame. finish() is the exit: it uploads what is queued, waiting at most a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/services/Uploader.h"

namespace engine {

class UploadWorker {
public:
    explicit UploadWorker(Uploader& uploader);
    ~UploadWorker();  // finish(0)
    UploadWorker(const UploadWorker&) = delete;
    UploadWorker& operator=(const UploadWorker&) = delete;

    // Records were queued, or the app wants everything sent (flush).
    void wake(bool flush = false);
    // Sends what is queued and stops, waiting at most `wait` and no longer than one failed
    // try; a request still out then is cut off (its records stay queued for the next run).
    void finish(std::chrono::milliseconds wait);

private:
    void run();

    Uploader& uploader_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
