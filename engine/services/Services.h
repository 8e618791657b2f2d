// Services: the analytics and install-attribution clients.
//
// Locally, always: analytics events go to analytics.jsonl and the run log (KIND event),
// attribution connections to attribution.jsonl, in the data folder. When settings.json
// names a collector ("analytics_url", with "analytics_token") and the player has not
// opted out ("analytics": false), every event and connection is also queued durably in
// outbox.jsonl and uploaded in batches (Outbox); with no endpoint nothing leaves the device.
#pragma once

#include "engine/services/ServiceSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Analytics;
class Attribution;
class Context;
class Outbox;
struct Campaign;

class Services {
public:
    explicit Services(Context& engine);
    ~Services();

    Analytics& analytics();
    // The attribution SDK key from the settings: $SPOTFAKE_ATTRIBUTION_KEY, else
    // "attribution_key" in settings.json of the data folder; empty when neither is set.
    std::string attributionKeyFromSettings() const;
    // The attribution key for this run, read from the settings on first use and kept. When
    // none is set, the first use writes one line saying attribution is off.
    const std::string& attributionKey();
    // The settings of this run, read on first use (errors written once) and kept.
    const ServiceSettings& settings();
    // The settings' text, where there is no settings.json in the data folder (the page's,
    // served beside it; the page reports a damaged file and key itself). Before the first
    // use of the settings. `unreachable`: there was no
    // network to fetch it; an install that uploads (install.json in the data folder) then
    // goes on queueing its records, and sends them on a visit that knows the collector.
    void setSettingsText(std::string text, bool unreachable = false) {
        settingsText_ = std::move(text);
        settingsUnreachable_ = unreachable;
    }
    // The campaign a new install records (the page's first address). Before the first record.
    void setFirstVisit(const Campaign& campaign);

    // Records for the collector, when one is set; nothing otherwise.
    void recordEvent(const std::string& name);
    void recordAttribution(const std::string& keyTag, const std::string& store);
    // The way to the collector, or nullptr when uploads are off (made on first use).
    Outbox* outbox();
    // Runs after the queue's file changed: a record went in (at once) or a batch left it (at
    // the next frame). The page copies the data folder to the browser's storage then, so a
    // page closed right after loses nothing and sends nothing twice.
    void setAfterQueued(std::function<void()> then) { afterQueued_ = std::move(then); }

    // Main-thread work each frame: hands worker completions' log lines to the log. When
    // `waitForWorkers` (headless runs), first waits for running checks to finish, so a
    // run's log does not depend on thread timing.
    void poll();
    void setWaitForWorkers(bool wait) { waitForWorkers_ = wait; }
    // The app paused (true) or resumed: a pause sends what is queued.
    void appPaused(bool paused);
    // Writes what is kept and uploads what is queued, waiting a few seconds at most.
    void shutdown();

private:
    std::optional<std::string> settingsFileText(bool& unreadable) const;

    Context& engine_;
    std::unique_ptr<Analytics> analytics_;
    bool waitForWorkers_ = false;
    std::optional<std::string> attributionKey_;
    std::optional<std::string> settingsText_;
    std::optional<ServiceSettings> settings_;
    std::unique_ptr<Campaign> firstVisit_;
    std::unique_ptr<Outbox> outbox_;
    bool outboxTried_ = false;
    bool outboxFinished_ = false;
    bool settingsUnreachable_ = false;
    std::function<void()> afterQueued_;
    std::uint64_t queueWritesSeen_ = 0;
};

}  // namespace engine
