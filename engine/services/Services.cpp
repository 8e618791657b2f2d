/*
 * Connects the engine to its settings, the local analytics client and the upload outbox. Settings,
 * key and outbox are made on first use and then kept, so setSettingsText() and setFirstVisit()
 * have an effect only if called before that. Records go through outbox(), which yields null when
 * uploads are off; poll() then drives it each frame and shutdown() finishes it.
 */
#include "engine/services/Services.h"

#include "engine/core/Context.h"
#include "engine/services/Analytics.h"
#include "engine/services/Outbox.h"
#include "engine/services/UploadTransport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace engine {

Services::Services(Context& engine) : engine_(engine), analytics_(std::make_unique<Analytics>(engine)) {}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
Services::~Services() = default;

Analytics& Services::analytics() { return *analytics_; }

// A text given by setSettingsText() wins over the file, even when empty, which counts as no
// settings. A missing file or data folder is normal and returns nothing; `unreadable` is set only
// for a file that exists but does not open.
std::optional<std::string> Services::settingsFileText(bool& unreadable) const {
    unreadable = false;
    if (settingsText_) return settingsText_->empty() ? std::nullopt : settingsText_;
    const auto& dir = engine_.config().dataDir;
    if (dir.empty()) return std::nullopt;
    const auto file = dir / "settings.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        unreadable = true;
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads afresh on every call and leaves settings_ and attributionKey_ alone. A non-empty
// environment variable wins before any file is opened.
std::string Services::attributionKeyFromSettings() const {
    if (const char* env = std::getenv("SPOTFAKE_ATTRIBUTION_KEY"); env && *env) return env;
    bool unreadable = false;
    auto text = settingsFileText(unreadable);
    std::vector<std::string> errors;
    ServiceSettings s = text ? parseServiceSettings(*text, errors) : ServiceSettings{};
    if (unreadable) errors.push_back("settings.json: unreadable or not a JSON object; no attribution key is used");
    // Only the key's own faults here: the rest are said by settings().
    for (auto& e : errors)
        if (e.find("attribution key") != std::string::npos) engine_.log().error(e);
    return s.attributionKey;
}

// The errors are filtered by the words "attribution key", which the texts in
// parseServiceSettings() must keep for this and attributionKeyFromSettings() to recognise them.
const ServiceSettings& Services::settings() {
    if (!settings_) {
        bool unreadable = false;
        auto text = settingsFileText(unreadable);
        std::vector<std::string> errors;
        settings_ = text ? parseServiceSettings(*text, errors) : ServiceSettings{};
        if (unreadable) errors.push_back("settings.json: unreadable or not a JSON object; no attribution key is used");
        for (auto& e : errors) {
            // The page says what is wrong with the file and its key itself (PageSettings).
            if (settingsText_ && e.find("attribution key") != std::string::npos) continue;
            engine_.log().error(e);
        }
    }
    return *settings_;
}

// An empty key is kept too, so the debug line appears once. With the environment variable set,
// settings() is not touched.
const std::string& Services::attributionKey() {
    if (!attributionKey_) {
        const char* env = std::getenv("SPOTFAKE_ATTRIBUTION_KEY");
        attributionKey_ = env && *env ? std::string(env) : settings().attributionKey;
        if (attributionKey_->empty()) engine_.log().debug("attribution off: no SDK key set");
    }
    return *attributionKey_;
}

void Services::setFirstVisit(const Campaign& campaign) { firstVisit_ = std::make_unique<Campaign>(campaign); }

// outboxTried_ is set before the checks, so a null result is final for the run.
Outbox* Services::outbox() {
    if (outboxTried_) return outbox_.get();
    outboxTried_ = true;
    const ServiceSettings& s = settings();
    const auto& dir = engine_.config().dataDir;
    if (dir.empty()) return nullptr;
    std::error_code ec;
    // Without the settings, install.json is the sign that this install uploads. HeldTransport then
    // answers each batch with status 0, which keeps its records queued.
    const bool queueOnly = settingsUnreachable_ && std::filesystem::exists(dir / "install.json", ec);
    if (!s.uploads() && !queueOnly) return nullptr;
    OutboxConfig c;
    if (queueOnly) c.transport = std::make_unique<HeldTransport>();
    c.dataDir = dir;
    c.target.url = s.analyticsUrl;
    c.target.token = s.analyticsToken;
    if (firstVisit_) c.firstVisit = *firstVisit_;
#ifdef __EMSCRIPTEN__
    // No threads on the page. Its batches are keepalive requests, whose bodies in flight may
    // come to 64 KiB in all: a batch takes at most half, so the one sent as the page closes
    // has room behind one still on its way.
    c.ownThread = false;
    c.policy.maxBodyBytes = 32 * 1024;
    c.policy.inFlightBodyBytes = 64 * 1024;
#endif
    Log& log = engine_.log();
    // Both sinks hold the log by reference, so it must outlive the outbox.
    outbox_ = std::make_unique<Outbox>(
        std::move(c), [&log](const std::string& e) { log.error(e); },
        [&log](const std::string& e) { log.writeFromWorker(LogKind::Error, e); });
    return outbox_.get();
}

void Services::recordEvent(const std::string& name) {
    Outbox* o = outbox();
    if (!o) return;
    o->event(name, engine_.activeSceneName(), engine_.time().timeSinceLevelLoad);
    // Noting the count here stops the next poll() from running the callback again for this same
    // write.
    queueWritesSeen_ = o->queue().writes();
    if (afterQueued_) afterQueued_();
}

void Services::recordAttribution(const std::string& keyTag, const std::string& store) {
    Outbox* o = outbox();
    if (!o) return;
    o->attribution(keyTag, store, engine_.activeSceneName(), engine_.time().timeSinceLevelLoad);
    queueWritesSeen_ = o->queue().writes();
    if (afterQueued_) afterQueued_();
}

void Services::poll() {
    if (waitForWorkers_)
        analytics_->waitForWorkers();
    else
        analytics_->joinFinishedWorkers();
    // Made at the first frame, so what an earlier run left goes without waiting for a record.
    if (Outbox* o = outboxTried_ ? outbox_.get() : outbox()) {
        o->poll();
        // Several writes since the last look cause one callback: going from 4 to 6 runs it once
        // and remembers 6.
        if (std::uint64_t writes = o->queue().writes(); writes != queueWritesSeen_) {
            queueWritesSeen_ = writes;
            if (afterQueued_) afterQueued_();
        }
    }
}

// Tests outbox_ rather than calling outbox(), so a pause never creates one.
void Services::appPaused(bool paused) {
    if (paused && outbox_) outbox_->flush();
}

// May be called twice: outboxFinished_ keeps the second call from finishing the outbox again.
void Services::shutdown() {
    analytics_->waitForWorkers();
    analytics_->flushPending();
    if (outbox_ && !outboxFinished_) {
        outboxFinished_ = true;
        std::size_t left = outbox_->finish();
        // Drained first so that the workers' lines come before the summary below.
        engine_.log().drainQueued();
        if (left > 0)
            engine_.log().debug("analytics: " + std::to_string(left) +
                                " records not uploaded yet; kept in outbox.jsonl for the next run");
    }
    // Lines the workers wrote since the last frame would otherwise never reach the log.
    engine_.log().drainQueued();
}

}  // namespace engine
