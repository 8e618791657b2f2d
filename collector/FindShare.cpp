// The share of play-scene starts that end in a find, counted from the starts and finds of
// each session in the order they were logged.
#include <map>

#include "collector/EventStore.h"

namespace collector {

std::vector<ReportData::SceneShare> countFindShare(const std::vector<PlayStep>& steps) {
    std::map<std::string, ReportData::SceneShare> byScene;
    const PlayStep* open = nullptr;  // the start whose visit is running
    bool found = false;
    auto close = [&] {
        if (!open) return;
        auto& s = byScene[open->scene];
        s.scene = open->scene;
        ++s.starts;
        if (found) ++s.startsWithFind;
        open = nullptr;
        found = false;
    };
    for (const PlayStep& step : steps) {
        if (open && (step.install_id != open->install_id || step.session_id != open->session_id)) close();
        if (step.name == kPlaySceneStart) {
            close();
            open = &step;
        } else if (step.name == kForestFind && open && step.scene == open->scene) {
            found = true;
        }
    }
    close();
    std::vector<ReportData::SceneShare> out;
    for (auto& [scene, share] : byScene) out.push_back(share);
    return out;
}

}  // namespace collector
