/*
 * Each call copies the progress entries out of the store and compares them with the previous copy.
 */
#include "engine/platform/ProgressWatch.h"

#include "engine/prefs/Prefs.h"

namespace engine {

bool isProgressKey(const std::string& key) {
    for (const char* prefix : {"f_clear[", "sea_clear[", "stage["})
        if (key.rfind(prefix, 0) == 0) return true;
    return false;
}

bool ProgressWatch::changed(const Prefs& prefs) {
    std::map<std::string, std::int32_t> now;
    for (const auto& [key, value] : prefs.values())
        if (isProgressKey(key)) now.emplace(key, value);
    // Compares contents, so rewriting a key with the value it already had is not a change.
    const bool different = started_ && now != seen_;
    started_ = true;
    if (now != seen_) seen_ = std::move(now);
    return different;
}

}  // namespace engine
