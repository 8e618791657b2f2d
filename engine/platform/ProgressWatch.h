// ProgressWatch: notices when the store's progress keys (a stage cleared, the stage to play)
// change, so a platform whose files can be lost with the page (the browser's storage) makes
// them safe at once rather than at its next periodic copy.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class Prefs;

// A clear key ("f_clear[N]", "sea_clear[N]") or a stage key ("stage[N]").
bool isProgressKey(const std::string& key);

class ProgressWatch {
public:
    // True when a progress key was written, changed or removed since the last call (the
    // first call takes the store as it is).
    bool changed(const Prefs& prefs);

private:
    std::map<std::string, std::int32_t> seen_;
    bool started_ = false;
};

}  // namespace engine
