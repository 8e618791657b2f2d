/*
 * Runs the game frame by frame: it owns the scene and the subsystems, keeps the clock, and fixes
 * the order in which they all act. Requests made during a frame are queued and served at set
 * points: delayed calls after the updates, destroys and then a pending scene load after rendering.
 * A scene is first built apart from the live one and moved in only if its file had no errors.
 * Delayed calls hold references to their targets, so one whose target has gone is dropped or
 * skipped.
 */
#include "engine/runtime/Engine.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneJson.h"
#include "engine/scene/SceneLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Frame times are sums of floating-point steps; a call due at 4 s must fire on the frame
// whose clock reads 4 s even if the sum came out a hair short.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// random_ is seeded from config_, the parameter having been moved away, so config_ must be
// declared before it. The log gets its clock first, ahead of the parts that may report errors. The
// scene list is read last.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    log_.setClock([this] { return time_.time; });
    prefs_ = std::make_unique<Prefs>(config_.dataDir, [this](const std::string& e) { log_.error(e); });
    scene_ = std::make_unique<Scene>(this);
    scene_->setLive(true);
    physics_ = std::make_unique<Physics>(*this);
    ui_ = std::make_unique<EventSystem>(*this);
    audio_ = std::make_unique<AudioMixer>();
    tweens_ = std::make_unique<Tweens>();
    services_ = std::make_unique<Services>(*this);
    services_->setWaitForWorkers(config_.deterministic);
    audio_->setAssetsDir(config_.assetsDir);
    readSceneList();
}

// The scene goes first among the owned parts, while the subsystems its objects may use still
// exist.
Engine::~Engine() {
    services_->shutdown();
    prefs_->flushAtExit();
    scene_.reset();
}

void Engine::setScreenSize(int width, int height) {
    config_.screenWidth = std::max(1, width);
    config_.screenHeight = std::max(1, height);
}

// No assets folder or no list file is not an error: no names are added. An entry that is not a
// string is skipped.
void Engine::readSceneList() {
    if (config_.assetsDir.empty()) return;
    std::ifstream in(config_.assetsDir / "Scenes" / "scenes.json");
    if (!in) return;
    // Read as strictly as the scene files: a key given twice is refused, not half-read.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JsonTextError why;
    // Text that does not parse becomes a null value, which fails the object test below and is
    // logged there.
    nlohmann::json j = parseStrictJson(text, why).value_or(nlohmann::json());
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        log_.error("Scenes/scenes.json: expected {\"scenes\": [NAME, ...]}");
        return;
    }
    for (auto& name : j["scenes"])
        if (name.is_string()) sceneNames_.push_back(name.get<std::string>());
}

std::filesystem::path Engine::sceneFile(const std::string& name) const {
    return config_.assetsDir / "Scenes" / (name + ".json");
}

std::unique_ptr<Scene> Engine::buildScene(const std::filesystem::path& file, std::vector<LoadError>& errors) {
    auto staging = std::make_unique<Scene>(this);
    errors = loadSceneFile(file, *staging, *this);
    if (!errors.empty()) return nullptr;
    return staging;
}

// Only listed names with no name problem reach the disk. Any failure returns false before the live
// scene is touched, so the game goes on in the scene it had.
bool Engine::loadSceneNow(const std::string& name) {
    bool known = std::find(sceneNames_.begin(), sceneNames_.end(), name) != sceneNames_.end();
    if (!known) {
        log_.error("cannot load scene \"" + name + "\": it is not in Scenes/scenes.json");
        return false;
    }
    if (auto problem = sceneNameProblem(name); !problem.empty()) {
        log_.error("cannot load scene \"" + name + "\": " + problem);
        return false;
    }
    std::vector<LoadError> errors;
    auto staging = buildScene(sceneFile(name), errors);
    if (!staging) {
        for (auto& e : errors) log_.error(e.text());
        log_.error("scene \"" + name + "\" was not loaded: its file has errors");
        return false;
    }
    loadBuiltScene(std::move(staging));
    return true;
}

void Engine::loadBuiltScene(std::unique_ptr<Scene> staging) {
    prefs_->flush();
    scene_->unloadAllButSurvivors();
    // Done between the unload and the adoption: calls aimed at unloaded objects go, those aimed at
    // survivors stay due.
    std::erase_if(delayed_, [](const DelayedCall& c) { return c.destroyTarget ? !c.destroyTarget : !c.target; });
    tweens_->dropDead();
    scene_->setName(staging->name());
    levelJustLoaded_ = true;
    scene_->adopt(*staging);
    // A copy that destroyed itself in Awake (a single-instance object) goes now: it never
    // starts and is never found.
    scene_->flushDestroys();
}

void Engine::applyPendingLoad() {
    if (!pendingLoad_) return;
    std::string name = *pendingLoad_;
    // Cleared before loading, so that another load requested while this one runs is kept for the
    // next frame.
    pendingLoad_.reset();
    loadSceneNow(name);
}

// An unknown operation is reported here, where the caller can be found, not when the call falls
// due. A negative delay counts as 0.
void Engine::invoke(Behaviour& target, const std::string& operation, float delay) {
    if (!target.typeInfo().operation(operation)) {
        log_.error(std::string(target.typeName()) + " has no operation \"" + operation + "\" to call later");
        return;
    }
    DelayedCall call;
    call.due = time_.time + std::max(0.0f, delay);
    call.order = delayedOrder_++;
    call.target = Ref<Behaviour>(target);
    call.operation = operation;
    delayed_.push_back(std::move(call));
}

// An empty operation cancels all of the target's waiting calls. Those from destroyAfter have no
// Behaviour target and are left alone.
void Engine::cancelInvoke(Behaviour& target, const std::string& operation) {
    std::erase_if(delayed_, [&](const DelayedCall& c) {
        return c.target.get() == &target && (operation.empty() || c.operation == operation);
    });
}

void Engine::destroyAfter(GameObject& object, float delay) {
    DelayedCall call;
    call.due = time_.time + std::max(0.0f, delay);
    call.order = delayedOrder_++;
    call.destroyTarget = Ref<GameObject>(object);
    delayed_.push_back(std::move(call));
}

void Engine::runDelayedCalls() {
    // Calls made by the calls that fire now wait for a later frame, even with delay 0.
    std::vector<DelayedCall> due;
    // Calls still waiting move to the front in their old order, the due ones to the tail. With the
    // clock at 3.9999995 a call due at 4 is taken, since 4 is not above 4.0000005.
    auto split = std::stable_partition(delayed_.begin(), delayed_.end(), [this](const DelayedCall& c) {
        return c.due > time_.time + kTimeEpsilon;
    });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(delayed_.end()));
    delayed_.erase(split, delayed_.end());
    // Several calls may fall due in one long frame: at 2.1, one due at 1.5 runs before one due at
    // 2.0. Equal times run in the order they were asked for.
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& call : due) {
        if (call.destroyTarget) {
            scene_->destroy(*call.destroyTarget);
            continue;
        }
        Behaviour* b = call.target.get();
        // The target may have gone since the call was made, even through a call run earlier in
        // this loop.
        if (!b) continue;
        const OperationInfo* op = b->typeInfo().operation(call.operation);
        if (op) guard(*b, call.operation.c_str(), [&] { op->call(*b); });
    }
}

void* Engine::subsystemOfType(std::type_index type) {
    if (type == typeid(Prefs)) return prefs_.get();
    if (type == typeid(Physics)) return physics_.get();
    if (type == typeid(EventSystem)) return ui_.get();
    if (type == typeid(AudioMixer)) return audio_.get();
    if (type == typeid(Tweens)) return tweens_.get();
    if (type == typeid(Services)) return services_.get();
    return nullptr;
}

void Engine::frame(double dt) {
    // 1. platform events (Input was fed by the backend) and the app lifecycle
    services_->poll();
    log_.drainQueued();
    std::vector<bool> pauses;
    // Swapped out first, so a pause queued by a handler waits for the next frame and the list is
    // not changed while it is walked.
    pauses.swap(pendingPause_);
    for (bool paused : pauses) {
        scene_->sendPause(paused);
        services_->appPaused(paused);
    }
    if (quitRequested_ && !quitting_) {
        quitting_ = true;
        scene_->sendQuit();
    }

    // 2. time
    dt = std::clamp(dt, 0.0, static_cast<double>(Time::kMaxDeltaTime));
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.deltaTime = static_cast<float>(dt);
    time_.time += dt;
    time_.realtimeSinceStartup += dt;
    time_.frameCount++;
    // Taken after the clock has moved, so a level's first frame reads 0: loaded at 10.0 with a
    // next step of 0.02, it counts from 10.02.
    if (levelJustLoaded_) {
        levelLoadTime_ = time_.time;
        levelJustLoaded_ = false;
    }
    time_.timeSinceLevelLoad = time_.time - levelLoadTime_;
    physics_->beginFrame(*scene_);

    // 3. first frames, before the controls: a handler never reaches a behaviour whose
    // Start has not run
    scene_->runStarts();

    // 4. on-screen controls
    ui_->process();

    // 5. fixed steps
    fixedAccumulator_ += dt;
    int steps = 0;
    // Time left over carries to the next frame: with steps of 0.02, a frame of 0.05 runs two and
    // keeps 0.01.
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && steps < Time::kMaxFixedStepsPerFrame) {
        // Fixed updates read the fixed step as deltaTime; the frame's own value is put back after
        // the loop.
        time_.deltaTime = time_.fixedDeltaTime;
        scene_->runFixedUpdates();
        physics_->step(*scene_, time_.fixedDeltaTime);
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
    }
    // At the step limit the backlog is cut to one step at most, so a slow frame does not burden
    // the following ones with catching up.
    if (steps == Time::kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, 1.0 * time_.fixedDeltaTime);
    time_.deltaTime = static_cast<float>(dt);

    // 6. every frame
    scene_->runUpdates();

    // 7. delayed calls and tweens
    runDelayedCalls();
    tweens_->advance(static_cast<float>(dt));
    audio_->advance(dt);

    // 8. render
    if (onRender) onRender();

    // 9. end of frame
    scene_->flushDestroys();
    // Loading here, after rendering and the destroys, means no update or draw of this frame sees
    // the scene change halfway.
    applyPendingLoad();
    if (quitting_) {
        // The frame that takes the quit still runs to its end before this. The destructor makes
        // the same two calls, so both must bear being repeated.
        services_->shutdown();
        prefs_->flushAtExit();
    } else {
        prefs_->tick(time_.realtimeSinceStartup);
    }
}

}  // namespace engine
