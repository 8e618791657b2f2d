// The game in a window: SDL2 window, GL renderer, input, sound and app lifecycle.
//
//   spotfake [play] [--data-dir DIR] [--scene NAME] [--screen WxH] [--record FILE] [--log FILE]
//                   [--watch] [--overlay]
//
// The window opens at config.screenWidth x config.screenHeight points (the command line
// gives kDefaultWindowWidth x kDefaultWindowHeight when no --screen is set); the engine's
// screen is then the window's drawable size in pixels, kept up to date on resize.
// F11 toggles fullscreen, F12 saves a screenshot PNG in the data folder, F9 saves the last
// 60 seconds as a runner script in the data folder, F3 shows or hides the debug overlay.
#pragma once

#include "engine/runtime/Engine.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

inline constexpr int kDefaultWindowWidth = 1280;
inline constexpr int kDefaultWindowHeight = 720;

struct DesktopOptions {
    EngineConfig config;
    std::string scene;  // empty: the start scene
    bool fullscreen = false;
    // Store writes made before the start scene loads (e.g. the stage to open).
    std::vector<std::pair<std::string, int>> prefsBeforeStart;
    // Everything the frame loop takes from outside, as a runner script (written each frame).
    std::filesystem::path recordFile;
    // The log lines there, as `sim` writes them, instead of standard output.
    std::filesystem::path logFile;
    bool watch = false;    // reload the scene when its file changes
    bool overlay = false;  // start with the debug overlay on
    // For tests: called at the top of each turn of the loop, before events are read, with
    // the number of frames run so far (it may push SDL events).
    std::function<void(Engine&, long frames)> beforeEvents;
};

// Runs until the window closes. Returns 0, or 2 if no window, GL context or start scene
// can be had (a message on standard error says which).
int runDesktop(const DesktopOptions& options);

}  // namespace engine
