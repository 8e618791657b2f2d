#include "app/Commands.h"

#include "app/CollectorPlugin.h"
#include "app/StageOption.h"

#include "engine/runtime/Engine.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneLoader.h"

#include "collector/CollectCommand.h"

#ifdef SPOTFAKE_DESKTOP
#include "engine/platform/sdlApp.h"
#include "engine/platform/sdlShot.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace spotfake {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage:\n"
    "  spotfake [play] [--scene NAME] [--stage forest:N|sea:N] [--data-dir DIR] [--screen WxH] "
    "[--fullscreen]\n"
    "                  [--record FILE] [--log FILE] [--watch] [--overlay]\n"
    "      the game in a window (needs a display)\n"
    "  spotfake sim SCRIPT [--scene NAME] [--data-dir DIR] [--log FILE] [--screen WxH] [--dt S] [--seed N] [--watch]\n"
    "      a headless run of an input script (--dt from 0.0001 to 1, default 1/60; --seed default 1)\n"
    "  spotfake shot OUT.png [--scene NAME] [--script FILE] [--stage forest:N|sea:N] [--screen WxH] "
    "[--data-dir DIR] [--first-frame-time]\n"
    "      a run rendered offscreen; the last frame as PNG\n"
    "  spotfake validate\n"
    "      checks every scene file and every reference in it\n"
    "  spotfake prefs [--data-dir DIR]\n"
    "      prints the stored preferences as key=value\n";
const char* kUsageTail =
    "  spotfake help | --help | -h\n"
    "      this text\n"
    "every command also takes --assets DIR (default: the game's Assets folder)\n";

std::string usageText() { return std::string(kUsage) + collector::kCollectUsage + kUsageTail; }

bool isHelp(const std::string& arg) { return arg == "help" || arg == "--help" || arg == "-h"; }

int usageError(const std::string& why) {
    std::fprintf(stderr, "spotfake: %s\n%s", why.c_str(), usageText().c_str());
    return 2;
}

// Options of the form --name VALUE (or --flag), after the positional arguments.
struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

Args parseArgs(int argc, char** argv, int first, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags) {
    Args a;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            std::string name = arg.substr(2);
            if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                a.options[name] = "1";
            } else if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
                if (i + 1 >= argc) {
                    a.error = "--" + name + " needs a value";
                    return a;
                }
                a.options[name] = argv[++i];
            } else {
                a.error = "unknown option " + arg;
                return a;
            }
        } else {
            a.positional.push_back(arg);
        }
    }
    return a;
}

bool hasScenes(const fs::path& dir) { return fs::exists(dir / "Scenes" / "scenes.json"); }

// The Assets folder: --assets, $SPOTFAKE_ASSETS, ./Assets, next to the binary, or the
// source tree the binary was built from.
fs::path findAssets(const Args& a, const char* argv0) {
    if (auto it = a.options.find("assets"); it != a.options.end()) return it->second;
    if (const char* env = std::getenv("SPOTFAKE_ASSETS"); env && *env) return env;
    if (hasScenes("Assets")) return fs::absolute("Assets");
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (hasScenes(dir / "Assets")) return dir / "Assets";
    return SPOTFAKE_SOURCE_ASSETS;
}

bool parseScreen(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        std::string rest = text.substr(x + 1);
        h = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (...) {
        return false;
    }
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// A file's text; nullopt for a directory or anything unreadable.
std::optional<std::string> readFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int commandSim(int argc, char** argv) {
    Args a = parseArgs(argc, argv, 2, {"scene", "data-dir", "log", "screen", "dt", "seed", "assets"}, {"watch"});
    if (!a.error.empty()) return usageError(a.error);
    if (a.positional.size() != 1) return usageError("sim takes one SCRIPT");
    auto text = readFile(a.positional[0]);
    if (!text)
        return usageError("cannot read the script " + a.positional[0] +
                          (fs::is_directory(a.positional[0]) ? " (it is a directory)" : ""));
    std::string error;
    auto script = engine::parseRunnerScript(*text, error);
    if (!script) {
        std::fprintf(stderr, "spotfake: %s: %s\n", a.positional[0].c_str(), error.c_str());
        return 2;
    }
    engine::RunnerOptions o;
    o.assetsDir = findAssets(a, argv[0]);
    o.dataDir = engine::defaultDataDir(a.options.count("data-dir") ? fs::path(a.options["data-dir"]) : fs::path());
    if (a.options.count("scene")) o.scene = a.options["scene"];
    if (a.options.count("log")) o.logFile = a.options["log"];
    if (a.options.count("screen") && !parseScreen(a.options["screen"], o.screenWidth, o.screenHeight))
        return usageError("--screen expects WxH, e.g. 1920x1080");
    if (a.options.count("dt") && !(engine::parseDecimal(a.options["dt"], o.dt) &&
                                   o.dt >= engine::kMinFrameTime && o.dt <= engine::kMaxFrameTime))
        return usageError("--dt expects seconds per frame from 0.0001 to 1, e.g. 0.0166667; found \"" +
                          a.options["dt"] + "\"");
    if (a.options.count("seed") && !engine::parseWholeNumber(a.options["seed"], o.seed))
        return usageError("--seed expects a whole number from 0 to 18446744073709551615; found \"" +
                          a.options["seed"] + "\"");
    o.watch = a.options.count("watch") != 0;
    return engine::runScript(*script, o);
}

int commandValidate(int argc, char** argv) {
    Args a = parseArgs(argc, argv, 2, {"assets"}, {});
    if (!a.error.empty()) return usageError(a.error);
    if (!a.positional.empty()) return usageError("validate takes no arguments");
    engine::EngineConfig config;
    config.assetsDir = findAssets(a, argv[0]);
    engine::Engine engine(config);
    auto errors = engine::validateScenes(engine);
    for (auto& e : errors) std::printf("%s\n", e.text().c_str());
    if (!errors.empty()) {
        std::printf("%zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("ok: %zu scenes in %s\n", engine.sceneNames().size(), (config.assetsDir / "Scenes").c_str());
    return 0;
}

int commandPrefs(int argc, char** argv) {
    Args a = parseArgs(argc, argv, 2, {"data-dir"}, {});
    if (!a.error.empty()) return usageError(a.error);
    if (!a.positional.empty()) return usageError("prefs takes no arguments");
    fs::path dir = engine::defaultDataDir(a.options.count("data-dir") ? fs::path(a.options["data-dir"]) : fs::path());
    int status = 0;
    engine::Prefs prefs(dir, [&](const std::string& e) {
        std::fprintf(stderr, "spotfake: %s\n", e.c_str());
        status = 1;
    });
    for (auto& [key, value] : prefs.values()) std::printf("%s=%d\n", key.c_str(), value);
    return status;
}

int commandPlay(int argc, char** argv, int first) {
    Args a = parseArgs(argc, argv, first, {"scene", "stage", "data-dir", "screen", "assets", "record", "log"},
                       {"fullscreen", "watch", "overlay"});
    if (!a.error.empty()) return usageError(a.error);
    if (!a.positional.empty()) return usageError("unexpected argument " + a.positional[0]);
#ifdef SPOTFAKE_DESKTOP
#ifdef __linux__
    // With no display SDL would fall back to a driver that shows nothing; an explicit
    // SDL_VIDEODRIVER is taken as meant.
    auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        std::fprintf(
            stderr,
            "spotfake: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "`spotfake sim` and `spotfake shot` run without one\n");
        return 2;
    }
#endif
    engine::DesktopOptions o;
    o.config.assetsDir = findAssets(a, argv[0]);
    o.config.dataDir = engine::defaultDataDir(a.options.count("data-dir") ? fs::path(a.options["data-dir"]) : fs::path());
    o.config.screenWidth = 1280;
    o.config.screenHeight = 720;
    if (a.options.count("screen") && !parseScreen(a.options["screen"], o.config.screenWidth, o.config.screenHeight))
        return usageError("--screen expects WxH, e.g. 1280x720");
    if (a.options.count("scene")) o.scene = a.options["scene"];
    if (a.options.count("stage") && !applyStage(a.options["stage"], o.scene, o.prefsBeforeStart))
        return usageError("--stage expects forest:N or sea:N with N from 1 to 5");
    o.fullscreen = a.options.count("fullscreen") != 0;
    if (a.options.count("record")) o.recordFile = a.options["record"];
    if (a.options.count("log")) o.logFile = a.options["log"];
    o.watch = a.options.count("watch") != 0;
    o.overlay = a.options.count("overlay") != 0;
    return engine::runDesktop(o);
#else
    (void)argv;
    std::fprintf(stderr, "spotfake: this build has no window (configured with SPOTFAKE_DESKTOP=OFF); try `spotfake sim`\n");
    return 2;
#endif
}

int commandShot(int argc, char** argv) {
    Args a = parseArgs(argc, argv, 2, {"scene", "script", "screen", "data-dir", "assets", "stage"}, {"first-frame-time"});
    if (!a.error.empty()) return usageError(a.error);
    if (a.positional.size() != 1) return usageError("shot takes one OUT.png");
#ifdef SPOTFAKE_DESKTOP
    engine::ShotOptions o;
    o.out = a.positional[0];
    o.runner.assetsDir = findAssets(a, argv[0]);
    o.runner.dataDir = engine::defaultDataDir(a.options.count("data-dir") ? fs::path(a.options["data-dir"]) : fs::path());
    if (a.options.count("scene")) o.runner.scene = a.options["scene"];
    if (a.options.count("screen") && !parseScreen(a.options["screen"], o.runner.screenWidth, o.runner.screenHeight))
        return usageError("--screen expects WxH, e.g. 1920x1080");
    std::string scriptText = "frames 1\n";
    if (a.options.count("script")) {
        auto text = readFile(a.options["script"]);
        if (!text) return usageError("cannot read the script " + a.options["script"]);
        scriptText = *text;
    }
    if (a.options.count("stage")) {
        std::vector<std::pair<std::string, int>> writes;
        if (!applyStage(a.options["stage"], o.runner.scene, writes))
            return usageError("--stage expects forest:N or sea:N with N from 1 to 5");
        std::string prefix;
        for (auto& [k, v] : writes) prefix += "prefs " + k + " " + std::to_string(v) + "\n";
        scriptText = prefix + scriptText;
    }
    std::string error;
    auto script = engine::parseRunnerScript(scriptText, error);
    if (!script) {
        std::fprintf(stderr, "spotfake: %s\n", error.c_str());
        return 2;
    }
    o.script = *script;
    o.reportFirstFrame = a.options.count("first-frame-time") != 0;
    return engine::runShot(o);
#else
    (void)argv;
    std::fprintf(stderr, "spotfake: this build has no renderer (configured with SPOTFAKE_DESKTOP=OFF)\n");
    return 2;
#endif
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "play";
    if (isHelp(command)) {
        std::printf("%s", usageText().c_str());
        return 0;
    }
    if (command == "sim") return commandSim(argc, argv);
    if (command == "validate") return commandValidate(argc, argv);
    if (command == "prefs") return commandPrefs(argc, argv);
    if (command == "shot") return commandShot(argc, argv);
    if (command == "play") return commandPlay(argc, argv, 2);
    if (command == "collect") return runCollectorPlugin(argc, argv, 2);
    if (command.rfind("--", 0) == 0) return commandPlay(argc, argv, 1);
    return usageError("unknown command " + command);
}

}  // namespace spotfake
