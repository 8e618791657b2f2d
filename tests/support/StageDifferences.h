// The five differences of a stage, as object names in the true view, read from the play
// scene's picker (`boxmove` in the forest, `SeaRaycast` at sea), for tests and benchmarks that
// find them the way a player would. Empty where the scene or the list cannot be read.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

inline std::vector<std::string> stageDifferences(const std::filesystem::path& assets, bool forest, int stage) {
    std::ifstream in(assets / "Scenes" / (forest ? "F_Stage1(Test).json" : "Sea_Stage(Test).json"));
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    const std::string picker = forest ? "boxmove" : "SeaRaycast";
    const std::string key = forest ? "T_forest" + std::to_string(stage) : stage == 1 ? "T_sea" : "T_sea" + std::to_string(stage);
    std::vector<const nlohmann::json*> lists;
    if (scene.is_object() && scene.contains("objects")) lists.push_back(&scene["objects"]);
    while (!lists.empty()) {
        const nlohmann::json* list = lists.back();
        lists.pop_back();
        if (!list->is_array()) continue;
        for (const auto& o : *list) {
            if (o.contains("components") && o["components"].is_array())
                for (const auto& c : o["components"])
                    if (c.value("type", "") == picker && c.contains(key) && c[key].is_array())
                        return c[key].get<std::vector<std::string>>();
            if (o.contains("children")) lists.push_back(&o["children"]);
        }
    }
    return {};
}

}  // namespace test
