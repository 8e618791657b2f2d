// Attribution: the install-attribution client. An instance for an SDK key, an app-store
// type, connect. A connection is recorded as one JSON line in attribution.jsonl of the data
// folder with the time, the store and a short hash of the key; the key itself is never
// written to a file or a log.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Context;

enum class AppStore { GooglePlay, AppStore, Other };

class Attribution {
public:
    // The client for an SDK key (the key comes from a setting, see Services).
    static Attribution getInstance(Context& engine, const std::string& sdkKey);

    void setAppStoreType(AppStore store) { store_ = store; }
    // Records the connection; returns false if the file could not be written.
    bool connect();
    // A short, non-reversible tag of the key (8 hex digits of a hash), or "none".
    static std::string keyTag(const std::string& sdkKey);

private:
    Attribution(Context& engine, std::string key) : engine_(&engine), key_(std::move(key)) {}
    Context* engine_;
    std::string key_;
    AppStore store_ = AppStore::Other;
};

}  // namespace engine
