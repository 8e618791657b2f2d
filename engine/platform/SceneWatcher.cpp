#include "engine/platform/SceneWatcher.h"

#include "engine/core/Scene.h"
#include "engine/runtime/Engine.h"
#include "engine/core/LoadContext.h"
#include "engine/scene/SceneLoader.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace engine {

// One look at the file: its time and size from the same moment.
SceneWatcher::Stamp SceneWatcher::stampOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    Stamp s;
    s.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    s.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    s.size = static_cast<std::uintmax_t>(st.st_size);
    s.device = static_cast<std::uintmax_t>(st.st_dev);
    s.inode = static_cast<std::uintmax_t>(st.st_ino);
    s.exists = true;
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
    // The file is read once and the scene built from that text. A save that lands while it
    // is read (the look after the read differs from the look before) waits for the next
    // poll, so each save is loaded once, whole.
    std::string text = readText(file);
    if (!(stampOf(file) == now)) return false;
    stamp_ = now;
    auto staging = std::make_unique<Scene>(&engine);
    std::vector<LoadError> errors = loadSceneText(text, file, *staging, engine);
    if (!errors.empty()) {
        error_ = "scene \"" + name + "\" was not reloaded: ";
        for (std::size_t i = 0; i < errors.size(); ++i) error_ += (i ? "; " : "") + errors[i].text();
        engine.log().error(error_);
        return false;
    }
    error_.clear();
    engine.loadBuiltScene(std::move(staging));
    engine.log().debug("scene \"" + name + "\" reloaded from its file");
    return true;
}

std::string SceneWatcher::readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace engine
