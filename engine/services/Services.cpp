#include "engine/services/Services.h"

#include "engine/core/Context.h"
#include "engine/services/Analytics.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

Services::Services(Context& engine) : engine_(engine), analytics_(std::make_unique<Analytics>(engine)) {}

Services::~Services() = default;

Analytics& Services::analytics() { return *analytics_; }

std::string Services::attributionKeyFromSettings() const {
    if (const char* env = std::getenv("SPOTFAKE_ATTRIBUTION_KEY"); env && *env) return env;
    const auto& dir = engine_.config().dataDir;
    if (dir.empty()) return {};
    const auto file = dir / "settings.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    // The parser's own messages quote the text around a fault, which may be the key: the
    // error lines below never include them.
    nlohmann::json j(nlohmann::json::value_t::discarded);
    if (in) j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine_.log().error("settings.json: unreadable or not a JSON object; no attribution key is used");
        return {};
    }
    auto it = j.find("attribution_key");
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) {
        engine_.log().error("settings.json: \"attribution_key\" is not a string; no attribution key is used");
        return {};
    }
    return it->get<std::string>();
}

const std::string& Services::attributionKey() {
    if (!attributionKey_) {
        attributionKey_ = attributionKeyFromSettings();
        if (attributionKey_->empty()) engine_.log().debug("attribution off: no SDK key set");
    }
    return *attributionKey_;
}

void Services::poll() {
    if (waitForWorkers_)
        analytics_->waitForWorkers();
    else
        analytics_->joinFinishedWorkers();
}

void Services::shutdown() {
    analytics_->waitForWorkers();
    analytics_->flushPending();
    // Lines the workers wrote since the last frame would otherwise never reach the log.
    engine_.log().drainQueued();
}

}  // namespace engine
