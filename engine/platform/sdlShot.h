// The shot command: one rendered frame of a scene, after an optional runner script, as PNG.
//
//   spotfake shot OUT.png [--scene NAME] [--script FILE] [--screen WxH] [--data-dir DIR] [--first-frame-time]
//
// Renders with SDL's offscreen video driver (EGL, Mesa's software renderer): no display
// needed. The script runs as `spotfake sim` runs it; the PNG is the last frame.
#pragma once

#include "engine/platform/Runner.h"

#include <filesystem>

namespace engine {

struct ShotOptions {
    std::filesystem::path out;  // the PNG to write
    RunnerScript script;        // parsed already; no commands: one frame
    RunnerOptions runner;       // scene, screen size, data and assets folders, log
    // Writes "first frame at SECONDS" (Unix time, microseconds) to standard error once the
    // first frame is drawn, for start-up benchmarks.
    bool reportFirstFrame = false;
};

// Returns 0; 2 when the scene cannot be loaded, a script line fails, no GL context can be
// made, or the PNG cannot be written (a message on standard error).
int runShot(const ShotOptions& options);

}  // namespace engine
