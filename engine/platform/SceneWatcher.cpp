#include "engine/platform/SceneWatcher.h"

#include "engine/runtime/Engine.h"
#include "engine/core/LoadContext.h"

namespace engine {

SceneWatcher::Stamp SceneWatcher::stampOf(const std::filesystem::path& file) {
    Stamp s;
    std::error_code ec;
    s.time = std::filesystem::last_write_time(file, ec);
    if (ec) return {};
    s.size = std::filesystem::file_size(file, ec);
    s.exists = !ec;
    return s;
}

bool SceneWatcher::poll(Engine& engine) {
    const std::string name = engine.activeSceneName();
    const auto file = engine.sceneFile(name);
    Stamp now = stampOf(file);
    if (name != scene_) {  // a scene started: watch its file from here
        scene_ = name;
        stamp_ = now;
        error_.clear();
        return false;
    }
    if (now == stamp_ || !now.exists) return false;
    stamp_ = now;
    std::vector<LoadError> errors;
    if (!engine.buildScene(file, errors)) {
        error_ = "scene \"" + name + "\" was not reloaded: ";
        for (std::size_t i = 0; i < errors.size(); ++i) error_ += (i ? "; " : "") + errors[i].text();
        engine.log().error(error_);
        return false;
    }
    error_.clear();
    if (!engine.loadSceneNow(name)) return false;
    engine.log().debug("scene \"" + name + "\" reloaded from its file");
    return true;
}

}  // namespace engine
