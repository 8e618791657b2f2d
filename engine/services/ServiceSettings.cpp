#include "engine/services/ServiceSettings.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// The value of a string key, or "" (absent or null). Anything else is one error line.
std::string stringKey(const nlohmann::json& j, const char* key, const char* consequence,
                      std::vector<std::string>& errors) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) {
        errors.push_back(std::string("settings.json: \"") + key + "\" is not a string; " + consequence);
        return {};
    }
    return it->get<std::string>();
}

}  // namespace

bool isUploadUrl(const std::string& url) {
    std::size_t rest = 0;
    if (url.rfind("http://", 0) == 0)
        rest = 7;
    else if (url.rfind("https://", 0) == 0)
        rest = 8;
    else
        return false;
    std::size_t slash = url.find('/', rest);
    if (slash == rest) return false;  // no host
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

ServiceSettings parseServiceSettings(const std::string& text, std::vector<std::string>& errors) {
    ServiceSettings s;
    // The parser's own messages quote the text around a fault, which may be a key: the
    // error lines never include them.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back("settings.json: unreadable or not a JSON object; no attribution key is used");
        return s;
    }
    s.attributionKey = stringKey(j, "attribution_key", "no attribution key is used", errors);
    s.analyticsUrl = stringKey(j, "analytics_url", "nothing is uploaded", errors);
    if (!s.analyticsUrl.empty() && !isUploadUrl(s.analyticsUrl)) {
        errors.push_back(
            "settings.json: \"analytics_url\" is not an http:// or https:// address; nothing is uploaded");
        s.analyticsUrl.clear();
    }
    s.analyticsToken = stringKey(j, "analytics_token", "uploads go without a token", errors);
    if (auto it = j.find("analytics"); it != j.end() && !it->is_null()) {
        if (it->is_boolean()) {
            s.analyticsOptedOut = !it->get<bool>();
        } else {
            // Someone meant to say something here; the careful reading is "off".
            errors.push_back("settings.json: \"analytics\" is not true or false; nothing is uploaded");
            s.analyticsOptedOut = true;
        }
    }
    return s;
}

}  // namespace engine
