// The stage option (`--stage forest:N` / `sea:N`, the web page's `#stage=`): the store as a
// stage button of the menu leaves it, and the world's play scene.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace spotfake {

// Returns false (and changes nothing) unless `stage` is forest:N or sea:N with N from 1 to 5.
bool applyStage(const std::string& stage, std::string& scene,
                std::vector<std::pair<std::string, int>>& writes);

}  // namespace spotfake
