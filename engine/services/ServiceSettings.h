// ServiceSettings: what settings.json says to the services.
//
//   {"attribution_key": "...",                         the attribution SDK key
//    "analytics_url": "http://HOST:PORT/v1/batch",     where records are uploaded
//    "analytics_token": "...",                         the game's token for that collector
//    "analytics": false}                               the player's opt-out
//
// With no "analytics_url", or "analytics": false, nothing leaves the device. Error texts
// never quote a value: any of them may be a secret pasted into the wrong place.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ServiceSettings {
    std::string attributionKey;
    std::string analyticsUrl;  // empty: no uploads
    std::string analyticsToken;
    bool analyticsOptedOut = false;

    bool uploads() const { return !analyticsUrl.empty() && !analyticsOptedOut; }
};

// Reads the text of settings.json. `errors` gets one line per fault, each naming the file and
// the key; a fault costs its own key only, except a file that is not a JSON object.
ServiceSettings parseServiceSettings(const std::string& text, std::vector<std::string>& errors);

// An upload address is http:// or https://, a host, and a path.
bool isUploadUrl(const std::string& url);

}  // namespace engine
