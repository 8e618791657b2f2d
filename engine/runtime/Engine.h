// Engine: the running game: the scene, its clocks and services, and the frame loop.
//
// Each frame, in this order (scripts rely on it):
//   1. platform events: the backend has fed Input; pause/resume and quit hooks run
//   2. time: deltaTime (clamped to 1/3 s), time, timeSinceLevelLoad, realtimeSinceStartup
//   3. Start of every behaviour enabled on an active object and not yet started
//   4. on-screen controls: the event system hit-tests the pointer and runs bindings, after
//      Start, so a handler never reaches a behaviour whose first frame has not run
//   5. fixed steps of 0.02 s as the accumulated time holds: FixedUpdate, then physics
//   6. Update
//   7. delayed calls that are due, in due order; tweens advance
//   8. render (when a renderer is attached)
//   9. end of frame: deferred destroys, then a requested scene load
// Collider enabled flags are read for ray casts as they stood when the frame's scripts
// began, so every ray cast within one frame sees the same colliders.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioMixer;
class EventSystem;
class Physics;
class Services;
class Tweens;
struct LoadError;

// The composition root: owns every subsystem and offers them to components through Context.
class Engine final : public Context {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() override { return *scene_; }
    Time& time() override { return time_; }
    Log& log() override { return log_; }
    Random& random() override { return random_; }
    Prefs& prefs() { return *prefs_; }
    Input& input() override { return input_; }
    Physics& physics() { return *physics_; }
    EventSystem& ui() { return *ui_; }
    AudioMixer& audio() { return *audio_; }
    Tweens& tweens() { return *tweens_; }
    Services& services() { return *services_; }
    const EngineConfig& config() const override { return config_; }

    void setScreenSize(int width, int height);

    // --- scenes ---
    // The game's scenes as Scenes/scenes.json lists them; the first is the start scene.
    const std::vector<std::string>& sceneNames() const override { return sceneNames_; }
    std::filesystem::path sceneFile(const std::string& name) const override;
    // Loads a scene now (before the first frame, or in tests). Returns false, with error
    // lines written, if the file is bad; the current scene then stays as it was.
    bool loadSceneNow(const std::string& name);
    // Requests a load that takes effect at the end of this frame.
    void loadScene(const std::string& name) override { pendingLoad_ = name; }
    const std::string& activeSceneName() const override { return scene_->name(); }
    // Builds a scene from a file into a staging scene without touching the running one.
    std::unique_ptr<Scene> buildScene(const std::filesystem::path& file, std::vector<LoadError>& errors);
    // Replaces the running scene (all but the objects kept across loads) by a built one, now.
    void loadBuiltScene(std::unique_ptr<Scene> staging);

    // --- delayed calls ---
    void invoke(Behaviour& target, const std::string& operation, float delay) override;
    void cancelInvoke(Behaviour& target, const std::string& operation) override;
    void destroyAfter(GameObject& object, float delay) override;
    std::size_t pendingDelayedCalls() const { return delayed_.size(); }

    // --- lifecycle, requested by the platform between frames ---
    void requestPause(bool paused) { pendingPause_.push_back(paused); }
    void requestQuit() { quitRequested_ = true; }
    bool quitting() const { return quitting_; }

    // --- the frame ---
    void frame(double dt);
    std::function<void()> onRender;
    // A short vibration, where the platform has one (a phone's browser); else nothing.
    std::function<void(int milliseconds)> onVibrate;
    void vibrate(int milliseconds) override {
        if (onVibrate) onVibrate(milliseconds);
    }

protected:
    // Prefs, Physics, EventSystem, AudioMixer, Tweens and Services.
    void* subsystemOfType(std::type_index type) override;

private:
    struct DelayedCall {
        double due = 0;
        std::uint64_t order = 0;
        Ref<Behaviour> target;  // a call
        std::string operation;
        Ref<GameObject> destroyTarget;  // or a timed destroy
    };
    void runDelayedCalls();
    void applyPendingLoad();
    void readSceneList();

    EngineConfig config_;
    Log log_;
    Random random_;
    Time time_;
    Input input_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<EventSystem> ui_;
    std::unique_ptr<AudioMixer> audio_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Services> services_;
    std::vector<std::string> sceneNames_;
    std::vector<DelayedCall> delayed_;
    std::uint64_t delayedOrder_ = 0;
    std::optional<std::string> pendingLoad_;
    std::vector<bool> pendingPause_;
    bool quitRequested_ = false;
    bool quitting_ = false;
    bool levelJustLoaded_ = true;
    double levelLoadTime_ = 0;
    double fixedAccumulator_ = 0;
};

}  // namespace engine
