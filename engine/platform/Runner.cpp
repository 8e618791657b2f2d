/*
 * Plays a parsed script against an engine, turning commands into input and frames. A run that is
 * too long is refused up front; then leading store and screen commands are applied, the start
 * scene loads, and the main loop goes on from the first command not yet taken. Driver keeps the
 * pointer, the fingers and pending events between commands: a command sets them, and frame() hands
 * them to Input before the engine steps. The result is 0, or 2 when the run cannot start or a
 * command fails, or 1 when only the log or the final store flush failed.
 */
#include "engine/platform/Runner.h"

#include "engine/physics/BoxCollider.h"
#include "engine/platform/SceneWatcher.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

namespace engine {

namespace {

using Kind = RunnerCommand::Kind;

// Drives the engine one frame at a time with the input the script describes. Queued
// events reach Input first, in order; then the pointer, keys, touches and wheel as the
// frame's own command set them.
class Driver {
public:
    Driver(Engine& engine, double dt) : engine_(engine), dt_(dt) {}

    // Runs one frame (of `dt` seconds, or the run's frame time) with the input as set.
    void frame(std::optional<double> dt = std::nullopt) {
        Input& in = engine_.input();
        // Must come before anything is fed, as it clears the edges and wheel that the steps below
        // set.
        in.beginFrame();
        auto queued = std::move(queued_);
        // A moved-from vector may hold anything, so it is emptied explicitly; otherwise an event
        // could be applied again in the next frame.
        queued_.clear();
        for (auto& apply : queued) apply(in);
        for (auto& [key, held] : keyChanges_) in.setKey(key, held);
        keyChanges_.clear();
        // After the last finger lifts, one more call passes an empty list so that Input learns of
        // it; later frames without fingers skip the call.
        if (!touches_.empty() || hadTouches_) {
            in.setTouches(touches_);
            hadTouches_ = !touches_.empty();
        }
        // Fed in every frame, changed or not, and after the queue. It does not undo queued pointer
        // events, because queuePointer and queueMove update these same fields.
        in.setPointer(pointerHeld_, pointer_);
        if (scroll_ != 0) in.addScroll(scroll_);
        scroll_ = 0;
        engine_.frame(dt.value_or(dt_));
        if (afterFrame) afterFrame();
    }
    // Stops early once the engine is quitting; a count of zero or less runs nothing.
    void frames(long long n) {
        for (long long i = 0; i < n && !engine_.quitting(); ++i) frame();
    }
    // Rounds to the nearest frame: at a frame time of 0.02, 0.5 seconds gives 25 and 0.005 gives
    // 0. Callers that need at least one frame clamp the result themselves.
    long long framesFor(double seconds) const { return static_cast<long long>(std::llround(seconds / dt_)); }

    void pointer(bool held, glm::vec2 at) {
        pointerHeld_ = held;
        pointer_ = at;
    }
    bool pointerHeld() const { return pointerHeld_; }
    // Applied once, in the next frame. Input carries the held state over, so holding a key needs
    // no repeated calls.
    void key(Key k, bool held) { keyChanges_.emplace_back(k, held); }
    void scroll(float v) { scroll_ = v; }
    // Replaces the whole set of fingers, which stays down in later frames until it is changed
    // again.
    void touches(std::vector<std::pair<int, glm::vec2>> t) { touches_ = std::move(t); }
    // A finger by id: down adds it (or moves it if down already), up lifts it.
    void touch(int id, std::optional<glm::vec2> at) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t.first == id; });
        if (!at) {
            // Lifting a finger that is not down is ignored.
            if (it != touches_.end()) touches_.erase(it);
        } else if (it != touches_.end()) {
            it->second = *at;
        } else {
            touches_.emplace_back(id, *at);
        }
    }

    // Queued pointer events change the pointer the frame's own command starts from, so a
    // queued release followed by `press` gives a release and then a press.
    void queuePointer(bool held, glm::vec2 at) {
        pointer(held, at);
        queued_.push_back([held, at](Input& in) { in.setPointer(held, at); });
    }
    void queueMove(glm::vec2 at) {
        // Without this, the setPointer call in frame() would put the pointer back where it was
        // before the move.
        pointer_ = at;
        queued_.push_back([at](Input& in) { in.movePointer(at); });
    }
    void queueKey(Key k, bool held) {
        queued_.push_back([k, held](Input& in) { in.setKey(k, held); });
    }
    void queueScroll(float v) {
        queued_.push_back([v](Input& in) { in.addScroll(v); });
    }

    std::function<void()> afterFrame;  // the scene watcher's look at the file

    void tap(glm::vec2 at) {
        pointer(true, at);
        frame();
        pointer(false, at);
        frame();
    }
    void press(glm::vec2 at, double holdSeconds) {
        pointer(true, at);
        frame();
        // The press frame counts towards the hold: at a frame time of 0.02, 0.1 seconds is 5
        // frames down, 1 + 4, and then the release frame. A hold that rounds to zero still gets
        // its press frame. framesOf counts on this.
        frames(std::max<long long>(0, framesFor(holdSeconds) - 1));
        pointer(false, at);
        frame();
    }

private:
    Engine& engine_;
    double dt_;
    std::vector<std::function<void(Input&)>> queued_;
    bool pointerHeld_ = false;
    glm::vec2 pointer_{0};
    std::vector<std::pair<Key, bool>> keyChanges_;
    float scroll_ = 0;
    std::vector<std::pair<int, glm::vec2>> touches_;
    bool hadTouches_ = false;
};

}  // namespace

// On failure returns nothing and puts the reason in `why`, which runScript adds to its log line;
// on success `why` is left alone.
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
    // A tap should land on the box that ray casts test, and its centre may be offset from the
    // object's origin.
    if (auto collider = object->getComponent<BoxCollider>()) centre = collider->worldCenter();
    // The first camera in this order that has the point at a positive z and inside its viewport
    // decides, even if others show it too.
    for (Camera* camera : Camera::allByDepth(engine.scene())) {
        glm::vec3 p = camera->worldToScreenPoint(centre);
        if (p.z > 0 && camera->viewportContains(glm::vec2(p))) return glm::vec2(p);
    }
    why = "\"" + name + "\" shows on no camera";
    return std::nullopt;
}

namespace {

// `queue CMD`: the event goes into the next frame; no frame runs now.
void queueEvent(Driver& driver, Engine& engine, const RunnerCommand& c) {
    const auto& n = c.numbers;
    switch (c.kind) {
    case Kind::Press: driver.queuePointer(true, {n[0], n[1]}); break;
    case Kind::Release: driver.queuePointer(false, {n[0], n[1]}); break;
    case Kind::Move: driver.queueMove({n[0], n[1]}); break;
    // The text must be a name that keyFromName knows, since an empty optional may not be
    // dereferenced.
    case Kind::KeyDown:
    case Kind::KeyUp: driver.queueKey(*keyFromName(c.text), c.kind == Kind::KeyDown); break;
    case Kind::Scroll: driver.queueScroll(static_cast<float>(n[0])); break;
    // Pause and quit go straight to the engine as requests, so they take no place in the order of
    // the queued input events.
    case Kind::Pause:
    case Kind::Resume: engine.requestPause(c.kind == Kind::Pause); break;
    case Kind::Quit: engine.requestQuit(); break;
    // Fingers are kept as a set, not as events: several queued changes to one finger reach Input
    // only as its final state.
    case Kind::TouchDown:
    case Kind::TouchMove: driver.touch(static_cast<int>(c.intValue), glm::vec2(n[1], n[2])); break;
    case Kind::TouchUp: driver.touch(static_cast<int>(c.intValue), std::nullopt); break;
    default: break;  // the parser lets nothing else be queued
    }
}

// Has to round as Driver::framesFor does, or the bounds check would count other frames than the
// run plays.
long long framesFor(double seconds, double dt) { return static_cast<long long>(std::llround(seconds / dt)); }

// How many frames a command runs at frame time dt (as the driver below plays it).
long long framesOf(const RunnerCommand& c, double dt) {
    const auto& n = c.numbers;
    if (!c.advancesTime()) return 0;  // queued events, prefs, dumps, screen sizes
    switch (c.kind) {
        case Kind::Wait:
            return framesFor(n[0], dt);
        case Kind::Frames:
            return c.intValue;
        case Kind::Tap:
        case Kind::TapObject:
        case Kind::Click:
            return 2;
        // A press frame and a release frame surround the moves: 0.1 seconds at a frame time of
        // 0.02 is 5 + 2 = 7 frames.
        case Kind::Drag:
            return std::max<long long>(1, framesFor(n[4], dt)) + 2;
        // The pinch loop counts from 0 to its step count inclusive, one frame more than the steps,
        // and the lift takes another.
        case Kind::Pinch:
            return std::max<long long>(1, framesFor(n[5], dt)) + 2;
        case Kind::Hold:
            return std::max<long long>(1, framesFor(n[0], dt)) + 1;
        case Kind::Key:
            return std::max<long long>(1, framesFor(n[0], dt)) + 1;
        default:
            return 1;
    }
}

// The first line past which the script would run more than kMaxScriptFrames frames or a
// day of game time, or nullptr.
const RunnerCommand* pastTheRunBounds(const RunnerScript& script, double dt) {
    long long total = 0;
    for (const RunnerCommand& c : script.commands) {
        total += framesOf(c, dt);
        // Tested after each addition, so the command returned is the one that crosses a bound; a
        // total equal to a bound still passes.
        if (total > kMaxScriptFrames || static_cast<double>(total) * dt > kMaxScriptSeconds) return &c;
    }
    return nullptr;
}

}  // namespace

int runScript(const RunnerScript& script, const RunnerOptions& options, const RunnerHooks& hooks) {
    std::ofstream file;
    std::ostream* out = &std::cout;
    if (!options.logFile.empty()) {
        file.open(options.logFile, std::ios::binary | std::ios::trunc);
        if (!file) {
            // The engine and its log do not exist yet, so this goes to standard error.
            std::cerr << "spotfake: cannot write the log file " << options.logFile << "\n";
            return 2;
        }
        out = &file;
    }

    // Every line is flushed as it is written, so a run that crashes keeps every line before
    // the crash; a line that cannot be written (a full disk) is said once on standard error
    // and fails the run.
    const std::string logName = options.logFile.empty() ? "standard output" : options.logFile.string();
    bool logFailed = false;
    // The flag is captured by reference because the exit status reads it at the end. What the sink
    // uses is declared before the engine and so outlives the log that holds it.
    auto writeLine = [out, &logFailed, logName](const LogLine& line) {
        if (logFailed) return;
        *out << formatLogLine(line) << '\n' << std::flush;
        if (!*out) {
            logFailed = true;
            // Saved first, because writing to standard error may change errno.
            const int error = errno;
            std::cerr << "spotfake: cannot write the log to " << logName << ": " << std::strerror(error) << std::endl;
        }
    };

    EngineConfig config;
    config.assetsDir = options.assetsDir;
    config.dataDir = options.dataDir;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.seed = options.seed;
    config.deterministic = true;
    Engine engine(config);
    engine.log().setKeepHistory(false);
    // Attached before the checks below, so that their refusals reach the log as well.
    engine.log().addSink(writeLine);

    // Written as a negated range so that NaN, which fails both comparisons, is refused too. It has
    // to precede the bounds check, which divides by this value.
    if (!(options.dt >= kMinFrameTime && options.dt <= kMaxFrameTime)) {
        engine.log().error("a frame time is from 0.0001 to 1 second");
        return 2;
    }
    if (const RunnerCommand* past = pastTheRunBounds(script, options.dt)) {
        engine.log().error("script line " + std::to_string(past->line) + ": the run would pass " +
                           std::to_string(kMaxScriptFrames) + " frames or a day of game time here");
        return 2;
    }

    // Store writes before the first command that advances time reach the start scene.
    std::size_t next = 0;
    // The index carries over to the main loop. Stopping at the first other command keeps the
    // script's order: a store write after a dump is not applied ahead of it.
    for (; next < script.commands.size() && !script.commands[next].advancesTime(); ++next) {
        const RunnerCommand& c = script.commands[next];
        if (c.kind == Kind::Prefs) engine.prefs().setInt(c.text, static_cast<std::int32_t>(c.intValue));
        else if (c.kind == Kind::Screen) engine.setScreenSize(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1]));
        else break;  // a dump or a queued event waits for the scene
    }

    std::string start = options.scene.empty() ? (engine.sceneNames().empty() ? "" : engine.sceneNames()[0]) : options.scene;
    if (start.empty()) {
        engine.log().error("no start scene: Scenes/scenes.json lists none");
        return 2;
    }
    if (!engine.loadSceneNow(start)) return 2;
    SceneWatcher watcher;
    if (options.watch) watcher.poll(engine);  // the file as the scene was loaded from it
    if (hooks.started) hooks.started(engine);

    Driver driver(engine, options.dt);
    if (options.watch) driver.afterFrame = [&] { watcher.poll(engine); };
    int status = 0;
    // Setting the status also ends the main loop, so the first failing command stops the script,
    // while the closing steps after the loop still run.
    auto scriptError = [&](const RunnerCommand& c, const std::string& why) {
        engine.log().error("script line " + std::to_string(c.line) + ": " + why);
        status = 2;
    };

    for (; next < script.commands.size() && status == 0 && !engine.quitting(); ++next) {
        const RunnerCommand& c = script.commands[next];
        const auto& n = c.numbers;
        if (c.queued) {
            queueEvent(driver, engine, c);
            continue;
        }
        switch (c.kind) {
        // A wait that rounds to zero runs no frame, and events queued before it stay queued.
        case Kind::Wait: driver.frames(driver.framesFor(n[0])); break;
        case Kind::Frames: driver.frames(c.intValue); break;
        case Kind::Press:
            driver.pointer(true, {n[0], n[1]});
            driver.frame();
            break;
        case Kind::Move:
            // The button stays as it was, so a move after a press drags.
            driver.pointer(driver.pointerHeld(), {n[0], n[1]});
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
            // At least one step, so that even a drag of zero seconds moves. The press frame is at
            // the start point and the last step reaches the end: from x 0 to 100 in 5 steps the
            // pointer shows at 20, 40, 60, 80 and 100.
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
            // Normalizing a zero vector would give NaN, so two fingers on the same point part
            // along the x axis.
            glm::vec2 along = glm::length(b - a) > 0 ? glm::normalize(b - a) : glm::vec2(1, 0);
            float spread = static_cast<float>(n[4]);
            long long steps = std::max<long long>(1, driver.framesFor(n[5]));
            // Step 0 puts the fingers down at their start points before they move. Each takes half
            // the spread: with a spread of 100 and 5 steps, each moves 10 pixels a frame and the
            // gap grows by 100 in all. A negative spread brings them together.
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
            // Looked up when the command runs, so the tap goes to where the object is by then.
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
            // The key goes down in the first of these frames and stays held. The release needs a
            // frame of its own, as key changes reach Input only through frame().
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
        case Kind::Frame:
            // A number is this one frame's length in seconds; the run's frame time applies again
            // afterwards.
            if (n.empty()) driver.frame();
            else driver.frame(n[0]);
            break;
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
            // Only the finger changes here; the driver's primary pointer stays as it was, unlike
            // in a pinch.
            driver.touch(static_cast<int>(c.intValue), c.kind == Kind::TouchUp ? std::nullopt : std::optional<glm::vec2>({n[1], n[2]}));
            driver.frame();
            break;
        case Kind::Screen: engine.setScreenSize(static_cast<int>(n[0]), static_cast<int>(n[1])); break;
        case Kind::Dump: {
            std::string json = dumpScene(engine).dump(2);
            // Without a file name the dump goes to standard output, even when the log goes to a
            // file.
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
    // Runs after a failed script too, but not after the early returns above, where the started
    // hook was not called either.
    if (hooks.finished) hooks.finished(engine);
    // An earlier failure keeps its status: a script error stays 2 even if the flush fails as well.
    if (!engine.prefs().flushAtExit()) status = status ? status : 1;
    // Read last, so a line that fails as late as the finished hook still counts.
    if (logFailed) status = status ? status : 1;
    return status;
}

}  // namespace engine
