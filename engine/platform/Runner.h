// The headless runner: plays the real frame loop from a script, with no window, GL or sound.
//
//   spotfake sim SCRIPT [--scene NAME] [--data-dir DIR] [--log FILE] [--screen WxH] [--dt S] [--seed N] [--watch]
//
// Every log line is written as TIME<TAB>KIND<TAB>TEXT (TIME: seconds since start, three
// decimals; KIND: log, error or event). A run is a pure function of the scene files, the
// starting preferences, the script and the seed. The script language is in RunnerScript.h.
#pragma once

#include "engine/runtime/Engine.h"
#include "engine/platform/RunnerScript.h"

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <iosfwd>
#include <optional>
#include <string>

namespace engine {

// The frame times a run accepts (--dt): fine enough for any test, coarse enough that a
// script's frame counts stay within the runner's bounds.
inline constexpr double kMinFrameTime = 1e-4;
inline constexpr double kMaxFrameTime = 1;

struct RunnerOptions {
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;  // resolved already (see defaultDataDir)
    std::string scene;              // empty: the start scene
    std::filesystem::path logFile;  // empty: standard output
    int screenWidth = 1920;
    int screenHeight = 1080;
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    bool watch = false;  // reload the scene between frames when its file changes (SceneWatcher)
};

// Lets a caller attach to the run: the shot command sets engine.onRender in `started`
// and reads the last frame in `finished` (before the engine goes).
struct RunnerHooks {
    std::function<void(Engine&)> started;   // after the start scene loaded, before frame 1
    std::function<void(Engine&)> finished;  // after the last frame
};

// The screen point where an object's box collider centre shows: through the first enabled
// camera, by depth, whose viewport contains it (tap-object; the web page's test hook).
std::optional<glm::vec2> objectScreenPoint(Engine& engine, const std::string& name, std::string& why);

// Runs `script` (already parsed). Returns the exit status: 0, or 2 for a script error
// (one error line names the script line) or a start scene that cannot be loaded. A script
// that would run past kMaxScriptFrames frames or a day of game time at options.dt, or a dt
// outside [kMinFrameTime, kMaxFrameTime], is refused before the first frame.
int runScript(const RunnerScript& script, const RunnerOptions& options, const RunnerHooks& hooks = {});

}  // namespace engine
