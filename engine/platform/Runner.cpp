#include "engine/platform/Runner.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>

namespace engine {

namespace {

using Kind = RunnerCommand::Kind;

// Drives the engine one frame at a time with the input the script describes.
class Driver {
public:
    Driver(Engine& engine, double dt) : engine_(engine), dt_(dt) {}

    // Runs one frame with the pointer, keys and touches as set.
    void frame() {
        Input& in = engine_.input();
        in.beginFrame();
        for (auto& [key, held] : keyChanges_) in.setKey(key, held);
        keyChanges_.clear();
        if (!touches_.empty() || hadTouches_) {
            in.setTouches(touches_);
            hadTouches_ = !touches_.empty();
        }
        in.setPointer(pointerHeld_, pointer_);
        if (scroll_ != 0) in.addScroll(scroll_);
        scroll_ = 0;
        engine_.frame(dt_);
    }
    void frames(long long n) {
        for (long long i = 0; i < n && !engine_.quitting(); ++i) frame();
    }
    long long framesFor(double seconds) const {
        return static_cast<long long>(std::llround(seconds / dt_));
    }

    void pointer(bool held, glm::vec2 at) {
        pointerHeld_ = held;
        pointer_ = at;
    }
    void key(Key k, bool held) { keyChanges_.emplace_back(k, held); }
    void scroll(float v) { scroll_ = v; }
    void touches(std::vector<std::pair<int, glm::vec2>> t) { touches_ = std::move(t); }

    void tap(glm::vec2 at) {
        pointer(true, at);
        frame();
        pointer(false, at);
        frame();
    }
    void press(glm::vec2 at, double holdSeconds) {
        pointer(true, at);
        frame();
        frames(std::max<long long>(0, framesFor(holdSeconds) - 1));
        pointer(false, at);
        frame();
    }

private:
    Engine& engine_;
    double dt_;
    bool pointerHeld_ = false;
    glm::vec2 pointer_{0};
    std::vector<std::pair<Key, bool>> keyChanges_;
    float scroll_ = 0;
    std::vector<std::pair<int, glm::vec2>> touches_;
    bool hadTouches_ = false;
};

// The screen point where an object's box collider centre shows: through the first enabled
// camera, by depth, whose viewport contains it.
std::optional<glm::vec2> objectScreenPoint(Engine& engine, const std::string& name, std::string& why) {
    bool unique = false;
    GameObject* object = engine.scene().findAny(name, &unique);
    if (!object) {
        why = "no object \"" + name + "\"";
        return std::nullopt;
    }
    if (!unique) {
        why = "more than one object is named \"" + name + "\"; give its path";
        return std::nullopt;
    }
    glm::vec3 centre = object->transform().position();
    if (auto collider = object->getComponent<BoxCollider>()) centre = collider->worldCenter();
    for (Camera* camera : Camera::allByDepth(engine.scene())) {
        glm::vec3 p = camera->worldToScreenPoint(centre);
        if (p.z > 0 && camera->viewportContains(glm::vec2(p))) return glm::vec2(p);
    }
    why = "\"" + name + "\" shows on no camera";
    return std::nullopt;
}

}  // namespace

int runScript(const RunnerScript& script, const RunnerOptions& options, const RunnerHooks& hooks) {
    std::ofstream file;
    std::ostream* out = &std::cout;
    if (!options.logFile.empty()) {
        file.open(options.logFile, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "spotfake: cannot write the log file " << options.logFile << "\n";
            return 2;
        }
        out = &file;
    }

    EngineConfig config;
    config.assetsDir = options.assetsDir;
    config.dataDir = options.dataDir;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.seed = options.seed;
    config.deterministic = true;
    Engine engine(config);
    engine.log().setKeepHistory(false);
    engine.log().addSink([out](const LogLine& line) { *out << formatLogLine(line) << "\n"; });

    // Store writes before the first command that advances time reach the start scene.
    std::size_t next = 0;
    for (; next < script.commands.size() && !script.commands[next].advancesTime(); ++next) {
        const RunnerCommand& c = script.commands[next];
        if (c.kind == Kind::Prefs) engine.prefs().setInt(c.text, static_cast<std::int32_t>(c.intValue));
        else break;  // a dump waits for the scene
    }

    std::string start = options.scene.empty() ? (engine.sceneNames().empty() ? "" : engine.sceneNames()[0]) : options.scene;
    if (start.empty()) {
        engine.log().error("no start scene: Scenes/scenes.json lists none");
        return 2;
    }
    if (!engine.loadSceneNow(start)) return 2;
    if (hooks.started) hooks.started(engine);

    Driver driver(engine, options.dt);
    int status = 0;
    auto scriptError = [&](const RunnerCommand& c, const std::string& why) {
        engine.log().error("script line " + std::to_string(c.line) + ": " + why);
        status = 2;
    };

    for (; next < script.commands.size() && status == 0 && !engine.quitting(); ++next) {
        const RunnerCommand& c = script.commands[next];
        const auto& n = c.numbers;
        switch (c.kind) {
        case Kind::Wait: driver.frames(driver.framesFor(n[0])); break;
        case Kind::Frames: driver.frames(c.intValue); break;
        case Kind::Press:
            driver.pointer(true, {n[0], n[1]});
            driver.frame();
            break;
        case Kind::Move:
            driver.pointer(engine.input().pointerHeld(), {n[0], n[1]});
            driver.frame();
            break;
        case Kind::Release:
            driver.pointer(false, {n[0], n[1]});
            driver.frame();
            break;
        case Kind::Tap: driver.tap({n[0], n[1]}); break;
        case Kind::Drag: {
            glm::vec2 a(n[0], n[1]), b(n[2], n[3]);
            driver.pointer(true, a);
            driver.frame();
            long long steps = std::max<long long>(1, driver.framesFor(n[4]));
            for (long long i = 1; i <= steps && !engine.quitting(); ++i) {
                driver.pointer(true, a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
                driver.frame();
            }
            driver.pointer(false, b);
            driver.frame();
            break;
        }
        case Kind::Pinch: {
            // Two fingers move apart along the line through them; the first also drives the
            // primary pointer, as a phone's first touch does.
            glm::vec2 a(n[0], n[1]), b(n[2], n[3]);
            glm::vec2 along = glm::length(b - a) > 0 ? glm::normalize(b - a) : glm::vec2(1, 0);
            float spread = static_cast<float>(n[4]);
            long long steps = std::max<long long>(1, driver.framesFor(n[5]));
            for (long long i = 0; i <= steps && !engine.quitting(); ++i) {
                float k = static_cast<float>(i) / static_cast<float>(steps) * spread * 0.5f;
                glm::vec2 pa = a - along * k, pb = b + along * k;
                driver.touches({{0, pa}, {1, pb}});
                driver.pointer(true, pa);
                driver.frame();
            }
            driver.touches({});
            driver.pointer(false, a - along * spread * 0.5f);
            driver.frame();
            break;
        }
        case Kind::TapObject: {
            std::string why;
            auto at = objectScreenPoint(engine, c.text, why);
            if (!at) {
                scriptError(c, "tap-object: " + why);
                break;
            }
            driver.tap(*at);
            break;
        }
        case Kind::Click:
        case Kind::Hold: {
            auto at = engine.ui().controlCenter(c.text);
            if (!at) {
                scriptError(c, "no active on-screen control \"" + c.text + "\"");
                break;
            }
            if (c.kind == Kind::Click) driver.tap(*at);
            else driver.press(*at, n[0]);
            break;
        }
        case Kind::Key: {
            Key k = *keyFromName(c.text);
            driver.key(k, true);
            driver.frames(std::max<long long>(1, driver.framesFor(n[0])));
            driver.key(k, false);
            driver.frame();
            break;
        }
        case Kind::KeyDown:
        case Kind::KeyUp:
            driver.key(*keyFromName(c.text), c.kind == Kind::KeyDown);
            driver.frame();
            break;
        case Kind::Scroll:
            driver.scroll(static_cast<float>(n[0]));
            driver.frame();
            break;
        case Kind::Pause:
        case Kind::Resume:
            engine.requestPause(c.kind == Kind::Pause);
            driver.frame();
            break;
        case Kind::Quit:
            engine.requestQuit();
            driver.frame();
            break;
        case Kind::Prefs: engine.prefs().setInt(c.text, static_cast<std::int32_t>(c.intValue)); break;
        case Kind::Dump: {
            std::string json = dumpScene(engine).dump(2);
            if (c.text.empty()) {
                std::cout << json << "\n";
            } else {
                std::ofstream dump(c.text, std::ios::binary | std::ios::trunc);
                if (!dump) scriptError(c, "cannot write the dump file \"" + c.text + "\"");
                dump << json << "\n";
            }
            break;
        }
        }
    }
    if (hooks.finished) hooks.finished(engine);
    if (!engine.prefs().flush()) status = status ? status : 1;
    return status;
}

}  // namespace engine
