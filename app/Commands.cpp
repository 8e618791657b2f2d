#include "app/Commands.h"

#include "engine/core/Engine.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneLoader.h"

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
    "  spotfake [play] [--scene NAME] [--stage forest:N|sea:N] [--data-dir DIR] [--screen WxH] [--fullscreen]\n"
    "  spotfake sim SCRIPT [--scene NAME] [--data-dir DIR] [--log FILE] [--screen WxH] [--dt S] [--seed N]\n"
    "  spotfake shot OUT.png [--scene NAME] [--script FILE] [--screen WxH] [--data-dir DIR] [--first-frame-time]\n"
    "  spotfake validate\n"
    "  spotfake prefs [--data-dir DIR]\n"
    "every command also takes --assets DIR (default: the game's Assets folder)\n";

int usageError(const std::string& why) {
    std::fprintf(stderr, "spotfake: %s\n%s", why.c_str(), kUsage);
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

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// --stage forest:N / sea:N: the store as a stage button leaves it, and the world's scene.
[[maybe_unused]] bool applyStage(const std::string& stage, std::string& scene, std::vector<std::pair<std::string, int>>& writes) {
    auto colon = stage.find(':');
    if (colon == std::string::npos) return false;
    std::string world = stage.substr(0, colon);
    std::string number = stage.substr(colon + 1);
    if (number.size() != 1 || number[0] < '1' || number[0] > '5') return false;
    if (world == "forest") scene = "F_Stage1(Test)";
    else if (world == "sea") scene = "Sea_Stage(Test)";
    else return false;
    int n = number[0] - '0';
    for (int k = 1; k <= 5; ++k) writes.emplace_back("stage[" + std::to_string(k) + "]", k == n ? n : 0);
    return true;
}

int commandSim(int argc, char** argv) {
    Args a = parseArgs(argc, argv, 2, {"scene", "data-dir", "log", "screen", "dt", "seed", "assets"}, {});
    if (!a.error.empty()) return usageError(a.error);
    if (a.positional.size() != 1) return usageError("sim takes one SCRIPT");
    auto text = readFile(a.positional[0]);
    if (!text) return usageError("cannot read the script " + a.positional[0]);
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
    if (a.options.count("dt")) {
        char* end = nullptr;
        o.dt = std::strtod(a.options["dt"].c_str(), &end);
        if (*end != '\0' || !(o.dt > 0 && o.dt <= 1)) return usageError("--dt expects seconds per frame, e.g. 0.0166667");
    }
    if (a.options.count("seed")) {
        char* end = nullptr;
        o.seed = std::strtoull(a.options["seed"].c_str(), &end, 10);
        if (*end != '\0') return usageError("--seed expects a whole number");
    }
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
    Args a = parseArgs(argc, argv, first, {"scene", "stage", "data-dir", "screen", "assets"}, {"fullscreen"});
    if (!a.error.empty()) return usageError(a.error);
    if (!a.positional.empty()) return usageError("unexpected argument " + a.positional[0]);
#ifdef SPOTFAKE_DESKTOP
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
    if (command == "sim") return commandSim(argc, argv);
    if (command == "validate") return commandValidate(argc, argv);
    if (command == "prefs") return commandPrefs(argc, argv);
    if (command == "shot") return commandShot(argc, argv);
    if (command == "play") return commandPlay(argc, argv, 2);
    if (command.rfind("--", 0) == 0) return commandPlay(argc, argv, 1);
    if (command == "help" || command == "-h") {
        std::printf("%s", kUsage);
        return 0;
    }
    return usageError("unknown command " + command);
}

}  // namespace spotfake
