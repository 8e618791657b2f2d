// Analytics: the analytics client. A dependency check runs on a worker thread and hands its
// status (0 = available) to a continuation on that thread; the first fetch of the default
// instance initialises the client. Events are named, without parameters: each goes to the
// run log at once (KIND event) and is appended to analytics.jsonl as
// {"time": SECONDS, "name": NAME}. Events logged before initialisation are kept in order and
// written when it happens (or at shutdown), never lost.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Context;

class Analytics {
public:
    explicit Analytics(Context& engine);
    ~Analytics();

    // Starts the dependency check; `continuation` runs on a worker thread with the status.
    void checkAndFixDependenciesAsync(std::function<void(int status)> continuation);
    // The default app instance; the first fetch initialises the client. Thread-safe.
    Analytics& defaultInstance();
    bool initialised() const;
    // Main thread.
    void logEvent(const std::string& name);

    // The status the next dependency check reports (tests: a missing dependency).
    void setDependencyStatus(int status) { dependencyStatus_ = status; }
    // Waits for running checks (headless determinism, shutdown).
    void waitForWorkers();
    // Joins the checks that have finished; running ones go on (main thread, every frame).
    void joinFinishedWorkers();
    // Writes the events still kept in memory, initialised or not (shutdown).
    void flushPending();
    // The events kept in memory, not yet written (tests).
    std::size_t pendingCount() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Appends the kept lines to the file; they stay kept if the file refuses them. Returns
    // an error line to write once the lock is released, or "".
    std::string writePendingLocked();
    void reportError(const std::string& text);

    Context& engine_;
    std::filesystem::path file_;
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    bool initialised_ = false;
    bool writeFailed_ = false;          // one error line per run of failed writes
    std::vector<std::string> pending_;  // JSON lines not yet written
    std::mutex workersMutex_;
    std::vector<Worker> workers_;
    std::atomic<int> dependencyStatus_ = 0;
};

}  // namespace engine
