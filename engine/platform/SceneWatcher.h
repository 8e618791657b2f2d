// SceneWatcher: live reload for whoever builds scenes (`--watch`). Between frames it looks
// at the active scene's file; when the file changed on disk it loads the scene again (the
// preference store and the objects kept across loads stay). A file with errors leaves the
// running scene as it is, with one error line, and the error stays on show (error()) until
// a change loads or another scene starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

class Engine;

class SceneWatcher {
public:
    // Returns true when it reloaded the scene.
    bool poll(Engine& engine);
    const std::string& error() const { return error_; }

private:
    struct Stamp {
        std::int64_t seconds = 0, nanoseconds = 0;  // the last write
        std::uintmax_t size = 0;
        // The file's identity: an editor that saves by renaming a new file in makes a new one
        // each save, which tells apart two saves of one size within the clock's coarse tick.
        std::uintmax_t device = 0, inode = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::filesystem::path& file);
    static std::string readText(const std::filesystem::path& file);

    std::string scene_;
    Stamp stamp_;
    std::string error_;
};

}  // namespace engine
