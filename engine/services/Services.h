// Services: the analytics and install-attribution clients. Both are local: analytics
// events go to analytics.jsonl and the run log (KIND event), attribution connections to
// attribution.jsonl, in the data folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Analytics;
class Attribution;
class Context;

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

    // Main-thread work each frame: hands worker completions' log lines to the log. When
    // `waitForWorkers` (headless runs), first waits for running checks to finish, so a
    // run's log does not depend on thread timing.
    void poll();
    void setWaitForWorkers(bool wait) { waitForWorkers_ = wait; }
    void shutdown();

private:
    Context& engine_;
    std::unique_ptr<Analytics> analytics_;
    bool waitForWorkers_ = false;
    std::optional<std::string> attributionKey_;
};

}  // namespace engine
