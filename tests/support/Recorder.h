// Test behaviours that record their hooks, and helpers to build scenes from JSON into a
// context (an Engine, or a floor's FloorContext).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/LoadContext.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

// Every hook call of every Recorder, as "name.Hook".
std::vector<std::string>& hookLog();

class Recorder : public engine::Behaviour {
    SPOTFAKE_TYPE(Recorder)
public:
    std::string label;  // defaults to the object's name
    int updates = 0;
    int fixedUpdates = 0;
    engine::Ref<engine::GameObject> other;  // for missing-reference tests
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;

    void Awake() override { record("Awake"); }
    void OnEnable() override { record("OnEnable"); }
    void OnDisable() override { record("OnDisable"); }
    void Start() override {
        record("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        record("FixedUpdate");
    }
    void Update() override {
        ++updates;
        record("Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnApplicationPause(bool paused) override { record(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { record("Quit"); }
    void OnDestroy() override { record("OnDestroy"); }

    // Operations reachable by name.
    void Ping() { record("Ping"); }
    void TouchOther() { other->setActive(false); }
    void UseOtherInUpdate() {
        onUpdate = [](Recorder& r) { r.other->setActive(true); };
    }

private:
    void record(const char* hook) { hookLog().push_back((label.empty() ? gameObject().name() : label) + "." + hook); }
};

// A behaviour with no per-frame work (is not called for it).
class Idle : public engine::Behaviour {
    SPOTFAKE_TYPE(Idle)
public:
    int value = 0;
};

// A behaviour that draws random numbers and logs them (determinism tests).
class Dice : public engine::Behaviour {
    SPOTFAKE_TYPE(Dice)
public:
    float every = 0.5f;
    std::string readKey;  // logged on the first frame as KEY=VALUE
    void Start() override;
    void Roll();
};

// Builds the scene of `doc` into the engine's running scene; fails the test on errors.
void adoptJson(engine::Context& engine, const nlohmann::json& doc);
// The errors loading `doc` gives.
std::vector<engine::LoadError> loadErrors(engine::Context& engine, const nlohmann::json& doc);

// Error lines written so far.
std::vector<std::string> errorLines(engine::Context& engine);

}  // namespace test
