#include "app/StageOption.h"

namespace spotfake {

bool applyStage(const std::string& stage, std::string& scene,
                std::vector<std::pair<std::string, int>>& writes) {
    auto colon = stage.find(':');
    if (colon == std::string::npos) return false;
    std::string world = stage.substr(0, colon);
    std::string number = stage.substr(colon + 1);
    if (number.size() != 1 || number[0] < '1' || number[0] > '5') return false;
    if (world == "forest")
        scene = "F_Stage1(Test)";
    else if (world == "sea")
        scene = "Sea_Stage(Test)";
    else
        return false;
    int n = number[0] - '0';
    for (int k = 1; k <= 5; ++k) writes.emplace_back("stage[" + std::to_string(k) + "]", k == n ? n : 0);
    return true;
}

}  // namespace spotfake
