// EngineConfig: where a run's files are and how it starts (the screen, the seed).
#pragma once

#include <cstdint>
#include <filesystem>

namespace engine {

struct EngineConfig {
    std::filesystem::path assetsDir;  // holds Scenes/, Sounds/, Models/
    std::filesystem::path dataDir;    // empty: the store stays in memory
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::uint64_t seed = 1;
    // Headless runs: wait for worker threads at fixed points so a run's log is repeatable.
    bool deterministic = false;
};

}  // namespace engine
