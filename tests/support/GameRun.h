// Runs a headless script over the game's own files, as `spotfake sim` does: the exit
// status and the log the run wrote, as text. The data folder is the caller's, so a test
// can read the store or dumps afterwards.
#pragma once

#include "engine/platform/Runner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace test {

struct GameRun {
    int status = 2;
    std::string log;
};

// `scene` empty: the start scene.
inline GameRun runGame(const std::string& scriptText, const std::filesystem::path& dataDir,
                       const std::string& scene = "") {
    std::string error;
    auto script = engine::parseRunnerScript(scriptText, error);
    EXPECT_TRUE(script) << error;
    if (!script) return {2, error};
    engine::RunnerOptions o;
    o.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    o.dataDir = dataDir;
    o.scene = scene;
    o.logFile = dataDir / "run.log";
    GameRun r;
    r.status = engine::runScript(*script, o);
    std::ifstream in(o.logFile);
    r.log.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

}  // namespace test
