#include "engine/services/Outbox.h"

#include "engine/services/BuildVersion.h"
#include "engine/services/RandomId.h"
#include "engine/services/UploadWorker.h"

namespace engine {

Outbox::Outbox(OutboxConfig config, LogSink error, LogSink workerError) {
    clock_ = config.clock;
    if (!clock_) {
        auto start = std::chrono::steady_clock::now();
        clock_ = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    install_ = std::make_unique<InstallIdentity>(config.dataDir, config.firstVisit, error);
    maker_ =
        std::make_unique<RecordMaker>(*install_, randomId(), RecordMaker::platformName(), buildVersion());
    // The queue is read with the main thread's sink; from then on its writes may happen on
    // the worker (records sent), so it reports through the worker's.
    auto queueError = std::make_shared<LogSink>(error);
    queue_ = std::make_unique<RecordQueue>(
        config.dataDir, config.limits, [this](std::uint64_t count) { return maker_->dropped(count); },
        [queueError](const std::string& text) { (*queueError)(text); });
    *queueError = workerError;
    install_->seqAtLeast(queue_->seqEnd());
    auto transport = config.transport ? std::move(config.transport) : makePlatformTransport();
    uploader_ = std::make_unique<Uploader>(*queue_, std::move(transport), std::move(config.target),
                                           config.policy, clock_, config.ownThread ? workerError : error);
    if (config.ownThread) worker_ = std::make_unique<UploadWorker>(*uploader_);
}

Outbox::~Outbox() { finish(std::chrono::milliseconds(0)); }

void Outbox::queued() {
    if (worker_ && !finished_) worker_->wake();
}

// After finish() records are still queued, for the next run to send.
void Outbox::event(const std::string& name, const std::string& scene, double sceneTime) {
    queue_->push(maker_->event(name, scene, sceneTime));
    queued();
}

void Outbox::attribution(const std::string& keyTag, const std::string& store, const std::string& scene,
                         double sceneTime) {
    bool first = install_->takeFirstOpen();
    queue_->push(maker_->attribution(keyTag, store, first, scene, sceneTime));
    queued();
}

void Outbox::flush() {
    if (finished_) return;
    if (worker_) {
        worker_->wake(true);
    } else {
        // A hidden page gets no more frames and may be closed without another word: all
        // that is queued goes now, behind a batch still waiting for its answer too.
        uploader_->sendAllNow();
    }
}

void Outbox::poll() {
    if (finished_) return;
    double now = clock_();
    if (lastRetry_ < 0 || now - lastRetry_ >= 1.0) {
        lastRetry_ = now;
        if (!queue_->allWritten()) queue_->retry();
    }
    if (!worker_) uploader_->pump();
}

std::size_t Outbox::finish(std::chrono::milliseconds wait) {
    if (finished_) return queue_->size();
    finished_ = true;
    queue_->retry();
    if (worker_) {
        worker_->finish(wait);
        worker_.reset();
    } else {
        // A page's exit cannot wait: what is queued goes out as keepalive requests that
        // outlive it, whether or not an earlier batch has been answered.
        uploader_->sendAllNow();
    }
    return queue_->size();
}

}  // namespace engine
