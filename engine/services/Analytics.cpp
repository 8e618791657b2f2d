/*
 * Records named events in the run log, in Services and as JSON lines queued in pending_. The first
 * defaultInstance() call marks the client initialised and writes the queue; after that each event
 * triggers a write, and flushPending() tries whatever is left. Dependency checks run on threads
 * kept in workers_ until they are joined. mutex_ guards the queue and workersMutex_ the threads,
 * and error lines are logged only once mutex_ is released.
 */
#include "engine/services/Analytics.h"

#include "engine/core/Context.h"
#include "engine/services/LineFile.h"
#include "engine/services/Services.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace engine {

Analytics::Analytics(Context& engine) : engine_(engine), mainThread_(std::this_thread::get_id()) {
    const auto& dir = engine.config().dataDir;
    // Without a data folder file_ stays empty, and logEvent() returns before queuing anything, so
    // pending_ does not grow with lines that have nowhere to go.
    if (!dir.empty()) file_ = dir / "analytics.jsonl";
}

// Workers go first, because their threads hold `this` and may still use it; the flush then writes
// what remains, even if the client was never initialised.
Analytics::~Analytics() {
    waitForWorkers();
    flushPending();
}

void Analytics::checkAndFixDependenciesAsync(std::function<void(int status)> continuation) {
    // Read once here, so a later setDependencyStatus() changes only the checks started after it.
    int status = dependencyStatus_;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto check = [this, status, done, continuation = std::move(continuation)] {
        try {
            if (continuation) continuation(status);
        } catch (const std::exception& e) {
            engine_.log().writeFromWorker(LogKind::Error, std::string("analytics: dependency check continuation failed: ") + e.what());
        } catch (...) {
            engine_.log().writeFromWorker(LogKind::Error, "analytics: dependency check continuation failed");
        }
        // Set last, after success and failure alike, so joinFinishedWorkers() joins only threads
        // that have nothing left to do but return.
        done->store(true);
    };
    std::thread thread;
    try {
        // The thread gets a copy of `check`; the original stays whole for the fallback below.
        thread = std::thread(check);
    } catch (const std::system_error&) {
        // No threads to be had (a browser build without them): the check runs here, and its
        // lines still reach the log through the worker queue.
        check();
        return;
    }
    std::lock_guard<std::mutex> lock(workersMutex_);
    workers_.push_back({std::move(thread), std::move(done)});
}

Analytics& Analytics::defaultInstance() {
    std::string error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialised_) {
            // Set before the write and kept even if that fails, so the next logEvent() tries the
            // whole queue again.
            initialised_ = true;
            error = writePendingLocked();
        }
    }
    if (!error.empty()) reportError(error);
    return *this;
}

bool Analytics::initialised() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialised_;
}

void Analytics::logEvent(const std::string& name) {
    engine_.log().event(name);
    engine_.subsystem<Services>().recordEvent(name);
    if (file_.empty()) return;
    nlohmann::ordered_json j;
    j["time"] = engine_.time().time;
    j["name"] = name;
    // Bytes that are not UTF-8 become U+FFFD instead of throwing away the event.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(line));
        if (initialised_) error = writePendingLocked();
    }
    if (!error.empty()) reportError(error);
}

void Analytics::waitForWorkers() {
    // Repeats until a pass finds no workers, since a continuation may start another check while
    // this one waits. The list is swapped out under the lock and joined outside it, so that
    // continuation can still add its worker.
    for (;;) {
        std::vector<Worker> workers;
        {
            std::lock_guard<std::mutex> lock(workersMutex_);
            workers.swap(workers_);
        }
        if (workers.empty()) return;
        // A thread cannot join itself, so a worker that ends up here lets its own thread go
        // instead.
        for (auto& w : workers)
            if (w.thread.joinable() && w.thread.get_id() != std::this_thread::get_id()) w.thread.join();
            else if (w.thread.joinable()) w.thread.detach();
    }
}

void Analytics::joinFinishedWorkers() {
    std::vector<Worker> finished;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished) w.thread.join();
}

void Analytics::flushPending() {
    std::string error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        error = writePendingLocked();
    }
    if (!error.empty()) reportError(error);
}

std::size_t Analytics::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

// The caller holds mutex_. All kept lines go out in one append, in the order they were logged, and
// are cleared only when it succeeds.
std::string Analytics::writePendingLocked() {
    if (pending_.empty() || file_.empty()) return {};
    std::string text;
    for (const auto& line : pending_) text += line + "\n";
    std::string why;
    if (!appendWholeLines(file_, text, why)) {
        // Kept in memory to try again with the next event or at shutdown; the file keeps
        // no part of them, so the retry loses nothing.
        if (writeFailed_) return {};
        // The first failure returns a message and later ones return nothing, until a successful
        // write resets the flag.
        writeFailed_ = true;
        return "analytics: cannot write " + file_.string() + " (" + why + "); events are kept in memory";
    }
    writeFailed_ = false;
    pending_.clear();
    return {};
}

void Analytics::reportError(const std::string& text) {
    if (std::this_thread::get_id() == mainThread_)
        engine_.log().error(text);
    else
        engine_.log().writeFromWorker(LogKind::Error, text);
}

}  // namespace engine
