// Context: what a component or a module reaches while the game runs (the clocks, input, the
// log, random numbers, delayed calls, the scene and scene loads, and the subsystems above
// this floor, found by type), without the engine that owns them. The runtime implements it;
// a test may implement it with what it needs.
//
//   engine().time().deltaTime
//   engine().subsystem<Physics>().raycast(ray, 100)   // throws if the run has no Physics
//   if (auto* audio = engine().findSubsystem<AudioMixer>()) ...
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <exception>
#include <filesystem>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class Input;  // engine/input/Input.h, a floor above

class Context {
public:
    virtual ~Context() = default;

    virtual Time& time() = 0;
    virtual Input& input() = 0;
    virtual Log& log() = 0;
    virtual Random& random() = 0;
    virtual const EngineConfig& config() const = 0;
    int screenWidth() const { return config().screenWidth; }
    int screenHeight() const { return config().screenHeight; }

    // --- scenes ---
    // The running scene.
    virtual Scene& scene() = 0;
    virtual const std::string& activeSceneName() const = 0;
    // The game's scenes as Scenes/scenes.json lists them; the first is the start scene.
    virtual const std::vector<std::string>& sceneNames() const = 0;
    virtual std::filesystem::path sceneFile(const std::string& name) const = 0;
    // Requests a load that takes effect at the end of this frame.
    virtual void loadScene(const std::string& name) = 0;

    // A short vibration, where the platform has one (a phone's browser); else nothing.
    virtual void vibrate(int milliseconds) = 0;

    // --- delayed calls ---
    virtual void invoke(Behaviour& target, const std::string& operation, float delay) = 0;
    virtual void cancelInvoke(Behaviour& target, const std::string& operation) = 0;
    virtual void destroyAfter(GameObject& object, float delay) = 0;

    // --- subsystems ---
    template <class T>
    T* findSubsystem() {
        return static_cast<T*>(subsystemOfType(typeid(T)));
    }
    template <class T>
    T& subsystem() {
        if (T* found = findSubsystem<T>()) return *found;
        throwNoSubsystem(typeid(T));
    }

    // Runs one hook of one behaviour; an exception becomes one error line.
    template <class F>
    void guard(Component& behaviour, const char* hook, F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            reportHookError(behaviour, hook, e);
        }
    }
    void reportHookError(Component& component, const char* hook, const std::exception& e);

protected:
    [[noreturn]] static void throwNoSubsystem(const std::type_info& type);
    // The subsystem of exactly that type, or nullptr.
    virtual void* subsystemOfType(std::type_index type) = 0;
};

}  // namespace engine
