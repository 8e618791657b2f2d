#include "engine/platform/PageSettings.h"

#include <nlohmann/json.hpp>

namespace engine {

std::string attributionKeyInSettings(const std::string& text, std::string& problem) {
    problem.clear();
    // The parser's own messages quote the text around a fault, which may be the key: the
    // problems below never include them.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problem = "settings.json: unreadable or not a JSON object; no attribution key is used";
        return {};
    }
    auto it = j.find("attribution_key");
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) {
        problem = "settings.json: \"attribution_key\" is not a string; no attribution key is used";
        return {};
    }
    return it->get<std::string>();
}

}  // namespace engine
