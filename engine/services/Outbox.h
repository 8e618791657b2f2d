// Outbox: the client's way to the collector, when settings.json names one: the install's
// identity, the durable queue (outbox.jsonl), the record maker and the uploader, with the
// uploader's worker thread on the desktop. It knows only the data folder, the settings and
// two log sinks; the caller passes in the scene's name and time.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/InstallIdentity.h"
#include "engine/services/RecordMaker.h"
#include "engine/services/RecordQueue.h"
#include "engine/services/Uploader.h"

namespace engine {

class UploadWorker;

struct OutboxConfig {
    std::filesystem::path dataDir;
    UploadTarget target;
    Campaign firstVisit;  // the campaign of a new install (the page's address)
    QueueLimits limits;
    UploadPolicy policy;
    std::unique_ptr<UploadTransport> transport;  // empty: the platform's (HTTP, or the page's fetch)
    bool ownThread = true;                       // a worker thread pumps; else poll() does (browsers)
    Uploader::Clock clock;                       // empty: a steady clock
};

class Outbox {
public:
    using LogSink = std::function<void(const std::string&)>;
    static constexpr std::chrono::milliseconds kExitWait{3000};

    // `error` is for the main thread, `workerError` for lines written on the worker.
    Outbox(OutboxConfig config, LogSink error, LogSink workerError);
    ~Outbox();

    void event(const std::string& name, const std::string& scene, double sceneTime);
    // An install (the first for this install id) or re-open record.
    void attribution(const std::string& keyTag, const std::string& store, const std::string& scene,
                     double sceneTime);
    // Send what is queued now (the app paused, the page hidden).
    void flush();
    // Main loop, every frame: writes again what the disk refused (once a second), and on a
    // browser runs the uploader.
    void poll();
    // The exit: uploads what is queued, waiting at most `wait`. Returns the records left.
    std::size_t finish(std::chrono::milliseconds wait = kExitWait);

    RecordQueue& queue() { return *queue_; }
    InstallIdentity& install() { return *install_; }
    Uploader& uploader() { return *uploader_; }

private:
    void queued();

    std::unique_ptr<InstallIdentity> install_;
    std::unique_ptr<RecordMaker> maker_;
    std::unique_ptr<RecordQueue> queue_;
    std::unique_ptr<Uploader> uploader_;
    std::unique_ptr<UploadWorker> worker_;
    Uploader::Clock clock_;
    double lastRetry_ = -1;
    bool finished_ = false;
};

// The platform's transport: HTTP on the desktop, fetch in a browser.
std::unique_ptr<UploadTransport> makePlatformTransport();

}  // namespace engine
